// The game-server login end to end: the simulated application server grants the entry through
// the native library, the game connection reaches the simulated game server over TCP, and the
// login, the change of send code, ticks and lost connections run as in the app's frames.
#include "Runtime/Testing/HangGuard.h"
#include "game/Network/Tests/RoadFixture.h"

#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/WireSettings.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "tools/gameserver-sim/GameSimScript.h"
#include "tools/gameserver-sim/GameTcpFace.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using GameSession = GameLogic::GameManager;
using GameLogic::Login::GameCtrler;

constexpr uint32_t kAccount = 4001;
constexpr uint32_t kConnectValue = 0xC0FFEE11u;
constexpr uint32_t kUser = 77;
constexpr const char* kServer = "North";

class GameLoginRoadTest : public RoadTesting::RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        for (int id : {10012, 10160, 10162, 10163, 10166, 10176, 10232, 10275, 10325, 20008})
            GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        StoreLogin("S-game");
        ASSERT_TRUE(ConnectAndLogin());
        LogicCpp::Singleton<LogicCpp::PassportMgr>::Instance()->SetCurrPassport("hero1234");

        GameServerSim::GameSimSettings settings;
        memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
        std::string error;
        // The server reads the client's frames with the login's code from the second frame on.
        ASSERT_TRUE(GameServerSim::ReadGameScript("account 4001 0xC0FFEE11\nuser 77\nchangecode 1 auto\n"
                                                  "hero Aria 37 1230017\n",
                                                  settings, error))
            << error;
        game = std::make_unique<GameServerSim::GameTcpFace>(settings);
        ASSERT_TRUE(game->Start(0, error)) << error;

        Game().Initialize();
        Game().PushInfoToCpp();
        ctrl.Awake();
        dialogs.lines.clear();
    }
    void TearDown() override
    {
        ctrl.OnDestroy();
        game.reset();
        GameLogic::SetGameTimeForTests(-1.0f);
        Singleton<GameSession>::Release();
        GameContent::Config::StrDefConfig::ResetForTests();
        RoadTest::TearDown();
    }
    static GameSession& Game() { return *Singleton<GameSession>::Instance(); }

    void Entry(int port1, int port2, int code = 0, const std::string& token = std::string())
    {
        std::vector<std::string> line = {"game",
                                         kServer,
                                         "127.0.0.1",
                                         std::to_string(port1),
                                         std::to_string(port2),
                                         std::to_string(kConnectValue),
                                         std::to_string(kAccount),
                                         std::to_string(code)};
        if (!token.empty())
            line.push_back(token);
        Face().WithServer([&](AppServerSim::AppServer& server) { ASSERT_TRUE(server.GameEntries().ApplyLine(line)); });
    }
    // One frame of the app: the application side, then the game manager and the controller.
    void GameFrame()
    {
        Frame();
        Game().Update(0.002f);
        ctrl.Update();
    }
    template<class Predicate>
    bool Until(Predicate done)
    {
        return HangGuard::StepUntil(done, [this] { GameFrame(); });
    }
    // Chooses the server and logs in; the game server's answer waits until the send code has
    // changed, as any real round trip does.
    bool LogIn()
    {
        game->HoldOutput();
        MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, kServer);
        const bool sent = Until([&] { return Game().IsDoingLoginGame() && ctrl.CipherCountdown() == 0; });
        game->ReleaseOutput();
        return sent && Until([&] { return Game().OnLineState(); });
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(dialogs.lines.begin(), dialogs.lines.end(), line));
    }

    std::unique_ptr<GameServerSim::GameTcpFace> game;
    CommonDlgRecorder dialogs;
    GameCtrler ctrl;
};

TEST_F(GameLoginRoadTest, WithoutASecondPortTheFirstIsUsedAtOnceAndTheSendCodeChangesAfterTheLogin)
{
    Entry(game->Port(), 0);
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Count("wait:«10162»/«10012»/20.000000/1.000000"), 1);
    EXPECT_EQ(Count("wait:«10166»/«10012»/20.000000/1.000000"), 1);
    EXPECT_EQ(Game().GameNetwork()->GetPort(), game->Port());
    EXPECT_EQ(Game().GetHeroData().HeroName, "Aria");
    EXPECT_EQ(Game().GetHeroData().HeroAccountId, kAccount);
    EXPECT_FALSE(ctrl.HoldsLoginSecrets());

    // What the client sends after the login reads right only with the changed code.
    game->PushTick(5);
    ASSERT_TRUE(Until([&] { return game->TicksAnswered() == 1; }));
    EXPECT_EQ(game->FramingErrors(), 0);
    EXPECT_EQ(game->AnswerFaults(), 0);
}

// On a slow machine the game server's answer, and what the client writes on it, come before
// the frames of the send-code countdown have passed; the server reads everything after the
// login with the new code. A line written then waits for the code: it reaches the server
// readable and the connection stays.
TEST_F(GameLoginRoadTest, WhatIsWrittenBeforeTheSendCodeChangesWaitsForTheNewCode)
{
    Entry(game->Port(), 0);
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, kServer);
    ASSERT_TRUE(Until([&] { return Game().IsDoingLoginGame(); }));
    ASSERT_GT(ctrl.CipherCountdown(), 0);
    ASSERT_GE(Network::StructMsg::MsgTalk::SendMsg(2000, "Aria", "ALL", "early line"), 0);

    const auto talked = [&]
    {
        for (const GameServerSim::GameFrame& frame : game->Received())
        {
            if (frame.id == Network::StructMsg::MsgTalk::kId && frame.payload.find("early line") != std::string::npos)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(Until([&] { return Game().OnLineState() && ctrl.CipherCountdown() == 0 && talked(); }))
        << "framing errors " << game->FramingErrors() << ", refusals " << game->Refusals();
    EXPECT_EQ(game->FramingErrors(), 0);
    EXPECT_FALSE(Game().GameNetwork()->HoldsSends());
    for (int i = 0; i < 10; ++i)
        GameFrame();
    EXPECT_TRUE(Game().GameNetwork()->IsConnected());
    EXPECT_EQ(Count("ok:«20008»"), 0);
}

TEST_F(GameLoginRoadTest, WithNeitherPortTheLoginFailsAtOnce)
{
    Entry(0, 0);
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, kServer);
    ASSERT_TRUE(Until([&] { return Count("ok:«10163»") == 1; }));
    EXPECT_EQ(Count("wait:«10162»/«10012»/20.000000/1.000000"), 0);
    EXPECT_FALSE(Game().OnLineState());
}

