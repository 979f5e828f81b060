// The hero's chat lines: the send checks as result codes and the record the server gets; every
// incoming channel and the pigeon pages into the chat history and the events.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgMessageList.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
using Network::StructMsg::MsgTalk;

// Builds the talk record used both as the expected request and as a line pushed from the server.
// The channel is at offset 4, the time at 8 and the counted texts start at 20; three padding bytes
// end the record. The texts are in the order sender, receiver, date, words. For "Hero", "ALL", ""
// and "to all" the size is 24 + 5 + 4 + 1 + 7 = 41 bytes.
std::string TalkRecord(uint32_t channel, uint32_t time, const std::vector<std::string>& texts)
{
    return RecordBytes(LogicCpp::RecordBuilder(StringsRecordSize(20, texts, 3))
                           .Put(4, 2, channel)
                           .Put(6, 2, 64)
                           .Put(8, 4, time)
                           .Strings(20, texts));
}

class TalkMsgTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as it resets the game singletons that the session then
        // uses.
        StructMsgTest::SetUp();
        StartSession();
        Pump();
        // Called only for its side effect: it throws away the frames of the login, so a test's
        // first ServerFrames call returns just what the test itself sent.
        ServerFrames();
        // Set after Pump, so that handling the login's answers can't replace it. The tests rely on
        // this name to tell the hero's own lines from those of others.
        Hero().HeroName = "Hero";
    }
};

// The chat events as "id" or "id:args".
struct ChatEvents
{
    std::vector<std::string> seen;
    // These events carry no arguments, so the handler couldn't tell them apart at run time; the
    // template argument supplies the id to record. Plain<25> appends "25".
    template<int Id>
    void Plain()
    {
        seen.push_back(std::to_string(Id));
    }
    void Two(std::string a, std::string b) { seen.push_back("50:" + a + "/" + b); }
    void Sender(std::string name, uint32_t look) { seen.push_back("64:" + name + "/" + std::to_string(look)); }
    void Text(std::string text) { seen.push_back("71:" + text); }
    void Page(uint16_t page) { seen.push_back("29:" + std::to_string(page)); }
    // Every record the history files announces itself; counted apart from the handlers' events.
    int filed = 0;
    void Filed() { ++filed; }
    // Binds the handlers to this object, which must outlive their use. The order of registration
    // doesn't matter to the tests; seen keeps the order in which the events are raised.
    void Listen()
    {
        MessageHelper::AddListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&ChatEvents::Filed>(this));
        MessageHelper::AddListener(MessageName::TalkMsgReceived, MessageHandler<>::Bind<&ChatEvents::Plain<25>>(this));
        MessageHelper::AddListener(MessageName::PrivateChatRecorded,
                                   MessageHandler<>::Bind<&ChatEvents::Plain<26>>(this));
        MessageHelper::AddListener(MessageName::NormalChannelChatRecorded,
                                   MessageHandler<>::Bind<&ChatEvents::Plain<27>>(this));
        MessageHelper::AddListener(MessageName::TalkMsgKindA, MessageHandler<>::Bind<&ChatEvents::Plain<68>>(this));
        MessageHelper::AddListener(MessageName::TalkMsgKindB, MessageHandler<>::Bind<&ChatEvents::Plain<69>>(this));
        MessageHelper::AddListener(MessageName::BoothRefresh, MessageHandler<>::Bind<&ChatEvents::Plain<78>>(this));
        MessageHelper::AddListener(MessageName::TalkMsgTwoTexts,
                                   MessageHandler<std::string, std::string>::Bind<&ChatEvents::Two>(this));
        MessageHelper::AddListener(MessageName::TalkMsgNameNumber,
                                   MessageHandler<std::string, uint32_t>::Bind<&ChatEvents::Sender>(this));
        MessageHelper::AddListener(MessageName::SocialViewText,
                                   MessageHandler<std::string>::Bind<&ChatEvents::Text>(this));
        MessageHelper::AddListener(MessageName::MessageListReceived,
                                   MessageHandler<uint16_t>::Bind<&ChatEvents::Page>(this));
    }
};

