#include "LogicCpp/AppLogic/MainScene/GuiPassportListDlg.h"

#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgReqPassportHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"
#include "MsgPassport.pb.h"

namespace LogicCpp
{

namespace
{
PassportMgr* Passports()
{
    return Singleton<PassportMgr>::Instance();
}
} // namespace

GuiPassportListDlg::~GuiPassportListDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiPassportListDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlId, this);
}

void GuiPassportListDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr || CtrlId(*event) != kCtrlId)
        return;
    if (IsCommand(*event, "ReqPassportInfo"))
        MsgReqPassportHandler::Send();
    else if (IsCommand(*event, "UnBind") && event->infos_size() >= 2)
        MsgUnbindPassportHandler::Send(event->infos(1));
    else if (IsCommand(*event, "ChangeDefaultPassport") && event->infos_size() >= 2)
        MsgChangeDefaultPassportHandler::Send(event->infos(1));
}

void GuiPassportListDlg::HandlePassportMsg(const MsgReqPassportS2C* reply)
{
    PassportMgr* passports = Passports();
    passports->ClearInfo();
    passports->SetCurrPassport(std::string());
    if (reply != nullptr)
    {
        for (const MsgPassportInfo& info : reply->passports())
            passports->AddInfo(info);
        passports->Sort();
        passports->SetCurrPassport(reply->currpassport());
    }
    passports->ReflashPassportList();
}

void GuiPassportListDlg::HandleUnBindMsg(const MsgUnbindPassportS2C* reply)
{
    if (reply != nullptr)
        SendResult(CppMsgId_Unbind, reply->returnvalue());
}

void GuiPassportListDlg::HandlePassportUpdateMsg(const MsgPassportUpdateS2C* notice)
{
    if (notice != nullptr)
        for (const MsgPassportInfo& info : notice->passports())
            Passports()->ModifyInfo(info);
    Passports()->ReflashPassportList();
}

void GuiPassportListDlg::HandlePassportUnbindMsg(const MsgPassportUnbindS2C* notice)
{
    if (notice != nullptr)
        for (const std::string& name : notice->passportnames())
            Passports()->DelInfo(name);
    Passports()->ReflashPassportList();
}

void GuiPassportListDlg::HandleChangeDefaultPassportMsg(const MsgChangeDefaultPassportS2C* reply)
{
    if (reply != nullptr && reply->returnvalue().errcode() != 0)
    {
        SendResult(CppMsgId_ChangeDefaultPassport, reply->returnvalue());
        return;
    }
    Passports()->SetCurrPassport(reply != nullptr ? reply->passportname() : std::string());
    Passports()->ReflashPassportList();
    SendStrInfo(CppMsgId_ChangeDefaultPassport, {"success"});
}

} // namespace LogicCpp
