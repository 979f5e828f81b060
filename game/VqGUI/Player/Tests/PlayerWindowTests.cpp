// The player window: the hero's attributes by profession and element, another player's sheet
// and its deadlines, and the section refreshes of event 97.
#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/EnumSubDlg.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/SynMemberData.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/MainView/AvatarCullCtrler.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/Player/WndPlayer.h"
#include "game/VqGUI/Resource/IniTableResource.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "game/VqGUI/Testing/BridgeRecorder.h"
#include "game/VqGUI/Testing/EventBusRecorder.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace GameWindowTesting;
using VqGUI::Player::WndPlayer;

// Names of the Text objects under the sheet. SetUp builds one object per name and looks it up
// again by the same string, so a name changed here must change in the wiring below too.
const char* const kTexts[] = {"Title", "Rank", "Battle", "Legion",  "MemberTitle", "Mate",         "Family",
                              "Life",  "Mana", "Attack", "Defence", "MagicAttack", "MagicDefence", "Element"};

// Fixture that builds a small player window by hand: a sheet with its texts and a player panel, a
// test hero, a recorder for sent messages and a rig for the dialogs. The tests call the window's
// refresh methods and read the texts back.
class PlayerWindowTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        VqGUI::Player::RegisterPlayerWindowClasses(GameScriptImage());
        hero = std::make_unique<TestHero>();
        bridge = std::make_unique<BridgeRecorder>();
        rig = std::make_unique<DialogRig>();
        // The second argument is the number of values the text takes: two for life and mana, which
        // show current and maximum, one for the rest. It has to agree with the arguments the
        // window passes, as in "(7,9)" for mana.
        for (int id : {30420, 30421, 30423, 30424, 30425, 30426, 30427, 30428, 30429, 30430, 30433})
            strings->Set(id, id == 30420 || id == 30421 ? 2 : 1);
        // These texts are shown as they stand, without values: both titles, the no-mana text, the
        // no-element text and the no-name text.
        strings->Set(30422).Set(30431).Set(30432).Set(30447).Set(30448);
        VqGUI::MainView::RegisterMainViewClasses(GameScriptImage());
        std::string description = "Sheet: size=700x1000\n";
        for (const char* name : kTexts)
            description += std::string("  ") + name + ": Text\n";
        // Grey starts inactive and Colour active, so the panel test can tell which of the two
        // pictures is shown.
        description += "  PlayerPanel: size=700x120\n"
                       "    Name: Text\n"
                       "    Avatar: size=90x90\n"
                       "      Colour: Image\n"
                       "      Grey: Image -inactive\n";
        Build(description);
        AttachGame<VqGUI::MainView::AvatarCullCtrler>("Avatar", [](VqGUI::MainView::AvatarCullCtrler&) {});
        AttachGame<VqGUI::MainView::PlayerPanelCtrler>("PlayerPanel", [](VqGUI::MainView::PlayerPanelCtrler&) {});
        // The source records the path and gives no sprite back, so the tests check which head was
        // asked for and need no picture files.
        AppLogic::Frame::SetSpriteSourceForTests(
            [this](const std::string& path) -> OrvaneEngine::Sprite*
            {
                headsAsked.push_back(path);
                return nullptr;
            });
        // The grids, their containers and the character picture are not wired, so these tests
        // cover the texts, the panel and the deadlines, not the layout of the equipment columns.
        AttachGame<WndPlayer>("Sheet",
                              [&](WndPlayer& w)
                              {
                                  auto t = [&](const char* name) { return &Get<OrvaneEngine::UI::Text>(name); };
                                  w.titleText = t("Title");
                                  w.rankText = t("Rank");
                                  w.battleText = t("Battle");
                                  w.legionText = t("Legion");
                                  w.memberTitleText = t("MemberTitle");
                                  w.mateText = t("Mate");
                                  w.familyText = t("Family");
                                  w.lifeText = t("Life");
                                  w.manaText = t("Mana");
                                  w.attackText = t("Attack");
                                  w.defenceText = t("Defence");
                                  w.magicAttackText = t("MagicAttack");
                                  w.magicDefenceText = t("MagicDefence");
                                  w.elementText = t("Element");
                                  w.playerPanel = &Get<VqGUI::MainView::PlayerPanelCtrler>("PlayerPanel");
                              });
    }
    void TearDown() override
    {
        // The source holds a pointer to this fixture, so it has to go before the fixture does.
        AppLogic::Frame::SetSpriteSourceForTests(nullptr);
        // The helpers go in the reverse order of their creation, and before the base class takes
        // down the host they were built on.
        rig.reset();
        bridge.reset();
        hero.reset();
        GameWindowHost::TearDown();
    }
    WndPlayer& Window() { return Get<WndPlayer>("Sheet"); }
    std::string TextOf(const char* name) { return Get<OrvaneEngine::UI::Text>(name).get_text(); }
    // The same hero record the window reads through the game manager, so a value set here shows at
    // the next refresh.
    static GameLogic::HeroData& Hero() { return Singleton<GameLogic::GameManager>::Instance()->GetHeroData(); }

    std::unique_ptr<TestHero> hero;
    std::unique_ptr<BridgeRecorder> bridge;
    std::unique_ptr<DialogRig> rig;
    // The head pictures the window asked for, in order.
    std::vector<std::string> headsAsked;
};

