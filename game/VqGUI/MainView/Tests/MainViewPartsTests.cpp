// The online main view's parts on the game windows' host: the heads and channel icons by name,
// the head with its grey copy, the player panel for another player, the chat card and the
// world-broadcast line in place of the tips. (The bus cannot share a unit with the engine's
// object headers: the handlers the events call are called here.)
#include "game/VqGUI/Testing/GameWindowHost.h"

#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/ProfessionalNameConfig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatTipsData.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/MainView/AvatarCullCtrler.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace MainViewPartsTests
{
namespace
{
using namespace VqGUI::MainView;
using GameLogic::ChatLogic;
using VqGUI::UIResource;

// Two more spaces of indent make an object the child of the one above. WorldText has no Text here
// because SetUp attaches a ZqTextRich to it. There is no "Offline" or "Badge" object: the panels
// skip parts they do not find, and these tests cover neither.
const char* const kScene = "Canvas: Canvas\n"
                           "  View: size=750x1334\n"
                           "    Player: size=750x300\n"
                           "      Name: CanvasRenderer Text\n"
                           "      Level: CanvasRenderer Text\n"
                           "      Profession: CanvasRenderer Text\n"
                           "      GodLevel: CanvasRenderer Text\n"
                           "      Vip: size=100x40\n"
                           "        VipText: CanvasRenderer Text\n"
                           "      Avatar: size=110x110\n"
                           "        Colour: CanvasRenderer Image size=110x110\n"
                           "        Grey: CanvasRenderer Image size=110x110\n"
                           "    Main: size=750x900\n"
                           "      Online: size=750x900\n"
                           "        ChatItem: size=680x200\n"
                           "          ChatLine: CanvasRenderer Text\n"
                           "        Tips: size=680x60\n"
                           "          TipText: CanvasRenderer Text size=680x60\n"
                           "        WorldLine: size=680x60\n"
                           "          WorldText: CanvasRenderer size=680x60\n";

// Builds a fresh online view for each test, with a hero, four known sprites and empty stores. The
// game's state lives in singletons, so TearDown has to release them or one test's chat lines and
// tips would reach the next.
class MainViewPartsTest : public GameWindowTesting::GameWindowHost
{
protected:
    // The order matters: host, script classes, sprites and hero data come first, then the scene,
    // then the behaviours that read all of these.
    void SetUp() override
    {
        GameWindowHost::SetUp();
        // The dialog's frame asks for the back key.
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        RegisterChatClasses(GameScriptImage());
        RegisterMainViewClasses(GameScriptImage());
        // The class is registered only when the image does not have it yet, so it is not added a
        // second time.
        if (mono_class_from_name(GameScriptImage(), "GameLogic", "RollingText") == nullptr)
            GameLogic::RollingText::Register(GameScriptImage());
        // These four paths are all the sprites the tests know. Any other path yields null, which
        // is how the tests get a missing head or channel icon.
        for (const char* name : {"group/gui/head/12/1240017.png", UIResource::kFallbackHead,
                                 "group/gui/chat/ChannelTalk.png", "group/gui/mainview/ChannelMainTalk.png"})
            sprites[name] = MakeSprite();
        // The function keeps a pointer to this fixture, so TearDown has to take it out again
        // before the fixture is gone.
        AppLogic::Frame::SetSpriteSourceForTests(
            [this](const std::string& path)
            {
                // Uses find, not the index operator, which would add an empty entry for each
                // unknown path.
                const auto found = sprites.find(path);
                return found != sprites.end() ? found->second : nullptr;
            });
        // The same name that Received writes into AccountPlayerName, so the test records belong to
        // this hero.
        Game().GetHeroData().HeroName = "Hero";
        auto info = std::make_shared<CppMsg::CppMsgUserInfo>();
        info->ucLevel = 37;
        info->ucGodLevel = 2;
        info->dwVipLevel = 4;
        // With the panel's head offset of 10000 this look face gives head 1240017, the one hero
        // head that has a sprite above.
        info->dwLookFace = 1230017;
        Game().GetHeroData().HeroUserInfo = info;
        // Set before any Init, so each test starts with the game online.
        Game().SetOnLineState(true);
        // The objects must exist before behaviours can be attached to them by name.
        Build(kScene);
        // The parts are attached before the panels and the view comes last, so each part is in
        // place by the time its user looks it up.
        AttachGame<VqGUI::ZqTextRich>("WorldText");
        AttachGame<GameLogic::RollingText>("Tips");
        AttachGame<GameLogic::RollingText>("WorldLine");
        AttachGame<AvatarCullCtrler>("Avatar");
        player = &AttachGame<PlayerPanelCtrler>("Player");
        panel = &AttachGame<MainPanelCtrler>("Main");
        view = &AttachGame<MainViewCtrler>("View");
        Frame();
    }
    // Takes out the hooks first, then releases the stores, and leaves the host for last because
    // the rest still belongs to its session.
    void TearDown() override
    {
        // The chat keeps these two functions outside the fixture; cleared, they do not carry over
        // into the next test.
        VqGUI::Chat::SetChatSprites(nullptr, nullptr);
        AppLogic::Frame::SetSpriteSourceForTests(nullptr);
        // Dropping the chat store and the tips matters most to the tests that expect a hidden chat
        // card or no tip at the start.
        Singleton<GameLogic::ChatHistory>::Release();
        Singleton<GameLogic::ChatTipsData>::Release();
        Singleton<GameLogic::GameManager>::Release();
        Singleton<GameContents>::Release();
        // The game's start registers its message handlers on the bridge for the process.
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
        GameWindowHost::TearDown();
    }
    // Each call makes a new sprite, so comparing pointers tells which path was served. The picture
    // itself does not matter, hence 2 by 2 pixels.
    static OrvaneEngine::Sprite* MakeSprite()
    {
        ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
        return OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 2, 2),
                                            OrvaneEngine::Vector2(0.5f, 0.5f))
            .Get();
    }
    static GameLogic::GameManager& Game() { return *Singleton<GameLogic::GameManager>::Instance(); }
    static GameLogic::ChatHistory& History() { return *Singleton<GameLogic::ChatHistory>::Instance(); }
    // Builds a chat record as if it had just arrived but does not store it; the caller does that.
    // All records carry the same TimeTick, so the newest in these tests is the one added last.
    static GameLogic::ChatHistoryItemPtr Received(int channel, const std::string& sender, const std::string& text)
    {
        auto record = std::make_shared<GameLogic::ChatHistoryItem>();
        record->AccountPlayerName = "Hero";
        record->SenderName = sender;
        record->ChannelType = channel;
        record->TimeTick = 1750000000;
        // The text goes through the record's own parser instead of being assigned, so the record
        // is filled the way the parser fills it.
        record->ParseText(text);
        return record;
    }
    OrvaneEngine::Sprite* SpriteOf(const std::string& image)
    {
        return Get<OrvaneEngine::UI::Image>(image).get_sprite();
    }
    std::string TextOf(const std::string& name) { return Get<OrvaneEngine::UI::Text>(name).get_text(); }
    // Switching an object off and on again is how a test makes its behaviours' OnEnable run.
    void Show(const std::string& name, bool shown) { Handle(name).SetActive(shown); }

    // Full path to sprite. Tests index it only with paths SetUp has filled; another key would
    // silently compare against null.
    std::map<std::string, OrvaneEngine::Sprite*> sprites;
    // These three point at behaviours on the current scene's objects and are set anew by each
    // SetUp; the fixture does not own them.
    PlayerPanelCtrler* player = nullptr;
    MainPanelCtrler* panel = nullptr;
    MainViewCtrler* view = nullptr;
};

