#include "LogicCpp/AppLogic/MainScene/GuiAddPassportDlg.h"

#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgReqPassportHandler.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"
#include "MsgPassport.pb.h"

namespace LogicCpp
{

GuiAddPassportDlg::~GuiAddPassportDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiAddPassportDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlRebind, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlNext, this);
}

void GuiAddPassportDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    if (CtrlId(*event) == kCtrlNext && event->infos_size() >= 2)
        MsgPassportLoginHandler::Send(event->infos(0), event->infos(1));
    else if (CtrlId(*event) == kCtrlRebind && IsCommand(*event, "rebind") && event->infos_size() >= 2)
        MsgPassportContinueBindHandler::Send(event->infos(1));
}

void GuiAddPassportDlg::HandlePassportLoginMsg(const MsgPassportLoginS2C* reply)
{
    if (reply == nullptr)
        return;
    if (reply->returnvalue().errcode() == kErrAlreadyBinding)
        SendStrInfo(CppMsgId_AddPassport, {"alreadybinding", reply->param()});
    else
        SendResult(CppMsgId_AddPassport, reply->returnvalue());
}

GuiPassportAddVericodeDlg::~GuiPassportAddVericodeDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiPassportAddVericodeDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlOk, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlGetCode, this);
}

void GuiPassportAddVericodeDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    if (CtrlId(*event) == kCtrlOk && event->infos_size() >= 2)
        MsgCheckPassportVeriCodeHandler::Send(event->infos(0), event->infos(1));
    else if (CtrlId(*event) == kCtrlGetCode && event->infos_size() >= 1)
        MsgReqBindVeriCodeHandler::Send(event->infos(0));
}

void GuiPassportAddVericodeDlg::HandleVericodeMsg(const MsgCheckPassportVeriCodeS2C* reply)
{
    if (reply != nullptr)
        SendResult(CppMsgId_CheckBindCode, reply->returnvalue());
}

void GuiPassportAddVericodeDlg::HandleReqVericodeMsg(const MsgReqBindVeriCodeS2C* reply)
{
    if (reply != nullptr)
        SendResult(CppMsgId_ReqBindCode, reply->returnvalue(), {reply->param()});
}

} // namespace LogicCpp