// The sheet's panel shows the character's head: the hero's look, or the viewed player's, from
// 10000 up, in colour.
TEST_F(PlayerWindowTest, ThePanelShowsTheHeadOfTheHerosOrTheViewedPlayersLook)
{
    hero->Profession(10);
    // Look 7 plus the base of 10000 gives head 10007, found in folder 0.
    Hero().HeroUserInfo->dwLookFace = 7;
    Window().Flush();
    ASSERT_FALSE(headsAsked.empty());
    EXPECT_EQ(headsAsked.front(), "group/gui/head/0/10007.png");
    EXPECT_TRUE(Object("Colour").IsActive());
    EXPECT_FALSE(Object("Grey").IsActive());
    // Forgetting the hero's request makes the next front entry the first one made for the viewed
    // player.
    headsAsked.clear();
    Hero().GetDummy().Name = "Other";
    // Look 123456 plus 10000 gives head 133456, and the expected folder changes from 0 to 1.
    Hero().GetDummy().LookFace = 123456;
    Window().FlushNetwork(0);
    ASSERT_FALSE(headsAsked.empty());
    EXPECT_EQ(headsAsked.front(), "group/gui/head/1/133456.png");
}

TEST_F(PlayerWindowTest, TheHerosAttributesFollowTheProfessionAndTheLargestElement)
{
    // One profession with the mana text expected for it and whether its magic attack must read
    // zero.
    struct Case
    {
        uint32_t profession;
        std::string mana;
        bool noMagicAttack;
    };
    // Profession 10 is the ordinary case, 20 shows a text in place of the mana numbers, and 50
    // keeps its mana but has no magic attack.
    const Case cases[] = {
        {10, FakeText(30421, 0) + "(7,9)", false},
        {20, FakeText(30422, 0), false},
        {50, FakeText(30421, 0) + "(7,9)", true},
    };
    Hero().SetMana(7);
    Hero().SetMaxMana(9);
    // Talent index 11 is added to the magic attack. With 40 there, the "(0)" of profession 50 must
    // come from the rule for that profession and not from a hero without any bonus.
    Hero().SetTalenAddattr(11, 40);
    for (const Case& c : cases)
    {
        hero->Profession(c.profession);
        Window().Flush();
        EXPECT_EQ(TextOf("Mana"), c.mana) << c.profession;
        const std::string magic = TextOf("MagicAttack");
        if (c.noMagicAttack)
            EXPECT_EQ(magic, FakeText(30425, 0) + "(0)") << c.profession;
        else
            EXPECT_NE(magic, FakeText(30425, 0) + "(0)") << c.profession;
        EXPECT_EQ(TextOf("Title"), FakeText(30447, 0));
    }
    // No element at all; then the third element kind the largest.
    EXPECT_EQ(TextOf("Element"), FakeText(30431, 0));
    // Index 25 feeds the element of kind 2, whose text is the third in the window's table, 30429,
    // with the value 12.
    Hero().SetTalenAddattr(25, 12);
    Window().FlushAttr();
    EXPECT_EQ(TextOf("Element"), FakeText(30429, 0) + "(12)");
    // The hero's sheet asks for the best battle and the talent additions.
    EXPECT_EQ(bridge->ids.size(), 6u);
}

