/*
 * Keeps an account's notices in a list and a JSON file, and turns pushes into jumps to them.
 * LoadData picks the file and fills the list. The adders use Append, which writes one line, and
 * SortData, which orders and cuts the list, rebuilds the day rows and notifies the list dialog and
 * the observer; indexes hold only until the list changes. An empty m_FilePath means memory only,
 * which both Append and RewriteFile respect. A push whose notice cannot be opened yet is
 * remembered by time stamp and type until FlushJumpAction finds it.
 */
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"

#include "GameMessages.h"
#include "Runtime/Utilities/AtomicFileStore.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/EnumSubDlg.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppLogic::MainScene::SafetyNotice
{
namespace
{
// A notice file past this size is no file of ours: nothing of it is read.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// Farther from 1970 than any calendar date (about 2 million years), yet far inside 64 bits.
constexpr int64_t kFarSeconds = int64_t{1} << 46;
// What a cleared pending time stamp holds; no notice has it.
constexpr const char* kNoPendingStamp = "-";

std::function<void()>& NoticeStateObserver()
{
    static std::function<void()> observer;
    return observer;
}

// True only when the whole text is one 64-bit decimal number; a leading plus is skipped because
// from_chars does not take it. "+12" gives 12, while "", "12x" and an overflowing number fail.
// After a failure the value may still have changed: "12x" stores 12, so callers must test the
// result.
bool ParseDecimal(std::string_view text, int64_t& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return begin != end && error == std::errc() && stop == end;
}

int IntMember(const rapidjson::Value& object, const char* key)
{
    const auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

std::optional<std::string> StringMember(const rapidjson::Value& object, const char* key)
{
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString())
        return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key,
                 const std::optional<std::string>& value)
{
    writer.Key(key);
    if (value)
        writer.String(value->data(), static_cast<rapidjson::SizeType>(value->size()));
    else
        writer.Null();
}

// The payload and its push type; nothing (with a debug line) when either does not read.
std::optional<PushNoticeData> ParsePush(const std::string& payload, int64_t& pushType)
{
    std::optional<PushNoticeData> data = PushNoticeData::Parse(payload);
    if (data && !ParseDecimal(data->SecureNotifyType, pushType))
    {
        LogModule::LogDebug("SafetyNoticeData: a push whose type is no number is ignored");
        return std::nullopt;
    }
    return data;
}

CppMsg::CppMsgStrInfo IndexMessage(int index)
{
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(std::to_string(index));
    return info;
}
} // namespace

// ---- Records ----

int64_t SafetyNotice::SortKey() const
{
    int64_t value = 0;
    return TimeStamp && ParseDecimal(*TimeStamp, value) ? value : 0;
}

// The writer escapes line breaks inside strings, so a notice takes exactly one line, which
// LoadData relies on when it reads the file line by line.
std::string SafetyNotice::ToJsonLine() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("State");
    writer.Int(State);
    writer.Key("NewNotice");
    writer.Int(NewNotice);
    writer.Key("NotifyType");
    writer.Int(NotifyType);
    WriteString(writer, "Passport", Passport);
    WriteString(writer, "TimeStamp", TimeStamp);
    WriteString(writer, "Param", Param);
    writer.Key("id");
    writer.Int(id);
    WriteString(writer, "title", title);
    WriteString(writer, "content", content);
    writer.Key("invalid_time");
    writer.Int(invalid_time);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Any JSON object is taken, with defaults for what it lacks: "{}" gives an unread notice of type 0
// without passport or time stamp.
std::optional<SafetyNotice> SafetyNotice::FromJsonLine(std::string_view line)
{
    rapidjson::Document document;
    document.Parse(line.data(), line.size());
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;
    SafetyNotice notice;
    notice.State = IntMember(document, "State");
    notice.NewNotice = IntMember(document, "NewNotice");
    notice.NotifyType = IntMember(document, "NotifyType");
    notice.Passport = StringMember(document, "Passport");
    notice.TimeStamp = StringMember(document, "TimeStamp");
    notice.Param = StringMember(document, "Param");
    notice.id = IntMember(document, "id");
    notice.title = StringMember(document, "title");
    notice.content = StringMember(document, "content");
    notice.invalid_time = IntMember(document, "invalid_time");
    return notice;
}

// Members that are missing or not strings become empty, so a type sent as the number 5 instead of
// the text "5" ends up empty and ParsePush drops the payload.
std::optional<PushNoticeData> PushNoticeData::Parse(std::string_view json)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject())
    {
        LogModule::LogDebug("SafetyNoticeData: a push payload that is no object is ignored");
        return std::nullopt;
    }
    PushNoticeData data;
    data.Text = StringMember(document, "Text").value_or(std::string());
    data.SecureNotifyType = StringMember(document, "SecureNotifyType").value_or(std::string());
    data.timeStamp = StringMember(document, "timeStamp").value_or(std::string());
    data.passport = StringMember(document, "passport").value_or(std::string());
    data.param = StringMember(document, "param").value_or(std::string());
    return data;
}

