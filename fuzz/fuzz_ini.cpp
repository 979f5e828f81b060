// INI settings texts as they ship in downloaded bundles. Input: the text's bytes (UTF-8, or
// UTF-16 after a byte-order mark). Any text is read up to where it stops being readable; every
// key a section lists answers a lookup, and changes keep the table consistent. The GUI's three
// lookup tables (device models, titles, emotion frames) answer from any text, and an emotion
// never names more than 64 frames or a frame outside its folder.
#include "fuzz/FuzzGameFolders.h"
#include "game/Global/GameLog.h"
#include "game/Global/IniParser.h"
#include "game/VqGUI/Resource/IniTables.h"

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
    VqGUI::Resource::LookUpModelName(parser, "iPhone7,2");
    for (const int number : {0, 1, 2, 3, -1})
    {
        VqGUI::Resource::LookUpTitle(parser, number, number + 1);
        const std::vector<std::string> frames = VqGUI::Resource::LookUpEmotionFrames(parser, number);
        if (frames.size() > static_cast<size_t>(VqGUI::Resource::kMaxEmotionFrames))
            abort();
        for (const std::string& frame : frames)
            if (!VqGUI::Resource::IsPlainSpriteName(frame))
                abort();
    }
    const size_t before = parser.Count();
    parser.AddSetting("s", "k", "v");
    parser.DeleteSetting(kIniDefaultSection, "k");
    if (parser.GetSetting("s", "k") != "v" || parser.Count() > before + 1 || listed > before)
        abort();
    return 0;
}
