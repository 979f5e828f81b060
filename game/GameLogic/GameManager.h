#pragma once
// The root of the game session: its flags, the hero's data, the pet manager and the game-server
// message registrations. The session's connection joins it with the game session; until then
// the table of the game connection's own managed records is held here.
#include "game/GameLogic/ContactData.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/PetMgr.h"
#include "game/Network/MessageHandlerMgr.h"

#include <string>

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

class GameManager
{
public:
    // Registers the game-server messages, once per manager.
    void Initialize();

    bool OnLineState() const { return m_OnLine; }
    // Going online restarts the tick clock, so a stale tick from an earlier session never
    // counts as late.
    void SetOnLineState(bool online);

    // True from the sending of the game-server login until its answer or failure.
    bool IsDoingLoginGame() const { return m_DoingLoginGame; }
    void SetIsDoingLoginGame(bool doing) { m_DoingLoginGame = doing; }

    // The game login ended with the hero's record: the session is online and the main dialog
    // opens.
    void OnLoginGameSucc();
    bool MainDialogShown() const { return m_MainDialogShown; }

    GameLogic::HeroData& GetHeroData() { return m_HeroData; }
    GameLogic::PetMgr& GetPetMgr() { return m_PetMgr; }
    GameLogic::ContactData& GetContactData() { return m_ContactData; }
    CurrentServerRecord m_CurrentServer;

    // The game connection's table of managed records.
    Network::MessageHandlerMgr& GameNetHandlers() { return m_GameNetHandlers; }

private:
    void RegisterGameNetMsg();

    bool m_OnLine = false;
    bool m_DoingLoginGame = false;
    bool m_Initialized = false;
    bool m_MainDialogShown = false;
    GameLogic::HeroData m_HeroData;
    GameLogic::PetMgr m_PetMgr;
    GameLogic::ContactData m_ContactData;
    Network::MessageHandlerMgr m_GameNetHandlers;
};
} // namespace GameLogic
