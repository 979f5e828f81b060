// The pigeon composer's rules: the byte limit in the game's code page, the one link, the booth
// number, who can afford a pigeon and what it costs, the order of the send checks, the message
// that goes out and how the world channel reads it back, and the overlay of a scrolled input.
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/PigeonSend.h"
#include "game/GameLogic/SocialData.h"
#include "game/Network/StructMsg/PigeonText.h"
#include "game/VqGUI/Social/PigeonComposer.h"
#include "game/VqGUI/Social/SocialTexts.h"

#include <gtest/gtest.h>

namespace
{
using GameContent::Config::StrDefConfig;
using GameLogic::PigeonSend;
using VqGUI::Social::PigeonComposer;
using VqGUI::Social::PigeonHero;
namespace Tips = VqGUI::Social::PigeonTips;

// Two bytes each in the code page, one UTF-16 unit each.
const std::string kWide = "\xE4\xB8\xAD"; // U+4E2D

// The callers use this to reach an exact length: 40 copies of kWide are 120 bytes in UTF-8 but 80
// in the code page, which is the length the composer counts.
std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A hero who passes each send check, so that a test changes just the field it is about. Level 60
// lies between the two level limits tested below: 50 to send at all and 70 for free pigeons.
// ReadBack expects the user id 77 as the sender, so the two numbers must change together.
PigeonHero RichHero()
{
    PigeonHero hero;
    hero.level = 60;
    hero.vipLevel = 1;
    hero.money = 100;
    hero.tokenMoney = 100;
    hero.userId = 77;
    return hero;
}

// The composer writes its picked link into the PigeonSend it was built on, so the tests look at
// both: the text in the composer, the link's record in data. The config strings are shared by the
// whole process and are reset before and after each test, so none leaks into the next.
class PigeonComposerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StrDefConfig::ResetForTests();
        StrDefConfig::SetStr(Tips::kBoothLinkFormat, "Booth {0}");
    }
    void TearDown() override { StrDefConfig::ResetForTests(); }

    // The world channel's record of a sent pigeon, as the talk handler files it.
    static std::vector<GameLogic::SpecialTextIndexInfo> ReadBack(const std::string& pending,
                                                                 std::string* shown = nullptr)
    {
        uint64_t sender = 0;
        std::string body;
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function that
        // returns a vector cannot do.
        EXPECT_TRUE(Network::StructMsg::ParsePigeonText(pending, sender, body)) << pending;
        EXPECT_EQ(sender, 77u);
        GameLogic::ChatHistoryItem item;
        item.ChannelType = GameLogic::ChatHistoryItem::kWorldChannel;
        item.SenderName = "Aria";
        item.ContentText = body;
        std::vector<GameLogic::SpecialTextIndexInfo> records;
        // ParseText both returns the text and fills the records. LinkMarkup below needs the two
        // together, so they must come from the same call.
        const std::string text = GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::ContentOnly,
                                                                       &item, records, std::string());
        if (shown != nullptr)
            *shown = GameLogic::ChatHistoryItem::LinkMarkup(text, 0, records);
        std::vector<GameLogic::SpecialTextIndexInfo> links;
        // Enemies, creatures and booths come back under the kind Item too and differ only in
        // ItemKind, so this filter keeps a picked link of whichever type the tests send.
        for (const auto& r : records)
            if (r.kind == GameLogic::SpecialTextIndexInfo::Kind::Item)
                links.push_back(r);
        return links;
    }

    // Must stay above the composer: members are constructed in the order of declaration, and the
    // composer is built on this object.
    PigeonSend data;
    PigeonComposer composer{data};
};

