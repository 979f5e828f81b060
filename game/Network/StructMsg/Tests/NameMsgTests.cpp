// The text message's requests as the records the simulated game server gets.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace StructMsgTesting
{
namespace
{
using Network::StructMsg::MsgName;

// The first word, the type, then the counted texts and one byte of padding.
std::string NameRecord(uint32_t slot, uint32_t type, const std::vector<std::string>& texts)
{
    return RecordBytes(
        LogicCpp::RecordBuilder(StringsRecordSize(6, texts, 1)).Put(0, 4, slot).Put(4, 2, type).Strings(6, texts));
}

// Builds the message already decoded, so Deliver can hand a handler texts and counts without a
// packed record. The texts are taken by value and moved in.
std::shared_ptr<CppMsg::CppMsgName> NameMsg(uint32_t type, std::vector<std::string> texts, uint32_t data = 0)
{
    auto msg = std::make_shared<CppMsg::CppMsgName>();
    msg->usType = type;
    msg->dwData = data;
    msg->szBufs = std::move(texts);
    return msg;
}

using NameMsgTest = StructMsgTest;
} // namespace

// Data 8 needs seven numbers and data 1 needs thirteen. The result is the number before the last:
// in "4 5 6 0 0 1 0" it is 1, which raises event 93. With result 0 there is no event and the third
// number is kept in fifth, as -6 is in the second row. A wrong count, another kind or a part that
// is no number leaves kind at 0.
TEST_F(NameMsgTest, MergeResultNeedsItsPartCountAndNumbers)
{
    const struct
    {
        const char* name;
        uint32_t data;
        std::string text;
        uint32_t kind;
        // What numbers[0], result and fifth must hold after the delivery.
        int32_t first, result, fifth;
        std::vector<std::string> events;
    } cases[] = {
        {"full, result 1", 8, "4 5 6 0 0 1 0", 8, 4, 1, 0, {"93:6,0"}},
        {"full, result 0", 8, "4 5 -6 0 0 0 0", 8, 4, 0, -6, {}},
        {"short", 1, "7 8 9 0 0 0 0 0 0 0 0 1 0", 1, 7, 1, 0, {"93:6,0"}},
        {"full with six parts", 8, "4 5 6 0 0 1", 0, 0, 0, 0, {}},
        {"short with seven parts", 1, "4 5 6 0 0 1 0", 0, 0, 0, 0, {}},
        {"other kind", 2, "4 5 6 0 0 1 0", 0, 0, 0, 0, {}},
        {"not numeric", 8, "4 x 6 0 0 1 0", 0, 0, 0, 0, {}},
        {"empty", 8, "", 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        // Each row starts from fresh data, so nothing carries over from the row before. The 99 is
        // a value no row expects: the rejected rows must end with kind 0, which shows that the
        // handler resets the data even when it refuses the text.
        Game().GetPetMgr().m_MonsterMergeData = GameLogic::MonsterMergeData();
        Game().GetPetMgr().m_MonsterMergeData.kind = 99;
        recorder.events.clear();
        Deliver(1015, NameMsg(641, {c.text}, c.data));
        const auto& merge = Game().GetPetMgr().m_MonsterMergeData;
        EXPECT_EQ(merge.kind, c.kind) << c.name;
        EXPECT_EQ(merge.numbers[0], c.first) << c.name;
        EXPECT_EQ(merge.result, c.result) << c.name;
        EXPECT_EQ(merge.fifth, c.fifth) << c.name;
        EXPECT_EQ(recorder.events, c.events) << c.name;
    }
}

// An answer with result 0 stores its third number in fifth, and a following answer with result 1
// must not wipe it. Here 320 stays in fifth while numbers[2] moves on to 380.
TEST_F(NameMsgTest, TheFirstAnswersLowEndSurvivesTheSecondAnswer)
{
    // The only reset in this test. Another one between the two deliveries would remove the very
    // value that has to survive.
    Game().GetPetMgr().m_MonsterMergeData = GameLogic::MonsterMergeData();
    Deliver(1015, NameMsg(641, {"4 5 320 0 0 0 0"}, 8));
    Deliver(1015, NameMsg(641, {"4 5 380 0 0 1 0"}, 8));
    const auto& merge = Game().GetPetMgr().m_MonsterMergeData;
    EXPECT_EQ(merge.fifth, 320);
    EXPECT_EQ(merge.numbers[2], 380);
    EXPECT_EQ(merge.result, 1);
}

// A contact text needs a state word, a name and a numeric id. A fifth part is optional but must be
// a number if present, and further parts are ignored. So Mira, Ana and Eve are listed, while the
// text without an id, the id "x1" and the fifth part "5y" are skipped.
TEST_F(NameMsgTest, ContactsSkipMalformedTexts)
{
    Deliver(1015, NameMsg(190, {"online Mira 11", "off Ana 12 x 5", "online Bad", "online Bad x1", "off Cut 13 x 5y",
                                "online Eve 14 x 6 extra"}));
    const auto& contacts = Game().GetContactData();
    // Stops the test here on a wrong count, because the loop below reads the entries 0 to 2.
    ASSERT_EQ(contacts.GetDataCount(), 3);
    const struct
    {
        bool online;
        const char* name;
        uint32_t id, fifth;
    } expected[] = {{true, "Mira", 11, 0}, {false, "Ana", 12, 5}, {true, "Eve", 14, 6}};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto contact = contacts.GetFriendByIndex(static_cast<int>(i));
        EXPECT_EQ(contact->OnlineFlag != 0, expected[i].online) << i;
        EXPECT_EQ(contact->Name, expected[i].name) << i;
        EXPECT_EQ(contact->Id, expected[i].id) << i;
        // Mira's text has no fifth part, so her value is 0; Ana's 5 and Eve's 6 come from theirs.
        EXPECT_EQ(contact->fifth, expected[i].fifth) << i;
    }
    // Each refused text leaves one log line, so the skipping is reported and not silent.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("text skipped") != std::string::npos; }),
              3);

    // The rows run in order against one contact, Ana with id 12 at index 1, and each starts from
    // the state the row before left. The last three expect online and no companion because "12
    // online 0" set just that. Moving a row changes what "unchanged" means for those after it.
    const struct
    {
        const char* text;
        bool online, third;
    } states[] = {
        {"12 online 3", true, true},  {"12 off", false, false},
        {"12 online 0", true, false}, {"12 online z", true, false}, // malformed: unchanged
        {"12", true, false},                                        // too short: unchanged
        {"x online 1", true, false},                                // malformed id: unchanged
    };
    for (const auto& s : states)
    {
        Deliver(1015, NameMsg(191, {s.text}));
        EXPECT_EQ(contacts.GetFriendByIndex(1)->OnlineFlag != 0, s.online) << s.text;
        // The third part sets this flag when it is not zero: "12 online 3" turns it on, "12 online
        // 0" turns it off, and "12 off" clears it together with the online flag.
        EXPECT_EQ(contacts.GetFriendByIndex(1)->CompanionApp != 0, s.third) << s.text;
    }
}

