// The downloaded server directory of the server-choice pages: the versions (and, through
// VqXmlData, the sections and servers) of the server list, and the load of each server from
// a second file. Both come from the update server's addresses in the common table. Main thread
// only.
#pragma once

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

#include <cstdint>
#include <map>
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
    // The common-table keys of the two addresses.
    static constexpr const char* kListUrlKey = "ServerListUrl";
    static constexpr const char* kLoadUrlKey = "ServerLoadUrl";
    // The load file: <ServerLoad><Server><Name>..</Name><Load>..</Load></Server>...</ServerLoad>.
    static constexpr const char* kLoadRoot = "ServerLoad";
    static constexpr const char* kLoadValue = "Load";
    // A version of the server list: <Version><Key>..</Key><Name>..</Name></Version>.
    static constexpr const char* kVersion = "Version";
    // Larger downloads are refused: a directory is a few kilobytes.
    static constexpr size_t kMaxBytes = 1 << 20;
    static constexpr int kUnknownLoad = -1;

    bool IsDataLoaded() const { return m_Loaded; }
    const std::vector<VersionXmlData>& VersionXmlDatas() const { return m_Versions; }

    // Downloads the server list: its versions here, its sections and servers into VqXmlData.
    // A failed download leaves what was loaded before and marks the data loaded all the same,
    // so that nothing waits for it forever.
    System::Collections::EnumeratorRoutine Download();
    // Downloads the loads; a failed download forgets them (every server is then unknown).
    System::Collections::EnumeratorRoutine GetOnlineStatus();
    // The load of a server: kUnknownLoad when the load file does not name it.
    int GetOnlineStat(const std::string& serverName) const;

    // The readers behind the downloads; false (and nothing changed) for a document that is
    // not one, a number that is none, or more than kMaxBytes.
    bool ReadServerList(const std::string& xml);
    bool ReadLoads(const std::string& xml);

private:
    bool m_Loaded = false;
    std::vector<VersionXmlData> m_Versions;
    std::map<std::string, int> m_Loads;
};
} // namespace Data