TEST_F(PlayerWindowTest, AnotherPlayerEmptiesTheAttributesAndShowsItsOwnRecord)
{
    hero->Profession(10);
    // The hero has a mate here and the viewed player has none, so the hero's name left on the
    // sheet would fail the check of the Mate text.
    Hero().HeroMate = "HeroMate";
    Window().Flush();
    // The attributes must be filled first, or finding them empty later would prove nothing.
    EXPECT_FALSE(TextOf("Life").empty());
    GameLogic::Dummy& viewed = Hero().GetDummy();
    viewed.Name = "Other";
    viewed.MateName = "";
    viewed.FamilyText = "Clan";
    viewed.LegionName = "Wolves";
    viewed.BestBattleLev = 8;
    Window().FlushNetwork(0);
    EXPECT_EQ(Window().PlayerType(), WndPlayer::eType::Other);
    for (const char* name : {"Life", "Mana", "Attack", "Defence", "MagicAttack", "MagicDefence", "Element"})
        EXPECT_EQ(TextOf(name), "") << name;
    EXPECT_EQ(TextOf("Title"), FakeText(30448, 0));
    EXPECT_EQ(TextOf("Mate"), FakeText(30432, 0));
    EXPECT_EQ(TextOf("Family"), "Clan");
    EXPECT_EQ(TextOf("Legion"), "Wolves");
    EXPECT_EQ(TextOf("Battle"), FakeText(30433, 0) + "(8)");
    // It asks for the viewed player's details by name.
    const auto names = bridge->Sent<CppMsg::CppMsgName>();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back()->usType, 30u);
}

// The hero's member title: the legion's title set at the rank of the hero's own member entry;
// without the entry or the legion's attributes none.
TEST_F(PlayerWindowTest, TheHerosMemberTitleComesFromTheLegionsTitleSetAndItsOwnEntry)
{
    // The class is registered just when the image lacks it, so an earlier registration is not
    // repeated.
    if (mono_class_from_name(GameScriptImage(), "", "SynMemberTitleResource") == nullptr)
        VqGUI::Resource::SynMemberTitleResource::Register(GameScriptImage());
    // The reader ignores the path and returns the same small table for each request. Its section
    // number is the title set and its keys are the ranks.
    VqGUI::Resource::IniTableResource::SetReaderForTests(
        [](const std::string&) -> std::optional<std::vector<uint8_t>>
        {
            const std::string text = "[TitleSet2]\n1=Captain\n3=Scout\n";
            return std::vector<uint8_t>(text.begin(), text.end());
        });
    hero->Profession(10);
    Hero().HeroName = "Hero";
    GameLogic::GameManager& game = *Singleton<GameLogic::GameManager>::Instance();
    Window().Flush();
    EXPECT_EQ(TextOf("MemberTitle"), "") << "no legion";
    game.GetSyndicateData().m_AttrInfo = std::make_shared<GameLogic::SyndicateAttrInfo>();
    game.GetSyndicateData().m_AttrInfo->ucMemberTitle = 2;
    // This member's rank would give "Captain", so a window that took the wrong entry would show a
    // title where none is expected.
    GameLogic::SynMember other;
    other.Name = "Mira";
    other.m_Rank = 1;
    game.GetSynMemberData().UpdateSynList(other);
    Window().Flush();
    EXPECT_EQ(TextOf("MemberTitle"), "") << "the hero has no entry";
    GameLogic::SynMember own;
    // The name must equal HeroName, since the window finds the hero's entry by it. Title set 2 at
    // rank 3 then reads "Scout".
    own.Name = "Hero";
    own.m_Rank = 3;
    game.GetSynMemberData().UpdateSynList(own);
    Window().Flush();
    EXPECT_EQ(TextOf("MemberTitle"), "Scout");
    // The game manager and the table reader outlive this test's locals, so what was put into them
    // is taken out again. The checks above are EXPECTs, which let the test run on to here when
    // they fail.
    game.GetSynMemberData().Reset();
    game.GetSyndicateData().m_AttrInfo.reset();
    VqGUI::Resource::IniTableResource::SetReaderForTests(nullptr);
}

