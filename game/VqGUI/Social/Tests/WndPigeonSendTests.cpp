// The composer window on the UI host: its input kept or cleared when it opens again, the cost
// label, the booth pad's digits, and a send through the confirmation to the name message.
#include "game/VqGUI/Testing/GameWindowHost.h"

#include "game/GameLogic/Item.h"
#include "game/VqGUI/Testing/GameItemBuilder.h"

#include "GameMessages.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Social/WndPigeonSend.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace WndPigeonSendTests
{
namespace
{
using VqGUI::Social::WndBoothInput;
using VqGUI::Social::WndPigeonSend;

// Lookups go by these names. BoothPad lies under Composer, so it can be visible only while the
// composer is.
constexpr const char* kScene = "Canvas: Canvas\n"
                               "  Composer: size=700x900\n"
                               "    Input: CanvasRenderer Image InputField size=500x60\n"
                               "      InputText: CanvasRenderer Text size=480x50\n"
                               "      Overlay: CanvasRenderer Text size=480x50\n"
                               "    Cost: CanvasRenderer Text size=600x40\n"
                               "    BoothPad: size=400x400\n"
                               "      Number: CanvasRenderer Text size=200x40\n";

// Drives the composer through its static open and close calls and its button handlers. Results are
// read from three places: the labels, the dialogs' recorded lines, and sent, which collects the
// texts that would go out. The hero's data is shared through the GameManager singleton, so tests
// change it in place and then ask the window to refresh.
class WndPigeonSendTest : public GameWindowTesting::GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        // The window keeps static state between openings; without this reset, a first opening
        // would depend on the test run before.
        WndPigeonSend::ResetForTests();
        // The script image may still hold the class from an earlier test, so it is registered only
        // when the lookup finds none.
        if (mono_class_from_name(GameScriptImage(), "", "WndPigeonSend") == nullptr)
            WndPigeonSend::Register(GameScriptImage());
        for (const int id : {30525, 30529, 30530, 30531, 30532, 30534, 30535, 10077, 30066, 30067})
            strings->Set(id);
        // This string takes one value, shown in brackets after its id, as in 30533 with (2).
        strings->Set(30533, 1);
        GameLogic::HeroData& hero = Hero();
        hero.HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
        // Level 60 passes the level check for sending, and VIP 3 is just under the 4 at which the
        // cost line changes.
        hero.HeroUserInfo->ucLevel = 60;
        hero.HeroUserInfo->dwVipLevel = 3;
        hero.m_EMoney = 10;
        hero.SetHeroUserId(77);
        Build(kScene);
        // The input is given its text component by hand, before the composer is attached.
        Get<OrvaneEngine::UI::InputField>("Input").set_textComponent(&Get<OrvaneEngine::UI::Text>("InputText"));
        AttachGame<VqGUI::Social::TransParentFont>("InputText");
        pad = &AttachGame<WndBoothInput>("BoothPad");
        composer = &AttachGame<WndPigeonSend>("Composer");
        // The lambda captures the fixture, so TearDown has to remove it before the fixture is
        // gone.
        WndPigeonSend::SetSenderForTests([this](const std::string& text) { sent.push_back(text); });
        Frame();
    }
    void TearDown() override
    {
        // A focused input destroyed with the host keeps its caret's cycle alive: let it go first.
        WndPigeonSend::CloseDialg();
        Frame();
        WndPigeonSend::SetSenderForTests(nullptr);
        WndPigeonSend::ResetForTests();
        GameWindowHost::TearDown();
        // Releasing the singleton drops the hero's level, VIP and counts, so the next test starts
        // from a new one.
        Singleton<GameLogic::GameManager>::Release();
    }
    static GameLogic::HeroData& Hero() { return Singleton<GameLogic::GameManager>::Instance()->GetHeroData(); }
    OrvaneEngine::UI::InputField& Input() { return Get<OrvaneEngine::UI::InputField>("Input"); }
    std::string TextOf(const char* name) { return Get<OrvaneEngine::UI::Text>(name).get_text(); }

    WndPigeonSend* composer = nullptr;
    WndBoothInput* pad = nullptr;
    std::vector<std::string> sent;
};

