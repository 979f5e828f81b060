// The notice store of the signed-in account: the security notices the application server
// pushes, its general notices, the security events of the native library and the lock screens'
// records. They live in a per-account file of one JSON object a line, sorted newest first and
// cut to 50, with the day rows the notice list draws and the unread state of the top panels.
// It also carries out what a tapped push notification asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
class NotifyInfo;
} // namespace Behaviours
} // namespace NetMsg

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic::MainScene::SafetyNotice
{
// The notice types of stored notices and of the server's security notices.
enum class SafetyNoticeType : int32_t
{
    None = 0,
    Kicked = 10,
    PassportBound = 11,
    PassportUnbound = 12,
    GameLocked = 13,
    LogonLocked = 14,
    GameUnlocked = 15,
    LogonLockCleared = 16,
    Rebind = 17,
};

// One notice; its fields are the keys of its line in the notice file, in this order.
struct SafetyNotice
{
    int State = 0;     // 0 unread, 1 read
    int NewNotice = 0; // 1: a general notice of the server's list
    int NotifyType = 0;
    std::optional<std::string> Passport;
    std::optional<std::string> TimeStamp; // Unix seconds as decimal text
    std::optional<std::string> Param;
    int id = 0;
    std::optional<std::string> title;
    std::optional<std::string> content;
    int invalid_time = 0;

    // The sort key: an unparsable time stamp reads as 0, so it sorts last.
    int64_t SortKey() const;
    std::string ToJsonLine() const;
    // Nothing for a line that is no JSON object.
    static std::optional<SafetyNotice> FromJsonLine(std::string_view line);
};

// One row of the notice list: a day separator (state 1, timeStamp the local midnight) or a
// notice row (state 0, timeStamp the notice's index).
struct TimeAndData
{
    int state = 0;
    int64_t timeStamp = 0;
};

// The payload of a tapped push notification.
struct PushNoticeData
{
    std::string Text;
    std::string SecureNotifyType;
    std::string timeStamp;
    std::string passport;
    std::string param;
    // Nothing (and a debug line) for a payload that is no JSON object.
    static std::optional<PushNoticeData> Parse(std::string_view json);
};

class SafetyNoticeData
{
public:
    SafetyNoticeData() = default;

    static constexpr int kMaxNotices = 50;
    static constexpr int64_t kSecondsPerDay = 86400;
    // The notice file lives in the login's own owner-only folder, named without the login: the
    // name the files once had at the root of the persistent data path (prefix, login, suffix)
    // held the phone number and was readable by all; such a file is moved in when found.
    static constexpr const char* kFileName = "SafetyNotice.txt";
    static constexpr const char* kFilePrefix = "SafetyNotice_";
    static constexpr const char* kFileSuffix = ".txt";
    // Masks the middle of a phone number of 11 or more characters.
    static constexpr const char* kPhoneMask = "****";

    // Loads the notices of the current login when the login changed; an empty login keeps
    // what is held. An account that is no plain file-name component gets no file: its
    // notices live in memory. A file that holds lines that are no notice, or is too large, is
    // set aside ("<file>.unreadable") and written anew from the notices it gave.
    void LoadData();
    const std::string& LoadedAccount() const { return m_LoadedAccount; }
    // The full path of the current notice file, empty when there is none.
    const std::string& FilePath() const { return m_FilePath; }

    bool IsOnLine() const { return m_IsOnLine; }
    void SetIsOnLine(bool online) { m_IsOnLine = online; }

    // ---- Adding ----
    void AddData(const NetMsg::SecureNotifyInfo& info, bool sort);
    // Unless a general notice of that id is held already.
    void AddData(const NetMsg::NotifyInfo& info, bool sort);
    // A finished record (the lock screens); sorts.
    void AddData(const SafetyNotice& notice);
    // A security event the native library reports (kind, a, time, b); sorts.
    void AddLogFormCpp(const CppMsg::CppMsgStrInfo& info);
    static std::string MaskPhone(const std::string& phone);

    // ---- Order and rows ----
    // Sorts newest first, keeps 50 (the newest general notice stays among them), rebuilds the
    // day rows and refreshes the notice list and the top panels.
    void SortData();
    void ParseTimeSplite();
    const std::vector<SafetyNotice>& Notices() const { return m_NoticeList; }
    const std::vector<TimeAndData>& Rows() const { return m_DayList; }
    const SafetyNotice* GetSafetyNoticebByIndex(int64_t index) const;
    const TimeAndData* GetStateByIndex(int row) const;
    int GetSafetyIndexByTimeAndType(const std::string& timeStamp, SafetyNoticeType type) const;
    // The local midnight (Unix seconds) of the day holding the Unix second.
    static int64_t LocalDayStart(int64_t unixSeconds);

    // ---- Read state ----
    void ModifyStateByIndex(int index);
    void ReadAll();
    void ClearAll();
    // 1 when some notice is unread, else 0.
    int GetNoticeState();
    // The id of the first general notice held and its index; 0 (index unchanged) when none.
    int GetNewNoticesID(int& index) const;

    // ---- Push notifications ----
    void JumpNoticeInfoDlg(const std::string& payload);
    void OpenDialg(const std::string& payload);
    void FlushJumpAction();
    void AutoLogJumpAction();
    void ClearnJumpAction() { m_PendingJumpAction = nullptr; }
    void SetPendingJumpAction(std::function<void()> action) { m_PendingJumpAction = std::move(action); }
    bool HasPendingJumpAction() const { return static_cast<bool>(m_PendingJumpAction); }
    void OnRebind(VqGUI::CommonDlg::EnumCommonDlgResult result);
    static void ExcetionIpLoginAction();
    static SafetyNoticeType typeConvert_PushSecureNotify(int pushType);
    // The pending notice jump: its time stamp and type (None when none is pending).
    const std::string& PendingTimeStamp() const { return m_TimeStamp; }
    SafetyNoticeType PendingType() const { return m_SecureNotifyType; }
    const std::string& PushPassport() const { return m_PushPassport; }

    // Called after every sort, and by the screens after a change of the read state, so the
    // top panels redraw their notice indicator.
    static void SetNoticeStateObserver(std::function<void()> observer);
    static void RefreshNoticeState();

private:
    void Append(SafetyNotice notice);
    void RewriteFile() const;
    void OpenNoticeInfo(int index);

    std::vector<SafetyNotice> m_NoticeList;
    std::vector<TimeAndData> m_DayList;
    std::string m_FileName;
    std::string m_FilePath;
    std::string m_LoadedAccount;
    bool m_IsSorted = false;
    std::function<void()> m_PendingJumpAction;
    std::string m_PushPassport;
    std::string m_TimeStamp;
    SafetyNoticeType m_SecureNotifyType = SafetyNoticeType::None;
    bool m_IsOnLine = false;
};
} // namespace AppLogic::MainScene::SafetyNotice
