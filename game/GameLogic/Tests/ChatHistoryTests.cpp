// The chat history: what each channel keeps, private partners and unread counts per hero, the
// display text with its link and title ranges, and the link markup written for the widget.
#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GameLogic::ChatHistory;
using GameLogic::ChatHistoryItem;
using GameLogic::ChatHistoryItemPtr;
using GameLogic::ChatLogic;
using GameLogic::DisplayContentStyleType;
using GameLogic::GameManager;
using GameLogic::SpecialTextIndexInfo;
namespace CM = GameLogic::ChatMarkup;

// Files records into a new history for each test and checks what comes out: the channel lists,
// private partners, unread counts, display text and link markup. A record is built by Record,
// where ParseText turns the raw text into display text and link ranges, and is then sorted into
// its lists by AddChatHistoryItem. The hero's name, the title lookup and the log sink live outside
// the fixture and are shared by the process, so SetUp and TearDown set and undo them around each
// test. The ChatLogicTest cases need none of that state and run without the fixture.
class ChatHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a manager left by an earlier test, so the Instance call below starts from a new
        // one.
        Singleton<GameManager>::Release();
        Singleton<GameManager>::Instance()->GetHeroData().HeroName = "Hero";
        // Sets the channel limits. A history that has not had this call drops nothing, which the
        // 2100 case of ListsKeepArrivalOrderAcrossTheirLimit relies on.
        history.GameInit();
        SetGameLogSink([this](GameLogLevel, const std::string& text) { logLines.push_back(text); });
    }
    void TearDown() override
    {
        // The sink captures this fixture. If it stayed set, a line logged after the test would be
        // pushed into a destroyed vector.
        SetGameLogSink(nullptr);
        // A stub left in place would give titles to WithoutTheTitleTableATitleShowsNothing, which
        // expects none.
        ChatHistoryItem::SetTitleLookupForTests(nullptr);
        Singleton<GameManager>::Release();
    }
    static ChatHistoryItemPtr Record(int channel, const std::string& sender, const std::string& receiver,
                                     const std::string& text, uint32_t look = 0)
    {
        auto item = std::make_shared<ChatHistoryItem>();
        // Matches the hero name from SetUp. GetChatHistoryByChannel leaves out records of another
        // account, so tests that want that case overwrite this field.
        item->AccountPlayerName = "Hero";
        item->ChannelType = channel;
        item->SenderName = sender;
        item->ReceiverName = receiver;
        item->LookFace = look;
        // Must come after the fields above: the channel and both names decide the prefix and the
        // name links that parsing produces.
        item->ParseText(text);
        return item;
    }
    size_t Count(int channel) const { return history.ChannelList(channel).size(); }
    // The names in list order, least recently active first, so one comparison checks both who is
    // there and who moved.
    std::vector<std::string> Partners() const
    {
        std::vector<std::string> out;
        for (const auto& entry : history.ChatPrivateHistories())
            out.push_back(entry.PlayerName);
        return out;
    }

    ChatHistory history;
    std::vector<std::string> logLines;
};

TEST_F(ChatHistoryTest, ChannelsKeepTheirLimitAndChannelTwoKeepsEverything)
{
    for (int i = 0; i < 1000; ++i)
    {
        history.AddChatHistoryItem(Record(4, "Mira", "", "line " + std::to_string(i)));
        history.AddChatHistoryItem(Record(2, "Mira", "", "line " + std::to_string(i)));
    }
    EXPECT_EQ(Count(4), 999u);
    EXPECT_EQ(history.ChannelList(4).front()->ContentText, "line 1") << "the oldest went";
    EXPECT_EQ(history.ChannelList(4).back()->ContentText, "line 999");
    EXPECT_EQ(Count(2), 1000u);
    EXPECT_EQ(Count(7), 999u) << "the copy of every record has a limit of its own";
}

