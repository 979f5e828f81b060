#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

using namespace GameLogic;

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
        SetGameTimeForTests(-1.0f);
        Singleton<GameManager>::Release();
        Singleton<GameTickMsgMgr>::Release();
    }
};

TEST_P(TickHealth, FollowsTheAgeOfTheLastTick)
{
    SetGameTimeForTests(100.0f);
    Singleton<GameManager>::Instance()->SetOnLineState(GetParam().online);
    Singleton<GameTickMsgMgr>::Instance()->RecvTick();
    SetGameTimeForTests(100.0f + GetParam().quietSeconds);
    EXPECT_EQ(Singleton<GameTickMsgMgr>::Instance()->CheckNetWork(), GetParam().health);
}

INSTANTIATE_TEST_SUITE_P(Ages, TickHealth,
                         testing::Values(TickCase{false, 60.0f, 0}, TickCase{true, 0.0f, 0}, TickCase{true, 12.0f, 0},
                                         TickCase{true, 12.5f, 1}, TickCase{true, 20.0f, 1}, TickCase{true, 20.5f, 2},
                                         TickCase{true, 600.0f, 2}));

TEST(TickHealthLogin, GoingOnlineRestartsTheTickClock)
{
    SetGameTimeForTests(10.0f);
    Singleton<GameTickMsgMgr>::Instance()->RecvTick();
    SetGameTimeForTests(500.0f);
    Singleton<GameManager>::Instance()->SetOnLineState(true);
    EXPECT_EQ(Singleton<GameTickMsgMgr>::Instance()->CheckNetWork(), 0);
    SetGameTimeForTests(513.0f);
    EXPECT_EQ(Singleton<GameTickMsgMgr>::Instance()->CheckNetWork(), 1);
    SetGameTimeForTests(-1.0f);
    Singleton<GameManager>::Release();
    Singleton<GameTickMsgMgr>::Release();
}
} // namespace