// ---- The file ----

void SafetyNoticeData::LoadData()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    // The login is remembered even when it is empty, so an account that returns after an empty one
    // is loaded anew, while a repeated call for the same login keeps the list.
    if (account == m_LoadedAccount || account.empty())
    {
        m_LoadedAccount = account;
        LogModule::LogDebug("SafetyNoticeData: the notices held stay");
        return;
    }
    m_LoadedAccount = account;
    LogModule::LogDebug("SafetyNoticeData: the notices of a new login are loaded");
    m_FileName = kFileName;
    // Cleared before any step that can fail, so that the new login's notices are never written to
    // the former login's file.
    m_FilePath.clear();
    const std::string base = Base::PahtUtils::PersistentDataPath();
    // The account becomes a folder name and a part of the old file's name below, so it has to be a
    // single path component.
    if (!Base::PahtUtils::IsPlainComponent(account))
        LogModule::Warn("SafetyNoticeData: the account is no plain file name; its notices stay in memory");
    else if (!base.empty())
    {
        const std::string folder = Base::PahtUtils::PersistentPathOf({account});
        if (!folder.empty() && Base::PahtUtils::CreatePrivateFolders(base, folder))
            m_FilePath = folder + "/" + m_FileName;
        else
            LogModule::Warn("SafetyNoticeData: the login's folder cannot be made; its notices stay in memory");
    }
    m_NoticeList.clear();
    if (m_FilePath.empty())
    {
        SortData();
        return;
    }
    std::error_code error;
    const std::string oldPath = base + "/" + kFilePrefix + account + kFileSuffix;
    // A file at the new place wins: the old one is moved only when there is none, so the rename
    // cannot replace newer notices. A rename keeps the file's mode, hence the chmod after it.
    if (!std::filesystem::exists(m_FilePath, error) && std::filesystem::is_regular_file(oldPath, error))
    {
        std::filesystem::rename(oldPath, m_FilePath, error);
        if (error)
            LogModule::Warn("SafetyNoticeData: the notice file at the old place cannot be moved; it is not read");
        else
            ::chmod(m_FilePath.c_str(), S_IRUSR | S_IWUSR);
    }
    bool unreadable = false;
    if (std::filesystem::is_regular_file(m_FilePath, error))
    {
        const std::uintmax_t size = std::filesystem::file_size(m_FilePath, error);
        if (error || size > kMaxFileBytes)
        {
            LogModule::Warn("SafetyNoticeData: the notice file is too large and is not read");
            unreadable = true;
        }
        else
        {
            std::ifstream file(m_FilePath, std::ios::binary);
            std::string line;
            while (std::getline(file, line))
            {
                // A bad line costs only itself: the notices around it are kept and the file is
                // marked to be set aside. Blank lines do not count as bad, since RewriteFile
                // writes one for an empty list.
                if (std::optional<SafetyNotice> notice = SafetyNotice::FromJsonLine(line))
                    m_NoticeList.push_back(std::move(*notice));
                else if (line.find_first_not_of(" \t\r") != std::string::npos)
                    unreadable = true;
            }
            if (!file.is_open() || file.bad())
            {
                LogModule::Warn("SafetyNoticeData: the notice file cannot be read");
                unreadable = true;
            }
            else if (unreadable)
                LogModule::Warn("SafetyNoticeData: the notice file holds lines that are no notice");
        }
    }
    // What the next write would drop is kept aside first; a file that cannot be moved aside is
    // left alone, and the notices of this login stay in memory.
    if (unreadable)
    {
        // An empty result means the move failed; clearing the path then keeps later writes away
        // from the file. After a successful move, RewriteFile makes a new file from the notices
        // that could be read, before SortData cuts them to 50.
        if (AccountStoreFile::SetAside(m_FilePath, "SafetyNoticeData").empty())
        {
            LogModule::Warn("SafetyNoticeData: the notice file is left as it is; its notices stay in memory");
            m_FilePath.clear();
        }
        else
            RewriteFile();
    }
    SortData();
}

