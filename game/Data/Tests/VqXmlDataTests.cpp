/*
 * Feeds small XML texts to VqXmlData and checks what its lists hold afterwards. One half covers
 * the main and the second server list: reading them, refusing bad documents, and sorting sections
 * into groups, which works on lists read before. The other half covers the recent logins, which
 * are kept in memory and in a file whose path depends on the current phone number and passport.
 * Those tests therefore set both before touching the list, and often load with a second object to
 * see what really reached the file.
 */
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Data/VqXmlData.h"
#include "game/Data/VqXmlNames.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace VqXmlDataTests
{
using namespace Data;

namespace
{
// The three numbers are easily confused: Server(10, 1, 2) is server 10 in section 1 and group 2.
// The name is inserted without escaping, so it must not contain markup characters.
std::string Server(int key, int section, int group, const std::string& name = "s")
{
    return "<Server><Key>" + std::to_string(key) + "</Key><Name>" + name + "</Name><SectionKey>" +
           std::to_string(section) + "</SectionKey><Group>" + std::to_string(group) + "</Group></Server>";
}

// A section has no group of its own here; it gets one through the servers that name its key.
std::string Section(int key, const std::string& name = "zone")
{
    return "<Section><Key>" + std::to_string(key) + "</Key><Name>" + name + "</Name></Section>";
}

std::string List(const std::string& inner)
{
    return "<ServerList>" + inner + "</ServerList>";
}

// Keeps the order of the sections, so a comparison with the result checks the order as well as the
// content.
std::vector<int> Keys(const SectionList& sections)
{
    std::vector<int> keys;
    for (const VqSectionXmlData& section : sections)
        keys.push_back(section.key);
    return keys;
}
} // namespace

TEST(VqXmlData, ServerListReadsEveryField)
{
    VqXmlData data;
    // The root is in lower case on purpose: its name is matched without regard to case. The second
    // server has nothing but a key, to show what absent children leave behind.
    data.deserilizeXml("<serverlist><Section><Key>4</Key><Name>East</Name><Alias>E</Alias><Third>t3</Third>"
                       "<Fourth>t4</Fourth></Section>"
                       "<Server><Key>41</Key><Name>Dawn</Name><Alias>dawn</Alias><SectionKey>4</SectionKey>"
                       "<Third>1.2.3.4</Third><Fourth>5816</Fourth><Fifth>new</Fifth><Number>9</Number>"
                       "<Sixth>six</Sixth><Seventh>seven</Seventh><Group>2</Group></Server>"
                       "<Server><Key>42</Key></Server></serverlist>");
    ASSERT_EQ(data.Sections().size(), 1u);
    const VqSectionXmlData& section = data.Sections()[0];
    EXPECT_EQ(section.key, 4);
    EXPECT_EQ(section.name, "East");
    EXPECT_EQ(section.secondText, "E");
    EXPECT_EQ(section.thirdText, "t3");
    EXPECT_EQ(section.fourthText, "t4");
    ASSERT_EQ(data.Servers().size(), 2u);
    const VqServerXmlData& server = data.Servers()[0];
    EXPECT_EQ(server.key, 41);
    EXPECT_EQ(server.name, "Dawn");
    EXPECT_EQ(server.secondText, "dawn");
    EXPECT_EQ(server.sectionKey, 4);
    EXPECT_EQ(server.thirdText, "1.2.3.4");
    EXPECT_EQ(server.fourthText, "5816");
    EXPECT_EQ(server.fifthText, "new");
    EXPECT_EQ(server.number, 9);
    EXPECT_EQ(server.sixthText, "six");
    EXPECT_EQ(server.seventhText, "seven");
    EXPECT_EQ(server.groupKey, 2);
    // Missing children keep the defaults; a server without a group adds no group key.
    EXPECT_EQ(data.Servers()[1].groupKey, 0);
    EXPECT_EQ(data.GroupKeys(), std::vector<int32_t>{2});
    ASSERT_NE(data.GetServerByKey(42), nullptr);
    EXPECT_EQ(data.GetServerByKey(43), nullptr);
    // The argument is a section key, the value a server carries in sectionKey: server 41 has 4,
    // which leads to East. This works right after reading, without a sort.
    ASSERT_NE(data.GetSectionByServerParentKey(4), nullptr);
    EXPECT_EQ(data.GetSectionByServerParentKey(4)->name, "East");
}

TEST(VqXmlData, BadDocumentsLeaveTheListsAsTheyWere)
{
    VqXmlData data;
    data.deserilizeXml(List(Section(1) + Server(10, 1, 1)));
    // The second list brings group 3, and GroupKeys() covers both lists, hence the {1, 3} expected
    // after each refused main document.
    data.deserilizeKVNDXml(List(Section(7) + Server(70, 7, 3)));
    // In the second text a valid section 2 comes before the bad server, so finding section 1 alone
    // afterwards proves that nothing is taken over halfway. An empty Key is refused as no number,
    // unlike an absent one, which keeps its default.
    const std::string cases[] = {
        "<Other>" + Section(2) + "</Other>",                 // another root
        List(Section(2) + "<Server><Key>x1</Key></Server>"), // a number that is none
        List("<Section><Key>99999999999</Key></Section>"),   // out of range
        List("<Section><Key></Key></Section>"),
        "",
    };
    for (const std::string& text : cases)
    {
        data.deserilizeXml(text);
        EXPECT_EQ(Keys(data.Sections()), std::vector<int>{1}) << text;
        ASSERT_EQ(data.Servers().size(), 1u) << text;
        EXPECT_EQ(data.GroupKeys(), (std::vector<int32_t>{1, 3})) << text;
    }
    // A bad number leaves the second list untouched, just as it does the main one, so section 7 is
    // still there. The two lists differ only in how they treat a wrong root.
    data.deserilizeKVNDXml(List("<Server><Group>z</Group></Server>"));
    EXPECT_EQ(Keys(data.KVNDSections()), std::vector<int>{7});
    // The second list is emptied before its root is checked.
    data.deserilizeKVNDXml("<Other/>");
    EXPECT_TRUE(data.KVNDSections().empty());
    EXPECT_TRUE(data.KVNDServers().empty());
}

TEST(VqXmlData, SortDataGroupsSectionsByTheirFirstServer)
{
    VqXmlData data;
    // Section 1's servers lie in groups 2 and 5; section 4 has no server.
    data.deserilizeXml(
        List(Section(1) + Section(4) + Section(6) + Server(10, 1, 2) + Server(11, 1, 5) + Server(60, 6, 5)));
    data.deserilizeKVNDXml(List(Section(8) + Server(80, 8, 3) + Server(81, 8, 3)));
    data.SortData();
    // Section 1 goes to group 2 because its first server, 10, is there; server 11 does not put it
    // into group 5 as well. Section 4 has no server to give it a group and appears nowhere.
    // Section 8 is listed once although two servers name it.
    ASSERT_EQ(data.SortedSectionData().size(), 3u);
    EXPECT_EQ(Keys(data.SortedSectionData().at(2)), std::vector<int>{1});
    EXPECT_EQ(Keys(data.SortedSectionData().at(5)), std::vector<int>{6});
    EXPECT_EQ(Keys(data.SortedSectionData().at(3)), std::vector<int>{8});
    // The flag picks the list: false for the main one, true for the second. Section 1 yields both
    // its servers, though they lie in different groups. A section without servers in the chosen
    // list gives a null pointer, not an empty list, so callers must check.
    ASSERT_NE(data.GetServersByParentKey(1, false), nullptr);
    EXPECT_EQ(data.GetServersByParentKey(1, false)->size(), 2u);
    EXPECT_EQ(data.GetServersByParentKey(4, false), nullptr);
    EXPECT_EQ(data.GetServersByParentKey(8, false), nullptr);
    ASSERT_NE(data.GetServersByParentKey(8, true), nullptr);
    EXPECT_EQ(data.GetServersByParentKey(8, true)->size(), 2u);
    EXPECT_EQ(data.GetServersByParentKey(1, true), nullptr);
}

TEST(VqXmlData, SortSectionDataTakesGroupThreeFromTheSecondList)
{
    struct Case
    {
        const char* name;
        std::string main;
        std::string second;
        int group;
        std::vector<int> keys;
    };
    // In the first case section 3 has two servers but is listed once, and the order 5, 1, 3
    // becomes 1, 3, 5. In the second case section 9 is left out although its main-list server is
    // in group 3, and 6 stays before 2 because this group is not sorted by key.
    const Case cases[] = {
        {"sorted by key",
         List(Section(5) + Section(1) + Section(3) + Server(50, 5, 2) + Server(10, 1, 2) + Server(30, 3, 2) +
              Server(31, 3, 2)),
         List(""),
         2,
         {1, 3, 5}},
        {"group 3 from the second list, in server order",
         List(Section(9) + Server(90, 9, 3)),
         List(Section(6) + Section(2) + Server(60, 6, 3) + Server(20, 2, 3)),
         3,
         {6, 2}},
        {"a second-list server whose section is in the main list only",
         List(Section(4) + Server(40, 4, 1)),
         List(Server(41, 4, 3)),
         3,
         {}},
    };
    for (const Case& c : cases)
    {
        VqXmlData data;
        data.deserilizeXml(c.main);
        data.deserilizeKVNDXml(c.second);
        data.SortSectionData();
        // The group must exist even when no section was found for it, as in the last case. The
        // check also guards the at() below, which throws for an absent key.
        ASSERT_EQ(data.SortedSectionData().count(c.group), 1u) << c.name;
        EXPECT_EQ(Keys(data.SortedSectionData().at(c.group)), c.keys) << c.name;
    }
}

namespace
{
// Gives each test a scratch documents folder, a phone number and the current passport alice, the
// parts that make up the path of the recent list.
struct RecentListTest : LogicCpp::LogicTest
{
    std::unique_ptr<GameFolderScope> folders;

    void SetUp() override
    {
        LogicTest::SetUp();
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("recent-logins"));
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
        SetPassport("alice");
    }
    void TearDown() override
    {
        // The passports live in a shared singleton, so they are released here to keep them from
        // reaching the next test.
        Singleton<AppLogic::PassportInfoMgr>::Release();
        folders.reset();
        LogicTest::TearDown();
    }
    static void SetPassport(const std::string& name)
    {
        auto passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
        passport->passportName = name;
        passport->bIsCurrPassport = true;
        // Clearing first leaves exactly one passport, marked as current. The file path follows
        // this choice, so calling this in the middle of a test switches to another list.
        Singleton<AppLogic::PassportInfoMgr>::Get()->ClearInfo();
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(passport);
    }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps the bytes as they are, so two reads can be compared exactly. A file
        // that cannot be opened reads as an empty text.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static std::vector<std::string> Names(const VqXmlData& data)
    {
        std::vector<std::string> names;
        for (const RecentLoginServerXmlData& record : data.RecentList())
            names.push_back(record.serverName + "/" + record.roleText);
        return names;
    }
};
} // namespace

