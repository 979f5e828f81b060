// The notice store of the signed-in account, as far as the application framework reaches it
// today: which account's notices are loaded, whether the run is online (a sign-in completed),
// the deferred jump a tapped notification may leave, and the newest general notice held. The
// notices themselves, their file and the notice screens join with the notice screens; until
// then the store holds none, and the jumps that would open a notice are logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

namespace NetMsg
{
inline namespace Behaviours
{
class SecureNotifyInfo;
}
} // namespace NetMsg

namespace AppLogic::MainScene::SafetyNotice
{
class SafetyNoticeData
{
public:
    SafetyNoticeData() = default;

    // Loads the notices of the current login when the login changed; an empty login keeps
    // what is held.
    void LoadData();
    const std::string& LoadedAccount() const { return m_LoadedAccount; }

    // Set once a sign-in completes; a logout clears it.
    bool IsOnLine() const { return m_IsOnLine; }
    void SetIsOnLine(bool online) { m_IsOnLine = online; }

    // A push notification's payload (JSON text): arrived while in the foreground, or tapped
    // while the application was not.
    void OpenDialg(const std::string& payload);
    void JumpNoticeInfoDlg(const std::string& payload);
    // A security event the native library reports (kind, a, time, b).
    void AddLogFormCpp(const CppMsg::CppMsgStrInfo& info);

    // The run is online; a deferred jump runs once and is forgotten.
    void AutoLogJumpAction();
    void ClearnJumpAction() { m_PendingJumpAction = nullptr; }
    // A jump to run at the next AutoLogJumpAction (the connection log after a login from an
    // unusual address).
    void SetPendingJumpAction(std::function<void()> action) { m_PendingJumpAction = std::move(action); }
    bool HasPendingJumpAction() const { return static_cast<bool>(m_PendingJumpAction); }

    // The id of the newest general notice held, 0 when none (index then unchanged).
    int GetNewNoticesID(int& index) const;

    // ---- Notices the server pushes, held in memory ----
    struct PushedNotice
    {
        int type = 0;
        std::string passport;
        std::string timeStamp; // decimal seconds
        std::string param;
        bool unread = true;
    };
    // Takes a pushed notice; sort false leaves the order to one SortData after a batch.
    void AddData(const NetMsg::SecureNotifyInfo& info, bool sort);
    // Newest first; equal times keep their arrival order.
    void SortData();
    // Runs a pending notice jump once the run is online.
    void FlushJumpAction();
    // Whether any notice is unread (the top bar's mark).
    bool GetNoticeState() const;
    const std::vector<PushedNotice>& PushedNotices() const { return m_Pushed; }

private:
    std::vector<PushedNotice> m_Pushed;
    std::string m_LoadedAccount;
    std::function<void()> m_PendingJumpAction;
    bool m_IsOnLine = false;
};
} // namespace AppLogic::MainScene::SafetyNotice
