/*
 * Each test feeds a short INI text to VqAniFile::LoadIniFile as raw bytes and checks what can be
 * read back. Entries flattens one section into key and value pairs, so order and repeated keys
 * take part in the comparison. Tests that check the log create a LogLines ahead of the file
 * object, because the sink has to be in place before the load.
 */
#include "game/GameLogic/VqAniFile.h"
#include "game/Global/GameLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VqAniFileTests
{
using GameLogic::VqAniFile;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A section that is absent and one that holds no entries both come back as an empty list, so tests
// that need to tell them apart call Find and compare with nullptr.
std::vector<std::pair<std::string, std::string>> Entries(const VqAniFile& file, const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (const VqAniFile::Section* entries = file.Find(section))
        for (const VqAniFile::IniValue& v : *entries)
            out.emplace_back(v.strKey, v.strValue);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The sink lambda keeps the this pointer, so an object must stay where it was made and must clear
// the sink when it dies. The destructor sets no sink at all rather than the earlier one, so two of
// these cannot be nested.
struct LogLines
{
    LogLines()
    {
        SetGameLogSink([this](GameLogLevel, const std::string& text) { lines.push_back(text); });
    }
    ~LogLines() { SetGameLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(VqAniFile, EntriesWithoutHeaderGoToTheEmptyNamedSectionInOrder)
{
    VqAniFile file;
    const auto bytes = Bytes("b=2\r\na=1\nb=3\n");
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    EXPECT_TRUE(file.bLoad());
    ASSERT_EQ(file.hashTable().size(), 1u);
    // The first line ends in CR LF, yet its value is 2 with no CR left on it; the second b is kept
    // beside the first.
    EXPECT_EQ(Entries(file, ""), (Pairs{{"b", "2"}, {"a", "1"}, {"b", "3"}}));
}

TEST(VqAniFile, EntriesBeforeTheFirstHeaderAreDroppedWhenTheFileHasHeaders)
{
    VqAniFile file;
    const auto bytes = Bytes("x=1\n[s]\ny=2\n");
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    EXPECT_EQ(file.Find(""), nullptr);
    EXPECT_EQ(Entries(file, "s"), (Pairs{{"y", "2"}}));
}

TEST(VqAniFile, RepeatedSectionsAreJoinedInFileOrderWithOneNotice)
{
    LogLines log;
    VqAniFile file;
    const auto bytes = Bytes("[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n");
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    EXPECT_EQ(Entries(file, "a"), (Pairs{{"k", "1"}, {"k", "3"}}));
    EXPECT_EQ(Entries(file, "b"), (Pairs{{"k", "2"}}));
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("[a]"), std::string::npos);
}

TEST(VqAniFile, LineRules)
{
    VqAniFile file;
    // An indented header, the three comment forms, a line without '=', a value holding '=',
    // untrimmed keys and values, and a '[' inside an entry line opening a section.
    const auto bytes = Bytes("  [abc]\n; c=1\n/ c=2\n// c=3\nkey\nA=B=C\n k = v \n\nkey=[x]\nq=1\n");
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    EXPECT_EQ(Entries(file, "abc"), (Pairs{{"A", "B=C"}, {" k ", " v "}}));
    EXPECT_EQ(Entries(file, "x"), (Pairs{{"q", "1"}}));
    EXPECT_EQ(file.hashTable().size(), 2u);
}

TEST(VqAniFile, NullStreamLeavesAnEmptyTableAndMarksTheFileLoaded)
{
    VqAniFile file;
    const auto bytes = Bytes("[a]\nk=1\n");
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    // A null stream still returns true, and it clears section a from the load before.
    ASSERT_TRUE(file.LoadIniFile(nullptr));
    EXPECT_TRUE(file.bLoad());
    EXPECT_TRUE(file.hashTable().empty());
}

TEST(VqAniFile, ALoadReplacesEverySectionOfTheLastOne)
{
    VqAniFile file;
    const auto first = Bytes("[a]\nk=a long value that owns its own heap text\n[b]\nk=2\n");
    ASSERT_TRUE(file.LoadIniFile(&first));
    auto second = Bytes("[b]\nk=3\nm=4\n");
    ASSERT_TRUE(file.LoadIniFile(&second));
    // The entries read the second text, which the file holds: the caller's bytes may go.
    second.assign(second.size(), 'x');
    EXPECT_EQ(file.Find("a"), nullptr);
    EXPECT_EQ(Entries(file, "b"), (Pairs{{"k", "3"}, {"m", "4"}}));
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"b"}));
}

TEST(VqAniFile, HeaderWithoutItsCloseStopsTheLoadKeepingWhatWasRead)
{
    LogLines log;
    VqAniFile file;
    const auto bytes = Bytes("[a]\nk=1\n[b\nk=2\n[c]\n");
    std::string error;
    EXPECT_FALSE(file.LoadIniFile(&bytes, &error));
    EXPECT_FALSE(file.bLoad());
    EXPECT_EQ(Entries(file, "a"), (Pairs{{"k", "1"}}));
    EXPECT_EQ(file.Find("c"), nullptr);
    EXPECT_NE(error.find("line 3"), std::string::npos);
    // A ']' before the '[' does not close it either.
    const auto reversed = Bytes("a]b[\n");
    // The error text is optional. This failed load has also dropped section a of the previous one,
    // since its own text gave no section before the bad line.
    EXPECT_FALSE(file.LoadIniFile(&reversed));
    EXPECT_TRUE(file.hashTable().empty());
}

TEST(VqAniFile, GbEncodedSectionNamesAndValuesReadBackAsUtf8)
{
    VqAniFile file;
    // "[中文]\n名=值\n" in code page 936.
    const std::vector<uint8_t> bytes = {'[', 0xD6, 0xD0, 0xCE, 0xC4, ']', '\n', 0xC3, 0xFB, '=', 0xD6, 0xB5, '\n'};
    ASSERT_TRUE(file.LoadIniFile(&bytes));
    // The name given to Find must be UTF-8 too: the header bytes D6 D0 are looked up as E4 B8 AD.
    EXPECT_EQ(Entries(file, "\xE4\xB8\xAD\xE6\x96\x87"), (Pairs{{"\xE5\x90\x8D", "\xE5\x80\xBC"}}));
}
} // namespace VqAniFileTests
