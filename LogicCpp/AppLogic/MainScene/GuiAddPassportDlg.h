#pragma once
// Adding a passport to the login: the account-site login result goes to the server, then the
// bind is confirmed with an SMS code (or a binding held elsewhere is taken over).
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

class MsgPassportLoginS2C;
class MsgCheckPassportVeriCodeS2C;
class MsgReqBindVeriCodeS2C;

namespace LogicCpp
{

class GuiAddPassportDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlRebind = 1070;
    static constexpr short kCtrlNext = 1071;
    // The server's code for a passport already bound to another phone.
    static constexpr int kErrAlreadyBinding = 13;
    static inline GuiAddPassportDlg* m_pInstant = nullptr;

    ~GuiAddPassportDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    void HandlePassportLoginMsg(const MsgPassportLoginS2C* reply);
};

class GuiPassportAddVericodeDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlOk = 1076;
    static constexpr short kCtrlGetCode = 1077;
    static inline GuiPassportAddVericodeDlg* m_pInstant = nullptr;

    ~GuiPassportAddVericodeDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    void HandleVericodeMsg(const MsgCheckPassportVeriCodeS2C* reply);
    void HandleReqVericodeMsg(const MsgReqBindVeriCodeS2C* reply);
};

} // namespace LogicCpp
