#include "game/Data/GetXML2.h"

#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/Data/VqXmlData.h"
#include "game/Data/VqXmlNames.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "game/XMLParse/XML.h"
#include "scripting-api/WWW.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <strings.h>

namespace Data
{
namespace
{
// A whole decimal number within int's range.
bool DecimalOf(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The text of a finished download, or nothing when it failed or is too large.
bool TextOf(OrvaneEngine::WWW& download, std::string& text, const char* what)
{
    const std::optional<std::string> error = download.get_error();
    if (error && !error->empty())
    {
        LogModule::Warn("GetXML2: the {0} cannot be downloaded: {1}", what, *error);
        return false;
    }
    text = download.get_text();
    return true;
}
} // namespace

int GetXML2::LoadVersionConfig(const std::string& xml)
{
    if (xml.size() > kMaxBytes)
    {
        LogModule::Error("GetXML2: a version configuration of {0} bytes is refused", xml.size());
        return 0;
    }
    const XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(xml);
    if (!root || strcasecmp(root->name.c_str(), kVersionRoot) != 0)
    {
        LogModule::Error("GetXML2: the version configuration is no version configuration");
        return 0;
    }
    std::vector<VersionXmlData> versions;
    for (const XMLParse::XMLTagPtr& element : root->allInside(kVersion))
    {
        VersionXmlData version;
        const XMLParse::XMLTagPtr key = element->inside(kVersionKey);
        if (key && !DecimalOf(key->content, version.key))
        {
            LogModule::Error("GetXML2: a version of the version configuration has a key that is no number");
            return 0;
        }
        if (const XMLParse::XMLTagPtr name = element->inside(kVersionName))
            version.name = name->content;
        versions.push_back(std::move(version));
    }
    m_Versions = std::move(versions);
    return static_cast<int>(m_Versions.size());
}

bool GetXML2::ReadVersionAsset()
{
    const std::optional<std::vector<uint8_t>> bytes = ResManager::LoadTextAssetBytes(kVersionConfigAsset);
    if (!bytes)
    {
        LogModule::Error("GetXML2: the version configuration {0} is missing", kVersionConfigAsset);
        return false;
    }
    if (LoadVersionConfig(std::string(bytes->begin(), bytes->end())) > 0)
        return true;
    LogModule::Error("GetXML2: the version configuration {0} names no version", kVersionConfigAsset);
    return false;
}

void GetXML2::VersionsFromGroups()
{
    m_Versions.clear();
    for (const int32_t group : VqXmlData::Instance().GroupKeys())
        m_Versions.push_back(VersionXmlData{std::to_string(group), group});
    LogModule::Warn("GetXML2: {0} versions stand in for the version configuration, one per server group",
                    m_Versions.size());
}

bool GetXML2::ReadServerList(const std::string& xml)
{
    if (xml.size() > kMaxBytes)
    {
        LogModule::Error("GetXML2: a server list of {0} bytes is refused", xml.size());
        return false;
    }
    const XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(xml);
    if (!root || strcasecmp(root->name.c_str(), VqXmlNames::kRoot) != 0)
    {
        LogModule::Error("GetXML2: the server list is no server list");
        return false;
    }
    VqXmlData& lists = VqXmlData::Instance();
    lists.deserilizeXml(xml);
    lists.SortData();
    return true;
}

void GetXML2::SetOnlineStatData(const std::optional<std::string>& text)
{
    if (!text)
        return;
    if (m_OnlineStats)
        m_OnlineStats->clear();
    if (text->size() > kMaxBytes)
    {
        LogModule::Error("GetXML2: a statistics file of {0} bytes is refused", text->size());
        return;
    }
    size_t start = 0;
    while (start <= text->size())
    {
        size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        AddOnlineStat(line);
        start = end + 1;
    }
}

void GetXML2::AddOnlineStat(const std::string& line)
{
    if (!m_OnlineStats)
        m_OnlineStats.emplace();
    std::vector<std::string> fields;
    size_t start = 0;
    while (true)
    {
        const size_t blank = line.find(' ', start);
        fields.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    if (fields.size() < 4)
        return;
    int current = 0;
    int capacity = 0;
    if (!DecimalOf(fields[1], current) || !DecimalOf(fields[2], capacity))
    {
        LogModule::LogDebug("GetXML2: a statistics line without numbers is skipped");
        return;
    }
    // A capacity of 0 or below, or a load beyond an int, has no percentage.
    const double load = capacity > 0 ? std::trunc(100.0 * current / capacity) : -1.0;
    if (capacity <= 0 || current < 0 || !(load <= static_cast<double>(INT_MAX)))
    {
        LogModule::LogDebug("GetXML2: the statistics line of {0} gives no load", fields[0]);
        return;
    }
    if (!m_OnlineStats->emplace(fields[0], static_cast<int>(load)).second)
        LogModule::LogDebug("GetXML2: {0} is named twice in the statistics; the first line counts", fields[0]);
}

int GetXML2::GetOnlineStat(const std::string& serverName) const
{
    if (!m_OnlineStats)
        return kUnknownLoad;
    const auto found = m_OnlineStats->find(serverName);
    return found == m_OnlineStats->end() ? kUnknownLoad : found->second;
}

bool GetXML2::CheckHasFetchedToday()
{
    const std::string stored = GameLogic::PlayerPreferenceData::LastServerListFetchTimestamp();
    int64_t stamp = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), stamp);
    if (stored.empty() || error != std::errc() || end != stored.data() + stored.size())
        return false;
    auto localDay = [](int64_t unixSeconds)
    {
        const int64_t shifted = unixSeconds - kDayShiftSeconds;
        const int64_t local = shifted + Base::TimeStamp::LocalOffsetAt(shifted);
        return local >= 0 ? local / 86400 : (local - 86399) / 86400;
    };
    if (localDay(stamp) != localDay(Base::TimeStamp::GetUtcNowTimeStampLong()))
        return false;
    const std::string base = Base::PahtUtils::PersistentDataPath();
    return !base.empty() && FileUtils::IsFileExist(base + "/" + ServerListFileName) &&
           FileUtils::IsFileExist(base + "/" + SecondServerListFileName);
}

void GetXML2::SaveXmlToLocal(const std::string& text, const std::string& fileName)
{
    const std::string base = Base::PahtUtils::PersistentDataPath();
    if (base.empty())
        return;
    FileUtils::WriteFileAtomically(base + "/" + fileName, text.data(), text.size());
}

System::Collections::EnumeratorRoutine GetXML2::LoadList(const char* urlKey, const char* fileName, bool main)
{
    std::string text;
    const std::string url = GameContent::Config::GetCommonConfigString(urlKey);
    if (CheckHasFetchedToday() || url.empty())
    {
        text = FileUtils::ReadContentFromPersistantFilepath(fileName);
    }
    else
    {
        ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
        co_yield download;
        if (!TextOf(*download, text, urlKey))
            text = FileUtils::ReadContentFromPersistantFilepath(fileName);
        else if (text.size() > kMaxBytes)
        {
            LogModule::Warn("GetXML2: the download of {0} is over {1} bytes; the local copy is read", urlKey,
                            kMaxBytes);
            text = FileUtils::ReadContentFromPersistantFilepath(fileName);
        }
        else if (!text.empty() && XMLParse::XML::parseAsXML(text))
            SaveXmlToLocal(text, fileName);
        else
            LogModule::Warn("GetXML2: the download of {0} is no XML; the copy stays as it was", urlKey);
        download->Dispose();
    }
    if (main)
    {
        if (!ReadServerList(text))
            VqXmlData::Instance().deserilizeXml(text);
    }
    else
        VqXmlData::Instance().deserilizeKVNDXml(text);
}

System::Collections::EnumeratorRoutine GetXML2::LoadGameServerInfo()
{
    m_Loaded = false;
    const bool configured = ReadVersionAsset();
    co_yield LoadList(kListUrlKey, ServerListFileName, true);
    co_yield LoadList(kSecondListUrlKey, SecondServerListFileName, false);
    VqXmlData::Instance().SortData();
    if (!configured && m_Versions.empty())
        VersionsFromGroups();
    m_Loaded = true;
    GameLogic::PlayerPreferenceData::SetLastServerListFetchTimestamp(
        std::to_string(Base::TimeStamp::GetUtcNowTimeStampLong()));
    ++s_LoadCount;
    LogModule::LogDebug("GetXML2: server information loaded ({0})", s_LoadCount);
    co_yield nullptr;
}

System::Collections::EnumeratorRoutine GetXML2::GetOnlineStatus()
{
    const int64_t now = Base::TimeStamp::GetUtcNowTimeStampLong();
    if (now - m_LastOnlineStatTime <= kStatCacheSeconds && m_OnlineStats && !m_OnlineStats->empty())
    {
        co_yield nullptr;
        co_return;
    }
    const std::string url = GameContent::Config::GetCommonConfigString(kLoadUrlKey);
    if (url.empty())
    {
        LogModule::LogDebug("GetXML2: no address of the statistics file");
        co_return;
    }
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
    m_StalledSeconds = 0.0f;
    float progress = download->get_progress();
    while (!download->get_isDone())
    {
        const float now = download->get_progress();
        if (now > progress)
        {
            progress = now;
            m_StalledSeconds = 0.0f;
            LogModule::LogDebug("GetXML2: statistics at {0}", progress);
        }
        else
            m_StalledSeconds += VqGUI::Clock().FrameDeltaTime();
        if (m_StalledSeconds > kStallSeconds)
        {
            LogModule::LogDebug("GetXML2: the statistics download stalled; the loads stay as they were");
            download->Dispose();
            co_return;
        }
        co_yield nullptr;
    }
    const std::optional<std::string> error = download->get_error();
    if (error && !error->empty())
    {
        LogModule::LogDebug("GetXML2: the statistics cannot be downloaded: {0}", *error);
        download->Dispose();
        co_return;
    }
    const std::optional<OrvaneEngine::WWW::Bytes> bytes = download->get_bytes();
    download->Dispose();
    m_LastOnlineStatTime = Base::TimeStamp::GetUtcNowTimeStampLong();
    SetOnlineStatData(bytes ? Network::StringEncodingConvert::GetUniStr(bytes->data(), bytes->size()) : std::string());
}
} // namespace Data