TEST_F(WndPigeonSendTest, TheInputIsClearedAtTheFirstOpeningForAHeroAndKeptAfter)
{
    Input().set_text("left from before");
    WndPigeonSend::OpenDialg();
    // Text from before the first opening is dropped; the later opening for the same hero keeps
    // "hello".
    EXPECT_EQ(Input().get_text(), "");
    Input().set_text("hello");
    WndPigeonSend::CloseDialg();
    EXPECT_FALSE(Shown("Composer"));
    Frame();
    WndPigeonSend::OpenDialg();
    Frame();
    EXPECT_TRUE(Shown("Composer"));
    EXPECT_EQ(Input().get_text(), "hello");
    // Below VIP 4 the cost line counts the token-paid pigeons left; the count's event refreshes it.
    Hero().m_PigeonSend.SetPigeonTimesByToken(2);
    // Setting the count doesn't touch the label, which still shows 0 until FlushNetwork runs. The
    // literal is split after the escape because a hex escape takes in every hex digit that
    // follows, and would swallow the number.
    EXPECT_EQ(TextOf("Cost"), "\xC2\xAB"
                              "30533\xC2\xBB(0)");
    composer->FlushNetwork(0);
    EXPECT_EQ(TextOf("Cost"), "\xC2\xAB"
                              "30533\xC2\xBB(2)");
    // At VIP 4 the line switches to another string with no count, but only once FlushCur rebuilds
    // it.
    Hero().HeroUserInfo->dwVipLevel = 4;
    composer->FlushCur();
    EXPECT_EQ(TextOf("Cost"), "\xC2\xAB"
                              "30534\xC2\xBB");
}

TEST_F(WndPigeonSendTest, TheBoothPadTakesTwoDigitsWithoutALeadingZero)
{
    Handle("BoothPad").SetActive(true);
    std::vector<std::string> numbers;
    pad->onOk = [&](const std::string& number) { numbers.push_back(number); };
    // A zero as the first digit is refused, so the number stays empty; after the 9 a zero is
    // accepted.
    pad->OnNumberPress(0);
    EXPECT_EQ(pad->Digits(), "");
    pad->OnNumberPress(9);
    pad->OnNumberPress(0);
    // A third digit is refused too and leaves "90" as it was. The two refusals, this one and the
    // leading zero, account for the two tips.
    pad->OnNumberPress(1);
    EXPECT_EQ(pad->Digits(), "90");
    EXPECT_EQ(TextOf("Number"), "90");
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:\xC2\xAB"
                                                        "30535\xC2\xBB",
                                                        "tip:\xC2\xAB"
                                                        "30535\xC2\xBB"}));
    // Delete removes the last digit, so "90" becomes "9" and the 8 makes it "98".
    pad->OnDelPress();
    pad->OnNumberPress(8);
    // OK hands the digits over as text and hides the pad.
    pad->OnOk();
    EXPECT_EQ(numbers, std::vector<std::string>{"98"});
    EXPECT_FALSE(Shown("BoothPad"));
}

