#include "LogicCpp/AppLogic/MainScene/GuiPassportUnBindDlg.h"

#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgReqPassportHandler.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"
#include "MsgPassport.pb.h"

namespace LogicCpp
{

GuiPassportUnBindDlg::~GuiPassportUnBindDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiPassportUnBindDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlOk, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlGetCode, this);
}

void GuiPassportUnBindDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    if (CtrlId(*event) == kCtrlOk && event->infos_size() >= 2)
        MsgCheckUnbindCodeHandler::Send(event->infos(0), event->infos(1));
    else if (CtrlId(*event) == kCtrlGetCode && event->infos_size() >= 1)
        MsgReqUnbindVeriCodeHandler::Send(event->infos(0));
}

void GuiPassportUnBindDlg::HandleCheckUnbindCodeMsg(const MsgCheckUnbindCodeS2C* reply)
{
    if (reply != nullptr)
        SendResult(CppMsgId_CheckUnbindCode, reply->returnvalue());
}

void GuiPassportUnBindDlg::HandleReqUnbindVeriCodeMsg(const MsgReqUnbindVeriCodeS2C* reply)
{
    if (reply != nullptr)
        SendResult(CppMsgId_ReqUnbindCode, reply->returnvalue(), {reply->param()});
}

} // namespace LogicCpp