namespace
{
// Appends one line to an owner-only file, created when missing.
bool AppendLine(const std::string& path, const std::string& line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const std::string text = line + '\n';
    size_t written = 0;
    // One write may take only part of the text or be interrupted by a signal. If 200 of 300 bytes
    // are taken, the next round offers the last 100.
    while (written < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && written == text.size();
}
} // namespace

// The line is built before the notice is moved into the list. When it cannot be written, the
// notice is still held in memory and reaches the file with the next RewriteFile, unless SortData
// has cut it by then.
void SafetyNoticeData::Append(SafetyNotice notice)
{
    if (!m_FilePath.empty() && !AppendLine(m_FilePath, notice.ToJsonLine()))
        LogModule::Warn("SafetyNoticeData: a notice could not be appended to its file");
    m_NoticeList.push_back(std::move(notice));
}

// Writes the list as it stands in memory, so notices SortData has cut since the last write leave
// the file here. An empty list gives a lone line break, which LoadData passes over as a blank
// line.
void SafetyNoticeData::RewriteFile() const
{
    if (m_FilePath.empty())
        return;
    // Stored whole, so a failed write leaves the old file whole; owner-only like the login's
    // folder it lies in, since the notices name passports and phone numbers.
    std::string text = m_NoticeList.empty() ? "\n" : "";
    for (const SafetyNotice& notice : m_NoticeList)
        text += notice.ToJsonLine() + '\n';
    if (!StoreFileAtomically(m_FilePath, text.data(), text.size()))
        LogModule::Warn("SafetyNoticeData: the notice file could not be written");
    else
        ::chmod(m_FilePath.c_str(), S_IRUSR | S_IWUSR);
}

// ---- Adding ----

void SafetyNoticeData::AddData(const NetMsg::SecureNotifyInfo& info, bool sort)
{
    // A server sends its pending security notices with each login; one it sent before is the
    // same event (same kind, passport, second and parameter), listed and counted unread once.
    const std::string stamp = std::to_string(info.timeStamp);
    const bool held = std::any_of(m_NoticeList.begin(), m_NoticeList.end(),
                                  [&](const SafetyNotice& n)
                                  {
                                      return n.NewNotice == 0 && n.NotifyType == info.type &&
                                             n.Passport == info.passport && n.TimeStamp == stamp &&
                                             n.Param == info.param;
                                  });
    if (held)
    {
        // A duplicate still gets the sort its caller asked for, since earlier calls without it may
        // have left new notices unordered.
        if (sort)
            SortData();
        return;
    }
    SafetyNotice notice;
    notice.NotifyType = info.type;
    notice.Passport = info.passport;
    notice.TimeStamp = stamp;
    notice.Param = info.param;
    Append(std::move(notice));
    if (sort)
        SortData();
}

void SafetyNoticeData::AddData(const NetMsg::NotifyInfo& info, bool sort)
{
    // The store keeps the low 32 bits of the server's id.
    const int id = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(info.id)));
    // The id is compared as stored, so 4294967301 is looked up as 5. NewNotice is tested too,
    // because security notices carry the default id 0 and would otherwise match a general notice
    // with that id.
    const bool held = std::any_of(m_NoticeList.begin(), m_NoticeList.end(),
                                  [id](const SafetyNotice& n) { return n.NewNotice == 1 && n.id == id; });
    if (held)
        return;
    SafetyNotice notice;
    notice.State = info.isNewMsg ? 0 : 1;
    notice.NewNotice = 1;
    notice.id = id;
    notice.title = info.title;
    notice.content = info.content;
    notice.TimeStamp = std::to_string(info.begin_time);
    notice.invalid_time = info.invalid_time;
    Append(std::move(notice));
    if (sort)
        SortData();
}