// Checks the names apart from the sprites: a name can be right while no sprite exists for it. The
// last part follows the same sprites into the chat.
TEST_F(MainViewPartsTest, HeadsAndChannelIconsAreFoundByTheirNamesAndTheChatTakesThem)
{
    // The folder is the look without its last five digits: 1240017 lies in folder 12.
    EXPECT_EQ(UIResource::GetHeadSprite(1240017), sprites["group/gui/head/12/1240017.png"]);
    // A look without a head of its own gets the fallback head.
    EXPECT_EQ(UIResource::GetHeadSprite(1240018), sprites[UIResource::kFallbackHead]);
    // A look below 100000 has nothing left after that cut, so 99999 goes to folder 0.
    EXPECT_EQ(UIResource::HeadSpriteName(99999), "group/gui/head/0/99999.png");

    // World, Other and an unknown channel such as -4 end in the bare "Channel" without an
    // extension. The system icon has the same file name in both folders, while the other named
    // ones gain "Main" in the main view's.
    const struct
    {
        int channel;
        const char* chat;
        const char* mainView;
    } cases[] = {
        {ChatLogic::System, "group/gui/chat/ChannelSystem.png", "group/gui/mainview/ChannelSystem.png"},
        {ChatLogic::Talk, "group/gui/chat/ChannelTalk.png", "group/gui/mainview/ChannelMainTalk.png"},
        {ChatLogic::Private, "group/gui/chat/ChannelPrivate.png", "group/gui/mainview/ChannelMainPrivate.png"},
        {ChatLogic::Legion, "group/gui/chat/ChannelLegion.png", "group/gui/mainview/ChannelMainLegion.png"},
        {ChatLogic::World, "group/gui/chat/Channel", "group/gui/mainview/Channel"},
        {ChatLogic::Other, "group/gui/chat/Channel", "group/gui/mainview/Channel"},
        {-4, "group/gui/chat/Channel", "group/gui/mainview/Channel"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UIResource::ChatChannelSpriteName(c.channel), c.chat) << c.channel;
        EXPECT_EQ(UIResource::MainViewChatChannelSpriteName(c.channel), c.mainView) << c.channel;
    }
    EXPECT_EQ(UIResource::GetMainViewChatChannelSprite(ChatLogic::Talk),
              sprites["group/gui/mainview/ChannelMainTalk.png"]);
    // The name is well formed, but SetUp gives it no sprite. Unlike a head, a channel icon has no
    // fallback, so the caller must expect null.
    EXPECT_EQ(UIResource::GetChatChannelSprite(ChatLogic::Legion), nullptr);

    // The game's start hands them to the chat's rows and labels.
    VqGUI::Chat::SetChatSprites(nullptr, nullptr);
    // The hooks were cleared just before, so the sprites found below can only be there because of
    // this call.
    Game().Initialize();
    EXPECT_EQ(VqGUI::Chat::ChatHeadSpriteOf(1240017), sprites["group/gui/head/12/1240017.png"]);
    EXPECT_EQ(VqGUI::Chat::ChatChannelSpriteOf(ChatLogic::Talk), sprites["group/gui/chat/ChannelTalk.png"]);
}

