// The chat windows' decisions: badges, typed private addresses, what a send needs, the private
// chat's time lines and texts, the partner order and what a link click does.
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Chat/ChatRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VqGUI::Chat;
using GameLogic::SpecialTextIndexInfo;

// Zero unread gives no text at all, which hides the badge, rather than "0". The exact count stands
// up to 99, and from 100 on one fixed text replaces it, so both sides of that edge are checked
// along with a far larger count.
TEST(ChatRules, BadgesShowTheCountUpToNinetyNine)
{
    EXPECT_EQ(UnreadBadgeText(0), std::nullopt);
    EXPECT_EQ(UnreadBadgeText(1), "1");
    EXPECT_EQ(UnreadBadgeText(99), "99");
    EXPECT_EQ(UnreadBadgeText(100), kUnreadOverflowText);
    EXPECT_EQ(UnreadBadgeText(5000), kUnreadOverflowText);
}

// PrivateAddressInput builds the prefix that SplitPrivateAddress takes apart, so the first cases
// check the two as a round trip. Text lacking the prefix or the separator is no address, and the
// result is empty. An empty name still counts as an address: the split does not refuse a missing
// receiver.
TEST(ChatRules, ATypedAddressSendsTheRestToThatName)
{
    const struct
    {
        const char* name;
        std::string input;
        bool addressed;
        std::string receiver, message;
    } cases[] = {
        {"address", PrivateAddressInput("Mira") + "hello", true, "Mira", "hello"},
        {"cjk name", PrivateAddressInput("\xE5\x90\x8D\xE5\xAD\x97") + "hi", true, "\xE5\x90\x8D\xE5\xAD\x97", "hi"},
        {"empty message", PrivateAddressInput("Mira"), true, "Mira", ""},
        {"no separator", "@[Mira hello", false, "", ""},
        {"separator right after the prefix", "@[]: hello", true, "", "hello"},
        {"no prefix", "Mira]: hello", false, "", ""},
        {"plain", "hello", false, "", ""},
        {"one character", "@", false, "", ""},
    };
    for (const auto& c : cases)
    {
        const auto address = SplitPrivateAddress(c.input);
        ASSERT_EQ(address.has_value(), c.addressed) << c.name;
        if (!address)
            continue;
        EXPECT_EQ(address->receiver, c.receiver) << c.name;
        EXPECT_EQ(address->message, c.message) << c.name;
    }
}

TEST(ChatRules, SendsAreRefusedWithTheirTips)
{
    EXPECT_EQ(RefuseBeforeSend("   "), kTipEmptyText);
    EXPECT_EQ(RefuseBeforeSend("hi \xF0\x9F\x98\x80"), kTipRefusedCharacters);
    EXPECT_EQ(RefuseBeforeSend("  hi  "), std::nullopt);
    const std::pair<int, std::optional<std::string>> results[] = {
        {0, std::nullopt},   {1, kTipTooLong},      {2, kTipLinkCharacters}, {3, kTipEmptyText2},
        {4, kTipNoReceiver}, {5, kTipSelfReceiver}, {6, std::nullopt},
    };
    for (const auto& [code, tip] : results)
        EXPECT_EQ(TipOfSendResult(code), tip) << code;
    // The limit is inclusive: 100 letters pass, and 101 bring back the previous text whole instead
    // of being cut to 100. A control character has the same effect; it is not stripped out.
    EXPECT_EQ(AcceptedInput(std::string(100, 'a'), "old"), std::string(100, 'a'));
    EXPECT_EQ(AcceptedInput(std::string(101, 'a'), "old"), "old");
    EXPECT_EQ(AcceptedInput("a\x07", "old"), "old");
}