void SafetyNoticeData::AddData(const SafetyNotice& notice)
{
    Append(notice);
    SortData();
}

// Keeps the first three characters and the tenth and eleventh: "12345678901" becomes "123****01".
// A shorter text comes back unchanged, and whatever follows the eleventh character is dropped.
std::string SafetyNoticeData::MaskPhone(const std::string& phone)
{
    if (phone.size() < 11)
        return phone;
    return phone.substr(0, 3) + kPhoneMask + phone.substr(9, 2);
}

void SafetyNoticeData::AddLogFormCpp(const CppMsg::CppMsgStrInfo& info)
{
    if (info.infos.size() != 4)
    {
        LogModule::LogDebug("SafetyNoticeData: a security event of {0} strings is not kept", info.infos.size());
        SortData();
        return;
    }
    int64_t kind = 0;
    if (!ParseDecimal(info.infos[0], kind))
    {
        LogModule::Warn("SafetyNoticeData: a security event of kind {0} is handled as kind 0", info.infos[0]);
        // The reset is needed because a text such as "7x" leaves 7 in kind although it does not
        // parse.
        kind = 0;
    }
    SafetyNotice notice;
    // The kind decides which string is masked: the passport for 0, the parameter for 1 and 2. The
    // strings "1", a, time, b give type 11 with passport a and b masked as the parameter. Other
    // kinds are still listed, with type 0 and empty strings.
    switch (kind)
    {
    case 0:
        notice.NotifyType = static_cast<int>(SafetyNoticeType::Kicked);
        notice.Passport = MaskPhone(info.infos[1]);
        notice.Param = info.infos[3];
        break;
    case 1:
    case 2:
        notice.NotifyType =
            static_cast<int>(kind == 1 ? SafetyNoticeType::PassportBound : SafetyNoticeType::PassportUnbound);
        notice.Passport = info.infos[1];
        notice.Param = MaskPhone(info.infos[3]);
        break;
    default:
        notice.Passport = std::string();
        notice.Param = std::string();
        break;
    }
    notice.TimeStamp = info.infos[2];
    Append(std::move(notice));
    SortData();
}

// ---- Order and rows ----

