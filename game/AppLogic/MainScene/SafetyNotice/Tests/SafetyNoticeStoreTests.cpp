// The notice store on its file: the limit that keeps the newest general notice, the ids held
// across a restart, the phone masks of the native library's events, the day rows in a pinned
// zone, the read state written back, and the account that picks (or refuses) the file.
#include "GameMessages.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/Tests/AccountStoreFixture.h"

#include "game/AppLogic/MainScene/SafetyNotice/Tests/PinnedZone.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace SafetyNoticeStoreTests
{
namespace
{
using AppLogic::MainScene::SafetyNotice::SafetyNotice;
using AppLogic::MainScene::SafetyNotice::SafetyNoticeData;
using AppLogic::MainScene::SafetyNotice::SafetyNoticeType;

// 2025-06-15 12:00:00 in UTC+8.
constexpr int64_t kNoon = 1749960000;
constexpr int64_t kDay = 86400;

NetMsg::SecureNotifyInfo StoredSecurity(int type, uint32_t time, const std::string& passport = "p")
{
    NetMsg::SecureNotifyInfo info;
    info.type = type;
    info.timeStamp = time;
    info.passport = passport;
    info.param = "param";
    return info;
}

NetMsg::NotifyInfo StoredGeneral(int64_t id, int32_t begin, bool isNew = true)
{
    NetMsg::NotifyInfo info;
    info.id = id;
    info.title = "title " + std::to_string(id);
    info.content = "content";
    info.begin_time = begin;
    info.invalid_time = begin + 1000;
    info.isNewMsg = isNew;
    return info;
}

CppMsg::CppMsgStrInfo NativeStrings(std::vector<std::string> infos)
{
    CppMsg::CppMsgStrInfo info;
    info.infos = std::move(infos);
    return info;
}

class NoticeStoreTest : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        zone = std::make_unique<PinnedZone>("Asia/Shanghai");
        PinSeconds(kNoon);
        store = std::make_unique<SafetyNoticeData>();
        store->LoadData();
    }
    void TearDown() override
    {
        store.reset();
        zone.reset();
        AccountStoreTest::TearDown();
    }
    // A new run: a fresh store reads the file again.
    void Restart()
    {
        store = std::make_unique<SafetyNoticeData>();
        store->LoadData();
    }
    std::string NoticeFile() const { return Persistent() + "/" + kAccount + "/" + SafetyNoticeData::kFileName; }
    std::vector<std::string> FileLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(Read(NoticeFile()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    std::unique_ptr<SafetyNoticeData> store;

private:
    std::unique_ptr<PinnedZone> zone;
};

TEST_F(NoticeStoreTest, TheLimitKeepsTheNewestAndTheNewestGeneralNotice)
{
    // Times kNoon - 10 i for i in 0..59 (security); the general notice, when there is one,
    // falls between the notices at generalRank - 1 and generalRank.
    for (const int generalRank : {-1, 55})
    {
        SCOPED_TRACE(generalRank);
        store->ClearAll();
        for (int i = 0; i < 60; ++i)
            store->AddData(StoredSecurity(1, static_cast<uint32_t>(kNoon - i * 10)), false);
        if (generalRank >= 0)
            store->AddData(StoredGeneral(0x1'0000'0007, static_cast<int32_t>(kNoon - generalRank * 10 + 5)), false);
        store->SortData();
        ASSERT_EQ(store->Notices().size(), 50u);
        for (size_t i = 1; i < store->Notices().size(); ++i)
            EXPECT_GE(store->Notices()[i - 1].SortKey(), store->Notices()[i].SortKey());
        if (generalRank < 0)
        {
            EXPECT_EQ(store->Notices().back().SortKey(), kNoon - 49 * 10) << "the 50 newest remain";
            continue;
        }
        EXPECT_EQ(store->Notices()[48].SortKey(), kNoon - 48 * 10) << "the first 49 remain";
        EXPECT_EQ(store->Notices()[49].NewNotice, 1) << "and the general notice after them";
        EXPECT_EQ(store->Notices()[49].id, 7) << "the low 32 bits of its id";
        int index = -1;
        EXPECT_EQ(store->GetNewNoticesID(index), 7);
        EXPECT_EQ(index, 49);
    }
}

TEST_F(NoticeStoreTest, AHeldGeneralNoticeIsNotAddedAgainAfterARestart)
{
    store->AddData(StoredGeneral(41, static_cast<int32_t>(kNoon)), true);
    store->AddData(StoredGeneral(41, static_cast<int32_t>(kNoon + 5)), true);
    EXPECT_EQ(store->Notices().size(), 1u);
    Restart();
    ASSERT_EQ(store->Notices().size(), 1u);
    EXPECT_EQ(*store->Notices()[0].title, "title 41");
    store->AddData(StoredGeneral(41, static_cast<int32_t>(kNoon + 9)), true);
    store->AddData(StoredGeneral(42, static_cast<int32_t>(kNoon + 9), false), true);
    ASSERT_EQ(store->Notices().size(), 2u);
    EXPECT_EQ(store->Notices()[0].id, 42);
    EXPECT_EQ(store->Notices()[0].State, 1) << "an old notice arrives read";
    EXPECT_EQ(FileLines().size(), 2u) << "appended, not rewritten";
}

TEST_F(NoticeStoreTest, ASecurityNoticeSentAgainByTheNextLoginIsListedOnce)
{
    struct Sent
    {
        int type;
        int64_t time;
        const char* passport;
        const char* param;
    };
    const auto send = [this](const std::vector<Sent>& notices)
    {
        for (const Sent& n : notices)
        {
            NetMsg::SecureNotifyInfo info = StoredSecurity(n.type, static_cast<uint32_t>(n.time), n.passport);
            info.param = n.param;
            store->AddData(info, false);
        }
        store->SortData();
    };
    // The first login's notices, the newest then read.
    const std::vector<Sent> first = {
        {1, kNoon - 600, "sword", "138****00"}, {2, kNoon - 1200, "archer", ""}, {5, kNoon - 2 * kDay, "sword", "Tab"}};
    send(first);
    store->ModifyStateByIndex(0);
    ASSERT_EQ(store->Notices()[0].State, 1);
    // The next run's login sends the same three again, a new one, and three that differ from a
    // held one in one field each.
    Restart();
    std::vector<Sent> again = first;
    again.push_back({1, kNoon - 60, "sword", "138****00"});
    again.push_back({1, kNoon - 600, "sword", "other"});
    again.push_back({1, kNoon - 600, "mage", "138****00"});
    again.push_back({3, kNoon - 600, "sword", "138****00"});
    send(again);
    ASSERT_EQ(store->Notices().size(), 7u) << "three held, one new, three that differ in one field";
    EXPECT_EQ(store->Notices()[0].SortKey(), kNoon - 60);
    int unread = 0;
    for (const SafetyNotice& notice : store->Notices())
        unread += notice.State == 0;
    EXPECT_EQ(unread, 6) << "the notice read before stays read";
    EXPECT_EQ(FileLines().size(), 7u) << "nothing held is appended again";
    Restart();
    EXPECT_EQ(store->Notices().size(), 7u);
}

TEST_F(NoticeStoreTest, NativeEventsMaskPhoneNumbersOfElevenOrMoreCharacters)
{
    struct Case
    {
        std::vector<std::string> strings;
        int type;
        const char* passport;
        const char* param;
    };
    const std::string t = std::to_string(kNoon);
    const Case cases[] = {
        {{"0", "13812345678", t, "kicked"}, 10, "138****78", "kicked"},
        {{"0", "1381234567", t, "kicked"}, 10, "1381234567", "kicked"},
        {{"0", "138123456789", t, "kicked"}, 10, "138****78", "kicked"},
        {{"1", "passport", t, "13812345678"}, 11, "passport", "138****78"},
        {{"2", "passport", t, "13812345"}, 12, "passport", "13812345"},
        {{"x", "13812345678", t, "kicked"}, 10, "138****78", "kicked"},
        {{"7", "a", t, "b"}, 0, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strings[0] + " " + c.strings[1]);
        store->ClearAll();
        store->AddLogFormCpp(NativeStrings(c.strings));
        ASSERT_EQ(store->Notices().size(), 1u);
        const SafetyNotice& n = store->Notices()[0];
        EXPECT_EQ(n.NotifyType, c.type);
        EXPECT_EQ(n.Passport.value_or("<null>"), c.passport);
        EXPECT_EQ(n.Param.value_or("<null>"), c.param);
        EXPECT_EQ(n.TimeStamp.value_or(""), t);
        EXPECT_EQ(n.State, 0);
    }
    store->ClearAll();
    store->AddLogFormCpp(NativeStrings({"0", "13812345678", t}));
    EXPECT_TRUE(store->Notices().empty()) << "three strings add nothing";
}

TEST_F(NoticeStoreTest, NoticesOfTwoDaysGiveTwoSeparatorsAtLocalMidnight)
{
    // 00:30 today, 08:00 today, 23:59 yesterday in UTC+8.
    const int64_t midnight = kNoon - 12 * 3600;
    store->AddData(StoredSecurity(2, static_cast<uint32_t>(midnight + 30 * 60)), false);
    store->AddData(StoredSecurity(2, static_cast<uint32_t>(midnight - 60)), false);
    store->AddData(StoredSecurity(2, static_cast<uint32_t>(midnight + 8 * 3600)), false);
    store->SortData();
    const auto& rows = store->Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].state, 1);
    EXPECT_EQ(rows[0].timeStamp, midnight);
    EXPECT_EQ(rows[1].state, 0);
    EXPECT_EQ(rows[1].timeStamp, 0);
    EXPECT_EQ(rows[2].state, 0);
    EXPECT_EQ(rows[2].timeStamp, 1);
    EXPECT_EQ(rows[3].state, 1);
    EXPECT_EQ(rows[3].timeStamp, midnight - kDay);
    EXPECT_EQ(rows[4].timeStamp, 2);
    EXPECT_EQ(store->GetStateByIndex(5), nullptr);
    EXPECT_EQ(store->GetSafetyNoticebByIndex(3), nullptr);
    EXPECT_EQ(store->GetSafetyNoticebByIndex(-1), nullptr);
}