// The delivered list takes the place of the lines of channel 3 and leaves other channels alone. A
// line needs a leading number, a name, an id of digits alone between its marks, and a text that
// may be empty. Five of the eight texts break a rule, so three lines remain.
TEST_F(NameMsgTest, WorldChannelRefreshReplacesTheWorldLines)
{
    struct WorldListener
    {
        int seen = 0;
        void On() { ++seen; }
    } listener;
    // The handler is bound to the address of the local listener, which therefore has to live
    // through both deliveries.
    MessageHelper::AddListener(MessageName::NameMsgWorldChannel, MessageHandler<>::Bind<&WorldListener::On>(&listener));
    auto& history = *Singleton<GameLogic::ChatHistory>::Instance();
    GameLogic::ChatHistoryItem old;
    // This line must be gone afterwards. If the refresh appended instead of replacing, the list
    // would hold four lines and not three.
    old.ChannelType = 3;
    history.AddChatHistoryItem(old);
    GameLogic::ChatHistoryItem privateLine;
    privateLine.ChannelType = 1;
    history.AddChatHistoryItem(privateLine);
    // The lines take their AccountPlayerName from the hero, so the name has to be set before the
    // delivery.
    Hero().HeroName = "Hero";

    // An id ends at white space, which must be a space (or the end); a text holds no carriage return.
    Deliver(1015,
            NameMsg(662, {"5 Mira <#12345678901#> hello world", "x Mira <#1#> bad number", "5 Ana <#1x#> bad id",
                          "no match", "7 Eve ##42## ", "8 Tab ab77\tc text", "9 Cr <#5#> text\r", "6 Zed <#9#>"}));
    // Copies the records out, so the items checked below are a snapshot and do not depend on the
    // list they came from.
    const auto world = [&]
    {
        std::vector<GameLogic::ChatHistoryItem> out;
        for (const auto& record : history.ChannelList(3))
            out.push_back(*record);
        return out;
    };
    // The system line stays; the world list is replaced.
    EXPECT_EQ(history.ChannelList(1).size(), 1u);
    const auto items = world();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].SenderName, "Mira");
    // This id is larger than 4294967295, the highest 32-bit value, so it survives only if it is
    // parsed and stored in a wider type.
    EXPECT_EQ(items[0].SenderGuid, 12345678901u);
    EXPECT_EQ(items[0].AccountPlayerName, "Hero");
    EXPECT_EQ(items[0].ChannelType, 3);
    EXPECT_EQ(items[0].Content(), "hello world");
    // The expected time is read after the delivery, so the comparison relies on a clock that
    // stands still during the test.
    EXPECT_EQ(items[0].TimeTick, DateTimeEx::GetCreatetime());
    // From "7 Eve ##42## ": the marks around the id need not be the angle bracket form, and a
    // single space after them gives an empty text.
    EXPECT_EQ(items[1].SenderGuid, 42u);
    EXPECT_EQ(items[1].Content(), "");
    EXPECT_EQ(items[2].SenderName, "Zed");
    EXPECT_EQ(items[2].SenderGuid, 9u);
    EXPECT_EQ(items[2].Content(), "");
    // One announcement for the whole list, not one for each line.
    EXPECT_EQ(listener.seen, 1);

    // An empty list keeps the lines and still announces the refresh.
    Deliver(1015, NameMsg(662, {}));
    EXPECT_EQ(world().size(), 3u);
    EXPECT_EQ(listener.seen, 2);
}