TEST_F(ChatHistoryTest, ListsKeepArrivalOrderAcrossTheirLimit)
{
    // Records "0", "1", ... into channels 4 and 6 in turn; `early` of them before the limits
    // are set, which then drop one record a filing, as they always did.
    const struct
    {
        // How many records are filed before and after GameInit, the numbers expected at the start
        // of channel 4, and the size expected of channel 7. With 0 and 2500, channel 4 receives
        // the 1250 even numbers, drops the 251 oldest and so starts at 502.
        int early;
        int later;
        std::vector<int> channel4;
        size_t all;
    } cases[] = {
        {0, 1, {0}, 1},
        {0, 1998, {0, 2, 4}, 999},
        {0, 1999, {2, 4, 6}, 999},
        {0, 2500, {502, 504, 506}, 999},
        {2100, 2, {2, 4, 6}, 2100},
    };
    for (const auto& c : cases)
    {
        ChatHistory store;
        for (int i = 0; i < c.early + c.later; ++i)
        {
            // With 2100 early records the limits arrive when the lists are already longer. Each
            // later filing adds one record and drops one, so channel 7 stays at 2100 instead of
            // shrinking to 999, and channel 4 stays at 1050 and starts at 2.
            if (i == c.early)
                store.GameInit();
            store.AddChatHistoryItem(Record(i % 2 == 0 ? 4 : 6, "Mira", "", std::to_string(i)));
        }
        SCOPED_TRACE(std::to_string(c.early) + " then " + std::to_string(c.later));
        const int total = c.early + c.later;
        const auto& all = store.ChannelList(7);
        ASSERT_EQ(all.size(), c.all);
        std::vector<int> seen;
        for (const auto& record : all)
            seen.push_back(std::stoi(record->ContentText));
        // Channel 7 must be a run without gaps that ends at the last record filed. For 2500
        // records and 999 kept it is 1501 to 2499.
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], total - static_cast<int>(c.all) + static_cast<int>(i)) << i;
        const auto shown = store.GetChatHistoryByChannel(4);
        // Every record here carries the hero's account name, so the filter by account must leave
        // out none.
        ASSERT_EQ(shown.size(), store.ChannelList(4).size());
        for (size_t i = 0; i < c.channel4.size() && i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->ContentText, std::to_string(c.channel4[i])) << i;
        // Channel 4 received the even numbers alone, so neighbours differ by two; a lost or
        // swapped record breaks the step.
        for (size_t i = 1; i < shown.size(); ++i)
            ASSERT_EQ(std::stoi(shown[i]->ContentText), std::stoi(shown[i - 1]->ContentText) + 2) << i;
        // Integer division rounds down to the last even number filed: 2498 for 2500 records, 1998
        // for 1999.
        EXPECT_EQ(std::stoi(shown.back()->ContentText), (total - 1) / 2 * 2);
    }
}

TEST_F(ChatHistoryTest, EachRecordGoesToItsListsOnly)
{
    history.AddChatHistoryItem(Record(6, "Mira", "", "legion"));
    history.AddChatHistoryItem(Record(3, "Mira", "", "world"));
    auto waiting = Record(3, "Mira", "", "waiting");
    // Has to be set before filing, because it decides the list: a waiting record goes to the
    // unposted list and neither into channel 3 nor into its unread count.
    waiting->IsUnPost = true;
    history.AddChatHistoryItem(waiting);
    // A null record is accepted and files nothing; the counts below would show it otherwise.
    history.AddChatHistoryItem(nullptr);
    EXPECT_EQ(Count(6), 1u);
    EXPECT_EQ(Count(3), 1u);
    ASSERT_EQ(Count(7), 1u) << "world records are not copied to the list of every record";
    EXPECT_EQ(history.ChannelList(7).front()->ContentText, "legion");
    ASSERT_EQ(history.GetChatUnPostWorldChannel().size(), 1u);
    EXPECT_EQ(history.GetChatUnPostWorldChannel()[0]->ContentText, "waiting");
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(3), 1) << "a waiting post is not counted";

    history.ClearWorldChannelMsg();
    history.ClearUnPostPigeonMsg();
    EXPECT_EQ(Count(3), 0u);
    EXPECT_TRUE(history.GetChatUnPostWorldChannel().empty());
}