// Goes through the three states on two stacked images, of which at most one is visible at a time.
TEST_F(MainViewPartsTest, TheHeadShowsInColourOrGreyOrNot)
{
    auto& avatar = Get<AvatarCullCtrler>("Avatar");
    avatar.Show(1240017);
    EXPECT_TRUE(Shown("Colour"));
    EXPECT_FALSE(Shown("Grey"));
    EXPECT_EQ(SpriteOf("Colour"), sprites["group/gui/head/12/1240017.png"]);
    // The hidden grey copy gets the sprite too. ShowGrey takes no look, so it depends on the
    // picture the last Show left there.
    EXPECT_EQ(SpriteOf("Grey"), sprites["group/gui/head/12/1240017.png"]);
    avatar.ShowGrey();
    EXPECT_FALSE(Shown("Colour"));
    EXPECT_TRUE(Shown("Grey"));
    avatar.Hide();
    EXPECT_FALSE(Shown("Colour"));
    EXPECT_FALSE(Shown("Grey"));
    // Look 5 has no sprite, so the fallback head appears; the call also brings the colour image
    // back after Hide.
    avatar.Show(5);
    EXPECT_TRUE(Shown("Colour"));
    EXPECT_EQ(SpriteOf("Colour"), sprites[UIResource::kFallbackHead]);
}