// Several small text types in turn. The checks of the viewed player share one object, so the
// legion name set by one delivery is still there for the next.
TEST_F(NameMsgTest, TitleAndViewedPlayerTexts)
{
    const struct
    {
        const char* name;
        std::vector<std::string> texts;
        uint32_t title;
    } titles[] = {
        {"three parts", {"-2 a b"}, static_cast<uint32_t>(-2)},
        {"two parts", {"5 a"}, 0},
        {"not numeric", {"5x a b"}, 0},
        {"no text", {}, 0},
    };
    for (const auto& c : titles)
    {
        // The 77 makes a refused text visible: it has to end as 0 and not keep the earlier title.
        Hero().m_TitleId = 77;
        recorder.events.clear();
        Deliver(1015, NameMsg(113, c.texts));
        // The title is parsed with its sign and held unsigned, so "-2 a b" gives 4294967294. The
        // first part counts only when three parts are there, and the event comes in every row,
        // with an empty list too.
        EXPECT_EQ(Hero().m_TitleId, c.title) << c.name;
        EXPECT_EQ(recorder.events, std::vector<std::string>{"97:1"}) << c.name;
    }

    recorder.events.clear();
    // The legion name is taken only when the message's data equals this id. Data 13 leaves the
    // name empty and data 12 fills it, yet both deliveries raise the event, which is why two are
    // expected.
    Hero().GetDummy().LegionId = 12;
    Deliver(1015, NameMsg(3, {"Other"}, 13));
    EXPECT_EQ(Hero().GetDummy().LegionName, "");
    Deliver(1015, NameMsg(3, {"Wolves"}, 12));
    EXPECT_EQ(Hero().GetDummy().LegionName, "Wolves");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:1", "97:1"}));

    Deliver(1015, NameMsg(16, {"Ana"}));
    EXPECT_EQ(Hero().GetDummy().MateName, "Ana");

    // Type 300 carries its two levels in the position fields and needs no text.
    auto levels = NameMsg(300, {});
    levels->usPosX = 80;
    levels->usPosY = 30;
    Deliver(1015, levels);
    EXPECT_EQ(Game().GetPetMgr().m_unMonsterFullLevel, 80u);
    EXPECT_EQ(Game().GetPetMgr().m_unMonsterFullGodLevel, 30u);
    Deliver(1015, NameMsg(628, {}, 3));
    EXPECT_EQ(Hero().m_PigeonSend.VipFreePigeonTimes(), 3);
}

