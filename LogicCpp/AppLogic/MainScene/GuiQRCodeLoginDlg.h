#pragma once
// The QR-code login dialogs: authorising a scanned code for a passport, and confirming the
// PC client's login.
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

class MsgQrCodeAuthS2C;
class MsgQrCodeLoginS2C;

namespace LogicCpp
{

class GuiQRCodeLoginDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlId = 1100;
    static inline GuiQRCodeLoginDlg* m_pInstant = nullptr;

    ~GuiQRCodeLoginDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    // Bridge 116: ["success", text, text, number] or [code].
    void HandleQrCodeAuthMsg(const MsgQrCodeAuthS2C* reply);
};

class GuiQRCodeLoginConfirmDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlId = 1111;
    // The login request expired before the PC client answered.
    static constexpr int kErrTimeout = 17;
    static inline GuiQRCodeLoginConfirmDlg* m_pInstant = nullptr;

    ~GuiQRCodeLoginConfirmDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    // Bridge 117: ["success"], ["timeout"] or [code, text].
    void HandleQrCodeLoginMsg(const MsgQrCodeLoginS2C* reply);
};

} // namespace LogicCpp
