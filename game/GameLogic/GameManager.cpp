#include "game/GameLogic/GameManager.h"

#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/Singleton.h"

namespace GameLogic
{
void GameManager::SetOnLineState(bool online)
{
    m_OnLine = online;
    if (online)
        Singleton<GameTickMsgMgr>::Instance()->OnDoGameLogin();
}
} // namespace GameLogic
