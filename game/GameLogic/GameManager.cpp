#include "game/GameLogic/GameManager.h"

#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/InertMsgs.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgDataArray.h"
#include "game/Network/StructMsg/MsgMessageList.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgPlayer.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/Network/StructMsg/SocialMsgs.h"
#include "game/Network/StructMsg/TavrelMsgs.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace GameLogic
{
GameManager::GameManager() : m_GameData(std::make_unique<VqGameData>()) {}

GameManager::~GameManager() = default;

void GameManager::SetGameDataForTests(std::unique_ptr<VqGameData> data)
{
    m_GameData = std::move(data);
}

void GameManager::Initialize()
{
    if (m_Initialized)
        return;
    m_Initialized = true;
    m_GameData->Init();
    RegisterGameNetMsg();
}

void GameManager::SetIsDoingLoginGame(bool doing)
{
    if (doing)
        ++m_GameSessionSerial;
    m_DoingLoginGame = doing;
}

void GameManager::SetOnLineState(bool online)
{
    if (online != m_OnLine)
        ++m_GameSessionSerial;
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

void GameManager::SysTalkShowTip(const std::string& text)
{
    for (const std::string& word : m_SysTalkTipWords)
    {
        if (!word.empty() && text.find(word) != std::string::npos)
        {
            ZQ::ADD_MSG(text);
            return;
        }
    }
}

void GameManager::RegisterGameNetMsg()
{
    // The order is the game's own: handlers of one id run in registration order.
    using namespace Network::StructMsg;
    MsgTalk::RegisterHandler();
    MsgUserInfo::RegisterHandler();
    MsgAction::RegisterHandler();
    MsgMessageList::RegisterHandler();
    MsgSyndicateAttributeInfo::RegisterHandler();
    MsgName::RegisterHandler();
    MsgFriend::RegisterHandler();
    MsgFriendInfo::RegisterHandler();
    MsgSchoolMember::RegisterHandler();
    MsgPartner::RegisterHandler();
    MsgContactPersonInfo::RegisterHandler();
    MsgSynProfferAttrib::RegisterHandler();
    MsgSyndicate::RegisterHandler();
    MsgSynMemberInfo::RegisterHandler();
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
    MsgPlayer::RegisterHandler();
    MsgFamily::RegisterHandler();
    MsgFamilyAttrInfo::RegisterHandler();
    MsgAction2::RegisterHandler();
    MsgItemInfoEx::RegisterHandler();
    MsgOfficialTvr::RegisterHandler();
}
} // namespace GameLogic