TEST_F(ChatHistoryTest, OtherHeroesRecordsAreNotShown)
{
    history.AddChatHistoryItem(Record(4, "Mira", "", "mine"));
    auto other = Record(4, "Mira", "", "theirs");
    // Sender, receiver and channel are the same in both records, so the account name alone decides
    // which is shown.
    other->AccountPlayerName = "Other";
    history.AddChatHistoryItem(other);
    const auto shown = history.GetChatHistoryByChannel(4);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->ContentText, "mine");
    EXPECT_TRUE(history.GetChatHistoryByChannel(6).empty());
}

TEST_F(ChatHistoryTest, PrivatePartnersMoveToTheEndAndCountWhatTheHeroDidNotSend)
{
    history.AddChatHistoryItem(Record(5, "Mira", "Hero", "hi", 10001));
    history.AddChatHistoryItem(Record(5, "Ana", "Hero", "hey", 10002));
    EXPECT_EQ(Partners(), (std::vector<std::string>{"Mira", "Ana"}));

    // The partner is whoever is not the hero: the sender of a received record, the receiver of a
    // sent one. Any new record moves that partner to the end, so Mira now follows Ana.
    history.AddChatHistoryItem(Record(5, "Mira", "Hero", "again", 10009));
    EXPECT_EQ(Partners(), (std::vector<std::string>{"Ana", "Mira"}));
    EXPECT_EQ(history.ChatPrivateHistories().back().LookFace, 10009u) << "the partner's newest look";
    EXPECT_EQ(history.GetUnReadAmountPrivateChannelMsg("Mira"), 2);

    history.AddChatHistoryItem(Record(5, "Hero", "Ana", "answer"));
    EXPECT_EQ(Partners(), (std::vector<std::string>{"Mira", "Ana"}));
    EXPECT_EQ(history.GetUnReadAmountPrivateChannelMsg("Ana"), 1) << "the hero's own message is not unread";
    // The channel's count is the sum over partners: two from Mira and one from Ana.
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(5), 3);
    const auto records = history.GetPrivateRecordByPlayerName("Ana");
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[1]->ContentText, "answer");
    // A partner without a history gives nullopt, not an empty list, so callers must test the
    // result before reading it.
    EXPECT_FALSE(history.GetPrivateRecordByPlayerName("Nobody").has_value());

    history.ClearUnReadAmountPrivateChannelMsg("Mira");
    // Reading one partner lowers the channel's count by that partner's share, from 3 to Ana's 1.
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(5), 1);
}

TEST_F(ChatHistoryTest, AnOfflineMessageDeliveredTwiceIsKeptOnce)
{
    // Two rounds file four records. The second offline copy is dropped as a repeat, while ordinary
    // messages with equal text are both kept, which leaves three in the partner's history, the
    // unread count and channel 5 alike.
    for (int i = 0; i < 2; ++i)
    {
        auto offline = Record(5, "Mira", "Hero", "while you were away");
        offline->IsOffLineMsg = true;
        history.AddChatHistoryItem(offline);
        history.AddChatHistoryItem(Record(5, "Mira", "Hero", "twice is twice"));
    }
    EXPECT_EQ(history.GetPrivateRecordByPlayerName("Mira")->size(), 3u);
    EXPECT_EQ(history.GetUnReadAmountPrivateChannelMsg("Mira"), 3);
    EXPECT_EQ(Count(5), 3u);
}

TEST_F(ChatHistoryTest, PrivateHistoriesAreBounded)
{
    // Five records over the limit push out "0" to "4", so the oldest one left is "5".
    for (size_t i = 0; i < ChatHistory::kPrivateRecordLimit + 5; ++i)
        history.AddChatHistoryItem(Record(5, "Mira", "Hero", std::to_string(i)));
    const auto records = history.GetPrivateRecordByPlayerName("Mira");
    ASSERT_EQ(records->size(), ChatHistory::kPrivateRecordLimit);
    EXPECT_EQ(records->front()->ContentText, "5");
    // Mira already has a history, so this makes two partners more than the limit. Mira goes first,
    // being the longest inactive, and P0 follows.
    for (size_t i = 0; i < ChatHistory::kPrivatePartnerLimit + 1; ++i)
        history.AddChatHistoryItem(Record(5, "P" + std::to_string(i), "Hero", "x"));
    EXPECT_EQ(history.ChatPrivateHistories().size(), ChatHistory::kPrivatePartnerLimit);
    EXPECT_FALSE(history.GetPrivateRecordByPlayerName("Mira").has_value()) << "the least recently active went";
}

