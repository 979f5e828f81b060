// The demo content the run command starts with: the server list names one version, two
// sections and three servers (the demo server among them), and the two simulators' scripts
// agree on the account the demo entry grants.
#include "LogicCpp/Network/WireSettings.h"
#include "MsgSecurity.pb.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeTexts.h"
#include "game/Data/GetXML2.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/Social/PigeonComposer.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"
#include "tools/gameserver-sim/GameServerSim.h"
#include "tools/gameserver-sim/GameSimScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

namespace
{
std::string DemoFile(const std::string& relative)
{
    std::ifstream file(std::string(ORVANE_CONTENT_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(file) << relative;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(DemoContentTest, TheServerListNamesOneVersionTwoSectionsAndThreeServers)
{
    Data::VqXmlData::Instance().ResetForTests();
    Data::GetXML2 directory;
    ASSERT_EQ(directory.LoadVersionConfig(DemoFile("gamedata/VersionConfig.xml")), 1);
    ASSERT_TRUE(directory.ReadServerList(DemoFile("web/serverinfo/serverlist.xml")));
    directory.SetOnlineStatData(DemoFile("web/serverinfo/online.txt"));
    ASSERT_EQ(directory.VersionXmlDatas().size(), 1u);
    const Data::VqXmlData& lists = Data::VqXmlData::Instance();
    EXPECT_EQ(lists.Sections().size(), 2u);
    ASSERT_EQ(lists.Servers().size(), 3u);
    const auto sections = lists.SortedSectionData().find(directory.VersionXmlDatas()[0].key);
    ASSERT_NE(sections, lists.SortedSectionData().end());
    EXPECT_EQ(sections->second.size(), 2u);
    EXPECT_EQ(lists.Servers()[0].name, "Demo");
    EXPECT_EQ(directory.GetOnlineStat("Demo"), 30);
    EXPECT_EQ(directory.GetOnlineStat("Summit"), Data::GetXML2::kUnknownLoad);
    Data::VqXmlData::Instance().ResetForTests();
}

// What the demo's booths sell is in the item table, so the market names it.
TEST(DemoContentTest, TheDemoBoothsSellItemTypesOfTheItemTable)
{
    GameServerSim::GameSimSettings game;
    std::string error;
    ASSERT_TRUE(GameServerSim::ReadGameScript(DemoFile("sim/gameserver-demo.txt"), game, error)) << error;
    const std::string table = DemoFile("config/ItemType.txtpb");
    size_t sold = 0;
    for (const GameServerSim::SimBooth& booth : game.booths)
        for (const GameServerSim::SimBoothItem& item : booth.items)
        {
            ++sold;
            EXPECT_NE(table.find("uID: " + std::to_string(item.type) + " "), std::string::npos)
                << "booth item type " << item.type;
        }
    EXPECT_GT(sold, 0u);
}

TEST(DemoContentTest, TheDemoEntryGrantsWhatTheGameServerExpects)
{
    GameServerSim::GameSimSettings game;
    std::string error;
    ASSERT_TRUE(GameServerSim::ReadGameScript(DemoFile("sim/gameserver-demo.txt"), game, error)) << error;
    EXPECT_TRUE(game.hero.set);
    EXPECT_TRUE(game.talkEcho);
    // The pigeon demo sends one: the hero has the level and the money, and the server echoes it.
    EXPECT_GE(game.hero.level, VqGUI::Social::PigeonComposer::kMinLevel);
    EXPECT_GE(game.hero.emoney, VqGUI::Social::PigeonComposer::kPigeonPrice);
    EXPECT_TRUE(game.pigeonEcho);

    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    const std::string script = DemoFile("sim/appserver-demo.txt");
    ASSERT_TRUE(AppServerSim::ReadScriptSettings(script, settings, error)) << error;
    AppServerSim::AppServer server(settings);
    ASSERT_TRUE(AppServerSim::ApplyScript(script, server, error)) << error;
    const auto& entries = server.GameEntries().Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "Demo");
    EXPECT_EQ(entries[0].code, 0);
    EXPECT_EQ(entries[0].key, game.connectData);
    EXPECT_EQ(entries[0].account, game.accountId);
}

// Every security notice the demo server pushes after a login fills each blank its texts have:
// a notice whose reason shows its parameter (the phone a passport was bound to, the device of a
// login) carries one, so the notice list never reads "bound to phone ." with nothing in it.
TEST(DemoContentTest, TheDemoSecurityNoticesCarryWhatTheirTextsShow)
{
    using AppLogic::MainScene::SafetyNotice::SafetyNotice;
    using AppLogic::MainScene::SafetyNotice::TextsOfSecurityNotice;
    using GameContent::Config::StrDefConfig;
    // The notices' texts as the default string table holds them.
    const std::string table = DemoFile("config/StrDef.txtpb");
    const std::regex item(R"re(items \{ stringID: (\d+) Content: "([^"\\]*)" \})re");
    size_t texts = 0;
    for (auto at = std::sregex_iterator(table.begin(), table.end(), item); at != std::sregex_iterator(); ++at)
    {
        const int id = std::stoi((*at)[1].str());
        if ((id >= 30015 && id <= 30049) || (id >= 30500 && id <= 30516))
        {
            StrDefConfig::SetStr(id, (*at)[2].str());
            ++texts;
        }
    }
    ASSERT_GE(texts, 40u);

    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    const std::string script = DemoFile("sim/appserver-demo.txt");
    std::string error;
    ASSERT_TRUE(AppServerSim::ReadScriptSettings(script, settings, error)) << error;
    AppServerSim::AppServer server(settings);
    ASSERT_TRUE(AppServerSim::ApplyScript(script, server, error)) << error;
    size_t notices = 0;
    for (uint16_t login : {uint16_t(4), uint16_t(6)})
        for (const AppServerSim::SimFrame& frame : server.PushesAfter(login))
        {
            if (frame.id != 106)
                continue;
            MsgSecureNotifyS2C message;
            ASSERT_TRUE(message.ParseFromString(frame.payload));
            for (const SecureNotifyInfo& info : message.info())
            {
                ++notices;
                SafetyNotice notice;
                notice.NotifyType = info.type();
                notice.Passport = info.passport();
                notice.Param = std::string();
                const auto blank = TextsOfSecurityNotice(notice, false);
                notice.Param = "PARAM";
                const auto filled = TextsOfSecurityNotice(notice, false);
                ASSERT_TRUE(blank && filled) << "notice type " << info.type();
                const bool showsParam =
                    blank->rowReason != filled->rowReason || blank->detailReason != filled->detailReason;
                if (showsParam)
                    EXPECT_FALSE(info.param().empty())
                        << "after login " << login << ": notice type " << info.type() << " of " << info.passport()
                        << " shows a parameter it lacks: " << blank->rowReason;
            }
        }
    EXPECT_GE(notices, 2u);
    StrDefConfig::ResetForTests();
}
} // namespace