TEST_F(WndPigeonSendTest, ASendIsConfirmedWithItsCostAndGoesOutOnOkOnly)
{
    WndPigeonSend::OpenDialg();
    // The opening bracket is replaced by its full-width form, three bytes in UTF-8, while the
    // closing one stays as typed.
    Input().set_text("hi <all>");
    composer->BtnSend();
    ASSERT_EQ(dialogs->lines.size(), 1u);
    // The confirmation shows the message, then a line break and four cost strings joined by
    // slashes.
    EXPECT_EQ(dialogs->lines[0], "okcancel:hi \xEF\xBC\x9C"
                                 "all>\n\xC2\xAB"
                                 "30532\xC2\xBB/\xC2\xAB"
                                 "10077\xC2\xBB/\xC2\xAB"
                                 "30066\xC2\xBB/\xC2\xAB"
                                 "30067\xC2\xBB");
    ASSERT_TRUE(dialogs->okCancelCallback);
    // Result 1 declines: nothing is sent and the text stays for another try.
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult(1));
    EXPECT_TRUE(sent.empty());
    // The input's own check had put the look-alike in.
    EXPECT_EQ(Input().get_text(), "hi \xEF\xBC\x9C"
                                  "all>");
    // Result 0 confirms. The text goes out behind a prefix holding the hero's id, 77 from SetUp,
    // and the input is emptied afterwards.
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult(0));
    EXPECT_EQ(sent, std::vector<std::string>{"<#77#>hi \xEF\xBC\x9C"
                                             "all>"});
    EXPECT_EQ(Input().get_text(), "");

    // The input takes 80 bytes; a hero below level 50 is refused with a tip and nothing to confirm.
    dialogs->lines.clear();
    // One byte over the limit: the input cuts the text to 80 and gives a tip instead of refusing
    // it whole.
    Input().set_text(std::string(81, 'a'));
    EXPECT_EQ(Input().get_text(), std::string(80, 'a'));
    EXPECT_EQ(dialogs->lines, std::vector<std::string>{"tip:\xC2\xAB"
                                                       "30525\xC2\xBB"});
    dialogs->lines.clear();
    // 49 is the highest level still refused. The single tip line also proves that no confirmation
    // was opened.
    Hero().HeroUserInfo->ucLevel = 49;
    composer->BtnSend();
    EXPECT_EQ(dialogs->lines, std::vector<std::string>{"tip:\xC2\xAB"
                                                       "30529\xC2\xBB"});
}
TEST_F(WndPigeonSendTest, PickedItemsAndCreaturesGiveTheirLinkTextsAndColours)
{
    // Strings used by this test alone, for the suffixes that mark a special item or creature.
    strings->Set(30520).Set(30521);
    using GameWindowTesting::ItemBuilder;
    using VqGUI::Social::PigeonComposer;
    // The link functions return the text and write the colour through this variable, so it is
    // checked right after each call that matters.
    int32_t colour = 0;
    const auto crystal = ItemBuilder(1000200).Name("Crystal").Make(5);
    EXPECT_EQ(PigeonComposer::ItemLinkText(*crystal, colour), "Crystal");
    EXPECT_EQ(colour, 0xFFFFFF);
    // The same kind of item with its monopoly flag set gets a suffix after its name.
    const auto present =
        ItemBuilder(1000201).Name("Gift box").Set([](GameLogic::Item& i) { i.MonopolyType = 0x1; }).Make(6);
    EXPECT_EQ(PigeonComposer::ItemLinkText(*present, colour), "Gift box\xC2\xAB"
                                                              "30520\xC2\xBB");

    const auto pet = ItemBuilder(1074561).Pet(80, 300).Make(8);
    const std::string plain = PigeonComposer::PetLinkText(*pet, colour);
    EXPECT_EQ(colour, 0xFFFFFF);
    // A nonzero rank changes both results: the colour turns from white to 0xFFC71A and a suffix is
    // added. Comparing with the plain text keeps the check free of that text's wording.
    pet->DynamicRank = 1;
    const std::string ranked = PigeonComposer::PetLinkText(*pet, colour);
    EXPECT_EQ(colour, 0xFFC71A);
    EXPECT_EQ(ranked, plain + "\xC2\xAB"
                              "30521\xC2\xBB");

    // Picked, the creature becomes the one link, kind 1 with its item id.
    GameLogic::PigeonSend data;
    // The picker writes into the data it is built on, so the link is read back from data and the
    // text from the picker.
    PigeonComposer picker(data);
    ASSERT_EQ(picker.PickPet(*pet), 0);
    // The checks below dereference the link, so the test has to stop here if there is none.
    ASSERT_TRUE(data.GetPigeonSignInfo());
    EXPECT_EQ(data.GetPigeonSignInfo()->signType, GameLogic::PIGEON_MSG_INFO_MONSTER);
    EXPECT_EQ(data.GetPigeonSignInfo()->signId, 8);
    EXPECT_EQ(data.GetPigeonSignInfo()->signColor, 0xFFC71A);
    EXPECT_EQ(picker.text, ranked);
}
} // namespace
} // namespace WndPigeonSendTests