// Builds an already decoded talk message for Deliver, bypassing the server and the record parsing.
// The default time of 20000 is one the handler keeps as it is, whereas TalkChannelsBecomeRecords
// shows 9999 being replaced by the current time.
std::shared_ptr<CppMsg::CppMsgTalk> TalkMsg(uint32_t channel, std::vector<std::string> texts, uint32_t time = 20000,
                                            uint32_t look = 7, uint32_t color = 0)
{
    auto msg = std::make_shared<CppMsg::CppMsgTalk>();
    msg->unTxtAttribute = channel;
    msg->szBufs = std::move(texts);
    msg->dwTime = time;
    msg->dwLookFace = look;
    msg->dwWordsColor = color;
    return msg;
}

// The index, amount and page number are set independently of the entries, so a test can send
// combinations that disagree, such as an amount of 0 with one entry. The fixed addition of 50 is
// what later shows up as the record's Cost.
std::shared_ptr<CppMsg::CppMsgMessageList> PigeonPage(int32_t index, int32_t amount, int32_t page,
                                                      const std::vector<std::pair<std::string, std::string>>& entries)
{
    auto msg = std::make_shared<CppMsg::CppMsgMessageList>();
    msg->usIndex = index;
    msg->usAmount = amount;
    msg->nPageNo = page;
    for (const auto& [name, words] : entries)
    {
        auto m = std::make_shared<CppMsg::CppMsgMessageList_Message_t>();
        m->szName = name;
        m->szWords = words;
        m->nAddition = 50;
        msg->tMessages.push_back(m);
    }
    return msg;
}

// The records of one channel list as filed (7 holds every record but the world's).
std::vector<GameLogic::ChatHistoryItem> Lines(int channel)
{
    // Copies the records instead of keeping pointers, so a result stays as it was when later
    // messages change the history.
    std::vector<GameLogic::ChatHistoryItem> out;
    for (const auto& record : Singleton<GameLogic::ChatHistory>::Instance()->ChannelList(channel))
        out.push_back(*record);
    return out;
}

std::vector<GameLogic::ChatHistoryItem> ChatItems()
{
    return Lines(7);
}

std::vector<GameLogic::ChatHistoryItem> WorldItems()
{
    return Lines(3);
}

// Reads the separate list of world posts still waiting to be posted, which the pigeon pages fill;
// lines received on the world channel are read through WorldItems instead.
std::vector<GameLogic::ChatHistoryItem> WaitingPosts()
{
    std::vector<GameLogic::ChatHistoryItem> out;
    for (const auto& record : Singleton<GameLogic::ChatHistory>::Instance()->GetChatUnPostWorldChannel())
        out.push_back(*record);
    return out;
}

class ChatInTest : public TalkMsgTest
{
protected:
    void SetUp() override
    {
        TalkMsgTest::SetUp();
        // The login may already have produced dialogs and log lines. They are dropped, and the
        // chat listeners are added only now, so the tests see just the effects of their own
        // messages.
        dialogs.lines.clear();
        logLines.clear();
        chat.Listen();
    }
    // The log's lines that say a chat line came in, and the others.
    std::vector<std::string> Receipts() const { return Lines(true); }
    // Holds whatever Receipts leaves out, so the two together account for every log line. A test
    // that expects this to be empty therefore also notices unexpected complaints.
    std::vector<std::string> OtherLogLines() const { return Lines(false); }
    ChatEvents chat;

private:
    // Keeps a line when "contains the receipt text" equals the flag: true selects the receipts,
    // false the rest. Inside this class the name hides the namespace's Lines(int), which reads the
    // chat history.
    std::vector<std::string> Lines(bool receipts) const
    {
        std::vector<std::string> out;
        for (const std::string& line : logLines)
            if ((line.find("MsgTalk: a chat line received") != std::string::npos) == receipts)
                out.push_back(line);
        return out;
    }
};

struct TalkTipListener
{
    std::vector<std::string> tips;
    void On(std::string text) { tips.push_back(text); }
};
} // namespace