// The typing check and the send check draw the line differently. Typing refuses a character once
// the text already has 80 bytes; sending refuses a text of more than 80.
TEST_F(PigeonComposerTest, TypingStopsAtEightyBytesOfTheCodePageNotAtEightyCharacters)
{
    struct Case
    {
        const char* what;
        std::string current;
        char16_t added;
        char16_t kept;
        int tip;
    };
    // The lengths follow from two bytes for each wide character: 40 make 80 and leave no room, 39
    // make 78 and a wide one fills the input to exactly 80. 79 bytes and a wide one reach 81 and
    // still pass, since only the text before the character is measured. A kept value of 0 means
    // that the character is dropped, which happens with a tip at the limit and without one for
    // unusable characters.
    const Case cases[] = {
        {"79 bytes take one more", std::string(79, 'a'), u'b', u'b', 0},
        {"80 bytes take none", std::string(80, 'a'), u'b', 0, Tips::kTooLong},
        {"40 wide characters are 80 bytes", Repeat(kWide, 40), u'b', 0, Tips::kTooLong},
        {"39 wide characters take a wide one", Repeat(kWide, 39), u'\u4E2D', u'\u4E2D', 0},
        {"the check runs before the character", std::string(79, 'a'), u'\u4E2D', u'\u4E2D', 0},
        {"a tag opener becomes its look-alike", "", u'<', GameLogic::ChatMarkup::kTypedTagOpenLookAlikeUnit, 0},
        {"a marker opener becomes its look-alike", "", u'{', GameLogic::ChatMarkup::kTypedMarkerOpenLookAlikeUnit, 0},
        {"a marker closer becomes its look-alike", "", u'}', GameLogic::ChatMarkup::kTypedMarkerCloseLookAlikeUnit, 0},
        {"a control character is dropped", "", u'\x01', 0, 0},
        {"half a surrogate pair is dropped", "", u'\xD83D', 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value that no case expects, so a ValidateInput that leaves the tip unwritten
        // fails even where the expected tip is 0.
        int tip = -1;
        EXPECT_EQ(composer.ValidateInput(c.current, c.added, tip), c.kept) << c.what;
        EXPECT_EQ(tip, c.tip) << c.what;
    }

    // 79 bytes and a wide character pass the typing check and are refused when sent.
    composer.text = std::string(79, 'a') + kWide;
    EXPECT_EQ(composer.PlanSend(RichHero()).tip, Tips::kTooLong);
    // 78 + 2 = 80 bytes, the longest text that can be sent.
    composer.text = std::string(78, 'a') + kWide;
    EXPECT_EQ(composer.PlanSend(RichHero()).tip, 0);
}

// Whether a link still exists is decided by the text: the link counts as deleted as soon as its
// whole name is no longer found there, though its record is still in data until the next AddLink.
TEST_F(PigeonComposerTest, OneLinkAtATimeAndADeletedLinkIsReplaced)
{
    composer.text = "see ";
    EXPECT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 9, "Rex", 0xFF0000), 0);
    EXPECT_EQ(composer.text, "see Rex");
    // A second link while the first is there.
    EXPECT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ITEM, 5, "Sword", 0xFFFFFF), Tips::kSecondLink);
    EXPECT_EQ(composer.text, "see Rex");
    ASSERT_TRUE(data.GetPigeonSignInfo());
    EXPECT_EQ(data.GetPigeonSignInfo()->signText, "Rex");

    // The player deletes the link's text: the next link takes its place.
    composer.text = "see R";
    // "see R" no longer holds "Rex", so the enemy's record gives way to the item's. The new name
    // goes straight onto the end of what is left, with no space between.
    EXPECT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ITEM, 5, "Sword", 0xFFFFFF), 0);
    EXPECT_EQ(composer.text, "see RSword");
    ASSERT_EQ(data.SignInfos().size(), 1u);
    EXPECT_EQ(data.SignInfos()[0].signType, GameLogic::PIGEON_MSG_INFO_ITEM);
    EXPECT_EQ(data.SignInfos()[0].signId, 5);
    EXPECT_EQ(composer.linkCount, 1);

    // The link's text typed a second time is refused at send, with the same tip.
    composer.text = "see RSword and Sword";
    // "Sword" now occurs twice while one record exists, so the text does not tell which of the two
    // is the link.
    EXPECT_EQ(composer.PlanSend(RichHero()).tip, Tips::kSecondLink);

    // A link that would pass 80 bytes is refused and not recorded.
    PigeonSend other;
    PigeonComposer full(other);
    // 78 bytes and the three of "Rex" make 81. A composer of its own keeps the link picked above
    // from deciding the result.
    full.text = std::string(78, 'a');
    EXPECT_EQ(full.AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 1, "Rex", 0xFF0000), Tips::kTooLong);
    EXPECT_FALSE(other.GetPigeonSignInfo());
    EXPECT_EQ(full.linkCount, 0);
}

