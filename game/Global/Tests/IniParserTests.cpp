/*
 * Feeds small INI texts to IniParser as raw bytes and checks what lookups, section listings, edits
 * and saving give back. Parsing happens in the constructor, so a test that expects a parse error
 * has to install its log collector before it makes the parser. The collector takes over the one
 * global log sink, so only one may be alive at a time.
 */
#include "game/Global/GameLog.h"
#include "game/Global/IniParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Collects error lines while it is alive. The sink holds a pointer to this object, so the object
// must not be copied or moved, and its destructor has to clear the sink. It clears it and does not
// put an earlier sink back.
struct LogLines
{
    LogLines()
    {
        SetGameLogSink(
            [this](GameLogLevel level, const std::string& text)
            {
                if (level == GameLogLevel::Error)
                    errors.push_back(text);
            });
    }
    ~LogLines() { SetGameLogSink(nullptr); }
    std::vector<std::string> errors;
};
} // namespace

TEST(IniParser, LookupsOfTheTextSyntax)
{
    struct Case
    {
        const char* text;
        const char* section;
        const char* key;
        // Empty both for a key without "=" and for a key that is not found.
        std::optional<std::string> value;
    };
    // Only the first "=" splits a line, so "k=a=b=c" gives the value "a=b=c". Blanks are trimmed
    // at the ends of the line but not around the "=", so "k = v" has the key "k " and the value "
    // v". A leading ";" does not start a comment, and section names are case-sensitive.
    const Case cases[] = {
        {"[Models]\niPhone7,2=iPhone 6\n", "Models", "iPhone7,2", "iPhone 6"},
        {"[s]\nk=a=b=c", "s", "k", "a=b=c"},
        {"early=1\n[s]\nk=v", kIniDefaultSection, "early", "1"},
        {"[s]\nlonely\n", "s", "lonely", std::nullopt},
        {"  [spaced]  \r\nk=v\r\n", "spaced", "k", "v"},
        {"[s]\nk = v", "s", "k ", " v"},
        {"[s]\n;comment=1\n#x=2", "s", ";comment", "1"},
        {"[s]\r\n\r\n\tk=v\t", "s", "k", "v"},
        {"[s]\rk=v\r[t]\rk=w", "t", "k", "w"},
        {"[S]\nk=v", "s", "k", std::nullopt},
        {"\xEF\xBB\xBF[s]\nk=v", "s", "k", "v"},
        {"[]\nk=v", "", "k", "v"},
        {"[\nk=v", kIniDefaultSection, "[", std::nullopt},
    };
    for (const Case& c : cases)
    {
        const IniParser parser("case.ini", Bytes(c.text));
        EXPECT_EQ(parser.GetSetting(c.section, c.key), c.value) << c.text;
    }
    // GetSetting cannot show that a key without a value was kept; the section's listing can.
    const IniParser lonely("lonely.ini", Bytes("[s]\nlonely\nnext=1"));
    EXPECT_EQ(lonely.EnumSection("s"), (std::vector<std::string>{"lonely", "next"}));
}

TEST(IniParser, Utf16TextsAreDecoded)
{
    const std::u16string text = u"[s]\nname=\u4E2D\u6587";
    // The byte order mark of little-endian UTF-16. Each unit follows with its low byte first, so
    // 0x4E2D is stored as 2D 4E. The parser answers in UTF-8.
    std::vector<uint8_t> data{0xFF, 0xFE};
    for (char16_t unit : text)
    {
        data.push_back(static_cast<uint8_t>(unit & 0xFF));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    EXPECT_EQ(IniParser("u.ini", data).GetSetting("s", "name"), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(IniParser, ARepeatedSettingEndsTheReading)
{
    LogLines log;
    // The second "a" stops the parser: the first value 1 stays, "b" before it is kept, and "c" and
    // "d" after it are never read. One error names the file.
    const IniParser parser("twice.ini", Bytes("[s]\na=1\nb=2\na=3\nc=4\nd=5\n"));
    EXPECT_EQ(parser.GetSetting("s", "a"), "1");
    EXPECT_EQ(parser.GetSetting("s", "b"), "2");
    EXPECT_EQ(parser.GetSetting("s", "c"), std::nullopt);
    EXPECT_EQ(parser.GetSetting("s", "d"), std::nullopt);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("twice.ini"), std::string::npos);
}

TEST(IniParser, ChangesKeepInsertionOrderAndSaveBack)
{
    IniParser parser("orig.ini", Bytes("[b]\nz=1\ny\n[a]\nx=2\n"));
    // Adding an existing key replaces its value in its old place. Deleting a key that is not there
    // does nothing.
    parser.AddSetting("b", "z", "changed");
    parser.AddSetting("a", "w");
    parser.DeleteSetting("b", "y");
    parser.DeleteSetting("b", "missing");
    EXPECT_EQ(parser.EnumSection("b"), (std::vector<std::string>{"z"}));
    EXPECT_EQ(parser.EnumSection("a"), (std::vector<std::string>{"x", "w"}));

    const std::string path = (std::filesystem::temp_directory_path() / "orvane-ini-save-test.ini").string();
    ASSERT_TRUE(parser.SaveSettings(path));
    std::ifstream file(path, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    std::remove(path.c_str());
    // Section [a] is written before [b] although the text had them the other way round; only the
    // keys inside a section keep their order. "w" has no value and gets no "=", so it reads back
    // as it was.
    EXPECT_EQ(saved.str(), "[a]\nx=2\nw\n\n[b]\nz=changed\n\n");
    const IniParser back("back.ini", Bytes(saved.str()));
    EXPECT_EQ(back.GetSetting("b", "z"), "changed");
    EXPECT_EQ(back.EnumSection("a"), (std::vector<std::string>{"x", "w"}));

    // Installed only now, so the one error counted comes from the failed save.
    LogLines log;
    EXPECT_FALSE(parser.SaveSettings("/nonexistent-folder/x.ini"));
    EXPECT_EQ(log.errors.size(), 1u);
}
