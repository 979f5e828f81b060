#include "game/Data/GetXML2.h"

#include "game/Data/VqXmlData.h"
#include "game/Data/VqXmlNames.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/LogModule.h"
#include "game/XMLParse/XML.h"
#include "scripting-api/WWW.h"

#include <charconv>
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
    std::vector<VersionXmlData> versions;
    for (const XMLParse::XMLTagPtr& element : root->allInside(kVersion))
    {
        VersionXmlData version;
        const XMLParse::XMLTagPtr key = element->inside(VqXmlNames::kKey);
        if (!key || !DecimalOf(key->content, version.key))
        {
            LogModule::Error("GetXML2: a version of the server list has no number for its key");
            return false;
        }
        if (const XMLParse::XMLTagPtr name = element->inside(VqXmlNames::kName))
            version.name = name->content;
        versions.push_back(std::move(version));
    }
    m_Versions = std::move(versions);
    VqXmlData& lists = VqXmlData::Instance();
    lists.deserilizeXml(xml);
    lists.SortData();
    return true;
}

bool GetXML2::ReadLoads(const std::string& xml)
{
    if (xml.size() > kMaxBytes)
    {
        LogModule::Error("GetXML2: a load file of {0} bytes is refused", xml.size());
        return false;
    }
    const XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(xml);
    if (!root || strcasecmp(root->name.c_str(), kLoadRoot) != 0)
    {
        LogModule::Error("GetXML2: the load file is no load file");
        return false;
    }
    std::map<std::string, int> loads;
    for (const XMLParse::XMLTagPtr& element : root->allInside(VqXmlNames::kServer))
    {
        const XMLParse::XMLTagPtr name = element->inside(VqXmlNames::kName);
        const XMLParse::XMLTagPtr load = element->inside(kLoadValue);
        int value = 0;
        if (!name || !load || !DecimalOf(load->content, value))
        {
            LogModule::Error("GetXML2: a server of the load file has no name or no number for its load");
            return false;
        }
        loads[name->content] = value;
    }
    m_Loads = std::move(loads);
    return true;
}

int GetXML2::GetOnlineStat(const std::string& serverName) const
{
    const auto found = m_Loads.find(serverName);
    return found == m_Loads.end() ? kUnknownLoad : found->second;
}

System::Collections::EnumeratorRoutine GetXML2::Download()
{
    const std::string url = GameContent::Config::GetCommonConfigString(kListUrlKey);
    if (!url.empty())
    {
        ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
        co_yield download;
        std::string text;
        if (TextOf(*download, text, "server list"))
            ReadServerList(text);
        download->Dispose();
    }
    else
    {
        LogModule::Warn("GetXML2: no address of the server list");
    }
    m_Loaded = true;
}

System::Collections::EnumeratorRoutine GetXML2::GetOnlineStatus()
{
    const std::string url = GameContent::Config::GetCommonConfigString(kLoadUrlKey);
    if (url.empty())
    {
        m_Loads.clear();
        co_return;
    }
    ScriptRef<OrvaneEngine::WWW> download = Scripting::New<OrvaneEngine::WWW>(url);
    co_yield download;
    std::string text;
    if (!TextOf(*download, text, "load file") || !ReadLoads(text))
        m_Loads.clear();
    download->Dispose();
}
} // namespace Data