TEST_F(GameLoginRoadTest, ARefusedSecondPortFallsBackToTheFirstWithTheWaitShownAgain)
{
    // Held for the whole test: a port freed again could be taken by a program running beside it.
    const HttpTest::RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    Entry(game->Port(), refusing.Port());
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Count("wait:«10162»/«10012»/20.000000/1.000000"), 2);
    EXPECT_EQ(Count("ok:«10163»"), 0);
    EXPECT_EQ(ctrl.Attempt(), 1);
}

TEST_F(GameLoginRoadTest, ALossAfterAPauseEntersTheSameServerAgainWithoutAMessage)
{
    Entry(game->Port(), 0);
    ASSERT_TRUE(LogIn());
    GameLogic::ServerScrollerData server;
    server.name = kServer;
    Game().SetSelectedServer(server);
    Game().SetIsNeedReconnectWhenDisconnect(true);
    game->HoldOutput();
    game->DropClient();
    ASSERT_TRUE(Until([&] { return !Game().OnLineState(); }));
    EXPECT_FALSE(Game().IsNeedReconnectWhenDisconnect());
    const bool sent = Until([&] { return Game().IsDoingLoginGame() && ctrl.CipherCountdown() == 0; });
    game->ReleaseOutput();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Until([&] { return Game().OnLineState(); }));
    EXPECT_EQ(Count("ok:«20008»"), 0);
    EXPECT_EQ(Count("wait:«10160»/«10012»/20.000000/1.000000"), 2);
}

TEST_F(GameLoginRoadTest, ALossWithoutTheMarkIsToldAndStaysOffline)
{
    Entry(game->Port(), 0);
    ASSERT_TRUE(LogIn());
    game->DropClient();
    ASSERT_TRUE(Until([&] { return Count("ok:«20008»") == 1; }));
    EXPECT_FALSE(Game().OnLineState());
    for (int i = 0; i < 20; ++i)
        GameFrame();
    EXPECT_EQ(Count("wait:«10160»/«10012»/20.000000/1.000000"), 1);
}

TEST_F(GameLoginRoadTest, AQuietGameServerIsToldAtTheNextWrite)
{
    GameLogic::SetGameTimeForTests(100.0f);
    Entry(game->Port(), 0);
    ASSERT_TRUE(LogIn());
    game->PushTick(1);
    ASSERT_TRUE(Until([&] { return game->TicksAnswered() == 1; }));
    EXPECT_EQ(Count("tip:«10325»"), 0);

    // Fifteen seconds without a tick: the next write tells the player.
    GameLogic::SetGameTimeForTests(115.0f);
    game->PushActionChallenge(9);
    ASSERT_TRUE(Until([&] { return game->ChallengesAnswered() == 1; }));
    ASSERT_TRUE(Until([&] { return Count("tip:«10325»") >= 1; }));
}
TEST_F(GameLoginRoadTest, TheRebindAndLockRefusalsAskTheirQuestions)
{
    GameContent::Config::StrDefConfig::SetStr(10161, "«10161:{0}»");
    for (const auto& refusal : {std::pair<int, std::string>{13, "okcancel:«10161:«10176»»/"},
                                std::pair<int, std::string>{20, "okcancel:«10161:«10275»»/"}})
    {
        const int code = refusal.first;
        const std::string question = refusal.second;
        dialogs.lines.clear();
        Face().WithServer([](AppServerSim::AppServer& server) { server.GameEntries().Clear(); });
        Entry(game->Port(), 0, code);
        MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, kServer);
        ASSERT_TRUE(Until(
            [&]
            {
                return std::any_of(dialogs.lines.begin(), dialogs.lines.end(),
                                   [&](const std::string& line) { return line.rfind(question, 0) == 0; });
            }))
            << code;
        EXPECT_FALSE(Game().OnLineState());
    }
}

TEST_F(GameLoginRoadTest, TheSecretTokenRoundEntersWithTheRightTokenOnly)
{
    Entry(game->Port(), 0, 0, "424242");
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, kServer);
    ASSERT_TRUE(Until([&] { return ctrl.TokenMode(); }));
    // Return on the pad: nothing is sent, nothing more happens.
    ctrl.SecretTokenWndCallBack("");
    for (int i = 0; i < 20; ++i)
        GameFrame();
    EXPECT_EQ(Count("wait:«10162»/«10012»/20.000000/1.000000"), 0);

    ctrl.SecretTokenWndCallBack("111");
    ASSERT_TRUE(Until([&] { return Count("ok:«10232»") == 1; }));

    game->HoldOutput();
    ctrl.SecretTokenWndCallBack("424242");
    const bool sent = Until([&] { return Game().IsDoingLoginGame() && ctrl.CipherCountdown() == 0; });
    game->ReleaseOutput();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Until([&] { return Game().OnLineState(); }));
}
} // namespace