// The details' answer refreshes the shown window with section 0, as the query did: the window
// asks once per player and showing, never again on its own answer.
TEST_F(PlayerWindowTest, TheAnswerToTheDetailsQueryDoesNotAskAgain)
{
    hero->Profession(10);
    Window().Flush();
    const auto asked = [&] { return bridge->Sent<CppMsg::CppMsgName>().size(); };
    // Counting from here leaves out whatever was sent before another player was viewed.
    const size_t before = asked();
    Hero().GetDummy().Name = "Other";
    Window().FlushNetwork(0);
    EXPECT_EQ(asked(), before + 1);
    // Each pass stands for an answer that refreshes section 0 while the viewed name stays the
    // same.
    for (int answer = 0; answer < 5; ++answer)
        Window().FlushNetwork(0);
    EXPECT_EQ(asked(), before + 1);
    Hero().GetDummy().Name = "Third";
    Window().FlushNetwork(0);
    EXPECT_EQ(asked(), before + 2);
    // The viewed name is still "Third", so the extra query can come only from Leave forgetting
    // whom it had asked about.
    Window().Leave();
    Window().FlushNetwork(0);
    EXPECT_EQ(asked(), before + 3) << "a new showing asks again";
}

TEST_F(PlayerWindowTest, SectionThreeSwitchesToTheMainViewAndHiddenWindowsIgnoreEvents)
{
    hero->Profession(10);
    Window().Flush();
    // Sent as an event rather than called directly, so the listener added in Awake is tested as
    // well.
    BroadcastIntEvent(MessageName::PlayerWindowChanged, 3);
    EXPECT_TRUE(rig->IsShown(AppLogic::EnumSubDlg::GameMain));

    Hero().GetDummy().Name = "Other";
    // Section 0 would turn the window to the other player if it were handled, so a type that is
    // still Hero shows that the hidden window ignored it.
    Object("Sheet").Deactivate(Orvane::kNormalDeactivate);
    BroadcastIntEvent(MessageName::PlayerWindowChanged, 0);
    EXPECT_EQ(Window().PlayerType(), WndPlayer::eType::Hero);
}

TEST_F(PlayerWindowTest, AnotherPlayersDeadlinesTickOncePerSecondAndTheHerosNot)
{
    // Makes an item whose deadline is counting down from 100, so each second that is counted takes
    // one off.
    auto timed = [](uint32_t id)
    {
        auto item = std::make_shared<GameLogic::Item>();
        item->Create(id, 1000);
        item->DeadLineStatus = GameLogic::ITEM_DEADLINE_COUNTDOWN;
        item->DeadLineTimes = 100;
        return item;
    };
    const auto viewedItem = timed(1);
    const auto heroItem = timed(2);
    // Both items sit in slot 4 of their owners, so a tick applied to the wrong owner would show.
    Hero().GetDummy().SetEquipment(4, viewedItem);
    Hero().SetEquipment(4, heroItem);

    Window().Flush();
    // Eight ticks of 0.25 make two seconds, yet neither item may move while the hero's sheet is
    // shown.
    for (int i = 0; i < 8; ++i)
        Tick(0.25f);
    EXPECT_EQ(heroItem->DeadLineTimes, 100);
    EXPECT_EQ(viewedItem->DeadLineTimes, 100);

    Window().FlushNetwork(0);
    // The two seconds above were not added to the timer, so it starts at zero here and reaches
    // 0.75, short of a step.
    for (int i = 0; i < 3; ++i)
        Tick(0.25f);
    EXPECT_EQ(viewedItem->DeadLineTimes, 100);
    // The fourth tick brings the timer to exactly 1.0, as 0.25 adds up without rounding, and that
    // is enough for a step.
    Tick(0.25f);
    EXPECT_EQ(viewedItem->DeadLineTimes, 99);
    // Two more seconds make two more steps, from 99 to 97.
    for (int i = 0; i < 8; ++i)
        Tick(0.25f);
    EXPECT_EQ(viewedItem->DeadLineTimes, 97);
    EXPECT_EQ(heroItem->DeadLineTimes, 100);
}
} // namespace