TEST_F(NoticeStoreTest, TimeStampsAtTheEndsOfTheRangeGiveDayRowsInOrder)
{
    // The native library's time text and the file's lines may hold any 64-bit count; the
    // day rows of the farthest ones are still day starts, in the notices' order.
    const struct
    {
        const char* time;
        bool past;
    } cases[] = {{"-9223372036854775808", true},
                 {"-9223372036854775807", true},
                 {"-9223372036854700000", true},
                 {"9223372036854775807", false},
                 {"9223372036854775000", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        store->ClearAll();
        store->AddLogFormCpp(NativeStrings({"0", "13812345678", c.time, "kick"}));
        store->AddData(StoredSecurity(2, static_cast<uint32_t>(kNoon)), true);
        const auto& rows = store->Rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].state, 1);
        EXPECT_EQ(rows[2].state, 1);
        const int64_t nearDay = c.past ? rows[0].timeStamp : rows[2].timeStamp;
        const int64_t farDay = c.past ? rows[2].timeStamp : rows[0].timeStamp;
        EXPECT_EQ(nearDay, kNoon - 12 * 3600) << "today's local midnight";
        EXPECT_LT(rows[2].timeStamp, rows[0].timeStamp) << "the later day first";
        EXPECT_EQ(c.past, farDay < 0);
    }
}
TEST_F(NoticeStoreTest, ReadStateIsWrittenBackAndClearAllSurvivesARestart)
{
    store->AddData(StoredSecurity(3, static_cast<uint32_t>(kNoon)), true);
    store->AddData(StoredSecurity(4, static_cast<uint32_t>(kNoon + 1)), true);
    EXPECT_EQ(store->GetNoticeState(), 1);
    store->ModifyStateByIndex(1);
    store->ModifyStateByIndex(7); // out of range: nothing changes, the file is still rewritten
    Restart();
    ASSERT_EQ(store->Notices().size(), 2u);
    EXPECT_EQ(store->Notices()[0].State, 0);
    EXPECT_EQ(store->Notices()[1].State, 1);
    EXPECT_EQ(store->GetNoticeState(), 1);
    store->ReadAll();
    Restart();
    EXPECT_EQ(store->GetNoticeState(), 0);
    store->ClearAll();
    EXPECT_EQ(Read(NoticeFile()), "\n");
    Restart();
    EXPECT_TRUE(store->Notices().empty());
    EXPECT_TRUE(store->Rows().empty());
    EXPECT_EQ(store->GetNoticeState(), 0);
}

