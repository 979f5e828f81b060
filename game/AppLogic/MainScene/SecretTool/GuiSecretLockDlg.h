// The game lock and logon lock dialog (main-scene dialog 11): for one passport it asks the
// application server for both protections, shows them on two switches, and locks or unlocks
// them on a press. Unlocking can need the passport's safe code, which is typed in its own
// panel, sent once and never kept; undoing a protection waits for the per-passport interval.
// Every change that succeeds is written to the security notices.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryLockStatusS2C;
class MsgLockGameS2C;
class MsgUnlockGameS2C;
class MsgSetLogonLockS2C;
class MsgClearLogonLockS2C;
} // namespace Behaviours
} // namespace NetMsg

class IExtensible;

namespace AppLogic::MainScene::SecretTool
{
class GuiGameLockPanel;
class GuiLogonLockPanel;

class GuiSecretLockDlg : public GUIBaseWindow
{
public:
    using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

    // Message ids on the application connection.
    static constexpr int16_t kSetLogonLockId = 40;
    static constexpr int16_t kSetLogonLockReplyId = 41;
    static constexpr int16_t kClearLogonLockId = 42;
    static constexpr int16_t kClearLogonLockReplyId = 43;
    static constexpr int16_t kQueryId = 100;
    static constexpr int16_t kQueryReplyId = 101;
    static constexpr int16_t kLockId = 102;
    static constexpr int16_t kLockReplyId = 103;
    static constexpr int16_t kUnlockId = 104;
    static constexpr int16_t kUnlockReplyId = 105;

    // Security notice kinds.
    static constexpr int kNoticeGameLocked = 13;
    static constexpr int kNoticeLogonLockSet = 14;
    static constexpr int kNoticeGameUnlocked = 15;
    static constexpr int kNoticeLogonLockCleared = 16;

    // The second opening text the safety check adds the first time it opens this dialog.
    static constexpr const char* kLogonLockInstructionMark = "LogonLockInstruction";
    // The first opening text that asks for the current passport instead of a named one.
    static constexpr const char* kSelectKeyword = "SelectPassport";

    // The parts, by object name.
    static constexpr const char* kGamePanelPart = "GameLockPanel";
    static constexpr const char* kLogonPanelPart = "LogonLockPanel";
    static constexpr const char* kNamePart = "PassportNameText";
    static constexpr const char* kSafeCodePanelPart = "SafeCodePanel";
    static constexpr const char* kSafeCodeInputPart = "SafeCodeInput";
    static constexpr const char* kSafeCodeOkPart = "SafeCodeOkBtn";
    static constexpr const char* kWrongCodeHintPart = "WrongCodeHint";
    static constexpr const char* kFurtherPanelPart = "FurtherPanel";
    static constexpr const char* kHeaderSlotPart = "HeaderSlot";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;

    // ---- Static entry points: the dialog in the scene ----
    static GuiSecretLockDlg* Live();
    static void TempleChangeCurrPassport(const PassportPtr& passport);
    static void ReflashLockState();
    static void SendChangeGameLockStateReq();
    static void SendChangeLogonLockStateReq();

    void ReflashPassportInfo();
    void TempleChangeCurrPassportInner(const PassportPtr& passport);
    void ReflashLockStateInner();
    void SendChangeGameLockStateReqInner();
    void SendChangeLogonLockStateReqInner();

    // ---- Answers ----
    void ReflashGameLockStatus(std::shared_ptr<NetMsg::MsgQueryLockStatusS2C> reply);
    void HandlerLockResult(std::shared_ptr<NetMsg::MsgLockGameS2C> reply);
    void HandlerUnLockResult(std::shared_ptr<NetMsg::MsgUnlockGameS2C> reply);
    void HandleLockLoginResult(std::shared_ptr<NetMsg::MsgSetLogonLockS2C> reply);
    void HandleClearLockLoginResult(std::shared_ptr<NetMsg::MsgClearLogonLockS2C> reply);

    // ---- The safe-code panel ----
    void BtnSecretCodeOkBtnClick();
    void BtnSecretCodeCancelBtnClick();
    void EdtSecretCodeChange();
    // 10158 for an empty code, else 0.
    int SecretCodeCheck() const;

    // ---- Dialog callbacks (0 confirms) ----
    void OnUserSelectCloseLogonLock(int result);
    void DoRebind(int result);
    void DoReturn();
    void ShowpassportList(int result);

    const PassportPtr& CurrPassport() const { return m_CurrPassport; }
    const std::string& TargetName() const { return m_TargetName; }
    int GameLockStatus() const { return m_GameLockStatus; }
    int LogonLockStatus() const { return m_LogonLockStatus; }
    GuiGameLockPanel* GamePanel() const;
    GuiLogonLockPanel* LogonPanel() const;

    // Where the requests go; tests put their own sink in place (null restores the connection).
    using SendHook = std::function<void(int16_t id, const IExtensible& message)>;
    static void SetSendHookForTests(SendHook hook);

    static MonoClass* Register(MonoImage* image);

private:
    GuiSecretLockCurrPassportInfo* Header() const;
    GuiSecretLockPassportList* List() const;
    void EnsureHeader();
    void ShowInHeader(const PassportPtr& passport, bool listAllowed);
    void Send(int16_t id, const IExtensible& message) const;
    bool IsCurrent(const std::string& name) const;
    std::string CurrName() const;
    std::string SafeCodeText() const;
    void ClearSafeCode() const;
    void ShowSafeCodePanel(bool withHint) const;
    void AddNotice(int kind, uint64_t timeStamp) const;
    void AskRebind(const std::string& message);
    void ShowRefusal(int textId, const std::string& reason, bool askRebind);
    void OfferPassportList();
    void JoinHandlers();
    void LeaveHandlers();

    PassportPtr m_CurrPassport;
    std::string m_TargetName;
    int m_GameLockStatus = 3;
    int m_LogonLockStatus = 2;
    bool m_Joined = false;
    bool m_Listening = false;
};

// Registers the dialog and its rows.
void RegisterSecretLockClasses(MonoImage* image);
} // namespace AppLogic::MainScene::SecretTool