// Covers both sources of the panel, the hero's own record and the viewed player's, and the flag
// that keeps the head from being shown again.
TEST_F(MainViewPartsTest, ThePlayerPanelShowsTheHeroWithItsHeadOrAnotherPlayerWithoutVip)
{
    view->Init(nullptr, false);
    EXPECT_EQ(TextOf("Level"), "Lv.37");
    EXPECT_TRUE(Shown("Vip"));
    // Taken from dwVipLevel, and without a prefix, unlike the level.
    EXPECT_EQ(TextOf("VipText"), "4");
    // Enabled again, the panel shows the hero's head (look face and the head offset) once.
    Get<AvatarCullCtrler>("Avatar").Hide();
    // Off and on runs OnEnable. The head is shown by a routine, so a frame has to pass before it
    // can be checked.
    Show("Player", false);
    Show("Player", true);
    Frame();
    EXPECT_TRUE(player->AvatarShown());
    EXPECT_TRUE(Shown("Colour"));
    // Look face 1230017 plus the offset 10000 is 1240017. Without the offset there would be no
    // such sprite and the fallback would show.
    EXPECT_EQ(SpriteOf("Colour"), sprites["group/gui/head/12/1240017.png"]);
    // The same steps again, this time with the flag already set: the head hidden by hand has to
    // stay hidden.
    Get<AvatarCullCtrler>("Avatar").Hide();
    Show("Player", false);
    Show("Player", true);
    Frame();
    EXPECT_FALSE(Shown("Colour")) << "shown once until the next SetStat";

    // A reference into the game's own data, so the panel reads the values written here.
    GameLogic::Dummy& viewed = Game().GetHeroData().GetDummy();
    viewed.Level = 12;
    viewed.GodLevel = 1;
    player->SetStat(false);
    EXPECT_EQ(TextOf("Level"), "Lv.12");
    // The viewed player has no VIP display, so the whole "Vip" object goes, not just its text.
    EXPECT_FALSE(Shown("Vip"));
    // SetStat has cleared the flag, so a head may be shown again for the new player.
    EXPECT_FALSE(player->AvatarShown());
    // Needs no frame, unlike the routine: the picture is there when the call returns.
    player->FlushAvatar(5);
    EXPECT_TRUE(Shown("Colour"));
    EXPECT_EQ(SpriteOf("Colour"), sprites[UIResource::kFallbackHead]);
}

// The text needs two things, a profession number from the shown player's record and a row for it
// in the table.
TEST_F(MainViewPartsTest, TheProfessionTextNamesTheShownPlayersProfessionFromTheTable)
{
    // Before the tables are in, the text stays empty.
    view->Init(nullptr, false);
    EXPECT_EQ(TextOf("Profession"), "");

    auto names = std::make_shared<DataConfig::ProfessionalNameArray>();
    // The number is the key the panel searches by, so 20 finds "Archer". The first pair spells out
    // the type and the second takes it over.
    for (const auto& [id, name] : {std::pair<uint32_t, const char*>{10, "Warrior"}, {20, "Archer"}})
    {
        auto row = std::make_shared<DataConfig::ProfessionalName>();
        row->stringID = id;
        row->Content = name;
        names->items.push_back(row);
    }
    auto table = std::make_unique<GameContent::Config::ProfessionalNameConfig>();
    table->Load(names);
    // The table now belongs to GameContents, which TearDown releases, so the next test starts
    // without names again.
    Singleton<GameContents>::Get()->professionName = std::move(table);

    // Changes the record that SetUp gave the hero. The text follows at the next SetStat, not by
    // itself.
    Game().GetHeroData().HeroUserInfo->ucProfession = 20;
    player->SetStat(true);
    EXPECT_EQ(TextOf("Profession"), "Archer");
    // Another player's comes from the viewed player's record, not the hero's.
    Game().GetHeroData().GetDummy().Profession = 10;
    // The hero's number is still 20, so reading the wrong record would leave "Archer" here.
    player->SetStat(false);
    EXPECT_EQ(TextOf("Profession"), "Warrior");
    player->Reset();
    EXPECT_EQ(TextOf("Profession"), "");
}