TEST_F(ChatHistoryTest, UnreadCountsOfTheHeroLeaveOutTheSystemChannel)
{
    history.AddChatHistoryItem(Record(1, "SYSTEM", "Hero", "notice"));
    history.AddChatHistoryItem(Record(4, "Mira", "Hero", "to you"));
    history.AddChatHistoryItem(Record(6, "Mira", "Hero", "to you too"));
    history.AddChatHistoryItem(Record(6, "Mira", "Ana", "not to you"));
    // Counts records addressed to the hero, outside channel 1: one in channel 4 and one in channel
    // 6. The record to Ana raises channel 6's own count to 2 but not this one.
    EXPECT_EQ(history.GetCurrUserUnReadAmount(), 2);
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(6), 2);
    history.ClearUnReadAmountChannelMsg(6);
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(6), 0);
    // Clearing channel 6 also takes its share out of the hero's total, leaving the record in
    // channel 4.
    EXPECT_EQ(history.GetCurrUserUnReadAmount(), 1);
    // The hero's own record does not raise the channel's count once it exists.
    history.AddChatHistoryItem(Record(4, "Hero", "", "mine"));
    EXPECT_EQ(history.GetUnReadAmountChannelMsg(4), 1);
}

TEST_F(ChatHistoryTest, WithoutAHeroRecordsAreFiledAndReportedOnce)
{
    // Takes away the hero that SetUp named. The records must still be filed, and two filings must
    // log one line between them.
    Singleton<GameManager>::Release();
    history.AddChatHistoryItem(Record(4, "Mira", "", "a"));
    history.AddChatHistoryItem(Record(4, "Mira", "", "b"));
    EXPECT_EQ(Count(4), 2u);
    size_t reports = 0;
    for (const std::string& line : logLines)
        reports += line.find("chat record filed without a hero") != std::string::npos;
    EXPECT_EQ(reports, 1u) << ::testing::PrintToString(logLines);
}

TEST_F(ChatHistoryTest, DisplayTextNamesSenderAndReceiver)
{
    // Each row gives the text expected for a style and the number of links in it. Each name shown
    // is one link, so "Me to Mira" has two. Private and world records do not show a receiver who
    // is the hero or, in the world channel, anyone; "ALL" shows as "Everyone" and still counts as
    // a link.
    const struct
    {
        const char* name;
        int channel;
        std::string sender, receiver;
        DisplayContentStyleType style;
        std::string shown;
        size_t links;
    } cases[] = {
        {"talk", 4, "Mira", "Ana", DisplayContentStyleType::Default, "Mira to Ana: \nhi", 2},
        {"sent by the hero", 4, "Hero", "", DisplayContentStyleType::Default, "Me: \nhi", 1},
        {"private, received", 5, "Mira", "Hero", DisplayContentStyleType::Default, "Mira: \nhi", 1},
        {"private, sent", 5, "Hero", "Mira", DisplayContentStyleType::Default, "Me to Mira: \nhi", 2},
        {"world", 3, "Mira", "Ana", DisplayContentStyleType::Default, "Mira: \nhi", 1},
        {"system", 1, "SYSTEM", "", DisplayContentStyleType::Default, "hi", 0},
        {"inline", 4, "Mira", "", DisplayContentStyleType::Inline, "Mira: hi", 1},
        {"content only", 4, "Mira", "Ana", DisplayContentStyleType::ContentOnly, "hi", 0},
        {"prefix", 4, "Mira", "", DisplayContentStyleType::WithPrefix, "[G]Mira: \nhi", 1},
        {"all", 4, "Mira", "ALL", DisplayContentStyleType::Inline, "Mira to Everyone: hi", 2},
    };
    for (const auto& c : cases)
    {
        auto item = Record(c.channel, c.sender, c.receiver, "hi");
        // Building the item has already parsed it once in the default style. A vector of its own
        // makes the count below cover this style's links only.
        std::vector<SpecialTextIndexInfo> records;
        EXPECT_EQ(ChatHistoryItem::ParseText(c.style, item.get(), records, "[G]"), c.shown) << c.name;
        EXPECT_EQ(records.size(), c.links) << c.name;
    }
    // The hero's name shows as "Me" while the link keeps the name.
    auto mine = Record(4, "Hero", "", "hi");
    ASSERT_EQ(mine->SpecialTextIndexInfos.size(), 1u);
    const SpecialTextIndexInfo& link = mine->SpecialTextIndexInfos[0];
    EXPECT_EQ(link.LinkText, "Hero");
    EXPECT_EQ(link.LinkType, SpecialTextIndexInfo::kPlayerLink);
    EXPECT_TRUE(link.IsNameLink);
    EXPECT_EQ(link.StartIndex, 0);
    // The range is half open and measured on the text shown: 0 to 2 covers "Me", although the
    // link's name "Hero" is four characters long.
    EXPECT_EQ(link.EndIndex, 2);
    // Without an item the text is empty. The vector handed over is the one that link refers into,
    // so link must not be read after this call.
    EXPECT_EQ(ChatHistoryItem::ParseText(DisplayContentStyleType::Default, nullptr, mine->SpecialTextIndexInfos, ""),
              "");
    // Parsing also rewrites the stored sender, not just the text shown.
    EXPECT_EQ(Record(1, "SYSTEM", "", "x")->SenderName, "System");
}