// Covers the result codes 0 to 5 and checks that a refused line is never sent. The length limit is
// 100 bytes in GB encoding: 50 of the CJK characters take 150 bytes in UTF-8 but 100 in GB and
// pass, while one more "a" makes 101 and gives code 1. A missing receiver is an error on channel
// 2001 but not on 2004.
TEST_F(TalkMsgTest, SendChecksGiveTheirCodes)
{
    const std::string cjk = "\xE5\x90\x8D"; // two GB bytes
    const struct
    {
        const char* name;
        uint16_t channel;
        std::string receiver, text;
        int code;
    } cases[] = {
        {"empty text", 2001, "Mira", "", 3},
        {"no receiver", 2001, "", "hi", 4},
        {"receiver is the hero", 2001, "Hero", "hi", 5},
        {"no receiver elsewhere", 2004, "", "hi", 0},
        {"100 ascii bytes", 2004, "", Repeat("a", 100), 0},
        {"101 ascii bytes", 2004, "", Repeat("a", 101), 1},
        {"50 cjk characters", 2004, "", Repeat(cjk, 50), 0},
        {"50 cjk characters and one more", 2004, "", Repeat(cjk, 50) + "a", 1},
        {"first mark", 2004, "", "see <# here", 2},
        {"second mark", 2004, "", "see #> here", 2},
        {"private", 2001, "Mira", "hi", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MsgTalk::SendMsg(c.channel, "Hero", c.receiver, c.text), c.code) << c.name;
        // Also drains the server, so a line sent by one case isn't counted in the next.
        EXPECT_EQ(ServerFrames().size(), c.code == 0 ? 1u : 0u) << c.name;
    }
}

TEST_F(TalkMsgTest, PrivateLineIsRememberedAndResentOffline)
{
    // Read once and expected in both the first record and the resent one, so the test depends on
    // GetCreatetime giving the same value throughout.
    const uint32_t now = static_cast<uint32_t>(DateTimeEx::GetCreatetime());
    ASSERT_EQ(MsgTalk::SendMsg(2004, "Hero", "", "to all"), 0);
    auto frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1004);
    // The empty receiver goes out as "ALL", although LastTalkTarget stays empty: a line on this
    // channel isn't remembered as a private talk.
    EXPECT_EQ(frames[0].payload, TalkRecord(2004, now, {"Hero", "ALL", "", "to all"}));
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LastTalkTarget, "");

    ASSERT_EQ(MsgTalk::SendMsg(2001, "Hero", "Mira", "are you there"), 0);
    // Takes the private line off the server, so that the frame counted after the resend can only
    // be the resent one.
    ServerFrames();
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LastTalkTarget, "Mira");
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LasttTalkMsg, "are you there");

    TalkTipListener listener;
    MessageHelper::AddListener(MessageName::NameMsgSystemTip,
                               MessageHandler<std::string>::Bind<&TalkTipListener::On>(&listener));
    auto resend = std::make_shared<CppMsg::CppMsgName>();
    // Type 25 on message 1015 makes the handler send the remembered line again. The receiver and
    // words come from ChatLogic, but the channel is now 2110 instead of 2001, and one system tip
    // is raised.
    resend->usType = 25;
    Deliver(1015, resend);
    frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, TalkRecord(2110, now, {"Hero", "Mira", "", "are you there"}));
    EXPECT_EQ(listener.tips.size(), 1u);
}

