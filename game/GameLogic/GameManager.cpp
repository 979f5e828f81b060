#include "game/GameLogic/GameManager.h"

#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/InertMsgs.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgDataArray.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/TavrelMsgs.h"

namespace GameLogic
{
void GameManager::Initialize()
{
    if (m_Initialized)
        return;
    m_Initialized = true;
    RegisterGameNetMsg();
}

void GameManager::SetOnLineState(bool online)
{
    m_OnLine = online;
    if (online)
        Singleton<GameTickMsgMgr>::Instance()->OnDoGameLogin();
}

void GameManager::OnLoginGameSucc()
{
    SetOnLineState(true);
    m_MainDialogShown = true;
    LogModule::LogDebug("game login succeeded, main dialog shown");
}

void GameManager::RegisterGameNetMsg()
{
    // The order is the game's own: handlers of one id run in registration order. The classes
    // of the social, chat and action messages join this list as they are built.
    using namespace Network::StructMsg;
    MsgUserInfo::RegisterHandler();
    MsgAction::RegisterHandler();
    MsgName::RegisterHandler();
    MsgFriendInfo::RegisterHandler();
    MsgItemInfo::RegisterHandler();
    MsgDataArray::RegisterHandler();
    MsgTavrelAttrib::RegisterHandler();
    MsgResumePlayer::RegisterHandler();
    MsgItem::RegisterHandler();
    MsgUserAttrib::RegisterHandler();
    MsgPackage::RegisterHandler();
    MsgItemAttrib::RegisterHandler();
    MsgServerInfo::RegisterHandler();
    MsgTvrPackage::RegisterHandler();
    MsgAction2::RegisterHandler();
    MsgItemInfoEx::RegisterHandler();
    MsgOfficialTvr::RegisterHandler();
}
} // namespace GameLogic
