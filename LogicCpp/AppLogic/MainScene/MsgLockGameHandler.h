#pragma once
// The game-lock requests of the lock screen (messages 100, 102, 104). Their replies are the
// behaviours' own, so nothing registers here.
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

#include <string>

namespace LogicCpp
{

class MsgQueryLockStatusHandler
{
public:
    static constexpr short kSendId = 100;
    static void Register() {}
    static void Send(const std::string& passport);
};

class MsgLockGameHandler
{
public:
    static constexpr short kSendId = 102;
    static void Register() {}
    static void Send(const std::string& passport);
};

class MsgUnlockGameHandler
{
public:
    static constexpr short kSendId = 104;
    static void Register() {}
    static void Send(const std::string& passport, const std::string& safeCode);
};

class GuiSecretLockDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlQuery = 1090;
    static constexpr short kCtrlLock = 1091;
    static constexpr short kCtrlUnlock = 1092;
    static inline GuiSecretLockDlg* m_pInstant = nullptr;

    ~GuiSecretLockDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
};

} // namespace LogicCpp