// Follows the card from an empty store through two lines from different channels.
TEST_F(MainViewPartsTest, TheChatCardShowsTheNewestLineAndHidesWithoutOne)
{
    view->Init(nullptr, false);
    EXPECT_FALSE(Shown("ChatItem"));
    // Storing is one step and showing another: the refresh call after it stands for the event that
    // normally links the two.
    History().AddChatHistoryItem(Received(ChatLogic::Talk, "Bram", "welcome back"));
    view->RefreshChatPanel(); // as on event 68
    EXPECT_TRUE(Shown("ChatItem"));
    // Looks for the message inside the line instead of comparing all of it, so the test does not
    // depend on what else the line holds, such as the sender.
    EXPECT_NE(TextOf("ChatLine").find("welcome back"), std::string::npos) << TextOf("ChatLine");
    // The second line comes from another channel on purpose: the card must take it although the
    // first was a talk line.
    History().AddChatHistoryItem(Received(ChatLogic::Legion, "Dara", "raid at nine"));
    view->RefreshChatPanel(); // as on event 68
    EXPECT_NE(TextOf("ChatLine").find("raid at nine"), std::string::npos) << TextOf("ChatLine");
    // Shown again, the view starts from the store.
    view->Init(nullptr, false);
    EXPECT_TRUE(Shown("ChatItem"));
}

// The tips arrive after Init here, so the line has to wait for them and then start without the
// usual pause.
TEST_F(MainViewPartsTest, TheTipsLineShowsTheFirstTipInItsTextOnceTheTipsAreIn)
{
    view->Init(nullptr, false);
    // Each line of the file is one tip, and the first line is the first to show.
    const std::string file = "Tap a friend to talk.\nLegions meet at dusk.\n";
    Singleton<GameLogic::ChatTipsData>::Instance()->ParseData(std::vector<uint8_t>(file.begin(), file.end()));
    // One frame is enough. TipRotation keeps its first tip due while nothing is loaded, so the
    // first step with tips returns true without waiting out the 5 second interval.
    Frame();
    EXPECT_TRUE(Shown("Tips"));
    EXPECT_EQ(TextOf("TipText"), "Tap a friend to talk.");
    // A world post takes the line's place: its marquee shows the post, the tips stop.
    History().AddChatHistoryItem(Received(ChatLogic::World, "Herald", "the market opens at dusk"));
    view->RefreshPegionPanel(); // as on event 69
    // The frames give the rotation a chance to move on. While a world line is shown, its step
    // returns false before it counts any time.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(Shown("Tips"));
    EXPECT_EQ(TextOf("TipText"), "Tap a friend to talk.");
}

// The next Init brings the tips back only if no world post is stored; with one stored, it puts the
// post up again, as the end of this test shows.
TEST_F(MainViewPartsTest, AWorldBroadcastTakesThePlaceOfTheTipsUntilTheNextOnlineInit)
{
    view->Init(nullptr, false);
    // The tips object is visible even though no tip is loaded yet; only its text waits for the
    // data.
    EXPECT_TRUE(Shown("Tips"));
    EXPECT_FALSE(Shown("WorldLine"));
    EXPECT_FALSE(panel->WorldLineShown());

    History().AddChatHistoryItem(Received(ChatLogic::World, "Herald", "the market opens at dusk"));
    view->RefreshPegionPanel(); // as on event 69
    // The same text object serves all the posts below, so this reference stays good across the
    // refreshes.
    auto& line = Get<VqGUI::ZqTextRich>("WorldText");
    EXPECT_TRUE(Shown("WorldLine"));
    EXPECT_FALSE(Shown("Tips"));
    EXPECT_TRUE(panel->WorldLineShown());
    EXPECT_TRUE(line.EmotionEnabled);
    EXPECT_NE(line.get_text().find("the market opens at dusk"), std::string::npos) << line.get_text();

    // A later post replaces it; the line's links are those of the post it shows.
    const size_t links = line.LinkInfos().size();
    // Writes "post 0" to "post 3", so the line must end on "post 3".
    for (int i = 0; i < 4; ++i)
    {
        History().AddChatHistoryItem(Received(ChatLogic::World, "Herald", "post " + std::to_string(i)));
        view->RefreshPegionPanel(); // as on event 69
    }
    EXPECT_NE(line.get_text().find("post 3"), std::string::npos);
    // This word was in the first post, so finding it would mean that new text is appended, not put
    // in place of the old.
    EXPECT_EQ(line.get_text().find("market"), std::string::npos);
    EXPECT_EQ(line.LinkInfos().size(), links);

    // With posts stored, the next online Init shows the newest one at once.
    view->Init(nullptr, false);
    EXPECT_TRUE(Shown("WorldLine"));
    EXPECT_FALSE(Shown("Tips"));
}
} // namespace
} // namespace MainViewPartsTests
