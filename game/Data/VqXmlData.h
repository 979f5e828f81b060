// The game-server directory of the server-choice steps, read from the main and the second
// server list (sections of group 3 always come from the second), and the recent-login list of
// the current account and passport, kept in its own XML file and written at every change.
// Main thread only.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Data
{
struct VqSectionXmlData
{
    std::string name;
    std::string secondText;
    std::string thirdText;
    std::string fourthText;
    int32_t key = 0;
};

struct VqServerXmlData
{
    std::string name;
    std::string secondText;
    std::string thirdText;
    std::string fourthText;
    std::string fifthText;
    std::string sixthText;
    std::string seventhText;
    int32_t key = 0;
    int32_t sectionKey = 0;
    int32_t number = 0;
    int32_t groupKey = 0;
};

struct RecentLoginServerXmlData
{
    std::string serverName;
    std::string secondText;
    std::string roleText;
    uint32_t userId = 0;
    int64_t loginTime = 0;
    int32_t groupKey = 0;
    int32_t number = 0;
};

using SectionList = std::vector<VqSectionXmlData>;
using ServerList = std::vector<VqServerXmlData>;

class VqXmlData
{
public:
    // The group whose sections come from the second list.
    static constexpr int32_t kSecondListGroup = 3;

    VqXmlData();
    static VqXmlData& Instance();

    // The client's mode; in mode 2 the pet merge dialog offers the ordinary merge only.
    static constexpr int32_t kOrdinaryMergeOnlyMode = 2;
    int32_t Mode = 0;

    // ---- Server lists ----
    // A document with another root changes nothing (the second list is emptied first); a
    // numeric element that is no number is logged and leaves the lists as they were.
    void deserilizeXml(const std::string& xml);
    void deserilizeKVNDXml(const std::string& xml);
    void SortData();
    void SortSectionData();

    const ServerList* GetServersByParentKey(int sectionKey, bool second) const;
    const VqSectionXmlData* GetSectionByServerParentKey(int key) const;
    const VqServerXmlData* GetServerByKey(int key) const;

    const SectionList& Sections() const { return m_Sections; }
    const ServerList& Servers() const { return m_Servers; }
    const SectionList& KVNDSections() const { return m_KVNDSections; }
    const ServerList& KVNDServers() const { return m_KVNDServers; }
    const std::vector<int32_t>& GroupKeys() const { return m_GroupKeys; }
    const std::map<int32_t, SectionList>& SortedSectionData() const { return m_SortedSectionData; }
    const std::map<int32_t, ServerList>& SortedServerData() const { return m_SortedServerData; }
    const std::map<int32_t, ServerList>& SortedKVNDServerData() const { return m_SortedKVNDServerData; }

    // ---- Recent logins of the current passport ----
    const RecentLoginServerXmlData* GetServerByName(const std::string& name) const;
    // Without a current passport, or with an account or passport name that cannot be a
    // folder name, nothing is read or written.
    void LoadRecentListState();
    void SaveRecentListState();
    // loginTime: decimal seconds (UTC).
    void AddLoginRecord(const std::string& serverName, uint32_t userId, const std::string& secondText,
                        const std::string& roleText, int groupKey, int number, const std::string& loginTime);
    void DelLoginRecord(const std::string& serverName, const std::string& secondText, const std::string& roleText);
    void ClearLoginRecord();
    // Newest first.
    void SortByTimestamp();
    bool CheckFirstRunByCurrentPassportName() const { return m_RecentList.empty(); }
    void Reset() { m_IsRecentListLoadComplete = false; }

    const std::vector<RecentLoginServerXmlData>& RecentList() const { return m_RecentList; }
    bool IsAppFirstRun() const { return m_IsAppFirstRun; }
    bool IsRecentListLoadComplete() const { return m_IsRecentListLoadComplete; }
    const XMLParse::XMLTagPtr& LastDocument() const { return m_LastDocument; }
    // The recent-list file of the current account and passport; empty when there is none.
    static std::string RecentListPath();
    // The records of a recent-list document, or nullopt when its root is another; a numeric
    // element that is no number throws std::runtime_error.
    static std::optional<std::vector<RecentLoginServerXmlData>> ReadRecentDocument(const XMLParse::XMLTagPtr& root);

    // The last game server entered.
    int m_LastServer = 0;

    void ResetForTests();

private:
    SectionList m_Sections;
    ServerList m_Servers;
    SectionList m_KVNDSections;
    ServerList m_KVNDServers;
    std::vector<RecentLoginServerXmlData> m_RecentList;
    std::vector<int32_t> m_GroupKeys;
    std::map<int32_t, SectionList> m_SortedSectionData;
    std::map<int32_t, ServerList> m_SortedServerData;
    std::map<int32_t, ServerList> m_SortedKVNDServerData;
    XMLParse::XMLTagPtr m_LastDocument;
    bool m_IsAppFirstRun = true;
    bool m_IsRecentListLoadComplete = false;
};
} // namespace Data
