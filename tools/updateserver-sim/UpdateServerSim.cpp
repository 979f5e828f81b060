#include "tools/updateserver-sim/UpdateServerSim.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace UpdateServerSim
{
namespace
{
bool ReadFile(const std::filesystem::path& path, std::string& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    out = text.str();
    return true;
}

// A path from the request that stays inside the root.
bool SafeRelative(const std::string& path, std::string& out)
{
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    const std::filesystem::path normal = std::filesystem::path(relative).lexically_normal();
    if (relative.empty() || normal.is_absolute() || normal.string().rfind("..", 0) == 0)
        return false;
    out = normal.string();
    return true;
}

std::string RangeHeader(const HttpTest::SeenRequest& request)
{
    for (const HttpTest::Header& header : request.headers)
    {
        if (strcasecmp(header.name.c_str(), "Range") == 0)
            return header.value;
    }
    return std::string();
}

std::string ListWithVersions(const std::string& json, const std::string& app, const std::string& res)
{
    // The lists this publisher writes begin with the two version members.
    const size_t bundles = json.find("\"bundles\"");
    if (bundles == std::string::npos)
        return json;
    return "{\"appVersion\":\"" + app + "\",\"resVersion\":\"" + res + "\"," + json.substr(bundles);
}
} // namespace

Server::Server(std::string root, int port) : m_Root(std::move(root)), m_Http(false, port)
{
    m_Http.Custom("/.*", [this](const HttpTest::SeenRequest& request) { return Answer(request); });
}

Server::~Server()
{
    ReleaseHeld();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Open = false;
    m_Released.notify_all();
}

void Server::SetFault(const std::string& path, Fault fault)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Faults[path] = fault;
}

void Server::SetVersionInfoOverride(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_VersionOverride = text;
}

void Server::SetBundleListVersions(const std::string& appVersion, const std::string& resVersion)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ListApp = appVersion;
    m_ListRes = resVersion;
    m_ListOverride = true;
}

bool Server::LoadScript(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        std::istringstream words(line);
        std::string command, first, second;
        words >> command >> first >> second;
        if (command.empty() || command[0] == '#')
            continue;
        const std::map<std::string, Fault> faults = {{"truncate", Fault::Truncate},
                                                     {"wrongmd5", Fault::WrongMd5},
                                                     {"404", Fault::NotFound},
                                                     {"slow", Fault::Slow},
                                                     {"norange", Fault::IgnoreRange}};
        if (faults.count(command) && !first.empty())
            SetFault(first, faults.at(command));
        else if (command == "appversion" && !first.empty())
        {
            // The published resource version stays; only the application is newer.
            std::string current;
            std::string res = "0";
            std::filesystem::path versions = std::filesystem::path(m_Root) / "version";
            std::error_code code;
            for (const auto& entry : std::filesystem::directory_iterator(versions, code))
            {
                if (ReadFile(entry.path() / "version.txt", current) && current.find('\t') != std::string::npos)
                    res = current.substr(current.find('\t') + 1);
            }
            SetVersionInfoOverride(first + "\t" + res);
        }
        else if (command == "listversion" && !first.empty() && !second.empty())
            SetBundleListVersions(first, second);
        else
        {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    return true;
}

void Server::ReleaseHeld()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& [path, fault] : m_Faults)
    {
        if (fault == Fault::Slow)
            fault = Fault::None;
    }
    m_Released.notify_all();
}

int Server::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Ranges.find(path);
    return found == m_Ranges.end() ? 0 : static_cast<int>(found->second.size());
}

std::vector<std::string> Server::Ranges(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Ranges.find(path);
    return found == m_Ranges.end() ? std::vector<std::string>() : found->second;
}

HttpTest::Reply Server::Answer(const HttpTest::SeenRequest& request)
{
    std::string path;
    if (!SafeRelative(request.path, path))
        return {404, "not found", {}};
    const std::string range = RangeHeader(request);
    Fault fault = Fault::None;
    std::string versionOverride, listApp, listRes;
    bool listOverride = false;
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Ranges[path].push_back(range);
        const auto found = m_Faults.find(path);
        if (found != m_Faults.end() && found->second == Fault::Slow)
        {
            m_Released.wait(lock,
                            [&]
                            {
                                const auto now = m_Faults.find(path);
                                return !m_Open || now == m_Faults.end() || now->second != Fault::Slow;
                            });
            if (!m_Open)
                return {503, "stopped", {}};
        }
        const auto now = m_Faults.find(path);
        fault = now == m_Faults.end() ? Fault::None : now->second;
        versionOverride = m_VersionOverride;
        listOverride = m_ListOverride;
        listApp = m_ListApp;
        listRes = m_ListRes;
    }
    if (fault == Fault::NotFound)
        return {404, "not found", {}};
    std::string body;
    const std::filesystem::path file = std::filesystem::path(m_Root) / path;
    if (!versionOverride.empty() && file.filename() == "version.txt")
        body = versionOverride;
    else if (!std::filesystem::is_regular_file(file) || !ReadFile(file, body))
        return {404, "not found", {}};
    if (listOverride && file.filename() == "bundlelist.json")
        body = ListWithVersions(body, listApp, listRes);
    if (fault == Fault::WrongMd5 && !body.empty())
        body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5a);
    // The server library cuts the slice a Range header asks for (and refuses one past the end);
    // the status is ours to give.
    HttpTest::Reply reply{200, body, {}};
    reply.chunked = fault == Fault::IgnoreRange;
    if (!reply.chunked && range.rfind("bytes=", 0) == 0)
        reply.status = 206;
    if (fault == Fault::Truncate)
        reply.closeAfter = static_cast<long>(reply.body.size() / 2);
    return reply;
}
} // namespace UpdateServerSim
