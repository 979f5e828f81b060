#include "LogicCpp/AppLogic/MainScene/MsgQrCodeAuthHandler.h"

#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/AppLogic/MainScene/GuiQRCodeLoginDlg.h"
#include "MsgQrCode.pb.h"

namespace LogicCpp
{

void MsgQrCodeAuthHandler::Register()
{
    RegisterAppHandler<MsgQrCodeAuthHandler>();
}

void MsgQrCodeAuthHandler::Send(std::string passport, std::string code)
{
    MsgQrCodeAuthC2S request;
    request.set_passportname(passport);
    request.set_qrcode(code);
    SendAppRequest(kSendId, request);
}

void MsgQrCodeAuthHandler::Process(MsgQrCodeAuthS2C* reply)
{
    if (reply != nullptr && GuiQRCodeLoginDlg::m_pInstant != nullptr)
        GuiQRCodeLoginDlg::m_pInstant->HandleQrCodeAuthMsg(reply);
}

void MsgQrCodeLoginHandler::Register()
{
    RegisterAppHandler<MsgQrCodeLoginHandler>();
}

void MsgQrCodeLoginHandler::Send(std::string text, int value)
{
    MsgQrCodeLoginC2S request;
    request.set_confirmcode(text);
    request.set_logintype(value);
    SendAppRequest(kSendId, request);
}

void MsgQrCodeLoginHandler::Process(MsgQrCodeLoginS2C* reply)
{
    if (reply != nullptr && GuiQRCodeLoginConfirmDlg::m_pInstant != nullptr)
        GuiQRCodeLoginConfirmDlg::m_pInstant->HandleQrCodeLoginMsg(reply);
}

} // namespace LogicCpp
