/*
 * Keeps the passports bound to the current account and carries them between the server, a cache
 * file and the screens. ReqPassportInfo asks for the list, and the reply arrives at
 * ReflashPassportInfo through a handler that Init registers, so Init has to come first. SetInfos
 * replaces the list and writes it to the account's file, from which LoadInfoFromFile fills it
 * again. OnUpdate has to keep running, since it sends the list-changed message for requests that
 * came too soon after the last one.
 */
#include "game/AppLogic/PassportInfoMgr.h"

#include "GameMessages.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/Messages/AOTDataConfig.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/Time.h"

#include <algorithm>
#include <exception>
#include <map>

namespace AppLogic
{
namespace Store = AccountStoreFile;
using CppMsg::CppMsgPassportInfo;

namespace
{
constexpr const char* kCacheStore = "passport cache";
constexpr int32_t kPassportCtrl = 1060;
constexpr int32_t kCommandEvent = 7;

// A function-local static returned by reference, so the test setter and GameTimeNow share one hook
// and it exists on first use.
TestHook<std::function<float()>>& GameTimeSource()
{
    static TestHook<std::function<float()>> source;
    return source;
}

float GameTimeNow()
{
    return GameTimeSource() ? GameTimeSource()() : OrvaneEngine::Time::get_time();
}

Network::MessageHandlerMgr& PassportBridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

// The value of one hex digit in either case, or -1, which FromHex takes as the sign of a bad
// character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a hex text; false for an odd length or a non-hex digit.
bool FromHex(const std::string& text, std::string& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

// The position a child's name stands for: its decimal text exactly ("1", not "01").
bool PositionOf(const std::string& name, int& position)
{
    int32_t value = 0;
    // Turning the number back into text and comparing leaves one spelling per position, so two
    // differently written names cannot claim the same one.
    if (!Store::ParseInt32(name, value) || value < 0 || std::to_string(value) != name)
        return false;
    position = value;
    return true;
}
} // namespace

PassportInfoMgr::PassportInfoMgr() : m_Buffer(128, '\0'), m_Serializer(std::make_unique<AOTDataConfig>()) {}

PassportInfoMgr::~PassportInfoMgr()
{
    // The handlers stay for the life of the application; a store that goes (tests) takes them
    // along, from a receiver that still exists.
    CppInterface::CppMsgReceiver* receiver = VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists();
    // Without a registration there is nothing to take back, and a receiver that is already gone
    // must not be created again just for this.
    if (!m_Registered || receiver == nullptr)
        return;
    using ListDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgPassportInfoList>;
    using StrDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
    // The handlers are bound to this object, so leaving them registered would let a later message
    // call into a destroyed store. Removal uses the same message id, method and object as Init.
    receiver->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgPassportInfoList>(
        static_cast<int16_t>(CppInterface::CppMsgId::PassportList),
        ListDelegate::Bind<&PassportInfoMgr::ReflashPassportInfo>(this));
    receiver->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgStrInfo>(
        static_cast<int16_t>(CppInterface::CppMsgId::ChangeDefaultPassport),
        StrDelegate::Bind<&PassportInfoMgr::OnChangeDefaultPassportResult>(this));
}

void PassportInfoMgr::Init()
{
    // A second call does nothing; registering again would add the same handlers twice.
    if (m_Registered)
        return;
    m_Registered = true;
    using ListDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgPassportInfoList>;
    using StrDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
    PassportBridgeTable().RegisterDelegate<CppMsg::CppMsgPassportInfoList>(
        static_cast<int16_t>(CppInterface::CppMsgId::PassportList),
        ListDelegate::Bind<&PassportInfoMgr::ReflashPassportInfo>(this));
    PassportBridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        static_cast<int16_t>(CppInterface::CppMsgId::ChangeDefaultPassport),
        StrDelegate::Bind<&PassportInfoMgr::OnChangeDefaultPassportResult>(this));
    LogModule::LogDebug("PassportInfoMgr: hears the passport list and the current-passport change");
}

void PassportInfoMgr::OnUpdate()
{
    if (!m_BroadcastDue)
        return;
    // Cleared before the broadcast, so a listener that asks for the list again can set it anew for
    // the next update.
    m_BroadcastDue = false;
    MessageHelper::Broadcast<>(MessageName::PassportListChanged);
}

// Sends at most one request a second. After a request at 10.0, a call at 10.4 sends nothing and
// only marks a broadcast for the next OnUpdate, so the caller still hears an answer, from the list
// already held. A call at 11.0 sends again.
void PassportInfoMgr::ReqPassportInfo(bool showWait)
{
    const float now = GameTimeNow();
    // A last time of about zero means that no request was made yet, so the first call is never
    // held back.
    if (m_LastReqTime > 0.001f && now - m_LastReqTime < 1.0f)
    {
        m_BroadcastDue = true;
        return;
    }
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kPassportCtrl, kCommandEvent,
                                                                         {"ReqPassportInfo"});
    ++m_ListRequests;
    m_LastReqTime = now;
    m_WaitShown = showWait;
    if (showWait)
        VqGUI::CommonDlg::GuiCommonDlg::ShowWait(kWaitTextId, kWaitTimeoutTextId, nullptr, 20.0f, 1.0f);
}