// Checks how a wire channel maps to the channel of the filed record, for example 2001 to 5 and
// 2009 to 4. A private line raises event 26 in addition to 27 and 68, and a line whose sender is
// the hero raises no 64.
TEST_F(ChatInTest, TalkChannelsBecomeRecords)
{
    const struct
    {
        const char* name;
        uint32_t channel;
        std::string sender;
        int clientChannel;
        std::vector<std::string> events;
        std::string receipt;
    } cases[] = {
        {"private", 2001, "Mira", 5, {"26", "27", "68", "64:Mira/7"}, "on channel Private"},
        {"legion", 2004, "Mira", 6, {"27", "68", "64:Mira/7"}, "on channel Legion"},
        {"system", 2005, "Mira", 1, {"27", "68", "64:Mira/7"}, "on channel System"},
        {"talk", 2009, "Mira", 4, {"27", "68", "64:Mira/7"}, "on channel Talk"},
        {"from the hero", 2009, "Hero", 4, {"27", "68"}, "on channel Talk, the hero's own"},
    };
    for (const auto& c : cases)
    {
        // The events and log lines are cleared for each case, but the history keeps growing, which
        // is why the cases look at its last record.
        chat.seen.clear();
        logLines.clear();
        Deliver(1004, TalkMsg(c.channel, {c.sender, "Hero", "", "hello"}));
        EXPECT_EQ(Receipts(), (std::vector<std::string>{"MsgTalk: a chat line received " + c.receipt})) << c.name;
        EXPECT_TRUE(OtherLogLines().empty()) << c.name;
        ASSERT_FALSE(ChatItems().empty()) << c.name;
        // ChatItems returns a temporary vector, so the record has to be copied; a reference to
        // back() would dangle after this statement.
        const auto item = ChatItems().back();
        EXPECT_EQ(item.ChannelType, c.clientChannel) << c.name;
        EXPECT_EQ(item.SenderName, c.sender) << c.name;
        EXPECT_EQ(item.ReceiverName, "Hero") << c.name;
        EXPECT_EQ(item.AccountPlayerName, "Hero") << c.name;
        // The record holds the look face of 7 as 10007, while event 64 still passes on the plain
        // 7.
        EXPECT_EQ(item.LookFace, 10007u) << c.name;
        EXPECT_EQ(item.TimeTick, 20000u) << c.name;
        EXPECT_EQ(item.Content(), "hello") << c.name;
        EXPECT_FALSE(item.IsOffLineMsg) << c.name;
        EXPECT_EQ(chat.seen, c.events) << c.name;
    }
    // Receiving ordinary lines must not make the client send anything, unlike the dated offline
    // messages.
    EXPECT_TRUE(ServerFrames().empty());

    // A time of 9999 isn't kept: the record gets the current creation time, where the 20000 of the
    // cases above went through unchanged.
    Deliver(1004, TalkMsg(2009, {"Mira", "", "", "old"}, 9999));
    EXPECT_EQ(ChatItems().back().TimeTick, DateTimeEx::GetCreatetime());
    // Missing texts are empty, never missing.
    Deliver(1004, TalkMsg(2009, {"Mira"}));
    EXPECT_EQ(ChatItems().back().Content(), "");
}

// A tip needs both the system channel and one of the tip words. The second line lacks the word and
// the third comes on the talk channel, so just the first reaches the dialogs, shown for 2 seconds.
TEST_F(ChatInTest, SystemTalkBecomesATipOnlyWithATipWord)
{
    Game().m_SysTalkTipWords = {"castle"};
    Deliver(1004, TalkMsg(2005, {"SYSTEM", "", "", "the castle falls"}));
    Deliver(1004, TalkMsg(2005, {"SYSTEM", "", "", "nothing here"}));
    Deliver(1004, TalkMsg(2009, {"Mira", "", "", "the castle"}));
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"tip:the castle falls/2"}));
}

// Offline lines arrive on 2110 and are filed as private ones, with the date taken from the third
// text. Twelve digits are enough: in 202612171530 the month, day, hour and minute are read as
// 12-17 15:30, and the two further digits of the first case change nothing. A date that is too
// short, empty or contains letters leaves the words as they are.
TEST_F(ChatInTest, OfflineMessagesReadTheirDateOnlyWhenItIsThere)
{
    const struct
    {
        const char* name;
        std::string date;
        std::string content;
        bool acknowledged;
    } cases[] = {
        {"good date", "20261217153045", "left for you [12-17 15:30]", true},
        {"exactly long enough", "202612171530", "left for you [12-17 15:30]", true},
        {"short date", "2026121715", "left for you", false},
        {"letters", "2026AB171530", "left for you", false},
        {"no date", "", "left for you", false},
    };
    for (const auto& c : cases)
    {
        chat.seen.clear();
        logLines.clear();
        Deliver(1004, TalkMsg(2110, {"Mira", "Hero", c.date, "left for you"}));
        const auto item = ChatItems().back();
        EXPECT_TRUE(item.IsOffLineMsg) << c.name;
        EXPECT_EQ(item.ChannelType, 5) << c.name;
        EXPECT_EQ(item.Content(), c.content) << c.name;
        EXPECT_EQ(chat.seen, (std::vector<std::string>{"26", "27", "68", "64:Mira/7"})) << c.name;
        const auto frames = ServerFrames();
        // Without a readable date the line is still filed and its events are raised, but no
        // acknowledgement goes out and exactly one extra log line is written.
        if (!c.acknowledged)
        {
            EXPECT_TRUE(frames.empty()) << c.name;
            EXPECT_EQ(OtherLogLines().size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0].id, 1010) << c.name;
        // The acknowledgement is a 24-byte record with the low part of the hero's id at offset 4
        // and the action 9561 at offset 20.
        EXPECT_EQ(frames[0].payload,
                  RecordBytes(LogicCpp::RecordBuilder(24).Put(4, 4, Hero().HeroIdLow()).Put(20, 2, 9561)))
            << c.name;
    }
}