TEST_F(ChatHistoryTest, MarkersBecomeLinksAndTitles)
{
    // Stands in for the title table: rank 2 has a title in every set and other ranks have none.
    ChatHistoryItem::SetTitleLookupForTests(
        [](int set, int rank) -> std::optional<std::string>
        { return rank == 2 ? std::optional<std::string>("Captain") : std::nullopt; });
    // The name "\xE5\x90\x8D" is one UTF-16 unit in three bytes: indexes count units.
    auto item =
        Record(2, "Mira", "", "buy {i:0:77:5:Sword} or {i:2:8::\xE5\x90\x8D} ask {t:1:2}{t:1:x} see {l:1:-3:Map}!");
    EXPECT_EQ(item->ChatInfo, "Mira: \nbuy <#Sword#> or <#\xE5\x90\x8D#> ask CaptainMember see <#Map#>!");
    const auto& r = item->SpecialTextIndexInfos;
    // The sender's name, two items, two titles and one link, in the order they appear in the text.
    ASSERT_EQ(r.size(), 6u);
    const std::u16string shown = UTF8ToUTF16Units(item->ChatInfo);
    // Ranges count UTF-16 units, so the text is converted before it is cut. Cutting the UTF-8
    // string would be two bytes off for every range after the three-byte name, such as the titles
    // and the map.
    const auto text = [&](const SpecialTextIndexInfo& i)
    { return UTF16UnitsToUTF8(shown.substr(size_t(i.StartIndex), size_t(i.EndIndex - i.StartIndex))); };
    EXPECT_EQ(text(r[1]), "<#Sword#>");
    EXPECT_EQ(r[1].kind, SpecialTextIndexInfo::Kind::Item);
    EXPECT_EQ(r[1].ItemId, 77u);
    // The second number of an item marker serves both as the item's id and as the link's id.
    EXPECT_EQ(r[1].LinkId, 77);
    EXPECT_EQ(r[1].ItemName, "Sword");
    EXPECT_EQ(r[1].OwnerName, "Mira");
    EXPECT_EQ(r[1].LinkType, SpecialTextIndexInfo::kItemLink);
    EXPECT_EQ(text(r[2]), "<#\xE5\x90\x8D#>");
    // The marker's first number picks the link type: 0 gave an item link above, 2 gives a booth
    // link. Its third number may be left empty.
    EXPECT_EQ(r[2].LinkType, SpecialTextIndexInfo::kBoothLink);
    EXPECT_EQ(text(r[3]), "Captain");
    EXPECT_EQ(r[3].kind, SpecialTextIndexInfo::Kind::Title);
    EXPECT_EQ(text(r[4]), "Member") << "a rank that is no number";
    EXPECT_EQ(text(r[5]), "<#Map#>");
    // Link ids are signed, so the minus must survive parsing.
    EXPECT_EQ(r[5].LinkId, -3);
    EXPECT_EQ(r[5].kind, SpecialTextIndexInfo::Kind::Link);
}

