#pragma once
// The simulated update server: serves a published tree (version info, bundle list, LZMA bundles
// with their manifest, package info and notes) from a folder on 127.0.0.1, honours Range
// requests, and answers scripted faults per path.
#include "tools/httptest/TestServer.h"
#include "tools/updateserver-sim/UpdatePublisher.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace UpdateServerSim
{
enum class Fault
{
    None,
    Truncate, // half the body, then the connection drops
    WrongMd5, // one byte changed
    NotFound,
    Slow,        // held until Release or the end of the server
    IgnoreRange, // the whole file with 200 and no length, whatever the Range header asks
};

class Server
{
public:
    // port 0 takes an ephemeral port.
    explicit Server(std::string root, int port = 0);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string BaseURL() const { return m_Http.BaseURL(); }
    int Port() const { return m_Http.Port(); }

    // Faults are by path below the root, without query ("bundles/iOS/lzma/ui.ab").
    void SetFault(const std::string& path, Fault fault);
    // The version info and bundle list answered with these versions instead of the files'.
    void SetVersionInfoOverride(const std::string& text);
    void SetBundleListVersions(const std::string& appVersion, const std::string& resVersion);
    // A script: one command a line, "#" comments. "truncate P", "wrongmd5 P", "404 P",
    // "slow P", "norange P", "appversion V" (a newer application in the version info), "listversion A R".
    bool LoadScript(const std::string& text, std::string& error);
    void ReleaseHeld();

    int RequestCount(const std::string& path) const;
    // The Range header of each request of the path ("" when none).
    std::vector<std::string> Ranges(const std::string& path) const;

private:
    HttpTest::Reply Answer(const HttpTest::SeenRequest& request);

    std::string m_Root;
    mutable std::mutex m_Lock;
    std::condition_variable m_Released;
    bool m_Open = true;
    std::map<std::string, Fault> m_Faults;
    std::string m_VersionOverride;
    std::string m_ListApp, m_ListRes;
    bool m_ListOverride = false;
    std::map<std::string, std::vector<std::string>> m_Ranges;
    HttpTest::TestServer m_Http; // last: stopped first, before the state it reads
};
} // namespace UpdateServerSim