// Takes the server's list as the whole truth: a null message counts as an empty list, which also
// empties the cache. The broadcast comes last, when the list and the file are already up to date.
void PassportInfoMgr::ReflashPassportInfo(std::shared_ptr<CppMsg::CppMsgPassportInfoList> list)
{
    if (m_WaitShown)
        VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    m_ServerHasPassports = false;
    if (list)
        SetInfos(*list);
    else
        SetInfos(CppMsg::CppMsgPassportInfoList());
    MessageHelper::Broadcast<>(MessageName::PassportListChanged);
}

void PassportInfoMgr::SetInfos(const CppMsg::CppMsgPassportInfoList& list)
{
    // The shared pointer keeps the old current record alive past the clear below, and its name is
    // copied too, since both are compared with the new list.
    const PassportPtr oldCurrent = GetCurrPassport();
    const std::string oldName = oldCurrent ? oldCurrent->passportName.value_or(std::string()) : std::string();
    m_Infos.clear();
    for (const PassportPtr& info : list.infos)
    {
        // Nulls are dropped here and in AddInfo, which is why the lookups can use each record
        // without testing it.
        if (!info)
            continue;
        m_Infos.push_back(info);
        // An invalid passport is noted for another safety check under its name; the record itself
        // stays in the list.
        if (info->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_INVALID)
            Singleton<MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->SetNeedChecKAgain(
                info->passportName.value_or(std::string()));
    }
    const PassportPtr newCurrent = GetCurrPassport();
    // Only a change from one current passport to another of a different name counts. A first list,
    // or one that leaves no current passport, sends no such message.
    if (oldCurrent && newCurrent && newCurrent->passportName.value_or(std::string()) != oldName)
        MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced);
    SaveToFile();
}

void PassportInfoMgr::AddInfo(PassportPtr info)
{
    if (info)
        m_Infos.push_back(std::move(info));
}

void PassportInfoMgr::ClearInfo()
{
    m_Infos.clear();
}

// Returns the first record flagged as current, so if several carry the flag the list order
// decides. Null means none does.
PassportInfoMgr::PassportPtr PassportInfoMgr::GetCurrPassport() const
{
    for (const PassportPtr& info : m_Infos)
        if (info->bIsCurrPassport)
            return info;
    return nullptr;
}

std::string PassportInfoMgr::GetCurrPassportName() const
{
    const PassportPtr current = GetCurrPassport();
    return current ? current->passportName.value_or(std::string()) : std::string();
}

// A record without a name matches nothing, not even an empty text.
PassportInfoMgr::PassportPtr PassportInfoMgr::GetInfo(const std::string& name) const
{
    for (const PassportPtr& info : m_Infos)
        if (info->passportName && *info->passportName == name)
            return info;
    return nullptr;
}

// Asks only a store that already exists, so the question does not create one; with no store or an
// empty name the answer is false.
bool PassportInfoMgr::IsBound(const std::string& name)
{
    const PassportInfoMgr* passports = Singleton<PassportInfoMgr>::InstanceIfExists();
    return passports != nullptr && !name.empty() && passports->GetInfo(name) != nullptr;
}

PassportInfoMgr::PassportPtr PassportInfoMgr::GetInfo(int index) const
{
    if (index < 0 || index >= GetBingPassportCount())
        return nullptr;
    return m_Infos[static_cast<size_t>(index)];
}

// Prefers the current passport if its state is valid, otherwise takes the first valid one in list
// order. Null means that no passport is valid, even if the list has entries.
PassportInfoMgr::PassportPtr PassportInfoMgr::GetDefaultPassport() const
{
    const auto usable = [](const PassportPtr& info)
    { return info->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID; };
    const PassportPtr current = GetCurrPassport();
    if (current && usable(current))
        return current;
    const auto found = std::find_if(m_Infos.begin(), m_Infos.end(), usable);
    return found == m_Infos.end() ? nullptr : *found;
}