TEST(ChatRules, TimeLinesSitAboveMessagesFourMinutesApart)
{
    const uint64_t ten = 1'800'000'000; // some day at a whole minute
    EXPECT_TRUE(ShowsTimeLine(0, ten)) << "the first message";
    EXPECT_FALSE(ShowsTimeLine(ten, ten + 2 * 60)) << "10:02";
    EXPECT_TRUE(ShowsTimeLine(ten + 2 * 60, ten + 12 * 60)) << "10:12";
    EXPECT_TRUE(ShowsTimeLine(ten, ten + 62 * 60)) << "an hour and two minutes later";
    // The bound is inclusive: 239 seconds hide the line and 240 show it.
    EXPECT_FALSE(ShowsTimeLine(ten, ten + 4 * 60 - 1));
    EXPECT_TRUE(ShowsTimeLine(ten, ten + 4 * 60));

    const uint64_t day = 86400;
    // The expected clock and date are built with the game's own conversion, so no time zone is
    // written into the test.
    const auto at = DateTimeEx::GetTime(ten);
    char hhmm[8];
    std::snprintf(hhmm, sizeof(hhmm), "%02d:%02d", at.Hour(), at.Minute());
    char mmdd[8];
    std::snprintf(mmdd, sizeof(mmdd), "%02d-%02d", at.Month(), at.Day());
    // At two whole days the time line puts words before the clock, and at three the date takes
    // their place. A partner row shows just one part: clock, words or date.
    EXPECT_EQ(TimeLineText(ten, ten + 3600), hhmm);
    EXPECT_EQ(TimeLineText(ten, ten + 2 * day + 5), std::string(kTwoDaysAgoText) + " " + hhmm);
    EXPECT_EQ(TimeLineText(ten, ten + 3 * day), std::string(mmdd) + " " + hhmm);
    EXPECT_EQ(PartnerTimeText(ten, ten + day + 5), hhmm);
    EXPECT_EQ(PartnerTimeText(ten, ten + 2 * day + 5), kTwoDaysAgoText);
    EXPECT_EQ(PartnerTimeText(ten, ten + 5 * day), mmdd);
}

TEST(ChatRules, PartnersShowTheMostRecentFirstAndNoOtherHeroes)
{
    // The hero's name lives in a shared singleton, so the test starts from a released one and
    // releases it again at the end. The hero reference below points into that instance and must
    // not be used after the release.
    Singleton<GameLogic::GameManager>::Release();
    std::string& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroName;
    GameLogic::ChatHistory history;
    history.GameInit();
    // The hero is switched to the record's account before filing, so each record arrives while
    // that account is the one playing.
    const auto file = [&](const std::string& account, const std::string& sender)
    {
        hero = account;
        auto item = std::make_shared<GameLogic::ChatHistoryItem>();
        item->AccountPlayerName = account;
        item->ChannelType = 5;
        item->SenderName = sender;
        item->ReceiverName = account;
        history.AddChatHistoryItem(item);
    };
    file("Hero", "Mira");
    file("Other", "Zed");
    file("Hero", "Ana");
    file("Hero", "Mira");
    std::vector<std::string> names;
    for (const auto* row : PartnerRows(history, "Hero"))
        names.push_back(row->PlayerName);
    // Mira's second record lifts her above Ana without giving her a second row: filed as Mira,
    // Zed, Ana, Mira, shown as Mira, Ana. Zed belongs to the other account.
    EXPECT_EQ(names, (std::vector<std::string>{"Mira", "Ana"}));
    Singleton<GameLogic::GameManager>::Release();
}

TEST(ChatRules, LinkClicksActOnTheirRecord)
{
    std::vector<SpecialTextIndexInfo> links(6);
    links[0].LinkType = SpecialTextIndexInfo::kPlayerLink;
    links[0].LinkText = "Mira";
    links[0].LinkId = 77;
    links[1].LinkType = SpecialTextIndexInfo::kPlayerLink;
    links[1].LinkText = "Hero";
    links[2].LinkType = SpecialTextIndexInfo::kPlayerLink;
    links[2].LinkText = "System";
    for (int i : {3, 4})
    {
        links[i].kind = SpecialTextIndexInfo::Kind::Item;
        links[i].LinkType = SpecialTextIndexInfo::kItemLink;
        links[i].ItemId = 500 + i;
        links[i].ItemName = "Sword";
        links[i].OwnerName = "Mira";
    }
    links[4].ItemKind = 1;
    links[5].kind = SpecialTextIndexInfo::Kind::Item;
    links[5].LinkType = SpecialTextIndexInfo::kBoothLink;
    links[5].LinkId = 9;
    const std::string hero = "Hero";
    const auto owns = [](uint32_t id) { return id == 504; };
    // A link's name is its index into the records, as text. Names that are no number, negative or
    // past the last index 5 do nothing, and without a hero even record 0 does nothing. Record 3
    // has id 503, which the ownership function denies, so it is asked for; record 4 has the owned
    // id 504.
    const struct
    {
        std::string name;
        const std::string* hero;
        LinkAction::Kind kind;
    } cases[] = {
        {"0", &hero, LinkAction::ShowPopup},   {"1", &hero, LinkAction::HidePopup},
        {"2", &hero, LinkAction::HidePopup},   {"3", &hero, LinkAction::QueryPigeonItem},
        {"4", &hero, LinkAction::OpenItemTip}, {"5", &hero, LinkAction::OpenBooth},
        {"6", &hero, LinkAction::None},        {"x", &hero, LinkAction::None},
        {"-1", &hero, LinkAction::None},       {"0", nullptr, LinkAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideLinkAction(links, c.name, c.hero, owns).kind, c.kind) << c.name;
    const LinkAction popup = DecideLinkAction(links, "0", &hero, owns);
    EXPECT_EQ(popup.name, "Mira");
    EXPECT_EQ(popup.id, 77);
    EXPECT_EQ(DecideLinkAction(links, "3", &hero, owns).owner, "Mira");
    EXPECT_EQ(DecideLinkAction(links, "5", &hero, owns).boothArgument, std::string(kBoothArgPrefix) + "9");
    links[4].ItemKind = 1;
    // Ownership is decided before the item kind: record 4 opened its tip while owned, and once the
    // function denies it, kind 1 leads to the monster query instead of the item query.
    EXPECT_EQ(DecideLinkAction(links, "4", &hero, [](uint32_t) { return false; }).kind, LinkAction::QueryPigeonMonster);
}
} // namespace

