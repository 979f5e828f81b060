/*
 * Tests how a connection is graded by the seconds since the last tick, with the game clock set by
 * hand. The game manager supplies the online state and the tick manager the time of the last tick,
 * so both singletons are released after a test.
 */
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

// The game's names are written out: the engine has a game manager of its own, and a later file of
// a merged unit would find both.
namespace
{
struct TickCase
{
    bool online;
    float quietSeconds;
    int health;
};

class TickHealth : public testing::TestWithParam<TickCase>
{
protected:
    void TearDown() override
    {
        GameLogic::SetGameTimeForTests(-1.0f);
        Singleton<GameLogic::GameManager>::Release();
        Singleton<GameLogic::GameTickMsgMgr>::Release();
    }
};

TEST_P(TickHealth, FollowsTheAgeOfTheLastTick)
{
    GameLogic::SetGameTimeForTests(100.0f);
    Singleton<GameLogic::GameManager>::Instance()->SetOnLineState(GetParam().online);
    Singleton<GameLogic::GameTickMsgMgr>::Instance()->RecvTick();
    GameLogic::SetGameTimeForTests(100.0f + GetParam().quietSeconds);
    EXPECT_EQ(Singleton<GameLogic::GameTickMsgMgr>::Instance()->CheckNetWork(), GetParam().health);
}

// Offline stays 0 after 60 quiet seconds. Online, 12 is still 0 and 12.5 is 1, 20 is still 1 and
// 20.5 is 2: both limits belong to the lower grade.
INSTANTIATE_TEST_SUITE_P(Ages, TickHealth,
                         testing::Values(TickCase{false, 60.0f, 0}, TickCase{true, 0.0f, 0}, TickCase{true, 12.0f, 0},
                                         TickCase{true, 12.5f, 1}, TickCase{true, 20.0f, 1}, TickCase{true, 20.5f, 2},
                                         TickCase{true, 600.0f, 2}));

TEST(TickHealthLogin, GoingOnlineRestartsTheTickClock)
{
    GameLogic::SetGameTimeForTests(10.0f);
    Singleton<GameLogic::GameTickMsgMgr>::Instance()->RecvTick();
    GameLogic::SetGameTimeForTests(500.0f);
    // The tick is 490 s old here and would grade as 2; the answer is 0 because going online counts
    // as a fresh tick at 500.
    Singleton<GameLogic::GameManager>::Instance()->SetOnLineState(true);
    EXPECT_EQ(Singleton<GameLogic::GameTickMsgMgr>::Instance()->CheckNetWork(), 0);
    GameLogic::SetGameTimeForTests(513.0f);
    EXPECT_EQ(Singleton<GameLogic::GameTickMsgMgr>::Instance()->CheckNetWork(), 1);
    // This test has no fixture, so it repeats the cleanup itself.
    GameLogic::SetGameTimeForTests(-1.0f);
    Singleton<GameLogic::GameManager>::Release();
    Singleton<GameLogic::GameTickMsgMgr>::Release();
}
} // namespace
