/*
 * Turns server-list documents into section and server vectors, derives lookup maps from them, and
 * keeps recent logins in memory with an XML file behind them. The two deserilize methods fill the
 * vectors and add to the shared m_GroupKeys; SortData or SortSectionData must follow before the
 * sorted maps show the new lists. LoadRecentListState replaces the recent logins from the file,
 * while adding, deleting or clearing rewrites the whole file from memory, so the load has to come
 * first or earlier records are lost. Documents are read into locals and moved into members only
 * once complete.
 */
#include "game/Data/VqXmlData.h"

#include "GameMessages.h"

#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Data/VqXmlNames.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/XMLParse/XML.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Data
{
namespace N = VqXmlNames;
using XMLParse::XMLTagPtr;

namespace
{
// The recent-list file is ours and small; anything larger is not one.
constexpr std::streamoff kMaxRecentFileBytes = 4 << 20;

// Derives from std::runtime_error because ReadRecentDocument is public and its callers cannot name
// this type.
struct FormatError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The whole text must be the number: "12" gives 12, while "12a", " 12", "+12" and a value outside
// T's range throw. "-1" throws too when T is unsigned.
template<class T>
T Decimal(const XMLTagPtr& element)
{
    const std::string& text = element->content;
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw FormatError("<" + element->name + "> holds \"" + text + "\", which is no number");
    return value;
}

// Each child present sets its field.
void Text(const XMLTagPtr& parent, const char* name, std::string& field)
{
    if (XMLTagPtr child = parent->inside(name))
        field = child->content;
}

// The result tells a missing child from one that holds 0, which ReadServerList needs for the group
// key.
template<class T>
bool Number(const XMLTagPtr& parent, const char* name, T& field)
{
    XMLTagPtr child = parent->inside(name);
    if (!child)
        return false;
    field = Decimal<T>(child);
    return true;
}

bool IsRootOf(const XMLTagPtr& root)
{
    return root && strcasecmp(root->name.c_str(), N::kRoot) == 0;
}

struct ReadLists
{
    SectionList sections;
    ServerList servers;
    std::vector<int32_t> groupKeys;
};

// Throws FormatError.
ReadLists ReadServerList(const XMLTagPtr& root, std::vector<int32_t> groupKeys)
{
    ReadLists lists;
    // Starting from the keys already known lets both server lists add to one set without
    // duplicates.
    lists.groupKeys = std::move(groupKeys);
    for (const XMLTagPtr& element : root->allInside(N::kSection))
    {
        VqSectionXmlData section;
        Number(element, N::kKey, section.key);
        Text(element, N::kName, section.name);
        Text(element, N::kSecond, section.secondText);
        Text(element, N::kSectionThird, section.thirdText);
        Text(element, N::kSectionFourth, section.fourthText);
        lists.sections.push_back(std::move(section));
    }
    for (const XMLTagPtr& element : root->allInside(N::kServer))
    {
        VqServerXmlData server;
        Number(element, N::kKey, server.key);
        Text(element, N::kName, server.name);
        Text(element, N::kSecond, server.secondText);
        Number(element, N::kSectionKey, server.sectionKey);
        Text(element, N::kThird, server.thirdText);
        Text(element, N::kFourth, server.fourthText);
        Text(element, N::kFifth, server.fifthText);
        Number(element, N::kNumber, server.number);
        Text(element, N::kSixth, server.sixthText);
        Text(element, N::kSeventh, server.seventhText);
        // A server without the element adds no key, although its groupKey stays 0. With 1 and 2
        // known, servers of groups 2, 3 and 3 leave 1, 2, 3.
        if (Number(element, N::kGroupKey, server.groupKey) &&
            std::find(lists.groupKeys.begin(), lists.groupKeys.end(), server.groupKey) == lists.groupKeys.end())
            lists.groupKeys.push_back(server.groupKey);
        lists.servers.push_back(std::move(server));
    }
    return lists;
}

// The sections of one list family with servers, grouped as SortData does.
void Group(const SectionList& sections, const ServerList& servers, std::map<int32_t, ServerList>& byServer,
           std::map<int32_t, SectionList>& byGroup)
{
    for (const VqSectionXmlData& section : sections)
    {
        ServerList matched;
        std::copy_if(servers.begin(), servers.end(), std::back_inserter(matched),
                     [&](const VqServerXmlData& server) { return server.sectionKey == section.key; });
        if (matched.empty())
            continue;
        // The first server decides the group of the whole section, so one with servers of groups 2
        // and 1, in that order, is filed under 2. It has to be read before the move below empties
        // matched.
        const int32_t group = matched.front().groupKey;
        byServer[section.key] = std::move(matched);
        byGroup[group].push_back(section);
    }
}
} // namespace

VqXmlData::VqXmlData() = default;

VqXmlData& VqXmlData::Instance()
{
    static VqXmlData data;
    return data;
}

// ---- Server lists ----

void VqXmlData::deserilizeXml(const std::string& xml)
{
    LogModule::LogDebug("reading the server list ({0} bytes)", xml.size());
    XMLTagPtr root = XMLParse::XML::parseAsXML(xml);
    if (!IsRootOf(root))
        return;
    try
    {
        // Works on a copy of the group keys, so a FormatError leaves the members untouched.
        ReadLists lists = ReadServerList(root, m_GroupKeys);
        m_Sections = std::move(lists.sections);
        m_Servers = std::move(lists.servers);
        m_GroupKeys = std::move(lists.groupKeys);
        // SortData appends to this map; without the clear, sorting after a reload would list the
        // sections twice.
        m_SortedSectionData.clear();
    }
    catch (const FormatError& error)
    {
        LogModule::Error("the server list cannot be read: {0}", error.what());
    }
}

void VqXmlData::deserilizeKVNDXml(const std::string& xml)
{
    LogModule::LogDebug("reading the second server list ({0} bytes)", xml.size());
    XMLTagPtr root = XMLParse::XML::parseAsXML(xml);
    if (!IsRootOf(root))
    {
        m_KVNDSections.clear();
        m_KVNDServers.clear();
        return;
    }
    try
    {
        ReadLists lists = ReadServerList(root, m_GroupKeys);
        m_KVNDSections = std::move(lists.sections);
        m_KVNDServers = std::move(lists.servers);
        m_GroupKeys = std::move(lists.groupKeys);
    }
    catch (const FormatError& error)
    {
        LogModule::Error("the second server list cannot be read: {0}", error.what());
    }
}

void VqXmlData::SortData()
{
    // Servers are matched to sections per list, so a section key used in both does not mix their
    // servers, while the sections of both share one map by group.
    Group(m_Sections, m_Servers, m_SortedServerData, m_SortedSectionData);
    Group(m_KVNDSections, m_KVNDServers, m_SortedKVNDServerData, m_SortedSectionData);
}

// Builds the group map from the servers rather than the sections: each known group gets the
// sections its servers name, once each. Unlike in SortData, a section whose servers have several
// groups is listed under each of them, and a group's entry is replaced, so repeated calls give the
// same result.
void VqXmlData::SortSectionData()
{
    for (int32_t group : m_GroupKeys)
    {
        const bool second = group == kSecondListGroup;
        const ServerList& servers = second ? m_KVNDServers : m_Servers;
        const SectionList& sections = second ? m_KVNDSections : m_Sections;
        SectionList listed;
        for (const VqServerXmlData& server : servers)
        {
            if (server.groupKey != group)
                continue;
            auto section =
                std::find_if(sections.begin(), sections.end(),
                             [&](const VqSectionXmlData& candidate) { return candidate.key == server.sectionKey; });
            if (section == sections.end())
                continue;
            if (std::none_of(listed.begin(), listed.end(),
                             [&](const VqSectionXmlData& known) { return known.key == section->key; }))
                listed.push_back(*section);
        }
        // Section keys named in the order 7, 2, 7 are listed as 7, 2 and sorted to 2, 7; the
        // second list's group keeps 7, 2.
        if (!second)
            std::stable_sort(listed.begin(), listed.end(),
                             [](const VqSectionXmlData& a, const VqSectionXmlData& b) { return a.key < b.key; });
        m_SortedSectionData[group] = std::move(listed);
    }
}

// Null until SortData has run for a section with servers. The pointer leads into the map, so a
// later SortData changes the list behind it.
const ServerList* VqXmlData::GetServersByParentKey(int sectionKey, bool second) const
{
    const std::map<int32_t, ServerList>& map = second ? m_SortedKVNDServerData : m_SortedServerData;
    auto found = map.find(sectionKey);
    return found == map.end() ? nullptr : &found->second;
}

// Looks in the main list only. The pointer ends with the next successful deserilizeXml, which
// replaces the vector.
const VqSectionXmlData* VqXmlData::GetSectionByServerParentKey(int key) const
{
    auto found = std::find_if(m_Sections.begin(), m_Sections.end(),
                              [key](const VqSectionXmlData& section) { return section.key == key; });
    return found == m_Sections.end() ? nullptr : &*found;
}

const VqServerXmlData* VqXmlData::GetServerByKey(int key) const
{
    auto found = std::find_if(m_Servers.begin(), m_Servers.end(),
                              [key](const VqServerXmlData& server) { return server.key == key; });
    return found == m_Servers.end() ? nullptr : &*found;
}

// ---- Recent logins ----

const RecentLoginServerXmlData* VqXmlData::GetServerByName(const std::string& name) const
{
    // Several records can share a server name, with other second or role texts; the first in list
    // order answers, which is sure to be the newest login only after SortByTimestamp.
    auto found = std::find_if(m_RecentList.begin(), m_RecentList.end(),
                              [&](const RecentLoginServerXmlData& record) { return record.serverName == name; });
    return found == m_RecentList.end() ? nullptr : &*found;
}

std::string VqXmlData::RecentListPath()
{
    const auto passport = Singleton<AppLogic::PassportInfoMgr>::Get()->GetCurrPassport();
    if (passport == nullptr)
        return std::string();
    const std::string account = CppInterface::CppInfoGetter::GetCurrHarlAccount();
    const std::string passportName = passport->passportName.value_or(std::string());
    // Both become folder names below, so they are checked before a path is built; a passport
    // without a name is checked as the empty text.
    if (!Base::PahtUtils::IsPlainComponent(account) || !Base::PahtUtils::IsPlainComponent(passportName))
    {
        LogModule::Error("recent logins: refused the account \"{0}\" and passport \"{1}\" as folder names", account,
                         passportName);
        return std::string();
    }
    const std::string base = Base::PahtUtils::PersistentDataPath();
    if (base.empty())
        return std::string();
    // The file name brings its own slash: base "/data", account "a1" and passport "p1" give
    // "/data/a1/p1/RecentLogin.xml".
    return base + "/" + account + "/" + passportName + N::kRecentFileName;
}

// A missing or too large file or a foreign root ends with an empty list and the first-run flag
// set; an unreadable number keeps the previous list and flags.
void VqXmlData::LoadRecentListState()
{
    if (Singleton<AppLogic::PassportInfoMgr>::Get()->GetCurrPassport() == nullptr)
        return;
    const std::string path = RecentListPath();
    if (path.empty())
        return;
    XMLTagPtr root;
    if (FileUtils::IsFileExist(path))
    {
        std::ifstream file(path, std::ios::binary);
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(0, std::ios::beg);
        // tellg answers -1 when the file could not be opened, and the limit of 4194304 bytes is
        // checked before the buffer is allocated.
        if (size < 0 || size > kMaxRecentFileBytes)
            LogModule::Error("recent logins: {0} is not a recent-login file", path);
        else
        {
            std::string text(static_cast<size_t>(size), '\0');
            file.read(text.data(), size);
            root = XMLParse::XML::parseAsXML(text);
        }
    }
    std::optional<std::vector<RecentLoginServerXmlData>> records;
    try
    {
        records = ReadRecentDocument(root);
    }
    catch (const FormatError& error)
    {
        LogModule::Error("recent logins: {0} cannot be read: {1}", path, error.what());
        return;
    }
    m_IsRecentListLoadComplete = false;
    m_RecentList = records ? std::move(*records) : std::vector<RecentLoginServerXmlData>();
    // Moving the vector out leaves the optional engaged, so this still tells a read document from
    // none.
    if (records)
    {
        m_LastDocument = root;
        SortByTimestamp();
        m_IsAppFirstRun = false;
    }
    else
        m_IsAppFirstRun = true;
    m_IsRecentListLoadComplete = true;
}

// A matching root without records gives an empty vector, not nullopt; LoadRecentListState then
// counts the app as run before.
std::optional<std::vector<RecentLoginServerXmlData>> VqXmlData::ReadRecentDocument(const XMLTagPtr& root)
{
    if (!IsRootOf(root))
        return std::nullopt;
    std::vector<RecentLoginServerXmlData> records;
    for (const XMLTagPtr& element : root->allInside(N::kServer))
    {
        RecentLoginServerXmlData record;
        Text(element, N::kName, record.serverName);
        Text(element, N::kSecond, record.secondText);
        Text(element, N::kRole, record.roleText);
        Number(element, N::kUserId, record.userId);
        Number(element, N::kLoginTime, record.loginTime);
        Number(element, N::kGroupKey, record.groupKey);
        Number(element, N::kRecordNumber, record.number);
        records.push_back(std::move(record));
    }
    return records;
}

void VqXmlData::SaveRecentListState()
{
    if (Singleton<AppLogic::PassportInfoMgr>::Get()->GetCurrPassport() == nullptr)
        return;
    const std::string path = RecentListPath();
    if (path.empty())
        return;
    try
    {
        FileUtils::CheckTargetDirectory(path.substr(0, path.rfind('/')));
    }
    catch (const std::exception& error)
    {
        LogModule::Error("recent logins: no folder for {0}: {1}", path, error.what());
        return;
    }
    auto root = std::make_shared<XMLParse::XMLTag>(N::kRoot);
    for (const RecentLoginServerXmlData& record : m_RecentList)
    {
        const XMLParse::XMLTagPtr element = root->AddChild(N::kServer);
        element->AddChild(N::kName, record.serverName);
        element->AddChild(N::kUserId, std::to_string(record.userId));
        element->AddChild(N::kSecond, record.secondText);
        element->AddChild(N::kRole, record.roleText);
        element->AddChild(N::kGroupKey, std::to_string(record.groupKey));
        element->AddChild(N::kRecordNumber, std::to_string(record.number));
        element->AddChild(N::kLoginTime, std::to_string(record.loginTime));
    }
    m_LastDocument = root;
    FileUtils::WriteStringToFile(path, root->ToString());
    LogModule::LogDebug("recent logins: {0} records written to {1}", m_RecentList.size(), path);
    m_IsAppFirstRun = false;
}

// A record is identified by server name, second text and role text together. A repeated login
// updates its user id and time in place; its group key, number and position stay. A new one goes
// to the end, so call SortByTimestamp when the order matters.
void VqXmlData::AddLoginRecord(const std::string& serverName, uint32_t userId, const std::string& secondText,
                               const std::string& roleText, int groupKey, int number, const std::string& loginTime)
{
    int64_t time = 0;
    auto [end, error] = std::from_chars(loginTime.data(), loginTime.data() + loginTime.size(), time);
    if (error != std::errc() || end != loginTime.data() + loginTime.size())
    {
        LogModule::Error("recent logins: the login time \"{0}\" is no number", loginTime);
        // from_chars has already stored 12 for a text such as "12x", so the value is put back to
        // 0; the record is still kept and sorts behind later times.
        time = 0;
    }
    auto found = std::find_if(m_RecentList.begin(), m_RecentList.end(),
                              [&](const RecentLoginServerXmlData& record) {
                                  return record.serverName == serverName && record.secondText == secondText &&
                                         record.roleText == roleText;
                              });
    if (found != m_RecentList.end())
    {
        found->userId = userId;
        found->loginTime = time;
    }
    else
        m_RecentList.push_back({serverName, secondText, roleText, userId, time, groupKey, number});
    SaveRecentListState();
}

void VqXmlData::DelLoginRecord(const std::string& serverName, const std::string& secondText,
                               const std::string& roleText)
{
    auto found = std::find_if(m_RecentList.begin(), m_RecentList.end(),
                              [&](const RecentLoginServerXmlData& record) {
                                  return record.serverName == serverName && record.secondText == secondText &&
                                         record.roleText == roleText;
                              });
    if (found != m_RecentList.end())
        m_RecentList.erase(found);
    SaveRecentListState();
}

// Writes a document with only the root, so the next load yields an empty list that is not a first
// run.
void VqXmlData::ClearLoginRecord()
{
    m_RecentList.clear();
    SaveRecentListState();
}

void VqXmlData::SortByTimestamp()
{
    if (m_RecentList.size() < 2)
        return;
    // Stable, so equal times keep their order: 5, 9, 5 becomes 9, 5, 5.
    std::stable_sort(m_RecentList.begin(), m_RecentList.end(),
                     [](const RecentLoginServerXmlData& a, const RecentLoginServerXmlData& b)
                     { return a.loginTime > b.loginTime; });
}

// Also resets the public Mode and m_LastServer, and invalidates the pointers the lookups gave out.
void VqXmlData::ResetForTests()
{
    *this = VqXmlData();
}
} // namespace Data
