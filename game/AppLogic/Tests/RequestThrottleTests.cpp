// The SMS code throttle and the lock request intervals: one shared record across request kinds,
// per-passport and per-kind times, the messages they show, and what survives a restart or a
// change of the clock.
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/SecureLockOperIntervalMgr.h"
#include "game/AppLogic/Tests/AccountStoreFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace
{
using AppLogic::EnumOperType;
using AppLogic::SecureLockOperIntervalMgr;
using AppLogic::SecureLockType;
using AppLogic::SMSCheckCodeMgr;
using GameContent::Config::CommonConfig;
using GameContent::Config::StrDefConfig;

// Ticks per second, so one tick is 100 nanoseconds; the cases below work in ticks to reach the
// last fraction of a second.
constexpr int64_t kTicks = 10000000;

class ThrottleTest : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        // Each pattern starts with its own number and shows only its placeholders, so an expected
        // line such as "ok:10326:1,44" tells both which text was chosen and what filled it.
        StrDefConfig::SetStr(SMSCheckCodeMgr::kWaitTextId, "10326:{0},{1}");
        StrDefConfig::SetStr(SecureLockOperIntervalMgr::kGameLockTextId, "10327:{0}");
        StrDefConfig::SetStr(SecureLockOperIntervalMgr::kLogonLockTextId, "10328:{0}");
    }
    void TearDown() override
    {
        // The singletons outlive the test object; left in place, they would carry this test's
        // record in memory into the next one.
        Singleton<SMSCheckCodeMgr>::Release();
        Singleton<SecureLockOperIntervalMgr>::Release();
        AccountStoreTest::TearDown();
    }
    // Fetched anew on each call, because Restart destroys the instance and a reference kept across
    // it would dangle.
    static SMSCheckCodeMgr& Sms() { return *Singleton<SMSCheckCodeMgr>::Get(); }
    static SecureLockOperIntervalMgr& Locks() { return *Singleton<SecureLockOperIntervalMgr>::Get(); }
    // A new process: the stores read their files again.
    static void Restart()
    {
        Singleton<SMSCheckCodeMgr>::Release();
        Singleton<SecureLockOperIntervalMgr>::Release();
    }
    // This file lies directly in the persistent folder, while the lock times lie in a folder per
    // login.
    std::string SmsFile() const { return Persistent() + "/" + SMSCheckCodeMgr::kFileName; }
};

