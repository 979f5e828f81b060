#pragma once
// The phone-login dialog's controller (SMS code request and login) and the main dialog's
// (logout of the signed-in phone).
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

namespace LogicCpp
{

class GuiAppLogin : public IGuiEventHandler
{
public:
    static constexpr short kCtrlReqCode = 1002;
    static constexpr short kCtrlLogin = 1003;
    static inline GuiAppLogin* m_pInstant = nullptr;

    ~GuiAppLogin() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
};

class GuiAppMain : public IGuiEventHandler
{
public:
    static constexpr short kCtrlLogout = 1031;
    static inline GuiAppMain* m_pInstant = nullptr;

    ~GuiAppMain() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
};

} // namespace LogicCpp
