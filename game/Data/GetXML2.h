// The game-server information behind the server choice: the versions (and, through VqXmlData,
// the sections and servers) of the main and the second server list, fetched from the update
// server at most once a day (after 04:00 local time) and otherwise read from their local
// copies, and each server's load in percent from a statistics file fetched at most every five
// minutes. Main thread only.
#pragma once

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Data
{
struct VersionXmlData
{
    std::string name;
    int32_t key = 0;
};

class GetXML2
{
public:
    // The common-table keys of the three addresses.
    static constexpr const char* kListUrlKey = "ServerListUrl";
    static constexpr const char* kSecondListUrlKey = "SecondServerListUrl";
    static constexpr const char* kLoadUrlKey = "ServerLoadUrl";
    // The local copies under the persistent data path.
    static constexpr const char* ServerListFileName = "ServerList.xml";
    static constexpr const char* SecondServerListFileName = "SecondServerList.xml";
    // The version configuration, a text asset of the package:
    // <VersionConfig><Version><Key>1</Key><Name>..</Name></Version>..</VersionConfig>.
    static constexpr const char* kVersionConfigAsset = "group/gamedata/VersionConfig.xml";
    static constexpr const char* kVersionRoot = "VersionConfig";
    static constexpr const char* kVersion = "Version";
    static constexpr const char* kVersionKey = "Key";
    static constexpr const char* kVersionName = "Name";
    // The statistics file's encoding.
    static constexpr const char* kStatEncoding = "CP936";
    // Larger downloads are refused: a directory is a few kilobytes.
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr int kUnknownLoad = -1;
    // The loads are fetched again after this many seconds.
    static constexpr int64_t kStatCacheSeconds = 300;
    // A statistics download without progress for longer is given up.
    static constexpr float kStallSeconds = 20.0f;
    // The lists' day starts at 04:00 local time.
    static constexpr int64_t kDayShiftSeconds = 14400;

    bool IsDataLoaded() const { return m_Loaded; }
    bool get_IsDataLoaded() const { return m_Loaded; }
    const std::vector<VersionXmlData>& VersionXmlDatas() const { return m_Versions; }
    const std::vector<VersionXmlData>& get_VersionData() const { return m_Versions; }
    // True once a second load of the server information has completed in this process.
    static bool get_HasRefetchedList() { return s_LoadCount > 1; }

    // Reads the version configuration and both server lists (downloaded, or the local copies
    // when fetched today or when the download fails) and marks the data loaded, so that nothing
    // waits for it forever: a version configuration that is missing or gives no version is
    // logged and leaves the versions there were; without any, each group of the lists' servers
    // becomes a version named by its number, so the servers can still be chosen.
    System::Collections::EnumeratorRoutine LoadGameServerInfo();
    // Downloads the loads unless they are younger than five minutes; a failed or stalled
    // download keeps the loads there were.
    System::Collections::EnumeratorRoutine GetOnlineStatus();
    // The load of a server: kUnknownLoad when the statistics do not name it.
    int GetOnlineStat(const std::string& serverName) const;

    // The version configuration's versions, in its order; the number found. A text that is no
    // version configuration (no XML, another root, more than kMaxBytes, a key that is no number)
    // leaves the versions as they were and gives 0; a version without a key has the key 0.
    int LoadVersionConfig(const std::string& xml);
    // The main list: its sections and servers into VqXmlData. False (and nothing changed) for a
    // document that is not one, or more than kMaxBytes.
    bool ReadServerList(const std::string& xml);
    // The statistics text, one server a line: name, current, capacity and further fields,
    // separated by single blanks. None does nothing; otherwise the loads are replaced.
    void SetOnlineStatData(const std::optional<std::string>& text);
    // One statistics line; a line that gives no load in 0..INT_MAX, or names a server again,
    // is skipped with a debug line.
    void AddOnlineStat(const std::string& line);
    // Whether the lists were loaded today (the day starting at 04:00 local time) and both
    // local copies exist.
    static bool CheckHasFetchedToday();
    static void SaveXmlToLocal(const std::string& text, const std::string& fileName);
    // Forgets the count of completed loads (tests).
    static void ResetForTests() { s_LoadCount = 0; }

private:
    System::Collections::EnumeratorRoutine LoadList(const char* urlKey, const char* fileName, bool main);
    // Whether the packaged version configuration gave a version.
    bool ReadVersionAsset();
    // One version per group of the loaded lists' servers, named by its number.
    void VersionsFromGroups();

    bool m_Loaded = false;
    std::vector<VersionXmlData> m_Versions;
    std::optional<std::map<std::string, int>> m_OnlineStats;
    int64_t m_LastOnlineStatTime = 0;
    float m_StalledSeconds = 0.0f;
    static inline int s_LoadCount = 0;
};
} // namespace Data
