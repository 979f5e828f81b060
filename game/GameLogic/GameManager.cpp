#include "game/GameLogic/GameManager.h"

#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/TextureManager.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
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
#include "game/VqGUI/Resource/UIResource.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "scripting-api/Time.h"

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
    // The game connection: native network, no application-server mode, no automatic reconnect
    // (the login flow reconnects itself).
    if (!m_GameNetwork)
        m_GameNetwork = std::make_unique<Network::NetWorkLogic>(true, false, false);
    m_Initialized = true;
    m_GameData->Init();
    RegisterGameNetMsg();
    // The chat's rows and channel labels show the game's head pictures and channel icons.
    VqGUI::UIResource::InstallIntoChat();
}

void GameManager::AdoptGameNetworkForTests(std::unique_ptr<Network::NetWorkLogic> connection)
{
    m_GameNetwork = std::move(connection);
}

void GameManager::PushInfoToCpp()
{
    if (!m_GameNetwork)
        return;
    CppMsg::CppMsgKeyValuePair record;
    const auto push = [&record](const char* key, int value)
    {
        record.strKey = key;
        record.strValue = std::to_string(value);
        VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&record, CppInterface::CppMsgId::PushInfoToCpp);
    };
    push("GameNetworkIndex", m_GameNetwork->CppNetWorkLogicIndex());
    push("GameRecvEncryptorIndex", m_GameNetwork->RecvEncryptorIndex());
    push("GameSendEncryptorIndex", m_GameNetwork->SendEncryptorIndex());
}

void GameManager::SetIsNeedReconnectWhenDisconnect(bool need)
{
    m_NeedReconnectWhenDisconnect = need;
    if (need)
        m_ReconnectArmedAt = GameTimeNow();
}

void GameManager::Update()
{
    Update(OrvaneEngine::Time::get_deltaTime());
}

void GameManager::Update(float deltaTime)
{
    if (m_GameNetwork)
        m_GameNetwork->Update();

    // A connection that survives the pause by 2 seconds needs no reconnect; offline, the mark
    // waits for the lost-connection handling.
    if (m_NeedReconnectWhenDisconnect && GameTimeNow() - m_ReconnectArmedAt > kReconnectWindowSeconds && m_OnLine)
    {
        LogModule::LogDebug("GameManager: the connection outlived the pause; no reconnect needed");
        m_NeedReconnectWhenDisconnect = false;
    }

    // A NaN or negative frame time must not stall or rush the second timer.
    if (deltaTime > 0.0f && deltaTime < 3600.0f)
        m_SecondAccumulator += deltaTime;
    if (m_SecondAccumulator < 1.0f)
        return;
    m_SecondAccumulator = 0.0f;
    OneSecondPass();
}

void GameManager::UpdateDeadLineTime(const std::shared_ptr<Item>& item, bool& changed)
{
    changed = false;
    if (!item || item->DeadLineStatus != ITEM_DEADLINE_COUNTDOWN)
        return;
    item->DeadLineTimes = item->DeadLineTimes > 1 ? item->DeadLineTimes - 1 : 0;
    if (item->DeadLineTimes != 0)
        changed = true;
    else
        item->DeadLineStatus = ITEM_DEADLINE_EXPIRED;
}

void GameManager::OneSecondPass()
{
    bool changed = false;
    for (int type : {ItemContainer::Package, ItemContainer::Storage})
    {
        if (const ItemContainer* container = m_HeroData.GetItemContainer(type))
        {
            for (const std::shared_ptr<Item>& item : container->Items())
                UpdateDeadLineTime(item, changed);
        }
    }
    UpdateDeadLineTime(m_HeroData.GetPigeonItem(), changed);
    for (const auto& [position, item] : m_HeroData.Equipment())
        UpdateDeadLineTime(item, changed);

    // An egg whose time ran out but that never hatched asks for the brood list again, every
    // second for as long as it stays so.
    if (const ItemContainer* brood = m_HeroData.GetItemContainer(ItemContainer::TvrBrood))
    {
        for (const std::shared_ptr<Item>& egg : brood->Items())
        {
            if (egg && egg->GetEggHatchTime() == 0 && !egg->IsBeenHatch())
            {
                m_HeroData.OpenTvrBrood(false);
                break;
            }
        }
    }
}

void GameManager::ResetInformations()
{
    LogModule::LogDebug("GameManager: the game session's information is reset");
    m_FriendData.Reset();
    m_SchoolMemberData.Reset();
    m_PartnerData.Reset();
    m_ContactData.Reset();
    m_EnemyData.Reset();
    m_SyndicateData.Reset();
    m_SynMemberData.Reset();
    Data::VqXmlData::Instance().Reset();
    m_HeroData.Reset();
    if (TextureManager* textures = TextureManager::InstanceIfExists())
        textures->ClearnRemote();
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
    // Written in every mode: scripted runs wait for it before they go on in the game.
    LogModule::Info("game login succeeded, main dialog shown");
    using AppLogic::AppMainScene;
    using AppLogic::EnumSubDlg;
    VqGUI::Social::SocialViewCtrler::RegisterListenerOfInstance();
    if (AppMainScene::Instance() == nullptr)
        return;
    const EnumSubDlg current = AppMainScene::get_CurrShowDlg();
    if (current == EnumSubDlg::GameMain)
    {
        if (GUIBaseWindow* view = AppMainScene::GetDlg(EnumSubDlg::GameMain))
            view->Init(nullptr, false);
    }
    else if (static_cast<int>(current) > 20 && current != EnumSubDlg::None)
    {
        AppMainScene::ShowDlg(EnumSubDlg::GameMain, nullptr, EnumSubDlg::None, false);
    }
}

void GameManager::SysTalkShowTip(const std::string& text)
{
    // The tip words come from the common table once, split at spaces, and stay for the process.
    if (!m_SysTalkTipWordsRead && m_SysTalkTipWords.empty())
    {
        m_SysTalkTipWordsRead = true;
        const std::string words = GameContent::Config::GetCommonConfigString(kSysTalkTipWordsKey);
        size_t start = 0;
        while (start <= words.size())
        {
            const size_t end = words.find(' ', start);
            m_SysTalkTipWords.push_back(
                words.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (const std::string& word : m_SysTalkTipWords)
    {
        if (!word.empty() && text.find(word) != std::string::npos)
        {
            // Shown as it came: a server's text is no format.
            ZQ::ShowTip(text);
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

HeroData* SessionHero()
{
    GameManager* game = Singleton<GameManager>::Get();
    return game != nullptr ? &game->GetHeroData() : nullptr;
}
} // namespace GameLogic