// A good answer for an unknown partner fills the viewed player and sends two queries. The same
// answer again sends nothing and raises the refresh event. The order of the deliveries matters,
// since the second one relies on what the first left behind.
TEST_F(NameMsgTest, ChatPartnerDetailsQueryOnceThenRefresh)
{
    // The queries need a running session. The last call throws away the frames of the login, so
    // the empty checks below count only what the answers cause.
    StartSession();
    Pump();
    ServerFrames();
    // Thirteen parts separated by spaces. Counted from 0, the id is part 0, the number part 2, the
    // legion part 5, the family part 6 and the mate part 11. The marks # and * are not part of the
    // names. The closing x matters: without it there are twelve parts and the answer is refused.
    const std::string details = "901 x 33 x x #Wolves *Kin x x x x Ana x";
    const struct
    {
        const char* name;
        std::vector<std::string> texts;
        bool filled;
    } malformed[] = {
        {"one text", {"Mira"}, false},
        {"twelve parts", {"Mira", "901 x 33 x x #Wolves *Kin x x x x Ana"}, false},
        {"id not numeric", {"Mira", "9o1 x 33 x x #Wolves *Kin x x x x Ana x"}, false},
    };
    for (const auto& c : malformed)
    {
        // A refused answer still clears the viewed player: "old" has to become empty and the id 0,
        // and no query may go out.
        Hero().GetDummy().Name = "old";
        Deliver(1015, NameMsg(30, c.texts));
        EXPECT_EQ(Hero().GetDummy().Name, "") << c.name;
        EXPECT_EQ(Hero().GetDummy().Id, 0u) << c.name;
        EXPECT_TRUE(ServerFrames().empty()) << c.name;
    }

    recorder.events.clear();
    Deliver(1015, NameMsg(30, {"Mira", details}));
    const auto& viewed = Hero().GetDummy();
    EXPECT_EQ(viewed.Name, "Mira");
    EXPECT_EQ(viewed.Id, 901u);
    EXPECT_EQ(viewed.Number, 33u);
    EXPECT_EQ(viewed.LegionName, "Wolves");
    EXPECT_EQ(viewed.FamilyText, "Kin");
    EXPECT_EQ(viewed.MateName, "Ana");
    const auto frames = ServerFrames();
    // Both queries carry the partner's id 901 at offset 16. They differ in the word at offset 4,
    // which is 1 in the first and the user's id in the second, and in the action at offset 20.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload,
              RecordBytes(LogicCpp::RecordBuilder(24).Put(4, 4, 1).Put(16, 4, 901).Put(20, 2, 9837)));
    EXPECT_EQ(frames[1].payload,
              RecordBytes(LogicCpp::RecordBuilder(24).Put(4, 4, kUser).Put(16, 4, 901).Put(20, 2, 9576)));
    EXPECT_TRUE(recorder.events.empty());

    // Known now: the same answer refreshes the window instead.
    Deliver(1015, NameMsg(30, {"Mira", details}));
    EXPECT_TRUE(ServerFrames().empty());
    EXPECT_EQ(recorder.events, std::vector<std::string>{"97:1"});
}

// Type 60 makes the client send its role selection, type 125 passes the message on to a listener,
// and type 308 must cause no request.
TEST_F(NameMsgTest, RoleSelectAndBoothNameAnswers)
{
    StartSession();
    Pump();
    ServerFrames();
    // The reply to type 60 is expected to hold this account in both of its words.
    Hero().HeroAccountId = kAccount;
    Deliver(1015, NameMsg(60, {}));
    const auto frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1066);
    EXPECT_EQ(frames[0].payload, RecordBytes(LogicCpp::RecordBuilder(8).Put(0, 4, kAccount).Put(4, 4, kAccount)));

    std::shared_ptr<CppMsg::CppMsgName> seen;
    struct BoothListener
    {
        std::shared_ptr<CppMsg::CppMsgName>* seen;
        void On(std::shared_ptr<CppMsg::CppMsgName> msg) { *seen = msg; }
    } listener{&seen};
    MessageHelper::AddListener(
        MessageName::BoothName,
        MessageHandler<std::shared_ptr<CppMsg::CppMsgName>>::Bind<&BoothListener::On>(&listener));
    const auto booth = NameMsg(125, {"Booth"});
    Deliver(1015, booth);
    // Compares pointers, so the listener must get the very message that was delivered and not a
    // copy.
    EXPECT_EQ(seen, booth);
    Deliver(1015, NameMsg(308, {"x"}));
    EXPECT_TRUE(ServerFrames().empty());
}

