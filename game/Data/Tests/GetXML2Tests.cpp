// The game-server information: loads from the statistics lines and the daily rule of the
// server lists' local copies.
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/Data/GetXML2.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

namespace
{
using Data::GetXML2;

// The load is the current count as a percentage of the capacity in whole numbers: S1 gives 450 of
// 1000 = 45, S2 gives 1 of 3 = 33 with the remainder dropped, and S3 gives 10 of 5 = 200, so a
// server over its capacity is not cut to 100.
TEST(GetXML2Test, EachStatisticsLineGivesItsLoadOrIsSkipped)
{
    GetXML2 info;
    EXPECT_EQ(info.GetOnlineStat("S1"), GetXML2::kUnknownLoad); // nothing loaded yet
    // A line needs a fourth field to count, which is why the good lines end in a filler such as x.
    // S2 ends in a carriage return and S12 has no line end at all, and both still give their
    // loads. S9 would come to 214748364700 percent, which no int can hold.
    info.SetOnlineStatData(std::string("S1 450 1000 x\n"
                                       "S2 1 3 x y\r\n"
                                       "S3 10 5 x\n"
                                       "S5 10 20\n"          // three fields
                                       "S1 1 1 x\n"          // named again: the first counts
                                       "S6 10 0 x\n"         // no capacity
                                       "S7 10 -4 x\n"        // a negative capacity
                                       "S8 ten 20 x\n"       // no number
                                       "S9 2147483647 1 x\n" // beyond an int
                                       "S10 -5 10 x\n"       // a negative load
                                       "S11  10 20 x\n"      // two blanks: an empty current
                                       "\n"
                                       "S12 0 7 x"));
    const struct
    {
        const char* name;
        // Here -1 is kUnknownLoad, the answer for a skipped line. S12 with 0 of 7 must give 0, so
        // an empty server stays distinct from an unknown one.
        int load;
    } cases[] = {{"S1", 45}, {"S2", 33}, {"S3", 200}, {"S5", -1},  {"S6", -1}, {"S7", -1},
                 {"S8", -1}, {"S9", -1}, {"S10", -1}, {"S11", -1}, {"S12", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(info.GetOnlineStat(c.name), c.load) << c.name;

    // None keeps the loads; a new text replaces them.
    info.SetOnlineStatData(std::nullopt);
    EXPECT_EQ(info.GetOnlineStat("S1"), 45);
    info.SetOnlineStatData(std::string("S4 5 10 x"));
    EXPECT_EQ(info.GetOnlineStat("S1"), GetXML2::kUnknownLoad);
    EXPECT_EQ(info.GetOnlineStat("S4"), 50);
}

// The version configuration: a table of texts and the versions each leaves. A refused text
// leaves the versions of the one before it.
TEST(GetXML2Test, TheVersionConfigurationGivesItsVersionsOrLeavesThemAsTheyWere)
{
    GetXML2 info;
    const std::string good = "<VersionConfig><Version><Key>1</Key><Name>Classic</Name></Version>"
                             "<Version><Key>7</Key><Name>New age</Name></Version></VersionConfig>";
    struct Case
    {
        const char* what;
        std::string text;
        // A count of 0 does not tell a refused text from a valid configuration without versions.
        // The versions tell them apart: the refused text keeps the old ones, the valid empty one
        // clears them.
        int found;
        std::string versions; // key:name, ...
    };
    // Reading is all or nothing: in the case with the key x the first version is good, yet it is
    // not taken over. 2147483648 is one more than the largest int. In the last case the blanks
    // alone fill kMaxBytes, so the tags around them push the text over the limit.
    const Case cases[] = {
        {"two versions", good, 2, "1:Classic,7:New age,"},
        {"the root in other letters", "<versionconfig><Version><Key>3</Key><Name>C</Name></Version></versionconfig>", 1,
         "3:C,"},
        {"no key, no name", "<VersionConfig><Version><Name>Keyless</Name></Version><Version></Version></VersionConfig>",
         2, "0:Keyless,0:,"},
        {"no version", "<VersionConfig></VersionConfig>", 0, ""},
        {"a server list", "<ServerList><Version><Key>1</Key></Version></ServerList>", 0, "1:Classic,7:New age,"},
        {"no XML", "<<<", 0, "1:Classic,7:New age,"},
        {"empty", "", 0, "1:Classic,7:New age,"},
        {"a key that is no number",
         "<VersionConfig><Version><Key>1</Key></Version><Version><Key>x</Key></Version></VersionConfig>", 0,
         "1:Classic,7:New age,"},
        {"a key beyond an int", "<VersionConfig><Version><Key>2147483648</Key></Version></VersionConfig>", 0,
         "1:Classic,7:New age,"},
        {"over the size limit",
         "<VersionConfig><Version><Key>1</Key></Version>" + std::string(GetXML2::kMaxBytes, ' ') + "</VersionConfig>",
         0, "1:Classic,7:New age,"},
    };
    for (const Case& c : cases)
    {
        // Loading the good text before each case gives every refused text the same two versions to
        // preserve, whatever the case before it left behind.
        ASSERT_EQ(info.LoadVersionConfig(good), 2);
        EXPECT_EQ(info.LoadVersionConfig(c.text), c.found) << c.what;
        std::string versions;
        for (const Data::VersionXmlData& version : info.get_VersionData())
            versions += std::to_string(version.key) + ":" + version.name + ",";
        EXPECT_EQ(versions, c.versions) << c.what;
    }
}

// Fixes what the daily rule depends on: the folder of the local copies, the stored preferences,
// the time zone and the clock.
class ServerListDayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("server-list-day"));
        UserDefaults::SetStandardPathForTests(prefs.Path("preferences"));
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after setenv. An empty optional records that TZ was not set, so TearDown can unset it
        // again.
        if (const char* zone = std::getenv("TZ"))
            zoneBefore = zone;
        // The day boundary is at 04:00 local time, so the zone must match the one At() computes
        // with. tzset makes the C library take up the new TZ.
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    void TearDown() override
    {
        Base::TimeStamp::SetNowForTests(std::nullopt);
        if (zoneBefore)
            setenv("TZ", zoneBefore->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        UserDefaults::SetStandardPathForTests(std::string());
        folders.reset();
    }
    static void Copy(const char* name, bool present)
    {
        // Writing goes through a temporary stream that closes at the end of its statement, so the
        // file is complete before the check looks for it. Removing a copy that is not there does
        // no harm.
        const std::string path = Base::PahtUtils::PersistentDataPath() + "/" + name;
        if (present)
            std::ofstream(path) << "<ServerList/>";
        else
            std::remove(path.c_str());
    }
    // Unix seconds of 2026-12-19 at hh:mm in Shanghai (UTC+8).
    static int64_t At(int day, int hh, int mm)
    {
        // The constant is midnight UTC of the 19th, and the last term moves it to Shanghai
        // midnight. At(19, 4, 0) is 1797638400 + 14400 - 28800 = 1797624000.
        return 1797638400 + (day - 19) * 86400 + hh * 3600 + mm * 60 - 8 * 3600;
    }

    TemporaryFolder prefs;
    std::unique_ptr<GameFolderScope> folders;
    std::optional<std::string> zoneBefore;
};

TEST_F(ServerListDayTest, TheListsAreFetchedAgainOnTheFirstLoadAfterFourInTheMorning)
{
    struct Case
    {
        const char* what;
        std::optional<int64_t> stamp;
        int64_t now;
        bool copies;
        bool fetchedToday;
    };
    // Moving both times back four hours and comparing the dates explains the results: 03:59 and
    // 04:01 become 23:59 on the 18th and 00:01 on the 19th, two different days, while 05:00 and
    // 03:00 the next night both fall on the 19th. The last case has the times of the third, so the
    // missing copy alone decides it.
    const Case cases[] = {
        {"never loaded", std::nullopt, At(19, 12, 0), true, false},
        {"03:59 then 04:01", At(19, 3, 59), At(19, 4, 1), true, false},
        {"05:00 then 23:00", At(19, 5, 0), At(19, 23, 0), true, true},
        {"05:00 then 03:00 next night", At(19, 5, 0), At(20, 3, 0), true, true},
        {"05:00 then 04:00 next day", At(19, 5, 0), At(20, 4, 0), true, false},
        {"a copy missing", At(19, 5, 0), At(19, 23, 0), false, false},
    };
    for (const Case& c : cases)
    {
        GameLogic::PlayerPreferenceData::SetLastServerListFetchTimestamp(c.stamp ? std::to_string(*c.stamp) : "");
        Base::TimeStamp::SetNowForTests(c.now);
        Copy(GetXML2::ServerListFileName, true);
        Copy(GetXML2::SecondServerListFileName, c.copies);
        EXPECT_EQ(GetXML2::CheckHasFetchedToday(), c.fetchedToday) << c.what;
    }
}
} // namespace