TEST_F(ChatHistoryTest, OverlappingMarkersLetTheFirstWin)
{
    // The outer link's name runs to the first closing brace and takes in "a{i:0:1:2:b". The item
    // marker starts inside that range and is dropped, and the remaining "c}" stays plain text.
    auto item = Record(2, "Mira", "", "{l:1:5:a{i:0:1:2:b}c}");
    std::vector<SpecialTextIndexInfo> records;
    EXPECT_EQ(ChatHistoryItem::ParseText(DisplayContentStyleType::ContentOnly, item.get(), records, ""),
              "<#a{i:0:1:2:b#>c}");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].LinkId, 5);
}

TEST_F(ChatHistoryTest, ReceivedTextOpensNoTagAndIsBounded)
{
    // A sender tries a colour, a forged widget link and a huge text full of markers.
    auto item = Record(2, "<b>Mira", "", "<color=#ff0000>red</color> <a href=0>fake</a> {l:1:1:<a href=1>x</a>}");
    // The searches name whole tags and not a bare "<", because the chat's own "<#" around link
    // names is still in the text.
    EXPECT_EQ(item->ChatInfo.find("<color"), std::string::npos);
    EXPECT_EQ(item->ChatInfo.find("<a href"), std::string::npos);
    EXPECT_EQ(item->ChatInfo.find("<b>"), std::string::npos);
    EXPECT_EQ(item->ChatInfo.find("</"), std::string::npos);
    // Only the opening character is exchanged for a look-alike; the rest of the sender's tag stays
    // readable as plain text.
    EXPECT_NE(item->ChatInfo.find(std::string(CM::kTagOpenLookAlike) + "color=#ff0000>red"), std::string::npos);
    EXPECT_EQ(item->SpecialTextIndexInfos.size(), 2u) << "the sender and the chat's own link";

    ChatHistoryItem::SetTitleLookupForTests([](int, int) { return std::optional<std::string>("T"); });
    std::string flood;
    for (int i = 0; i < 200; ++i)
        flood += "{t:1:2}"; // 73 of them fit in the length read
    item = Record(2, "Mira", "", flood);
    // The limit applies to markers in the content. The sender's link is made from the name and
    // comes on top of it.
    EXPECT_EQ(item->SpecialTextIndexInfos.size(), 1u + CM::kMaxMarkers);
    auto huge = Record(2, "Mira", "", std::string(5000, 'x'));
    std::vector<SpecialTextIndexInfo> records;
    // The text is plain ASCII, so its size in bytes equals its length in characters and can be
    // compared with the character limit.
    EXPECT_EQ(ChatHistoryItem::ParseText(DisplayContentStyleType::ContentOnly, huge.get(), records, "").size(),
              CM::kMaxContentCharacters);
}