// Each case runs one request and names the message id and the record the server must receive. An
// empty record stands for a call that is to send nothing, as the first two pages do here, where no
// legion attributes were set up.
TEST_F(NameMsgTest, RequestsReachTheServerAsTheirRecords)
{
    StartSession();
    Pump();
    ServerFrames();
    // The legion id goes into the text of a member page request: page 3 gives "3 77 4".
    Hero().HeroIdSyndicate = 77;
    const std::vector<RequestCase> cases = {
        {"send", [] { MsgName::SendMsg(192, "Mira"); }, 1015, NameRecord(0, 192, {"Mira"})},
        {"depot pass", [] { MsgName::VertifyDepotPass("s3cret"); }, 1015, NameRecord(0, 31, {"s3cret"})},
        {"merge full", [] { MsgName::QueryMergeResult(11, 12, 2, true); }, 1015,
         NameRecord(8, 641, {"11 12 2 0 2 0 2 0 2 0 2"})},
        {"merge short", [] { MsgName::QueryMergeResult(11, 12, 1, false); }, 1015,
         NameRecord(1, 641, {"11 12 1 0 1 0 1 0 1 0 1"})},
        {"mate", [] { MsgName::QueryMate(4242); }, 1015, NameRecord(4242, 16, {})},
        // The name goes out as GB bytes.
        {"chater detail", [] { MsgName::QueryChaterDetaiInfo("\xE5\x90\x8D\xE5\xAD\x97"); }, 1015,
         NameRecord(0, 30, {"\xC3\xFB\xD7\xD6"})},
        {"member page", [] { MsgName::SendSynMemberListRequest(3); }, 1015, NameRecord(0, 11, {"3 77 4"})},
        {"first pages", [] { MsgName::SendFirst2PagesSynMemberListRequest(); }, 1015, ""},
        {"battle level", [] { MsgName::SendMsgViewOtherBattleLev(200); }, 1015, NameRecord(kUser, 121, {"200"})},
        {"pigeon", [] { MsgName::SendPigeon("hello all"); }, 1015, NameRecord(0, 28, {"hello all"})},
    };
    ExpectRequests(cases);
    EXPECT_EQ(server->FramingErrors(), 0);
}

namespace
{
struct LegionMemberEvents
{
    int changed = 0;
    void On() { ++changed; }
};

// A legion of ten members, its attributes known, a listener of event 56.
class MemberPageTest : public StructMsgTest
{
protected:
    // The base set-up comes first because the session needs its server. The login frames are
    // drained before a test starts, so PagesAsked reports page requests alone.
    void SetUp() override
    {
        StructMsgTest::SetUp();
        StartSession();
        Pump();
        ServerFrames();
        Hero().HeroIdSyndicate = 77;
        Game().GetSyndicateData().m_AttrInfo = std::make_shared<GameLogic::SyndicateAttrInfo>();
        // Ten members match the paging test, whose pages bring 4, 4 and 2 of them.
        Game().GetSyndicateData().m_AttrInfo->dwSyndicatePopulation = 10;
        MessageHelper::AddListener(MessageName::LegionMemberChanged,
                                   MessageHandler<>::Bind<&LegionMemberEvents::On>(&events));
    }
    // The member pages the server was asked for since the last call.
    std::vector<std::string> PagesAsked()
    {
        // Reading the frames also uses them up: a second call in a row returns an empty list
        // unless a new request went out.
        std::vector<std::string> pages;
        for (const auto& f : ServerFrames())
            pages.push_back(f.payload);
        return pages;
    }
    static std::string Member(int i, int online)
    {
        // Nine parts, with the rank taken from i % 3. Member(9, 0) gives "9 M9 109 0 x 0 5 6 7":
        // id 109, offline, rank 0.
        return std::to_string(i) + " M" + std::to_string(i) + " " + std::to_string(100 + i) + " " +
               std::to_string(online) + " x " + std::to_string(i % 3) + " 5 6 7";
    }
    static std::string Page(const std::string& text) { return NameRecord(0, 11, {text}); }
    LegionMemberEvents events;
};
} // namespace