TEST_F(NoticeStoreTest, TheFileKeepsTheKeysInOrderAndSkipsWhatIsNoRecord)
{
    store->AddData(SafetyNotice{0, 0, 13, std::string("p"), std::string("5"), std::string(), 0, {}, {}, 0});
    EXPECT_EQ(FileLines(), (std::vector<std::string>{
                               R"({"State":0,"NewNotice":0,"NotifyType":13,"Passport":"p","TimeStamp":"5","Param":"",)"
                               R"("id":0,"title":null,"content":null,"invalid_time":0})"}));
    const std::string damaged = "not json\n[1,2]\n"
                                R"({"State":1,"NotifyType":2,"TimeStamp":"abc"})"
                                "\n"
                                R"({"State":0,"NotifyType":3,"TimeStamp":"100"})"
                                "\n{\"State\":0,\n";
    Write(NoticeFile(), damaged);
    Restart();
    ASSERT_EQ(store->Notices().size(), 2u);
    EXPECT_EQ(store->Notices()[0].NotifyType, 3);
    EXPECT_EQ(store->Notices()[1].NotifyType, 2) << "an unparsable time stamp reads as 0 and sorts last";
    EXPECT_EQ(store->Notices()[1].SortKey(), 0);
    // The lines that are no notice are kept aside, not dropped by the file written anew.
    EXPECT_EQ(Read(NoticeFile() + ".unreadable"), damaged);
    EXPECT_EQ(FileLines().size(), 2u);
    Restart();
    EXPECT_EQ(store->Notices().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(NoticeFile() + ".unreadable.1")) << "a sound file is not set aside";
}

