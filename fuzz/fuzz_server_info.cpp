// The server information's readers and the favourite booths' loader. Input: the first byte
// picks the reader, the rest is its text: 0 the main server list (sections, servers), 1 the
// second server list, 2 the statistics bytes in their encoding, 3 the favourites file, 4 the
// version configuration.
// No reader may crash; every load it knows lies within 0..INT_MAX, every favourite within a
// 16-bit number.
#include "fuzz/FuzzGameFolders.h"
#include "game/Data/GetXML2.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/Network/StringEncodingConvert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 16384)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5)
    {
    case 0:
    {
        Data::GetXML2 info;
        (void)info.ReadServerList(text);
        Data::VqXmlData::Instance().ResetForTests();
        break;
    }
    case 1:
        Data::VqXmlData::Instance().deserilizeKVNDXml(text);
        Data::VqXmlData::Instance().SortData();
        Data::VqXmlData::Instance().ResetForTests();
        break;
    case 2:
    {
        const std::string decoded =
            Network::StringEncodingConvert::GetUniStr(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Data::GetXML2 info;
        info.SetOnlineStatData(decoded);
        size_t start = 0;
        while (start <= decoded.size())
        {
            size_t end = decoded.find('\n', start);
            if (end == std::string::npos)
                end = decoded.size();
            const std::string line = decoded.substr(start, end - start);
            const int load = info.GetOnlineStat(line.substr(0, line.find(' ')));
            if (load != Data::GetXML2::kUnknownLoad && load < 0)
                std::abort();
            start = end + 1;
        }
        break;
    }
    case 3:
        for (const uint32_t number : GameLogic::Market::BoothData::ParseFavorites(text))
            if (number > 65535)
                std::abort();
        break;
    default:
    {
        // A refused text leaves the versions there were; a read one gives its count.
        Data::GetXML2 info;
        info.LoadVersionConfig("<VersionConfig><Version><Key>9</Key></Version></VersionConfig>");
        const int found = info.LoadVersionConfig(text);
        if (found < 0 || (found == 0 && info.get_VersionData().size() > 1) ||
            (found > 0 && info.get_VersionData().size() != static_cast<size_t>(found)))
            std::abort();
        break;
    }
    }
    return 0;
}
