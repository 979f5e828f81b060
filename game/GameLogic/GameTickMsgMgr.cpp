/*
 * Stamps the game time at login and on each tick, and grades the connection by the stamp's age.
 */
#include "game/GameLogic/GameTickMsgMgr.h"

#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/Singleton.h"

namespace GameLogic
{
void GameTickMsgMgr::RecvTick()
{
    m_LastTick = GameTimeNow();
}

void GameTickMsgMgr::OnDoGameLogin()
{
    m_LastTick = GameTimeNow();
}

int GameTickMsgMgr::CheckNetWork() const
{
    if (!Singleton<GameManager>::Instance()->OnLineState())
        return 0;
    const float quiet = GameTimeNow() - m_LastTick;
    // Both limits are strict: exactly 20 seconds gives 1, exactly 12 gives 0.
    if (quiet > 20.0f)
        return 2;
    if (quiet > 12.0f)
        return 1;
    return 0;
}
} // namespace GameLogic
