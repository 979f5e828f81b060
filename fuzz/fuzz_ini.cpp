// INI settings texts as they ship in downloaded bundles. Input: the text's bytes (UTF-8, or
// UTF-16 after a byte-order mark). Any text is read up to where it stops being readable; every
// key a section lists answers a lookup, and changes keep the table consistent.
#include "fuzz/FuzzGameFolders.h"
#include "game/Global/GameLog.h"
#include "game/Global/IniParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size > 65536)
        return 0;
    IniParser parser("fuzz.ini", std::vector<uint8_t>(data, data + size));
    size_t listed = 0;
    for (const char* section : {kIniDefaultSection, "s", ""})
    {
        for (const std::string& key : parser.EnumSection(section))
        {
            ++listed;
            parser.GetSetting(section, key);
        }
    }
    const size_t before = parser.Count();
    parser.AddSetting("s", "k", "v");
    parser.DeleteSetting(kIniDefaultSection, "k");
    if (parser.GetSetting("s", "k") != "v" || parser.Count() > before + 1 || listed > before)
        abort();
    return 0;
}