TEST_F(RecentListTest, RecordsAreWrittenAndReadBackNewestFirst)
{
    VqXmlData data;
    const std::string path = VqXmlData::RecentListPath();
    EXPECT_EQ(path, std::string(OrvaneDocumentsDir()) + "/13800000000/alice" + VqXmlNames::kRecentFileName);
    // No file exists yet. That counts as a completed load and marks the first run; it is not a
    // failure.
    data.LoadRecentListState();
    EXPECT_TRUE(data.IsAppFirstRun());
    EXPECT_TRUE(data.IsRecentListLoadComplete());
    EXPECT_TRUE(data.CheckFirstRunByCurrentPassportName());

    // A record is identified by server and role together, so Knight and Archer on Dawn are two
    // records. The role with <&> checks that markup characters survive being written and read
    // back.
    data.AddLoginRecord("Dawn", 1001, "dawn", "Knight", 2, 9, "1700000100");
    data.AddLoginRecord("Dusk", 1002, "dusk", "Mage <&>", 5, 4, "1700000200");
    data.AddLoginRecord("Dawn", 1001, "dawn", "Archer", 2, 9, "1700000300");
    EXPECT_FALSE(data.IsAppFirstRun());
    // Entered again with the same role: one record, its id and time updated.
    data.AddLoginRecord("Dawn", 1005, "dawn", "Knight", 7, 1, "1700000400");
    // In memory the records stay in the order they were added, and the updated Knight keeps its
    // place.
    EXPECT_EQ(Names(data), (std::vector<std::string>{"Dawn/Knight", "Dusk/Mage <&>", "Dawn/Archer"}));

    VqXmlData again;
    again.LoadRecentListState();
    EXPECT_FALSE(again.IsAppFirstRun());
    EXPECT_FALSE(again.CheckFirstRunByCurrentPassportName());
    // Loading sorts by login time, newest first: 1700000400, 1700000300, 1700000200. Archer
    // therefore moves ahead of Dusk, unlike in the list that wrote the file.
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Dawn/Knight", "Dawn/Archer", "Dusk/Mage <&>"}));
    const RecentLoginServerXmlData& knight = again.RecentList()[0];
    EXPECT_EQ(knight.userId, 1005u);
    EXPECT_EQ(knight.loginTime, 1700000400);
    EXPECT_EQ(knight.secondText, "dawn");
    // The second entry passed 7 and 1, but the group and number of the first entry, 2 and 9, are
    // kept. Only the id and the time were renewed.
    EXPECT_EQ(knight.groupKey, 2);
    EXPECT_EQ(knight.number, 9);
    ASSERT_NE(again.GetServerByName("Dusk"), nullptr);
    EXPECT_EQ(again.GetServerByName("Dusk")->roleText, "Mage <&>");
    // The name must match in case too: dusk is this record's second text, not its server name.
    EXPECT_EQ(again.GetServerByName("dusk"), nullptr);

    // Deleting a record that is not there rewrites the file unchanged (in the loaded order).
    again.SaveRecentListState();
    const std::string before = Read(path);
    EXPECT_LT(before.find("Archer"), before.find("Dusk"));
    // Server name, second text and role must all match. Dusk was entered as Mage <&>, so asking
    // for Knight removes nothing.
    again.DelLoginRecord("Dusk", "dusk", "Knight");
    EXPECT_EQ(Read(path), before);
    again.DelLoginRecord("Dusk", "dusk", "Mage <&>");
    EXPECT_EQ(again.RecentList().size(), 2u);
    // Clearing leaves a readable file with no records, which is why the next load finds an empty
    // list but no first run.
    again.ClearLoginRecord();
    VqXmlData cleared;
    cleared.LoadRecentListState();
    EXPECT_TRUE(cleared.RecentList().empty());
    EXPECT_FALSE(cleared.IsAppFirstRun());
}