void SafetyNoticeData::SortData()
{
    // Set before the work, because the observer called at the end may ask GetNoticeState, which
    // would start another sort while this is false.
    m_IsSorted = true;
    if (m_NoticeList.size() > 1)
        std::stable_sort(m_NoticeList.begin(), m_NoticeList.end(),
                         [](const SafetyNotice& a, const SafetyNotice& b) { return a.SortKey() > b.SortKey(); });
    const auto general =
        std::find_if(m_NoticeList.begin(), m_NoticeList.end(), [](const SafetyNotice& n) { return n.NewNotice == 1; });
    const int64_t n = general == m_NoticeList.end() ? -1 : general - m_NoticeList.begin();
    // With 80 notices and the first general one at index 70, indexes 49 to 69 are erased, the
    // general notice moves to 49, and resize drops the 9 behind it. A general notice within the
    // first 50 needs no such step.
    if (m_NoticeList.size() > static_cast<size_t>(kMaxNotices))
    {
        // The newest general notice stays, since the notice query sends its id.
        if (n >= kMaxNotices)
            m_NoticeList.erase(m_NoticeList.begin() + (kMaxNotices - 1), m_NoticeList.begin() + n);
        m_NoticeList.resize(kMaxNotices);
    }
    // The rows hold list indexes, so they are rebuilt after the cut and before the list dialog is
    // flushed.
    ParseTimeSplite();
    if (GUIBaseWindow* list = AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon::NoticeList))
        list->Flush();
    RefreshNoticeState();
}

// Shifts the second to local time, rounds down to a whole day and shifts that midnight back. With
// an offset of 3600, second 1000 is local 4600, which lies in day 0, and the result is -3600.
int64_t SafetyNoticeData::LocalDayStart(int64_t unixSeconds)
{
    // A time stamp is any 64-bit count the file or the native library held; the day arithmetic
    // below must not leave the range, and no calendar reaches that far anyway.
    unixSeconds = std::clamp(unixSeconds, -kFarSeconds, kFarSeconds);
    const int64_t offset = Base::TimeStamp::LocalOffsetAt(unixSeconds);
    const int64_t local = unixSeconds + offset;
    // Integer division truncates toward zero, so negative times are rounded down by hand: local -1
    // gives -((1 + 86399) / 86400) = -1, where plain division would give day 0.
    const int64_t day = local >= 0
                            ? local / SafetyNoticeData::kSecondsPerDay
                            : -((-local + SafetyNoticeData::kSecondsPerDay - 1) / SafetyNoticeData::kSecondsPerDay);
    const int64_t midnightLocal = day * SafetyNoticeData::kSecondsPerDay;
    // The offset at midnight may differ from the one at the notice (a change of summer time).
    return midnightLocal - Base::TimeStamp::LocalOffsetAt(midnightLocal - offset);
}

// Relies on the list being sorted newest first, since a new day opens only when the day gets
// smaller. Two notices of today and one of yesterday give five rows: separator, notice 0, notice
// 1, separator, notice 2. The first notice opens a day whatever its date.
void SafetyNoticeData::ParseTimeSplite()
{
    m_DayList.clear();
    int64_t lastDay = 0;
    for (size_t i = 0; i < m_NoticeList.size(); ++i)
    {
        const int64_t day = LocalDayStart(m_NoticeList[i].SortKey());
        if (i == 0 || day < lastDay)
        {
            m_DayList.push_back({1, day});
            lastDay = day;
        }
        m_DayList.push_back({0, static_cast<int64_t>(i)});
    }
}

// The pointer leads into the list itself, so it must not be kept across adding, sorting, loading
// or clearing.
const SafetyNotice* SafetyNoticeData::GetSafetyNoticebByIndex(int64_t index) const
{
    return index >= 0 && index < static_cast<int64_t>(m_NoticeList.size()) ? &m_NoticeList[index] : nullptr;
}

const TimeAndData* SafetyNoticeData::GetStateByIndex(int row) const
{
    return row >= 0 && row < static_cast<int>(m_DayList.size()) ? &m_DayList[row] : nullptr;
}

