#pragma once
// The root of the game session: its flags, the hero's data, the pet manager and the game-server
// message registrations. The session's connection joins it with the game session; until then
// the table of the game connection's own managed records is held here.
#include "game/GameLogic/HeroAttribute.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/PetMgr.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/SynMemberData.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Network/MessageHandlerMgr.h"

#include <memory>
#include <string>
#include <vector>

namespace GameLogic
{
// The server the hero is logging in to: its number, the number of its section and the two
// texts that name them.
struct CurrentServerRecord
{
    int serverNumber = 0;
    int sectionNumber = 0;
    std::string firstText;
    std::string secondText;
};

class VqGameData;

class GameManager
{
public:
    GameManager();
    ~GameManager();

    // Registers the game-server messages, once per manager. The game tables load at their first
    // lookup (the item categories too), once the resources are up.
    void Initialize();

    // Per frame, from the entry behaviour. The game connection's polling joins it with the
    // game session; until then there is nothing to poll.
    void Update() {}
    // The game keys for the native library (bridge id 4). The game connection's indices join
    // them with the connection; until then there is nothing to push.
    void PushInfoToCpp() {}

    // Set when the app goes to the background while online: the next disconnect reconnects.
    bool IsNeedReconnectWhenDisconnect() const { return m_NeedReconnectWhenDisconnect; }
    void SetIsNeedReconnectWhenDisconnect(bool need) { m_NeedReconnectWhenDisconnect = need; }

    bool OnLineState() const { return m_OnLine; }
    // Going online restarts the tick clock, so a stale tick from an earlier session never
    // counts as late.
    void SetOnLineState(bool online);

    // True from the sending of the game-server login until its answer or failure.
    bool IsDoingLoginGame() const { return m_DoingLoginGame; }
    void SetIsDoingLoginGame(bool doing);

    // Changes whenever a game connection begins or ends (a login starts, the session goes on or
    // off line): an answer meant for the connection that asked compares it before it is sent.
    uint32_t GameSessionSerial() const { return m_GameSessionSerial; }

    // The game login ended with the hero's record: the session is online and the main dialog
    // opens.
    void OnLoginGameSucc();
    bool MainDialogShown() const { return m_MainDialogShown; }

    GameLogic::HeroData& GetHeroData() { return m_HeroData; }
    GameLogic::PetMgr& GetPetMgr() { return m_PetMgr; }
    GameLogic::ContactData& GetContactData() { return m_ContactData; }
    GameLogic::FriendData& GetFriendData() { return m_FriendData; }
    GameLogic::EnemyData& GetEnemyData() { return m_EnemyData; }
    GameLogic::PartnerData& GetPartnerData() { return m_PartnerData; }
    GameLogic::SchoolMemberData& GetSchoolMemberData() { return m_SchoolMemberData; }
    GameLogic::SynMemberData& GetSynMemberData() { return m_SynMemberData; }
    GameLogic::SyndicateData& GetSyndicateData() { return m_SyndicateData; }
    GameLogic::HeroAttribute& GetHeroAttribute() { return m_HeroAttribute; }
    // The game-side tables; their lookups build them on first use.
    GameLogic::VqGameData& GetGameData() { return *m_GameData; }
    // Tables read from assets of the test's own (tests).
    void SetGameDataForTests(std::unique_ptr<GameLogic::VqGameData> data);

    // A system talk text becomes a tip when it holds one of the tip words.
    void SysTalkShowTip(const std::string& text);
    std::vector<std::string> m_SysTalkTipWords;
    CurrentServerRecord m_CurrentServer;

    // The game connection's table of managed records.
    Network::MessageHandlerMgr& GameNetHandlers() { return m_GameNetHandlers; }

private:
    void RegisterGameNetMsg();

    bool m_OnLine = false;
    bool m_DoingLoginGame = false;
    bool m_Initialized = false;
    bool m_MainDialogShown = false;
    bool m_NeedReconnectWhenDisconnect = false;
    uint32_t m_GameSessionSerial = 0;
    GameLogic::HeroData m_HeroData;
    GameLogic::PetMgr m_PetMgr;
    GameLogic::ContactData m_ContactData;
    GameLogic::FriendData m_FriendData;
    GameLogic::EnemyData m_EnemyData;
    GameLogic::PartnerData m_PartnerData;
    GameLogic::SchoolMemberData m_SchoolMemberData;
    GameLogic::SynMemberData m_SynMemberData;
    GameLogic::SyndicateData m_SyndicateData;
    GameLogic::HeroAttribute m_HeroAttribute;
    Network::MessageHandlerMgr m_GameNetHandlers;
    std::unique_ptr<GameLogic::VqGameData> m_GameData;
};
} // namespace GameLogic