TEST_F(PigeonComposerTest, BoothNumbersOneToNinetyEightWithANavigationEntryBecomeLinks)
{
    const auto everyBooth = [](int) { return true; };
    struct Case
    {
        std::string number;
        bool navigation;
        int tip;
        std::string text; // after the call, from an empty input
    };
    // The whole string has to be a number from 1 to 98, so "7x" is out of range and not read as 7.
    // A number in range without a navigation entry, here 50, gives neither a tip nor a link.
    const Case cases[] = {
        {"1", true, 0, "Booth 1"},           {"98", true, 0, "Booth 98"}, {"99", true, Tips::kBoothRange, ""},
        {"", true, Tips::kBoothEmpty, ""},   {"50", false, 0, ""},        {"-3", true, Tips::kBoothRange, ""},
        {"7x", true, Tips::kBoothRange, ""},
    };
    for (const Case& c : cases)
    {
        PigeonSend fresh;
        PigeonComposer pad(fresh);
        // Naming std::function on one branch gives the two different lambda types a common type
        // for the conditional.
        const int tip = pad.SetBoothNumber(
            c.number, c.navigation ? std::function<bool(int)>(everyBooth) : [](int) { return false; });
        EXPECT_EQ(tip, c.tip) << c.number;
        EXPECT_EQ(pad.text, c.text) << c.number;
        // The text and the record go together: a refused number must leave neither behind.
        EXPECT_EQ(fresh.GetPigeonSignInfo().has_value(), !c.text.empty()) << c.number;
        if (!c.text.empty())
        {
            EXPECT_EQ(fresh.GetPigeonSignInfo()->signType, GameLogic::PIGEON_MSG_INFO_BOOTH);
            // Reached only for cases that made a link; std::stoi would throw on the empty number.
            EXPECT_EQ(fresh.GetPigeonSignInfo()->signId, std::stoi(c.number));
        }
    }
}

TEST_F(PigeonComposerTest, WhoCanAffordAPigeonAndWhatTheConfirmationSaysItCosts)
{
    struct Case
    {
        const char* what;
        uint32_t level, vip, money, token;
        int timesByToken, vipFree;
        int tip, costLine;
    };
    // A pigeon costs 5: money 4 is refused and 5 is accepted. Free pigeons need VIP and level 70,
    // so the hero at 69 falls back to his money, which is 0. Token money needs a token pigeon
    // left, except at VIP 4, where 5 token money is enough without one and the plan carries the
    // kCostMoney line.
    const Case cases[] = {
        {"no free, no token pigeons, money 4", 60, 3, 4, 10, 0, 0, Tips::kNotAffordable, 0},
        {"one token pigeon left pays with token money", 60, 3, 4, 10, 1, 0, 0, Tips::kCostToken},
        {"money alone pays", 60, 3, 5, 0, 0, 0, 0, Tips::kCostMoney},
        {"a token pigeon left but no token money: money", 60, 3, 5, 4, 1, 0, 0, Tips::kCostMoney},
        {"free pigeons of a VIP hero at 70", 70, 3, 0, 0, 0, 2, 0, Tips::kCostFree},
        {"free pigeons do not count below 70", 69, 3, 0, 0, 0, 2, Tips::kNotAffordable, 0},
        {"free pigeons do not count without VIP", 70, 0, 0, 0, 0, 2, Tips::kNotAffordable, 0},
        {"VIP 4 pays with token money without token pigeons", 60, 4, 0, 5, 0, 0, 0, Tips::kCostMoney},
        {"VIP 4 with nothing", 60, 4, 4, 4, 0, 0, Tips::kNotAffordable, 0},
    };
    for (const Case& c : cases)
    {
        // The counts of free and token pigeons live in PigeonSend, so each case gets a new one.
        PigeonSend fresh;
        fresh.SetPigeonTimesByToken(c.timesByToken);
        fresh.SetVipFreePigeonTimes(c.vipFree);
        PigeonComposer send(fresh);
        send.text = "hello";
        PigeonHero hero = RichHero();
        hero.level = c.level;
        hero.vipLevel = c.vip;
        hero.money = c.money;
        hero.tokenMoney = c.token;
        const PigeonComposer::SendPlan plan = send.PlanSend(hero);
        EXPECT_EQ(plan.tip, c.tip) << c.what;
        EXPECT_EQ(plan.costLine, c.costLine) << c.what;
        // A refused plan carries no message, so there is nothing to send by mistake; its cost line
        // stays 0.
        EXPECT_EQ(plan.pendingText.empty(), c.tip != 0) << c.what;
    }
}

