#pragma once
// The root of the game session: its flags, the hero's data, the pet manager and the game-server
// message registrations. The session's connection joins it with the game session; until then
// the table of the game connection's own managed records is held here.
#include "game/Data/GetXML2.h"
#include "game/GameLogic/HeroAttribute.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/PetMgr.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/SynMemberData.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Network/MessageHandlerMgr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Network
{
class NetWorkLogic;
}

namespace GameLogic
{
// A server as the server-choice pages and the recent-login list hand it on: its name (twice:
// the name and the text shown), a third text (for a recent login the last-login time), the
// entry's value, and the keys of its version and section.
struct ServerScrollerData
{
    std::string name;
    std::string displayName;
    std::string thirdText;
    int32_t value = 0;
    int32_t versionKey = 0;
    int32_t sectionKey = 0;
};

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

    // Creates the game connection, then registers the game-server messages, once per manager.
    // The game tables load at their first lookup (the item categories too).
    void Initialize();

    // Per frame, from the entry behaviour: the game connection's pump, the reconnect window and
    // the once-a-second pass over item deadlines and eggs.
    void Update();
    // The same with the frame's delta time given (tests).
    void Update(float deltaTime);
    // The game connection's network and cipher indices for the native library (bridge id 4).
    void PushInfoToCpp();

    // Set when the app goes to the background while online: the next disconnect reconnects.
    // Arming records the time; Update drops the mark when the connection outlives 2 seconds.
    bool IsNeedReconnectWhenDisconnect() const { return m_NeedReconnectWhenDisconnect; }
    void SetIsNeedReconnectWhenDisconnect(bool need);
    static constexpr float kReconnectWindowSeconds = 2.0f;

    // The server was chosen from the recent-login list of the main view.
    bool IsLoginFromRecentList() const { return m_LoginFromRecentList; }
    void SetIsLoginFromRecentList(bool fromRecent) { m_LoginFromRecentList = fromRecent; }

    // The server last chosen for login; null until one is chosen.
    const ServerScrollerData* SelectedServer() const { return m_SelectedServer ? &*m_SelectedServer : nullptr; }
    void SetSelectedServer(const ServerScrollerData& server) { m_SelectedServer = server; }

    // The downloaded server directory: versions and the servers' loads.
    Data::GetXML2& ServerLoads() { return m_ServerLoads; }

    // The one connection to game servers; null before Initialize.
    Network::NetWorkLogic* GameNetwork() { return m_GameNetwork.get(); }
    // A connection made by the test (the game connection's own construction flags).
    void AdoptGameNetworkForTests(std::unique_ptr<Network::NetWorkLogic> connection);

    // Clears what the session learnt on a game server: the social lists, the legion, the hero,
    // the recent-list load mark and the remote pictures. The connection, tables, pets and the
    // selected server stay.
    void ResetInformations();

    // A counting deadline (status 2) loses one second and expires at 0; changed tells whether
    // it is still running. A missing item is skipped.
    static void UpdateDeadLineTime(const std::shared_ptr<Item>& item, bool& changed);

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

    // The game login ended with the hero's record: the session is online and the game main
    // view opens (or initialises again when it is already up).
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

    // A system talk text becomes a tip when it holds one of the tip words (the common table's
    // kSysTalkTipWordsKey, read at the first use).
    void SysTalkShowTip(const std::string& text);
    static constexpr const char* kSysTalkTipWordsKey = "SysTalkTipWords";
    std::vector<std::string> m_SysTalkTipWords;
    CurrentServerRecord m_CurrentServer;

    // The game connection's table of managed records.
    Network::MessageHandlerMgr& GameNetHandlers() { return m_GameNetHandlers; }

private:
    void RegisterGameNetMsg();
    void OneSecondPass();

    std::unique_ptr<Network::NetWorkLogic> m_GameNetwork;
    std::optional<ServerScrollerData> m_SelectedServer;
    Data::GetXML2 m_ServerLoads;
    bool m_LoginFromRecentList = false;
    bool m_SysTalkTipWordsRead = false;
    float m_ReconnectArmedAt = 0.0f;
    float m_SecondAccumulator = 0.0f;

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

// The hero of the game session, through the game manager (made on first use).
HeroData* SessionHero();
} // namespace GameLogic