TEST_F(RecentListTest, EachPassportHasItsOwnList)
{
    VqXmlData data;
    data.AddLoginRecord("Dawn", 1, "dawn", "Knight", 2, 9, "1700000100");
    SetPassport("bob");
    // Loading replaces the list in memory: bob has no file, so alice's record must disappear. It
    // comes back from her file after the switch below.
    data.LoadRecentListState();
    EXPECT_TRUE(data.RecentList().empty());
    EXPECT_TRUE(data.IsAppFirstRun());
    SetPassport("alice");
    data.LoadRecentListState();
    EXPECT_EQ(data.RecentList().size(), 1u);
}

TEST_F(RecentListTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    const std::string documents = OrvaneDocumentsDir();
    // The name becomes part of a path. Any two dots in a row and both kinds of slash are refused,
    // so even x..y is, although it could not leave the folder.
    for (const std::string name : {"", "..", "../escape", "a/b", "a\\b", "x..y"})
    {
        SetPassport(name);
        EXPECT_EQ(VqXmlData::RecentListPath(), "") << name;
        VqXmlData data;
        // With an empty path the record has no file to go to, and the load that follows must
        // report itself as not completed.
        data.AddLoginRecord("Dawn", 1, "dawn", "Knight", 2, 9, "1700000100");
        data.LoadRecentListState();
        EXPECT_FALSE(data.IsRecentListLoadComplete()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(documents + "/13800000000/escape"));
    EXPECT_FALSE(std::filesystem::exists(documents + "/escape"));
    EXPECT_FALSE(std::filesystem::exists(documents + "/13800000000/a"));

    // Without a current passport nothing is read or written.
    Singleton<AppLogic::PassportInfoMgr>::Get()->ClearInfo();
    VqXmlData data;
    data.AddLoginRecord("Dawn", 1, "dawn", "Knight", 2, 9, "1700000100");
    EXPECT_EQ(data.RecentList().size(), 1u);
    // The record above stays in memory, but not even the folder for the phone number is created.
    // This also holds for the refused names in the loop, which ran under the same number.
    EXPECT_FALSE(std::filesystem::exists(documents + "/13800000000"));
}

TEST_F(RecentListTest, AFileThatDoesNotReadKeepsTheListInMemory)
{
    VqXmlData data;
    // This first record also creates the folder, which the stream in the loop could not do by
    // itself, and it is the record that the failed loads must keep.
    data.AddLoginRecord("Dawn", 1, "dawn", "Knight", 2, 9, "1700000100");
    const std::string path = VqXmlData::RecentListPath();
    struct Case
    {
        const char* text;
        size_t records;
        bool firstRun;
    };
    // The order matters because all cases share one object. An invalid number, such as a negative
    // user id, keeps the record, while another root empties the list and counts as a first run, so
    // that case has to come last.
    const Case cases[] = {
        {"<ServerList><Server><Name>X</Name><UserId>-1</UserId></Server></ServerList>", 1, false},
        {"<ServerList><Server><LoginTime>soon</LoginTime></Server></ServerList>", 1, false},
        {"<Other><Server><Name>X</Name></Server></Other>", 0, true},
    };
    for (const Case& c : cases)
    {
        // The temporary stream closes at the end of the statement, so the load below reads the
        // whole text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        data.LoadRecentListState();
        EXPECT_EQ(data.RecentList().size(), c.records) << c.text;
        EXPECT_EQ(data.IsAppFirstRun(), c.firstRun) << c.text;
    }
}
} // namespace VqXmlDataTests