// Each step removes the cause of the tip before it and leaves the level at 49. The level tip may
// therefore show only when nothing else is wrong. Moving the level check forward would change the
// earlier expectations.
TEST_F(PigeonComposerTest, TheLevelIsCheckedAfterMoneyEmptinessLengthAndTheDuplicate)
{
    PigeonHero low = RichHero();
    low.level = 49;
    PigeonHero poorLow = low;
    poorLow.money = 0;
    poorLow.tokenMoney = 0;
    composer.text = "";
    EXPECT_EQ(composer.PlanSend(poorLow).tip, Tips::kNotAffordable);
    EXPECT_EQ(composer.PlanSend(low).tip, Tips::kEmpty);
    composer.text = std::string(81, 'a');
    EXPECT_EQ(composer.PlanSend(low).tip, Tips::kTooLong);
    composer.text = "x";
    ASSERT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 3, "Rex", 0xFF0000), 0);
    // The text is now "xRexRex", with the link's name in it twice.
    composer.text += "Rex";
    EXPECT_EQ(composer.PlanSend(low).tip, Tips::kSecondLink);
    // Setting the text by hand leaves the link's record in place; with one "Rex" left the
    // duplicate is gone and the level is what remains.
    composer.text = "xRex";
    EXPECT_EQ(composer.PlanSend(low).tip, Tips::kLevelTooLow);
    low.level = 50;
    EXPECT_EQ(composer.PlanSend(low).tip, 0);
}

// The typed text is assigned directly and never passes ValidateInput, so its braces and angle
// brackets are still real ones when PlanSend gets them. This covers text that reached the input by
// a way other than typing.
TEST_F(PigeonComposerTest, APigeonWithOneLinkReadsBackAsThatLinkAndTypedMarkersAsText)
{
    struct Case
    {
        const char* what;
        GameLogic::PIGEON_MSG_INFO_TYPE type;
        int32_t id;
        int32_t colour;
        int colourType;
    };
    // The last number is the colour's type as GetPigeonLinkColorType gives it, or -1 for a colour
    // that is not in the table.
    const Case cases[] = {
        {"an item in a table colour", GameLogic::PIGEON_MSG_INFO_ITEM, 1234, 0x0080FF, 2},
        {"an item in another colour", GameLogic::PIGEON_MSG_INFO_ITEM, 1234, 0x123456, -1},
        {"a creature", GameLogic::PIGEON_MSG_INFO_MONSTER, 88, 0xFFC71A, 6},
        {"a booth", GameLogic::PIGEON_MSG_INFO_BOOTH, 12, 0xFFFFFF, 0},
        {"an enemy", GameLogic::PIGEON_MSG_INFO_ENEMY, 4001, 0xFF0000, 3},
    };
    for (const Case& c : cases)
    {
        PigeonSend fresh;
        PigeonComposer send(fresh);
        // Typed: a forged marker, a forged widget link and the link names' brackets.
        send.text = "{i:0:5:1:Fake} <a href=0>x</a> <#y#> ";
        ASSERT_EQ(send.AddLink(c.type, c.id, "Sword", c.colour), 0) << c.what;
        send.text += " ok";
        const PigeonComposer::SendPlan plan = send.PlanSend(RichHero());
        ASSERT_EQ(plan.tip, 0) << c.what;
        std::string shown;
        const std::vector<GameLogic::SpecialTextIndexInfo> links = ReadBack(plan.pendingText, &shown);
        // A forged marker that survived would be read as a second item. ASSERT stops here because
        // links[0] is read next.
        ASSERT_EQ(links.size(), 1u) << c.what << ": " << plan.pendingText;
        EXPECT_EQ(links[0].ItemKind, c.type) << c.what;
        EXPECT_EQ(links[0].ItemId, static_cast<uint32_t>(c.id)) << c.what;
        EXPECT_EQ(links[0].ItemColourType, c.colourType) << c.what;
        EXPECT_EQ(links[0].ItemName, "Sword") << c.what;
        // One widget link in what the entry shows: the picked one.
        size_t tags = 0;
        // Each search starts one past the last hit, so all openings are counted, the typed one
        // included if it got through.
        for (size_t at = shown.find("<a href="); at != std::string::npos; at = shown.find("<a href=", at + 1))
            ++tags;
        EXPECT_EQ(tags, 1u) << c.what << ": " << shown;
        // The display of the confirmation decorates the link.
        EXPECT_NE(plan.display.find(VqGUI::Social::FillFormat(VqGUI::Social::kLinkDecoration, {"Sword"})),
                  std::string::npos)
            << c.what;
    }
}

TEST_F(PigeonComposerTest, ALinkNameFromTheServerCannotCloseItsMarkerOrOpenATag)
{
    composer.text = "";
    // Left as it is, the first brace would end the enemy's marker after "R", the rest would open a
    // marker of its own, and "<b>" would reach the widget as a tag.
    ASSERT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 3, "R}{l:1:2:x}<b>", 0xFF0000), 0);
    const PigeonComposer::SendPlan plan = composer.PlanSend(RichHero());
    ASSERT_EQ(plan.tip, 0);
    std::string shown;
    const auto links = ReadBack(plan.pendingText, &shown);
    ASSERT_EQ(links.size(), 1u) << plan.pendingText;
    EXPECT_EQ(links[0].ItemId, 3u);
    EXPECT_EQ(shown.find("<b>"), std::string::npos) << shown;
}