// A world line carries its sender's id between "<#" and "#>" in front of the words. The id in the
// first line, 12345678901, doesn't fit in 32 bits, so it also checks that SenderGuid isn't cut
// short. The spaces around "hello world" are trimmed.
TEST_F(ChatInTest, WorldPigeonsReadTheirSenderId)
{
    Deliver(1004, TalkMsg(2017, {"Mira", "", "", "<#12345678901#>  hello world "}, 30000));
    Deliver(1004, TalkMsg(2017, {"Ana", "", "", "no id here"}));
    Deliver(1004, TalkMsg(2017, {"Eve", "", "", "<#12x#>bad"}));
    Deliver(1004, TalkMsg(2017, {"Ian", "", "", "xx42#>other markers"}));
    Deliver(1004, TalkMsg(2017, {"Kim", "", "", "<42#>one marker"}));
    ASSERT_EQ(WorldItems().size(), 5u);
    EXPECT_EQ(WorldItems()[0].ChannelType, 3);
    EXPECT_EQ(WorldItems()[0].SenderName, "Mira");
    EXPECT_EQ(WorldItems()[0].SenderGuid, 12345678901u);
    EXPECT_EQ(WorldItems()[0].TimeTick, 30000u);
    EXPECT_EQ(WorldItems()[0].Content(), "hello world");
    // No markers, a letter in the id, a missing "<#" and an incomplete "<" all end the same way:
    // the record is filed with id 0 and empty content, not dropped.
    for (size_t i : {1u, 2u, 3u, 4u})
    {
        EXPECT_EQ(WorldItems()[i].SenderGuid, 0u) << i;
        EXPECT_EQ(WorldItems()[i].Content(), "") << i;
    }
    // Malformed lines raise the same pair of events as the good one. The private, normal-channel
    // and sender events are absent, because world lines are announced through 25 and 69.
    EXPECT_EQ(chat.seen, (std::vector<std::string>{"25", "69", "25", "69", "25", "69", "25", "69", "25", "69"}));
    // One complaint for each of the four malformed lines, and none for the good one.
    EXPECT_EQ(OtherLogLines().size(), 4u) << ::testing::PrintToString(logLines);
    EXPECT_EQ(Receipts(), std::vector<std::string>(5, "MsgTalk: a chat line received on channel World"));
    EXPECT_EQ(chat.filed, 5);
    Deliver(1004, TalkMsg(2017, {"Hero", "", "", "<#7#>my own post"}));
    EXPECT_EQ(Receipts().back(), "MsgTalk: a chat line received on channel World, the hero's own");
}