// A member text needs nine parts, and extra ones are ignored. Refused are the text with eight
// parts, the id "1x", the negative id, the online state too large for 32 bits, and the empty text.
// Only Mira and Ana remain.
TEST_F(MemberPageTest, MemberTextsNeedTheirPartsAndNumbers)
{
    Deliver(1015, NameMsg(38, {"0 Mira 11 1 x 5 100 -7 8", "1 Short 12 0 x 5 100 7", "2 Bad 1x 0 x 5 100 7 8",
                               "3 Neg -3 0 x 5 100 7 8", "4 Huge 5 99999999999 x 5 100 7 8", "",
                               "5 Ana 13 0 x 9 200 7 8 more"}));
    auto& members = Game().GetSynMemberData();
    ASSERT_EQ(members.GetDataCount(), 2);
    const auto mira = members.GetFriendByIndex(0);
    EXPECT_EQ(mira->Name, "Mira");
    EXPECT_EQ(mira->m_Index, 0);
    EXPECT_EQ(mira->m_RefId, 11u);
    EXPECT_EQ(mira->m_OnlineState, 1);
    EXPECT_EQ(mira->m_Rank, 5);
    EXPECT_EQ(mira->m_Value4, 100u);
    // This value keeps its sign, while an id with a minus makes the whole text invalid.
    EXPECT_EQ(mira->m_Value5, -7);
    EXPECT_EQ(mira->m_Value6, 8);
    EXPECT_EQ(members.GetFriendByIndex(1)->Name, "Ana");
    // The change is announced once for the whole message, not once for each member.
    EXPECT_EQ(events.changed, 1);
    // Five refused texts give five log lines, the empty text among them.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("name message 38") != std::string::npos; }),
              5);
    // Type 38 does not page.
    EXPECT_TRUE(ServerFrames().empty());
}

// The first answer asks for page 1 by itself and the second completes the pair. Paging on request
// then starts again at page 0 and goes one page further with each answer, until a page shows an
// offline member.
TEST_F(MemberPageTest, FirstTwoPagesThenPagingUntilAnOfflineMember)
{
    Deliver(1015, NameMsg(11, {Member(0, 1), Member(1, 1), Member(2, 1), Member(3, 1)}));
    EXPECT_EQ(PagesAsked(), (std::vector<std::string>{Page("1 77 4")}));
    Deliver(1015, NameMsg(11, {Member(4, 1), Member(5, 1), Member(6, 1), Member(7, 1)}));
    EXPECT_TRUE(PagesAsked().empty());
    auto& members = Game().GetSynMemberData();
    EXPECT_TRUE(members.IsFirst2PagesDataReceived());

    // Only page 0 is asked for at once. The next request waits for the answer, so every delivery
    // below drives one step.
    members.SendRequestUntilAtPage(3);
    EXPECT_EQ(PagesAsked(), (std::vector<std::string>{Page("0 77 4")}));
    // An empty page raises no change but still pages on.
    Deliver(1015, NameMsg(11, {}));
    EXPECT_EQ(PagesAsked(), (std::vector<std::string>{Page("1 77 4")}));
    // Still the two changes from the first two pages, since the empty page added none.
    EXPECT_EQ(events.changed, 2);
    Deliver(1015, NameMsg(11, {Member(8, 1), Member(9, 0)}));
    EXPECT_TRUE(PagesAsked().empty());
    // Page 3 was never reached: the offline member 9 ended the paging early.
    EXPECT_FALSE(members.IsPagingUntilPage());
    EXPECT_EQ(members.GetDataCount(), 10);
    // Online members first, then by rank.
    EXPECT_EQ(members.GetFriendByIndex(9)->Name, "M9");
    // Higher ranks come first. Ranks are i % 3, so members 2, 5 and 8 hold the top rank 2 and one
    // of them leads, while M9 is last as the only one offline.
    EXPECT_EQ(members.GetFriendByIndex(0)->m_Rank, 2);
}
} // namespace StructMsgTesting