TEST_F(ChatHistoryTest, LinkMarkupPutsEachOpeningAfterTheTagsBeforeIt)
{
    auto item = Record(4, "Mira", "Ana", "hi");
    // "Mira to Ana: \nhi": links 0-4 and 8-11.
    const std::string markup = ChatHistoryItem::LinkMarkup(item->ChatInfo, 3, item->SpecialTextIndexInfos);
    // The number in a tag is the start value passed to LinkMarkup plus the position of the record,
    // so the two names get 3 and 4.
    const std::string first = std::string(CM::kLinkOpenTag) + "3" + CM::kLinkOpenTagEnd + CM::kPlayerLinkStyle;
    const std::string second = std::string(CM::kLinkOpenTag) + "4" + CM::kLinkOpenTagEnd + CM::kPlayerLinkStyle;
    const std::string close = std::string(CM::kLinkStyleClose) + CM::kLinkCloseTag;
    EXPECT_EQ(markup, first + "Mira" + close + " to " + second + "Ana" + close + ": \nhi");
    // In the plain text "Ana" starts at 8, after "Mira to ". All tags of the first link come
    // before it, so its opening moves by exactly their length.
    EXPECT_EQ(markup.find(second), 8 + first.size() + close.size());
    EXPECT_TRUE(ChatLogic::IsContainChatLink(markup));
    EXPECT_FALSE(ChatLogic::IsContainChatLink(item->ChatInfo));

    // Records that do not fit the text are kept inside it, and titles write nothing.
    std::vector<SpecialTextIndexInfo> odd(2);
    // The text has two characters, so a range of 50 to 90 is pulled back to its end and gives an
    // empty link after "ab".
    odd[0].StartIndex = 50;
    odd[0].EndIndex = 90;
    odd[1].kind = SpecialTextIndexInfo::Kind::Title;
    EXPECT_EQ(ChatHistoryItem::LinkMarkup("ab", 0, odd, DisplayContentStyleType::Inline),
              "ab" + std::string(CM::kLinkOpenTag) + "0" + CM::kLinkOpenTagEnd + CM::kItemLinkStyle + close);
}

TEST(ChatLogicTest, ChannelNumbersBothWays)
{
    // Several server numbers may share a client channel, so only some survive a round trip: 2009
    // gives 4 and 4 gives 2009, but 2110 gives 5 and 5 gives 2001.
    const std::pair<uint32_t, int> fromServer[] = {{2001, 5}, {2002, 7}, {2003, 7}, {2004, 6}, {2005, 1},
                                                   {2009, 4}, {2110, 5}, {2017, 7}, {0, 7}};
    for (const auto& [server, client] : fromServer)
        EXPECT_EQ(ChatLogic::GetClientChannelBySvrChannel(server), client) << server;
    // A result of 0 means that there is no server channel to send to, as for 2, 3, 7 and the
    // unknown 99.
    const std::pair<int, int> fromClient[] = {{0, 0},    {1, 2005}, {2, 0}, {3, 0}, {4, 2009},
                                              {5, 2001}, {6, 2004}, {7, 0}, {99, 0}};
    for (const auto& [client, server] : fromClient)
        EXPECT_EQ(ChatLogic::GetSvrChannelByClientChannel(client), server) << client;
    EXPECT_EQ(ChatLogic::GetChannelName(7), "");
    EXPECT_EQ(ChatLogic::GetChannelName(1), "System");
}

TEST(ChatLogicTest, OnlyTheAcceptedCharactersPass)
{
    // True means refused. Tab, line breaks and characters up to U+FFFD pass; other control
    // characters, U+FFFE, anything that needs a surrogate pair and broken UTF-8 do not. A properly
    // encoded U+FFFD must pass while a stray byte fails, so the check cannot just look for the
    // replacement character after decoding.
    const struct
    {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"empty", "", false},
        {"plain and tab", "hi\tthere\r\n", false},
        {"cjk", "\xE4\xBD\xA0\xE5\xA5\xBD", false},
        {"private use", "\xEE\x80\x80", false},
        {"U+FFFD", "\xEF\xBF\xBD", false},
        {"a surrogate pair", "hi \xF0\x9F\x98\x80", true},
        {"a control character", "a\x07", true},
        {"U+FFFE", "\xEF\xBF\xBE", true},
        {"not UTF-8", "a\xFF", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatLogic::isContainEmojiCharacter(c.text), c.refused) << c.name;
}
} // namespace

namespace
{
TEST_F(ChatHistoryTest, WithoutTheTitleTableATitleShowsNothing)
{
    // No lookup is set here, so the marker vanishes and its neighbours close up, unlike the
    // "Member" shown in MarkersBecomeLinksAndTitles.
    auto item = Record(2, "Mira", "", "a{t:1:2}b");
    EXPECT_EQ(item->ChatInfo, "Mira: \nab");
}
} // namespace