TEST_F(ThrottleTest, ALoginCodeThrottlesABindCodeAndTheMessageShowsMinutesAndSeconds)
{
    struct Case
    {
        int interval;
        int64_t elapsedTicks;
        const char* shown; // empty: allowed
    };
    // The first figure follows the interval, not the time left: 0.4 s left of 60 still shows 1,
    // while 30 s left of 30 shows 0. The second is the time left cut to whole seconds but at least
    // 1, so 44.6 gives 44 and 0.4 gives 1. The limit is sharp: 100 ticks left pass, 101 ticks left
    // are refused and show 1 second.
    const Case cases[] = {
        {60, 154 * kTicks / 10, "ok:10326:1,44"}, // 44.6 s left
        {60, 596 * kTicks / 10, "ok:10326:1,1"},  // 0.4 s left shows 1 second
        {30, 0, "ok:10326:0,30"},                 // under a minute shows 0 minutes
        {60, 60 * kTicks - 100, ""},              // exactly 0.00001 s left is allowed
        {60, 60 * kTicks - 101, "ok:10326:1,1"},
        {60, 60 * kTicks, ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        // The file of the previous case remains on disk, but the save below replaces its time with
        // kStart, so each case measures from its own request.
        Restart();
        SetCommon(CommonConfig::kSmsIntervalKey, c.interval);
        dialogs->lines.clear();
        PinSeconds(kStart);
        Sms().SaveLastReqTime(EnumOperType::LoginVeriCode);
        PinTicks(kStart * kTicks + c.elapsedTicks);
        const bool allowed = Sms().CanReqCheck();
        EXPECT_EQ(allowed, c.shown[0] == '\0');
        EXPECT_EQ(dialogs->lines, c.shown[0] ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    // The kind is kept but not looked at: a bind code waits for the login code's interval.
    PinSeconds(kStart + 100);
    Sms().SaveLastReqTime(EnumOperType::BindVeriCode);
    EXPECT_EQ(Sms().LastRequest().kind, EnumOperType::BindVeriCode);
    // The interval is still the 60 s of the last case, so 10 s after the bind request 50 s remain.
    PinSeconds(kStart + 110);
    EXPECT_FALSE(Sms().CanReqCheck());
}

TEST_F(ThrottleTest, TheLastRequestSurvivesARestartAndOddFilesReadAsTheyShould)
{
    SetCommon(CommonConfig::kSmsIntervalKey, 60);
    Sms().SaveLastReqTime(EnumOperType::UnbindVeriCode);
    Restart();
    PinSeconds(kStart + 20);
    // 20 of the 60 seconds have passed, and the request time can only have come from the file,
    // since the instance that saved it is gone.
    EXPECT_FLOAT_EQ(Sms().GetLeaveTime(), 40.0f);
    EXPECT_EQ(Sms().LastRequest().kind, EnumOperType::UnbindVeriCode);

    // The file counts ticks from an earlier origin than the pinned clock does, hence the added
    // constant. The value equals the pinned present, so a case that keeps it has the whole
    // interval ahead.
    const int64_t ticks = (kStart + 20) * kTicks + 621355968000000000;
    struct Case
    {
        std::string text;
        int kind;
        bool throttled;
    };
    // Kind and time are read independently: an unreadable or unknown kind becomes 0 while a good
    // time still throttles, and an unreadable time allows the request while the kind is kept. The
    // root name matches in any case. The hugely negative times guard the subtraction: the constant
    // above plus 9000000000000000000 is already more than an int64_t holds, and a wrapped result
    // would look like a request in the future.
    const Case cases[] = {
        {"<SMSREQUEST><Kind>2</Kind><Time>" + std::to_string(ticks) + "</Time></SMSREQUEST>", 2, true},
        {"<SmsRequest><Kind>1</Kind><Time>abc</Time></SmsRequest>", 1, false},
        {"<SmsRequest><Kind>x</Kind><Time>" + std::to_string(ticks) + "</Time></SmsRequest>", 0, true},
        {"<SmsRequest><Kind>99999</Kind></SmsRequest>", 0, false},
        // Far in the past, however far: expired, never wrapped round into the future.
        {"<SmsRequest><Kind>1</Kind><Time>-9000000000000000000</Time></SmsRequest>", 1, false},
        {"<SmsRequest><Kind>1</Kind><Time>-9223372036854775808</Time></SmsRequest>", 1, false},
        {"<SmsRequest><Kind>1</Kind><Time>" + std::to_string(ticks - 61 * kTicks) + "</Time></SmsRequest>", 1, false},
        {"<Other><Kind>2</Kind><Time>" + std::to_string(ticks) + "</Time></Other>", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Cleared in each round, so the copy looked for after the loop is the one set aside in the
        // last round.
        std::filesystem::remove(SmsFile() + ".unreadable");
        Write(SmsFile(), c.text);
        // Needed after the write: a living instance would answer from the record of the round
        // before.
        Restart();
        EXPECT_EQ(static_cast<int>(Sms().LastRequest().kind), c.kind);
        EXPECT_EQ(Sms().CanReqCheck(), !c.throttled);
    }
    // A file that is not ours was kept aside, not left to be overwritten.
    EXPECT_TRUE(std::filesystem::exists(SmsFile() + ".unreadable"));
}

TEST_F(ThrottleTest, DaylightSavingMovesNothingAndAClockSetBackBlocksOneIntervalAtMost)
{
    const char* before = std::getenv("TZ");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    SetCommon(CommonConfig::kSmsIntervalKey, 60);
    // 2025-03-30 00:59:30 UTC; the local clock jumps from 02:00 to 03:00 thirty seconds later.
    const int64_t beforeSwitch = 1743296370;
    PinSeconds(beforeSwitch);
    Sms().SaveLastReqTime(EnumOperType::LoginVeriCode);
    // The local clock now reads an hour and 40 s later. Reckoned in local time, 3640 s would have
    // passed and the request would be allowed; 40 real seconds leave 20.
    PinSeconds(beforeSwitch + 40);
    EXPECT_FLOAT_EQ(Sms().GetLeaveTime(), 20.0f);

    // The clock set back by a day: one interval from now, not a day and a minute.
    PinSeconds(beforeSwitch - 86400);
    EXPECT_FLOAT_EQ(Sms().GetLeaveTime(), 60.0f);
    // The reading above also moved the stored request to the set-back clock. With its old time the
    // request would still lie a day ahead here and block for yet another interval.
    PinSeconds(beforeSwitch - 86400 + 60);
    EXPECT_TRUE(Sms().CanReqCheck());
    Restart();
    EXPECT_TRUE(Sms().CanReqCheck()); // the moved time was written

    // A TZ that was not set is removed again rather than set to empty, which is a different
    // setting. The checks above are EXPECT, which do not leave the test on failure, so this is
    // reached even then.
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(ThrottleTest, LockIntervalsArePerPassportAndKindAndSurviveARestart)
{
    SetCommon(CommonConfig::kGameUnlockIntervalKey, 600);
    SetCommon(CommonConfig::kLogonLockIntervalKey, 600);
    EXPECT_TRUE(Locks().CanReqCheck("alice", SecureLockType::GameLock));
    Locks().SaveLastReqTime("alice", SecureLockType::GameLock);
    PinSeconds(kStart + 1);
    EXPECT_FALSE(Locks().CanReqCheck("alice", SecureLockType::GameLock));
    EXPECT_EQ(dialogs->lines, std::vector<std::string>{"ok:10327:10"});
    EXPECT_TRUE(Locks().CanReqCheck("alice", SecureLockType::LogonLock));
    EXPECT_TRUE(Locks().CanReqCheck("bob", SecureLockType::GameLock));
    // Saved one second after the game lock, which is why 598 s and 599 s are left at kStart + 2
    // further down.
    Locks().SaveLastReqTime("alice", SecureLockType::LogonLock);
    PinSeconds(kStart + 2);
    dialogs->lines.clear();
    EXPECT_FALSE(Locks().CanReqCheck("alice", SecureLockType::LogonLock));
    EXPECT_EQ(dialogs->lines, std::vector<std::string>{"ok:10328:10"});

    Restart();
    EXPECT_FLOAT_EQ(Locks().GetLeaveTime("alice", SecureLockType::GameLock), 598.0f);
    EXPECT_FLOAT_EQ(Locks().GetLeaveTime("alice", SecureLockType::LogonLock), 599.0f);
    // The game lock's 600 s are now exactly over, while the logon lock has 1 s left.
    PinSeconds(kStart + 600);
    EXPECT_TRUE(Locks().CanReqCheck("alice", SecureLockType::GameLock));
    EXPECT_FALSE(Locks().CanReqCheck("alice", SecureLockType::LogonLock));

    // Another login has its own files; the folder is the owner's alone.
    const std::string folder = Persistent() + "/" + kAccount;
    struct stat info;
    // An ASSERT, since info holds nothing usable when stat fails.
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    SetAccount("13900000000");
    Restart();
    // Under the first login this kind still has 1 s left, so a zero here shows that its time was
    // not carried over.
    EXPECT_EQ(Locks().GetLeaveTime("alice", SecureLockType::LogonLock), 0.0f);
}

TEST_F(ThrottleTest, AnIntervalOfZeroAllowsEveryRequestAndBadEntriesAreSkipped)
{
    Locks().SaveLastReqTime("alice", SecureLockType::GameLock);
    EXPECT_TRUE(Locks().CanReqCheck("alice", SecureLockType::GameLock));

    const int64_t ticks = kStart * kTicks + 621355968000000000;
    SecureLockOperIntervalMgr::TimeMap times;
    // Reading is tested on a parsed document alone, without a file. The entry with time x and the
    // one without a name are dropped, and of the two entries for a, the second, with the larger
    // time, stands.
    SecureLockOperIntervalMgr::ReadDocument(
        AppLogic::AccountStoreFile::Parse("<securelockinterval>"
                                          "<Entry><Name>a</Name><Time>1</Time></Entry>"
                                          "<Entry><Name>b</Name><Time>x</Time></Entry>"
                                          "<Entry><Time>5</Time></Entry>"
                                          "<Entry><Name>a</Name><Time>" +
                                              std::to_string(ticks) + "</Time></Entry></securelockinterval>",
                                          SecureLockOperIntervalMgr::kRootName, "test"),
        times);
    EXPECT_EQ(times, (SecureLockOperIntervalMgr::TimeMap{{"a", ticks}}));
}

TEST_F(ThrottleTest, ALoginNamedLikeAPathStaysInItsFolder)
{
    SetAccount("../x");
    Locks().SaveLastReqTime("alice", SecureLockType::GameLock);
    // Joined to the folder as it is, the name would lead one level up, which is where this looks.
    // With the slash written as %2F it stays a single folder name.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Persistent()).parent_path() / "x"));
    EXPECT_TRUE(std::filesystem::exists(Persistent() + "/..%2Fx/SecureLockInterval0.xml"));
}
} // namespace
