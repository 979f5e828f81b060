// Server lists as bundles carry them and the recent-login document. Input: the first byte
// picks the reader (main list, second list, recent list), the rest is the document; the two
// lists are then grouped both ways and looked up, which must stay within what was read.
#include "fuzz/FuzzGameFolders.h"
#include "game/Data/VqXmlData.h"
#include "game/Global/GameLog.h"
#include "game/XMLParse/XML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Data::VqXmlData lists;
    switch (data[0] % 3)
    {
    case 0:
        lists.deserilizeXml(text);
        lists.deserilizeKVNDXml(text);
        break;
    case 1:
        lists.deserilizeKVNDXml(text);
        lists.deserilizeXml(text);
        break;
    default:
        try
        {
            auto records = Data::VqXmlData::ReadRecentDocument(XMLParse::XML::parseAsXML(text));
            if (records && records->size() > text.size())
                std::abort();
        }
        catch (const std::runtime_error&)
        {
        }
        return 0;
    }
    lists.SortData();
    lists.SortSectionData();
    for (const Data::VqServerXmlData& server : lists.Servers())
    {
        // A server whose section is not listed has no group.
        const Data::ServerList* servers = lists.GetServersByParentKey(server.sectionKey, false);
        if (servers != nullptr && servers->size() > lists.Servers().size())
            std::abort();
        for (const Data::VqServerXmlData& member : servers ? *servers : Data::ServerList())
            if (member.sectionKey != server.sectionKey)
                std::abort();
        lists.GetSectionByServerParentKey(server.sectionKey);
        lists.GetServerByKey(server.key);
    }
    return 0;
}