TEST_F(NoticeStoreTest, AFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    // Every name the damaged file could be set aside under is taken.
    const std::string damaged = "not json\n"
                                R"({"State":0,"NotifyType":3,"TimeStamp":"100"})"
                                "\n";
    Write(NoticeFile(), damaged);
    Write(NoticeFile() + ".unreadable", "");
    for (int attempt = 2; attempt <= 1000; ++attempt)
        Write(NoticeFile() + ".unreadable-" + std::to_string(attempt), "");
    Restart();
    ASSERT_EQ(store->Notices().size(), 1u) << "what reads is still shown";
    store->ModifyStateByIndex(0);
    store->AddData(StoredSecurity(2, static_cast<uint32_t>(kNoon)), true);
    store->ReadAll();
    EXPECT_EQ(store->Notices().size(), 2u);
    EXPECT_EQ(Read(NoticeFile()), damaged) << "the file it could not read stays as it was";
    store->ClearAll();
    EXPECT_EQ(Read(NoticeFile()), damaged);
}

// The file holds passports and phone numbers: it is the login's own, owner-only, and named
// without the login; a file at the place the notices once had is moved in.
TEST_F(NoticeStoreTest, TheFileIsOwnerOnlyInTheLoginsFolderAndAnOldOneIsMovedIn)
{
    for (const bool rewrite : {false, true})
    {
        std::filesystem::remove(NoticeFile());
        Restart();
        store->AddData(StoredSecurity(3, static_cast<uint32_t>(kNoon)), true);
        if (rewrite)
            store->ReadAll();
        struct stat info = {};
        ASSERT_EQ(::stat(NoticeFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << (rewrite ? "rewritten" : "appended");
    }
    for (const auto& entry : std::filesystem::directory_iterator(Persistent()))
        EXPECT_EQ(entry.path().filename().string().find(SafetyNoticeData::kFilePrefix), std::string::npos)
            << entry.path();

    const std::string old =
        Persistent() + "/" + SafetyNoticeData::kFilePrefix + "13900000000" + SafetyNoticeData::kFileSuffix;
    Write(old, R"({"State":0,"NotifyType":4,"TimeStamp":"100"})"
               "\n");
    ::chmod(old.c_str(), 0644);
    SetAccount("13900000000");
    store->LoadData();
    ASSERT_EQ(store->Notices().size(), 1u);
    EXPECT_EQ(store->Notices()[0].NotifyType, 4);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(store->FilePath(), Persistent() + "/13900000000/" + SafetyNoticeData::kFileName);
    struct stat info = {};
    ASSERT_EQ(::stat(store->FilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NoticeStoreTest, TheAccountPicksTheFileAndAnUnsafeOneGetsNone)
{
    store->AddData(StoredSecurity(1, static_cast<uint32_t>(kNoon)), true);
    SetAccount("13900000000");
    store->LoadData();
    EXPECT_TRUE(store->Notices().empty()) << "B has no notices";
    store->AddData(StoredSecurity(2, static_cast<uint32_t>(kNoon)), true);
    store->AddData(StoredSecurity(3, static_cast<uint32_t>(kNoon)), true);
    SetAccount(kAccount);
    store->LoadData();
    ASSERT_EQ(store->Notices().size(), 1u) << "A's file read again";
    // Loading the same account again does not read the file.
    Write(NoticeFile(), "\n");
    store->LoadData();
    EXPECT_EQ(store->Notices().size(), 1u);
    // A sign-out keeps the list and its file.
    SetAccount("");
    store->LoadData();
    EXPECT_EQ(store->Notices().size(), 1u);
    EXPECT_EQ(store->FilePath(), NoticeFile());

    auto noticeFiles = []
    {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::filesystem::path(Persistent()).parent_path()))
            if (entry.path().filename() == SafetyNoticeData::kFileName)
                names.push_back(entry.path().string());
        return names;
    };
    const std::vector<std::string> before = noticeFiles();
    ASSERT_EQ(before.size(), 2u);
    for (const char* unsafe : {"../evil", "a/b", ".."})
    {
        SCOPED_TRACE(unsafe);
        SetAccount(unsafe);
        store->LoadData();
        EXPECT_TRUE(store->FilePath().empty());
        store->AddData(StoredSecurity(4, static_cast<uint32_t>(kNoon)), true);
        store->ReadAll();
        store->ClearAll();
        store->AddData(StoredSecurity(4, static_cast<uint32_t>(kNoon)), true);
        EXPECT_EQ(store->Notices().size(), 1u) << "the list lives in memory";
    }
    EXPECT_EQ(noticeFiles(), before);
}

TEST(NoticePushTypes, EveryPushTypeConvertsToItsNoticeType)
{
    std::vector<int> converted;
    for (int push = -1; push <= 28; ++push)
        converted.push_back(static_cast<int>(SafetyNoticeData::typeConvert_PushSecureNotify(push)));
    const std::vector<int> expected = {0, 0, 10, 1, 2,  3,  4,  5,  6,  7,  8,  9,  17, 0,  0,
                                       0, 0, 0,  0, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0};
    EXPECT_EQ(converted, expected);
}
} // namespace
} // namespace SafetyNoticeStoreTests