// ---- The cache file ----

std::string PassportInfoMgr::CacheFilePath()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    if (account.empty())
        return std::string();
    const std::string folder = Base::PahtUtils::PersistentPathOf({account});
    return folder.empty() ? std::string() : folder + "/" + kFileName;
}

void PassportInfoMgr::SaveToFile()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    if (account.empty())
        return;
    const std::string path = CacheFilePath();
    const std::string folder = Base::PahtUtils::PersistentPathOf({account});
    if (path.empty() || !Base::PahtUtils::CreatePrivateFolders(Base::PahtUtils::PersistentDataPath(), folder))
        return;
    XMLParse::XMLTag root(kRootName);
    // Counts the whole list, including records that are left out below. If the second of three
    // does not encode, the file says 3 and holds elements 0 and 2, a gap the reader accepts.
    root.AddChild(kCountName, std::to_string(m_Infos.size()));
    for (size_t i = 0; i < m_Infos.size(); ++i)
    {
        int length = 0;
        std::string data = SerializeInfo(m_Infos[i].get(), length);
        if (length == 0)
            continue;
        const XMLParse::XMLTagPtr element = root.AddChild(std::to_string(i));
        // The length counts encoded bytes, while the data holds two hex digits for each, so 40
        // bytes stand beside 80 characters.
        element->AddChild(kLengthName, std::to_string(length));
        element->AddChild(kDataName, std::move(data));
    }
    Store::Write(path, root, kCacheStore);
}

void PassportInfoMgr::LoadInfoFromFile()
{
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    if (account.empty())
        return;
    // Reads once per account, so repeated calls do not overwrite a list the server has since
    // replaced. Going from one account to another and back reads again.
    if (!m_LoadedAccount.empty() && m_LoadedAccount == account)
        return;
    // Noted before the read, so a missing or damaged file leaves the list empty and is not tried
    // again on the next call.
    m_LoadedAccount = account;
    m_Infos.clear();
    m_Infos = ReadDocument(Store::Read(CacheFilePath(), kRootName, kCacheStore));
}

// Reads what it can: a missing root or count yields an empty list, while a bad record costs only
// itself and the rest keep their order.
std::vector<PassportInfoMgr::PassportPtr> PassportInfoMgr::ReadDocument(const XMLParse::XMLTagPtr& root)
{
    std::vector<PassportPtr> records;
    if (!root)
        return records;
    const auto countText = Store::ChildText(root, kCountName);
    int32_t count = 0;
    if (!countText || !Store::ParseInt32(*countText, count))
    {
        LogModule::Warn("{0}: no readable count; nothing is read", kCacheStore);
        return records;
    }
    // The elements named 0 to count - 1, in position order; walking the elements present
    // rather than count keeps a huge count from costing anything.
    std::map<int, XMLParse::XMLTagPtr> positions;
    for (const XMLParse::XMLTagPtr& child : root->children)
    {
        int position = 0;
        // With a count of 2, children named "0" and "1" are kept and "2" is ignored. Of two
        // children with the same position the first wins, as emplace does not replace, and the map
        // sorts by number, so 10 follows 9.
        if (child && PositionOf(child->name, position) && position < count)
            positions.emplace(position, child);
    }
    for (const auto& [position, element] : positions)
    {
        const auto lengthText = Store::ChildText(element, kLengthName);
        const auto dataText = Store::ChildText(element, kDataName);
        int32_t length = 0;
        std::string bytes;
        // Checked in this order so that the length is known to be positive before it is compared
        // as an unsigned size. Data longer than the length passes, and only the first length bytes
        // are decoded.
        if (!lengthText || !dataText || !Store::ParseInt32(*lengthText, length) || length <= 0 ||
            length > kMaxRecordBytes || !FromHex(*dataText, bytes) || bytes.size() < static_cast<size_t>(length))
        {
            LogModule::Warn("{0}: the record at position {1} is skipped", kCacheStore, position);
            continue;
        }
        if (PassportPtr record = DeserializeInfo(bytes, length))
            records.push_back(std::move(record));
        else
            LogModule::Warn("{0}: the record at position {1} does not decode", kCacheStore, position);
    }
    return records;
}