TEST_F(ChatInTest, NoticesAnnouncementsAndTips)
{
    using Network::StructMsg::MsgTalk;
    // The first two texts are on the ignore list and raise nothing, so the first event recorded is
    // that of the third line.
    Deliver(1004, TalkMsg(2101, {"", "", "", MsgTalk::kIgnoredNotices[0]}));
    Deliver(1004, TalkMsg(2101, {"", "", "", MsgTalk::kIgnoredNotices[1]}));
    Deliver(1004, TalkMsg(2101, {"", "", "", "server restarts soon"}));
    Deliver(1004, TalkMsg(2115, {"", "", "", MsgTalk::kAddressNotices[0]}, 0, 0, 0x0403020Au));
    Deliver(1004, TalkMsg(2115, {"", "", "", MsgTalk::kAddressNotices[3]}, 0, 0, 0x0403020Au));
    Deliver(1004, TalkMsg(2115, {"", "", "", "any other text"}, 0, 0, 0x0403020Au));
    Deliver(1004, TalkMsg(2111, {"", "", "", "first"}));
    Deliver(1004, TalkMsg(2114, {"", "", "", "second"}));
    Deliver(1004, TalkMsg(2112, {"", "", "", "tip one"}));
    Deliver(1004, TalkMsg(2024, {"", "", "", "tip two"}));
    Deliver(1004, TalkMsg(2999, {"", "", "", "unknown"}));
    // The expected list is in order of delivery, so an event from a line that should stay silent
    // would show up as an extra entry.
    EXPECT_EQ(chat.seen, (std::vector<std::string>{"50:server restarts soon/",
                                                   std::string("50:") + MsgTalk::kAddressNotices[0] + "/10.2.3.4",
                                                   std::string("50:") + MsgTalk::kAddressNotices[3] + "/", "71:first",
                                                   "71:second", "78", "78"}));
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"tip:tip one/2", "tip:tip two/2"}));
    // These channels produce only events and tips; nothing may be filed in the chat history, not
    // even for the unknown channel 2999.
    EXPECT_TRUE(ChatItems().empty());
    EXPECT_TRUE(WorldItems().empty());
}

// Takes the whole path that Deliver skips: the record goes from the server through the library,
// which has to decode its fields and texts, to the receiver and on into the history.
TEST_F(ChatInTest, TalkFromTheServerReachesTheHistory)
{
    server->Push(1004, TalkRecord(2009, 20000, {"Mira", "Hero", "", "over the wire"}));
    Pump();
    ASSERT_EQ(ChatItems().size(), 1u);
    EXPECT_EQ(ChatItems()[0].Content(), "over the wire");
    EXPECT_EQ(ChatItems()[0].ChannelType, 4);
}

// Index 0 starts the waiting list afresh and a higher index adds to it. The first two pages bring
// four entries, of which "Bad" is left out for lack of a separator, so three remain.
TEST_F(ChatInTest, PigeonPagesReplaceOrAppendTheUnpostedMessages)
{
    Deliver(1128, PigeonPage(0, 2, 0, {{"Mira", "<#11#> first "}, {"Ana", "<#12#>second"}}));
    Deliver(1128, PigeonPage(3, 2, 1, {{"Eve", "<#13#>third"}, {"Bad", "no separator"}}));
    ASSERT_EQ(WaitingPosts().size(), 3u);
    EXPECT_EQ(WaitingPosts()[0].SenderName, "Mira");
    EXPECT_EQ(WaitingPosts()[0].SenderGuid, 11u);
    // Unlike the words of a live world line, those of a waiting post keep their surrounding
    // spaces.
    EXPECT_EQ(WaitingPosts()[0].Content(), " first ");
    EXPECT_TRUE(WaitingPosts()[0].IsUnPost);
    EXPECT_EQ(WaitingPosts()[0].Cost, 50u);
    EXPECT_EQ(WaitingPosts()[0].ChannelType, 3);
    EXPECT_EQ(WaitingPosts()[2].SenderGuid, 13u);

    // The index is 0 again, so Kai's entry replaces the three before it even though the page
    // number is 4.
    Deliver(1128, PigeonPage(0, 1, 4, {{"Kai", "<#14#>again"}}));
    ASSERT_EQ(WaitingPosts().size(), 1u);
    EXPECT_EQ(WaitingPosts()[0].SenderName, "Kai");
    // An amount of 0 empties the list although the index isn't 0, and the entry that comes with it
    // is disregarded.
    Deliver(1128, PigeonPage(2, 0, 5, {{"Zed", "<#15#>ignored"}}));
    EXPECT_TRUE(WaitingPosts().empty());
    // Event 29 carries the page number, not the index: the second page had index 3 but reports 1.
    // The page with amount 0 raises no event, so there is no "29:5".
    EXPECT_EQ(chat.seen, (std::vector<std::string>{"29:0", "29:1", "29:4"}));
}
} // namespace StructMsgTesting
