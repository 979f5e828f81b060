#include "LogicCpp/AppLogic/MainScene/GuiQRCodeLoginDlg.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgQrCodeAuthHandler.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"
#include "MsgQrCode.pb.h"

namespace LogicCpp
{

GuiQRCodeLoginDlg::~GuiQRCodeLoginDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiQRCodeLoginDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlId, this);
}

void GuiQRCodeLoginDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event != nullptr && CtrlId(*event) == kCtrlId && IsCommand(*event, "login") && event->infos_size() >= 3)
        MsgQrCodeAuthHandler::Send(event->infos(1), event->infos(2));
}

void GuiQRCodeLoginDlg::HandleQrCodeAuthMsg(const MsgQrCodeAuthS2C* reply)
{
    if (reply == nullptr)
        return;
    const int code = reply->returnvalue().errcode();
    if (code != 0)
    {
        SendStrInfo(CppMsgId_QrCodeAuth, {std::to_string(code)});
        return;
    }
    SendStrInfo(CppMsgId_QrCodeAuth,
                {"success", reply->displaytext(), reply->ipaddress(), std::to_string(reply->logintype())});
}

GuiQRCodeLoginConfirmDlg::~GuiQRCodeLoginConfirmDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiQRCodeLoginConfirmDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlId, this);
}

void GuiQRCodeLoginConfirmDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr || CtrlId(*event) != kCtrlId)
        return;
    const std::string text = event->infos_size() >= 1 ? event->infos(0) : std::string();
    const int value = event->infos_size() >= 2 ? ParseDecimalInt(event->infos(1)) : 0;
    MsgQrCodeLoginHandler::Send(text, value);
}

void GuiQRCodeLoginConfirmDlg::HandleQrCodeLoginMsg(const MsgQrCodeLoginS2C* reply)
{
    if (reply == nullptr)
        return;
    if (reply->returnvalue().errcode() == kErrTimeout)
        SendStrInfo(CppMsgId_QrCodeLogin, {"timeout"});
    else
        SendResult(CppMsgId_QrCodeLogin, reply->returnvalue());
}

} // namespace LogicCpp