// Time stamps are compared as text, not as numbers, so "05" does not match "5". The result is -1
// when no notice matches.
int SafetyNoticeData::GetSafetyIndexByTimeAndType(const std::string& timeStamp, SafetyNoticeType type) const
{
    for (size_t i = 0; i < m_NoticeList.size(); ++i)
    {
        const SafetyNotice& notice = m_NoticeList[i];
        if (notice.TimeStamp && *notice.TimeStamp == timeStamp && notice.NotifyType == static_cast<int>(type))
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Read state ----

void SafetyNoticeData::ModifyStateByIndex(int index)
{
    // State has no part in the order or the day rows, so no sort has to follow.
    if (index >= 0 && index < static_cast<int>(m_NoticeList.size()))
        m_NoticeList[index].State = 1;
    RewriteFile();
}

void SafetyNoticeData::ReadAll()
{
    for (SafetyNotice& notice : m_NoticeList)
        notice.State = 1;
    RewriteFile();
}

void SafetyNoticeData::ClearAll()
{
    m_NoticeList.clear();
    m_DayList.clear();
    RewriteFile();
}

// Not a plain read: the first call on a filled list may sort it, which also flushes the list
// dialog and calls the observer.
int SafetyNoticeData::GetNoticeState()
{
    if (m_NoticeList.empty())
        return 0;
    if (!m_IsSorted)
        SortData();
    return std::any_of(m_NoticeList.begin(), m_NoticeList.end(), [](const SafetyNotice& n) { return n.State == 0; })
               ? 1
               : 0;
}

// The first general notice is the newest one only while the list is sorted. The id is a signed
// 32-bit value, so it may be negative.
int SafetyNoticeData::GetNewNoticesID(int& index) const
{
    for (size_t i = 0; i < m_NoticeList.size(); ++i)
    {
        if (m_NoticeList[i].NewNotice == 1)
        {
            index = static_cast<int>(i);
            return m_NoticeList[i].id;
        }
    }
    return 0;
}

void SafetyNoticeData::SetNoticeStateObserver(std::function<void()> observer)
{
    NoticeStateObserver() = std::move(observer);
}

void SafetyNoticeData::RefreshNoticeState()
{
    if (const std::function<void()>& observer = NoticeStateObserver())
        observer();
}

// ---- Push notifications ----

SafetyNoticeType SafetyNoticeData::typeConvert_PushSecureNotify(int pushType)
{
    // Push types and stored types are numbered differently: 1 becomes 10, 2 to 10 move down by one
    // (5 becomes 4), 11 becomes 17, and 18 to 27 stay as they are. Everything else, 12 to 17
    // included, gives None.
    if (pushType == 1)
        return SafetyNoticeType::Kicked;
    if (pushType >= 2 && pushType <= 10)
        return static_cast<SafetyNoticeType>(pushType - 1);
    if (pushType == 11)
        return SafetyNoticeType::Rebind;
    if (pushType >= 18 && pushType <= 27)
        return static_cast<SafetyNoticeType>(pushType);
    return SafetyNoticeType::None;
}

void SafetyNoticeData::OpenNoticeInfo(int index)
{
    // The pending jump is dropped first, so FlushJumpAction does not open the notice again.
    // General notices are stored with type 0, the value of None, so the type alone would match
    // them; the stamp "-" keeps them out.
    m_SecureNotifyType = SafetyNoticeType::None;
    m_TimeStamp = kNoPendingStamp;
    const CppMsg::CppMsgStrInfo info = IndexMessage(index);
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::NoticeInfo, &info, EnumSubDlgAppCommon::NoticeList, false);
}

void SafetyNoticeData::JumpNoticeInfoDlg(const std::string& payload)
{
    LogModule::LogDebug("SafetyNoticeData: notice jump");
    // A new push drops the action still waiting from an earlier one, even when its own payload
    // does not read.
    m_PendingJumpAction = nullptr;
    int64_t pushType = 0;
    const std::optional<PushNoticeData> data = ParsePush(payload, pushType);
    if (!data)
        return;
    if (pushType == 1)
    {
        if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::InstanceIfExists())
            passports->ReqPassportInfo(false);
        return;
    }
    if (pushType == 12)
    {
        if (m_IsOnLine)
            ExcetionIpLoginAction();
        else
            m_PendingJumpAction = [] { ExcetionIpLoginAction(); };
        return;
    }
    if (pushType == 0)
    {
        OpenDialg(payload);
        return;
    }
    // A type outside 32 bits goes in as 0 instead of being cut to a valid number: 4294967298 would
    // otherwise turn into 2.
    const SafetyNoticeType type =
        typeConvert_PushSecureNotify(pushType > INT32_MAX || pushType < INT32_MIN ? 0 : static_cast<int>(pushType));
    const int index = GetSafetyIndexByTimeAndType(data->timeStamp, type);
    if (index >= 0 && m_IsOnLine)
    {
        OpenNoticeInfo(index);
        return;
    }
    // The notice may reach us later from the server.
    m_TimeStamp = data->timeStamp;
    m_SecureNotifyType = type;
}