namespace
{
// With 400 visible, a tenth is 40. At y -441 the content's top edge lies at -41, past the limit,
// and the previous page is asked for; at -440 it lies at -40, exactly on the limit, and nothing
// happens. The bottom edge mirrors this at 441 and 440.
TEST(ChatRules, PullingPastAnEndAsksForAPageAtMostEveryTwoSeconds)
{
    const float visible = 400.0f;
    // Content 800 high: its top edge at y + 400, its bottom at y - 400.
    const struct
    {
        const char* name;
        float y;
        PageOnDrag::Kind kind;
    } cases[] = {
        {"at rest", 0.0f, PageOnDrag::None},
        {"top pulled down by a tenth", -440.0f, PageOnDrag::None},
        {"top pulled down further", -441.0f, PageOnDrag::Previous},
        {"bottom pulled up further", 441.0f, PageOnDrag::Next},
        {"bottom pulled up by a tenth", 440.0f, PageOnDrag::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageOnDragEnd(c.y, 800.0f, visible, false).kind, c.kind) << c.name;
    EXPECT_TRUE(PageOnDragEnd(-500.0f, 800.0f, visible, false).topMarker);
    EXPECT_EQ(RequestedPage(1, false), 1) << "never below page 1";
    EXPECT_EQ(RequestedPage(3, false), 2);
    EXPECT_EQ(RequestedPage(3, true), 4);

    PageRequestThrottle throttle;
    // The throttle keeps the time, and the caller passes its state to PageOnDragEnd, which answers
    // None during the wait. After 1.9 seconds it still waits; 0.2 more make 2.1 and end it.
    throttle.Requested();
    throttle.Tick(1.9f);
    EXPECT_TRUE(throttle.IsRequesting());
    EXPECT_EQ(PageOnDragEnd(-500.0f, 800.0f, visible, throttle.IsRequesting()).kind, PageOnDrag::None)
        << "a second pull within two seconds";
    throttle.Tick(0.2f);
    EXPECT_FALSE(throttle.IsRequesting());
    EXPECT_EQ(PageOnDragEnd(-500.0f, 800.0f, visible, throttle.IsRequesting()).kind, PageOnDrag::Previous);
}
} // namespace

namespace
{
TEST(ChatRules, TheShownChannelsBadgeIsClearedExceptThePrivateOne)
{
    Singleton<GameLogic::GameManager>::Release();
    Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroName = "Hero";
    GameLogic::ChatHistory history;
    history.GameInit();
    const auto file = [&](int channel, const std::string& sender, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            auto item = std::make_shared<GameLogic::ChatHistoryItem>();
            item->AccountPlayerName = "Hero";
            item->ChannelType = channel;
            item->SenderName = sender;
            item->ReceiverName = "Hero";
            history.AddChatHistoryItem(item);
        }
    };
    file(4, "Mira", 100);
    file(6, "Mira", 99);
    file(5, "Ana", 3);
    // The arguments are the badge's channel and the channel on show. With 7 on show the counts of
    // 4 and 6 are only read. Showing 6 itself hides its badge and sets its count to 0, so the
    // later call with 7 finds nothing. Channel 5 is exempt and keeps its 3.
    EXPECT_EQ(RefreshChannelBadge(history, 4, 7), kUnreadOverflowText);
    EXPECT_EQ(RefreshChannelBadge(history, 6, 7), "99");
    EXPECT_EQ(RefreshChannelBadge(history, 5, 5), "3") << "the private badge stays while shown";
    EXPECT_EQ(RefreshChannelBadge(history, 6, 6), std::nullopt) << "shown: hidden";
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(6), 0) << "and cleared";
    EXPECT_EQ(RefreshChannelBadge(history, 6, 7), std::nullopt);
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(5), 3);
    Singleton<GameLogic::GameManager>::Release();
}
} // namespace
