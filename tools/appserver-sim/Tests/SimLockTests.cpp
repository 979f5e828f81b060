// The lock model's script lines and answers: what a line sets, which lines are refused, a safe
// code the model judges, and a scripted code that answers once.
#include "MsgGameLock.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimLocks.h"

#include <gtest/gtest.h>

#include <sstream>

namespace AppServerSim
{
namespace
{
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

template<class Request>
SimFrame Ask(SimLocks& locks, uint16_t id, const Request& request)
{
    std::vector<SimFrame> out;
    EXPECT_TRUE(locks.Answer(id, request.SerializeAsString(), out));
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? SimFrame() : out.front();
}
} // namespace

TEST(SimLocks, ScriptLinesSetTheLockAndMalformedOnesAreRefused)
{
    struct Case
    {
        const char* line;
        bool taken;
    };
    for (const Case& c : {Case{"lock p 2 90061 0 7391", true}, Case{"lock p 1 -5 1", true}, Case{"lock p 4 0 0", false},
                          Case{"lock p 1 x 0", false}, Case{"lock p 1 0", false}, Case{"lockcode 104 4", true},
                          Case{"lockcode 100 4", false}, Case{"lockcode 40 -1", false}, Case{"locktime 0", false},
                          Case{"locktime 600", true}})
    {
        SCOPED_TRACE(c.line);
        SimLocks locks;
        EXPECT_EQ(locks.ApplyLine(Words(c.line)), c.taken);
    }
    SimLocks locks;
    ASSERT_TRUE(locks.ApplyLine(Words("lock p 2 90061 1 7391")));
    ASSERT_NE(locks.Find("p"), nullptr);
    EXPECT_EQ(locks.Find("p")->remain, 90061);
    EXPECT_EQ(locks.Find("p")->safeCode, "7391");
    MsgQueryLockStatusC2S query;
    query.set_passportname("p");
    MsgQueryLockStatusS2C status;
    ASSERT_TRUE(status.ParseFromString(Ask(locks, 100, query).payload));
    EXPECT_EQ(status.status(), 2);
    EXPECT_EQ(status.remaintime(), 90061);
    EXPECT_EQ(status.logonlock(), 1);
}

TEST(SimLocks, OnlyTheRightSafeCodeUnlocksAndAScriptedCodeAnswersOnce)
{
    SimLocks locks;
    locks.SetTime(1766000000);
    locks.SetLock("p", {2, 90061, 0, "7391"});
    MsgUnlockGameC2S unlock;
    unlock.set_passportname("p");
    struct Case
    {
        const char* code;
        int rtCode;
    };
    for (const Case& c : {Case{"", 4}, Case{"1111", 4}, Case{"7391", 0}})
    {
        SCOPED_TRACE(c.code);
        unlock.set_safecode(c.code);
        MsgUnlockGameS2C reply;
        ASSERT_TRUE(reply.ParseFromString(Ask(locks, 104, unlock).payload));
        EXPECT_EQ(reply.rtcode(), c.rtCode);
        EXPECT_EQ(reply.timestamp(), 1766000000u);
    }
    EXPECT_EQ(locks.Find("p")->status, 0);

    locks.ScriptCode(102, 1);
    MsgLockGameC2S lock;
    lock.set_passportname("p");
    MsgLockGameS2C refused;
    ASSERT_TRUE(refused.ParseFromString(Ask(locks, 102, lock).payload));
    EXPECT_EQ(refused.rtcode(), 1);
    EXPECT_EQ(locks.Find("p")->status, 0) << "a refusal changes nothing";
    MsgLockGameS2C locked;
    ASSERT_TRUE(locked.ParseFromString(Ask(locks, 102, lock).payload));
    EXPECT_EQ(locked.rtcode(), 0);
    EXPECT_TRUE(locked.hassafecode());
    EXPECT_EQ(locks.Find("p")->status, 2);

    MsgSetLogonLockC2S set;
    set.set_passport("p");
    locks.ScriptCode(40, 12);
    MsgSetLogonLockS2C answer;
    ASSERT_TRUE(answer.ParseFromString(Ask(locks, 40, set).payload));
    EXPECT_EQ(answer.returnvalue().errcode(), 12);
    EXPECT_EQ(locks.Find("p")->logonLock, 0);
    ASSERT_TRUE(answer.ParseFromString(Ask(locks, 40, set).payload));
    EXPECT_EQ(answer.returnvalue().errcode(), 0);
    EXPECT_EQ(locks.Find("p")->logonLock, 1);
    std::vector<SimFrame> none;
    EXPECT_FALSE(locks.Answer(50, std::string(), none));
}
} // namespace AppServerSim