void SafetyNoticeData::FlushJumpAction()
{
    m_IsOnLine = true;
    // Loading comes before the search, so that it sees the current login's notices. Without a
    // match the pending stamp and type stay as they are, and a later call can still find the
    // notice.
    LoadData();
    const int index = GetSafetyIndexByTimeAndType(m_TimeStamp, m_SecureNotifyType);
    if (index >= 0)
        OpenNoticeInfo(index);
}

void SafetyNoticeData::AutoLogJumpAction()
{
    m_IsOnLine = true;
    // Taken out first: the action may set a new one.
    std::function<void()> action = std::move(m_PendingJumpAction);
    // A moved-from std::function is left in an unspecified state, so the member is emptied
    // explicitly.
    m_PendingJumpAction = nullptr;
    if (action)
        action();
}

void SafetyNoticeData::OpenDialg(const std::string& payload)
{
    LogModule::LogDebug("SafetyNoticeData: foreground notice");
    int64_t pushType = 0;
    const std::optional<PushNoticeData> data = ParsePush(payload, pushType);
    if (!data)
        return;
    if (pushType == 1 || pushType == 2)
        return;
    m_PushPassport = data->passport;
    using VqGUI::CommonDlg::GuiCommonDlg;
    // These types ask a question and hand the answer to OnRebind, which then reads m_PushPassport;
    // the others just show their text. The callback captures this, so the store has to live until
    // the box is answered.
    if (pushType == 6 || pushType == 9 || pushType == 11)
    {
        GuiCommonDlg::ShowOkCancel(
            data->Text, [this](VqGUI::CommonDlg::EnumCommonDlgResult result) { OnRebind(result); }, ZQ::GET_STR(10077),
            ZQ::GET_STR(30005), ZQ::GET_STR(30004));
        return;
    }
    GuiCommonDlg::ShowOk(data->Text, nullptr, ZQ::GET_STR(30002), 0);
}

void SafetyNoticeData::OnRebind(VqGUI::CommonDlg::EnumCommonDlgResult result)
{
    // Passport information is requested whatever the answer was; only Ok goes on to the
    // AddPassport dialog, which receives the push's passport as its single string.
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::InstanceIfExists())
        passports->ReqPassportInfo(false);
    if (result != VqGUI::CommonDlg::EnumCommonDlgResult::Ok)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(m_PushPassport);
    AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &info, AppMainScene::CurrShowDlg(), false);
    VqGUI::CommonDlg::GuiCommonDlg::ShowWait(10079, 10012, nullptr, 20.0f, 1.0f);
}

// Static, so the action JumpNoticeInfoDlg leaves pending can call it without holding a pointer to
// the store.
void SafetyNoticeData::ExcetionIpLoginAction()
{
    AppMainScene::ShowDlg(EnumSubDlg::ConnectionLog, nullptr, EnumSubDlg::SecurityTools, false);
    if (GUIBaseWindow* log = AppMainScene::GetDlg(EnumSubDlg::ConnectionLog))
        log->Init(nullptr, false);
}
} // namespace AppLogic::MainScene::SafetyNotice