// Returns the record's bytes as hex text and their number in length. A length of 0 tells
// SaveToFile to leave the record out, whether it was null, failed to encode, was too large or
// encoded to nothing.
std::string PassportInfoMgr::SerializeInfo(const CppMsgPassportInfo* record, int& length)
{
    length = 0;
    if (record == nullptr)
        return std::string();
    try
    {
        m_Serializer->SerializeMessageTo(*record, m_Buffer);
    }
    catch (const std::exception& error)
    {
        LogModule::Warn("{0}: a record does not encode: {1}", kCacheStore, error.what());
        return std::string();
    }
    // The same limit applies when reading, so a larger record would be written only to be skipped
    // later.
    if (m_Buffer.size() > static_cast<size_t>(kMaxRecordBytes))
    {
        LogModule::Warn("{0}: a record of {1} bytes is too large to cache", kCacheStore, m_Buffer.size());
        return std::string();
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(m_Buffer.size() * 2);
    for (const char ch : m_Buffer)
    {
        // Without the cast a byte of 0x80 or more could be negative and index outside the digits.
        // Byte 0xAF gives 'a' and then 'f'.
        const auto byte = static_cast<unsigned char>(ch);
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    length = static_cast<int>(m_Buffer.size());
    return text;
}

PassportInfoMgr::PassportPtr PassportInfoMgr::DeserializeInfo(const std::string& bytes, int length)
{
    // Guards the view below, which must not reach past the end of the bytes.
    if (length <= 0 || static_cast<size_t>(length) > bytes.size())
        return nullptr;
    try
    {
        return m_Serializer->Deserialize<CppMsgPassportInfo>(
            std::string_view(bytes.data(), static_cast<size_t>(length)));
    }
    catch (const std::exception& error)
    {
        LogModule::Warn("{0}: a record does not decode: {1}", kCacheStore, error.what());
        return nullptr;
    }
}

// ---- Names for display ----

std::string PassportInfoMgr::TransForShow(const std::string& stored)
{
    // Masked by characters: a name that is no UTF-8 shows its replacement characters rather
    // than an empty row, and no markup of the name applies once masked.
    const std::string name = ServerText::WellFormed(stored);
    // Counted in UTF-16 units, as the screens count characters: the byte offset where each
    // unit starts. A surrogate pair's second unit shares the pair's start, so a cut through a
    // pair keeps or drops the whole character.
    static std::vector<size_t> s_Starts;
    static std::string s_Builder;
    s_Starts.clear();
    for (size_t i = 0; i < name.size();)
    {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The lead byte alone gives the character's size, which relies on the text having been
        // made well-formed above; on broken UTF-8 the steps could run off the character bounds.
        const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        s_Starts.push_back(i);
        // Four-byte characters are the ones that take two UTF-16 units, so their start is entered
        // twice.
        if (size == 4)
            s_Starts.push_back(i);
        i += size;
    }
    const size_t n = s_Starts.size();
    if (n == 0)
        return ServerText::Plain(name);
    if (n == 1)
        return kOneCharacterMask;
    s_Starts.push_back(name.size());
    // The first units characters end where the next unit starts. If that cut falls inside a pair,
    // the shared start leaves the character out: a name of one emoji has n = 2, and head(1) adds
    // nothing, giving "*".
    const auto head = [&](size_t units) { s_Builder.append(name, 0, s_Starts[units]); };
    // Here the shared start works the other way, so a cut inside a pair keeps the whole character.
    const auto tail = [&](size_t units) { s_Builder.append(name, s_Starts[n - units], std::string::npos); };
    s_Builder.clear();
    if (n == 2)
    {
        head(1);
        s_Builder += '*';
    }
    else if (n == 3)
    {
        head(1);
        s_Builder += '*';
        tail(1);
    }
    else if (n == 4)
    {
        head(2);
        s_Builder += '*';
        tail(1);
    }
    else
    {
        // From five units on, two stay visible at each end and the stars keep the length:
        // "abcdefg" has n = 7 and becomes "ab***fg".
        head(2);
        s_Builder.append(n - 4, '*');
        tail(2);
    }
    return ServerText::Plain(s_Builder);
}

// Closes the wait whatever the result. Only a first string of exactly "success" changes the
// remembered sub-dialog; a null or empty message or any other text leaves it as it was.
void PassportInfoMgr::OnChangeDefaultPassportResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    if (info && !info->infos.empty() && info->infos[0] == "success")
        GuiMainBottomPanel::SetRememberedGameDlg(EnumSubDlg::GameMain);
}

void PassportInfoMgr::SetGameTimeSourceForTests(std::function<float()> source)
{
    GameTimeSource() = std::move(source);
}
} // namespace AppLogic