TEST_F(PigeonComposerTest, TheOverlayDecoratesOnlyTheVisiblePartOfTheLink)
{
    composer.text = "hi ";
    ASSERT_EQ(composer.AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 3, "Rexford", 0xFF0000), 0);
    composer.text += " now";
    // Builds the expected text from the same format as the overlay, so a change of the decoration
    // does not break these cases.
    const auto deco = [](const std::string& part)
    { return VqGUI::Social::FillFormat(VqGUI::Social::kLinkDecoration, {part}); };
    struct Case
    {
        const char* what;
        std::string shown;
        std::string overlay;
    };
    // Each shown text is an end piece of "hi Rexford now", as an input scrolled to the right shows
    // it. In "ford now" the link's first three letters are out of view, so just "ford" is
    // decorated.
    const Case cases[] = {
        {"everything shown", "hi Rexford now", "hi " + deco("Rexford") + " now"},
        {"scrolled into the link", "ford now", deco("ford") + " now"},
        {"scrolled to the link's start", "Rexford now", deco("Rexford") + " now"},
        {"only the text after the link", "now", "now"},
        {"part of the text before it", "i Rexford now", "i " + deco("Rexford") + " now"},
    };
    for (const Case& c : cases)
    {
        const PigeonComposer::Overlay overlay = composer.BuildOverlay(c.shown);
        EXPECT_EQ(overlay.overlay, c.overlay) << c.what;
        // lastShown keeps the raw shown text, without the decoration.
        EXPECT_EQ(overlay.lastShown, c.shown) << c.what;
    }
    // Without a link the overlay mirrors the text, neutralised.
    PigeonSend none;
    PigeonComposer plain(none);
    plain.text = "a<b";
    EXPECT_EQ(plain.BuildOverlay("a<b").overlay,
              std::string("a") + GameLogic::ChatMarkup::kTypedTagOpenLookAlike + "b");
}

// The two lookups are not exact inverses: type 7 gives 0xFFFFFF, but that colour gives type 0. A
// colour has to match exactly, so 0xFFFFFE has no type.
TEST(PigeonSendTest, LinkColoursAndTheirTypes)
{
    PigeonSend data;
    EXPECT_EQ(data.GetPigeonLinkColor(3), 0xFF0000);
    EXPECT_EQ(data.GetPigeonLinkColor(7), 0xFFFFFF);
    EXPECT_EQ(data.GetPigeonLinkColorType(0xFFC71A), 6);
    EXPECT_EQ(data.GetPigeonLinkColorType(0xFFFFFF), 0);
    EXPECT_EQ(data.GetPigeonLinkColorType(0xFFFFFE), -1);
    // The table already answered before this call; filling it again must leave the types as they
    // were.
    data.InitPigeonLinkColor();
    EXPECT_EQ(data.GetPigeonLinkColorType(0x0080FF), 2);
    EXPECT_FALSE(data.GetPigeonSignInfo());
    data.AddPigeonSignInfo(GameLogic::PIGEON_MSG_INFO_BOOTH, 4, "Booth 4", 0xFFFFFF);
    data.AddPigeonSignInfo(GameLogic::PIGEON_MSG_INFO_ENEMY, 5, "Rex", 0xFF0000);
    ASSERT_TRUE(data.GetPigeonSignInfo());
    // With two records added directly, the later one is the one that counts.
    EXPECT_EQ(data.GetPigeonSignInfo()->signId, 5);
    data.Clear();
    EXPECT_FALSE(data.GetPigeonSignInfo());
}

TEST(SocialTextsTest, FormatsFillTheirPlaceholdersAndNothingElse)
{
    using VqGUI::Social::FillFormat;
    // D2 pads to two digits: "3" becomes "03" and "14" stays.
    EXPECT_EQ(FillFormat("{0:D2}-{1:D2}", {"3", "14"}), "03-14");
    // An inserted value is not scanned again, so a player's text that contains "{0}" cannot pull
    // in another argument.
    EXPECT_EQ(FillFormat("<#{0}#>{1}", {"77", "{1} {0}"}), "<#77#>{1} {0}");
    // An index without an argument, a name that is no number and an unclosed brace all stay as
    // written.
    EXPECT_EQ(FillFormat("{2} {x} {", {"a"}), "{2} {x} {");
}
} // namespace
