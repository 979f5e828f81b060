// The social and legion messages: records pushed by the simulated game server through the native
// library into the social lists, the legion and the viewed player; the requests as the records
// the server gets.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/Network/StructMsg/MsgPlayer.h"
#include "game/Network/StructMsg/SocialMsgs.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace StructMsgTesting
{
namespace
{
using LogicCpp::RecordBuilder;
using namespace Network::StructMsg;

const std::string kCjk = "\xE5\x90\x8D"; // GB C3 FB

// A 16-byte text area: the bytes and a terminator when they leave room for one.
std::string FriendRecord(uint32_t id, uint32_t action, uint32_t online, const std::string& name, uint32_t harl = 0,
                         uint32_t look = 0)
{
    // The action is the byte at offset 8 and the online flag the one at 9. The harl byte at 12
    // ends up as the companion flag of the list entry. The remark is derived from the name, so a
    // check can tell whose record was copied.
    return RecordBytes(RecordBuilder(52)
                           .Put(0, 4, id)
                           .Put(4, 4, look)
                           .Put(8, 1, action)
                           .Put(9, 1, online)
                           .Put(10, 1, 30)
                           .Put(11, 1, 1)
                           .Put(12, 1, harl)
                           .Bytes(16, name)
                           .Bytes(32, "remark-" + name));
}

std::string PartnerRecord(uint32_t action, uint32_t id, uint32_t online, const std::string& name)
{
    // The name starts at 24 and the online byte sits at 40, so a name longer than 16 bytes would
    // run into it.
    return RecordBytes(
        RecordBuilder(44).Put(0, 2, action).Put(8, 4, id).Put(20, 4, 500).Bytes(24, name).Put(40, 1, online));
}

// One member as the tests describe it; SchoolRecord spreads it over a block of 100 bytes and fills
// the rest of what it sets with fixed values.
struct SchoolEntry
{
    uint32_t id;
    std::string name;
    uint32_t status;
    uint32_t harl;
};

std::string SchoolRecord(uint32_t action, const std::vector<SchoolEntry>& entries)
{
    // Four bytes of header, then 100 for each entry. The second entry starts at 104, so its name
    // is at 108, its status at 150 and its harl byte at 171. The count is a single byte and is
    // taken from the list, so here it agrees with the entries.
    RecordBuilder record(4 + 100 * entries.size());
    record.Put(0, 1, action).Put(1, 1, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const unsigned at = static_cast<unsigned>(4 + 100 * i);
        record.Put(at, 4, entries[i].id)
            .Bytes(at + 4, entries[i].name)
            .Bytes(at + 20, "mate")
            .Put(at + 36, 1, 40)
            .Put(at + 46, 1, entries[i].status)
            .Put(at + 66, 1, 1)
            .Put(at + 67, 1, entries[i].harl);
    }
    return RecordBytes(record);
}

// Every social event as "id:name:online".
struct SocialEvents
{
    std::vector<std::string> seen;
    // Shared by the listeners below. A null record is written as "none" instead of being read, so
    // a wrong event shows up as a failed comparison and not as a crash.
    template<class R>
    void On(std::shared_ptr<R> r, int id)
    {
        seen.push_back(std::to_string(id) + ":" + (r ? r->Name + ":" + std::to_string(r->OnlineFlag) : "none"));
    }
    // One method for each event, because a handler gets the record but not the id of the event;
    // the id has to be fixed in the method that is bound.
    void Friend51(std::shared_ptr<GameLogic::Friend> r) { On(r, 51); }
    void Friend57(std::shared_ptr<GameLogic::Friend> r) { On(r, 57); }
    void Enemy55(std::shared_ptr<GameLogic::Enemy> r) { On(r, 55); }
    void Enemy61(std::shared_ptr<GameLogic::Enemy> r) { On(r, 61); }
    void Partner53(std::shared_ptr<GameLogic::Partner> r) { On(r, 53); }
    void Partner59(std::shared_ptr<GameLogic::Partner> r) { On(r, 59); }
    void School52(std::shared_ptr<GameLogic::SchoolMember> r) { On(r, 52); }
    void School58(std::shared_ptr<GameLogic::SchoolMember> r) { On(r, 58); }
    void Member63(std::shared_ptr<GameLogic::SynMember> m)
    {
        // Both the member and its Info may be null, and either case gives "63:none".
        seen.push_back("63:" + (m && m->Info ? m->Name + ":" + m->Info->szMate : "none"));
    }
    void Legion70() { seen.push_back("70"); }
    void Legion72(uint32_t id) { seen.push_back("72:" + std::to_string(id)); }
    void Legion73(std::string name) { seen.push_back("73:" + name); }

    // The method is a template argument since Bind needs it at compile time. The extra word
    // template before Bind is required because the handler type depends on R.
    template<class R, void (SocialEvents::*M)(std::shared_ptr<R>)>
    void Add(MessageName id)
    {
        MessageHelper::AddListener(id, MessageHandler<std::shared_ptr<R>>::template Bind<M>(this));
    }
    void Listen()
    {
        Add<GameLogic::Friend, &SocialEvents::Friend51>(MessageName::FriendAdded);
        Add<GameLogic::Friend, &SocialEvents::Friend57>(MessageName::FriendOnlineChanged);
        Add<GameLogic::Enemy, &SocialEvents::Enemy55>(MessageName::EnemyAdded);
        Add<GameLogic::Enemy, &SocialEvents::Enemy61>(MessageName::EnemyOnlineChanged);
        Add<GameLogic::Partner, &SocialEvents::Partner53>(MessageName::PartnerAdded);
        Add<GameLogic::Partner, &SocialEvents::Partner59>(MessageName::PartnerOnlineChanged);
        Add<GameLogic::SchoolMember, &SocialEvents::School52>(MessageName::SchoolMemberAdded);
        Add<GameLogic::SchoolMember, &SocialEvents::School58>(MessageName::SchoolMemberOnlineChanged);
        Add<GameLogic::SynMember, &SocialEvents::Member63>(MessageName::LegionMemberInfoSet);
        MessageHelper::AddListener(MessageName::LegionAttributesReceived,
                                   MessageHandler<>::Bind<&SocialEvents::Legion70>(this));
        MessageHelper::AddListener(MessageName::LegionContributionReceived,
                                   MessageHandler<uint32_t>::Bind<&SocialEvents::Legion72>(this));
        MessageHelper::AddListener(MessageName::LegionMessageReceived,
                                   MessageHandler<std::string>::Bind<&SocialEvents::Legion73>(this));
    }
};

// Starts each test with a finished login, drained frames and no recorded events, so the expected
// lists hold only what the test itself pushes.
class SocialMsgTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        StructMsgTest::SetUp();
        // The friend messages share one record that outlives a single test, so the values of an
        // earlier test have to be cleared.
        MsgFriend::ResetForTests();
        StartSession();
        Pump();
        ServerFrames();
        recorder.events.clear();
        // Listening starts after the login was pumped, which keeps events of the login out of
        // social.seen.
        social.Listen();
    }
    void TearDown() override { StructMsgTest::TearDown(); }
    // Records in the plain layout, through the native library to the handlers.
    void PushAll(uint16_t id, const std::vector<std::string>& records)
    {
        // All records are queued before the pump, which is told how many there are. The handlers
        // see them in the order of the list, and several tests depend on that order.
        for (const auto& r : records)
            server->Push(id, r);
        Pump(static_cast<int>(records.size()));
    }

    SocialEvents social;
};

// Writes each entry as "name:id:online:companion". It works for any list with these two methods.
// The index is signed because an unfilled list can report -1, and the loop then does not run.
template<class List>
std::vector<std::string> Entries(const List& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetDataCount(); ++i)
    {
        const auto r = list.GetFriendByIndex(i);
        out.push_back(r->Name + ":" + std::to_string(r->Id) + ":" + std::to_string(r->OnlineFlag) + ":" +
                      std::to_string(r->CompanionApp));
    }
    return out;
}
} // namespace

// Action 15 adds a friend and 19 an enemy. For known friends 12 means online and 13 offline; for
// enemies these are 16 and 17. Someone unknown is added by the change itself, as New and Ivo are.
// Action 14 changes neither list and raises no event.
TEST_F(SocialMsgTest, FriendsAndEnemiesFollowTheirOnlineFlags)
{
    PushAll(1019, {FriendRecord(11, 15, 0, "Mira", 1), FriendRecord(12, 15, 1, "Ana"), FriendRecord(11, 12, 1, "Mira"),
                   FriendRecord(13, 13, 0, "New"), FriendRecord(12, 13, 0, "Ana"), FriendRecord(11, 15, 0, "Again"),
                   FriendRecord(21, 19, 0, "Rex"), FriendRecord(21, 16, 0, "Rex", 1), FriendRecord(22, 17, 1, "Ivo"),
                   FriendRecord(21, 17, 1, "Rex"), FriendRecord(30, 14, 1, "Other")});
    EXPECT_EQ(Entries(Game().GetFriendData()), (std::vector<std::string>{"Mira:11:1:0", "Ana:12:0:0", "New:13:0:0"}));
    // The action decides the state here, not the online byte: Ivo and Rex both arrive with action
    // 17 and the byte set to 1, and both end offline.
    EXPECT_EQ(Entries(Game().GetEnemyData()), (std::vector<std::string>{"Rex:21:0:0", "Ivo:22:0:0"}));
    // "51:Again:0" is raised although id 11 is already listed. The list keeps the existing Mira
    // with her name and online state, so adding twice does not replace an entry.
    EXPECT_EQ(social.seen, (std::vector<std::string>{"51:Mira:0", "51:Ana:1", "57:Mira:1", "51:New:0", "57:Ana:0",
                                                     "51:Again:0", "55:Rex:0", "61:Rex:1", "55:Ivo:0", "61:Rex:0"}));
    // The lists hold their own copies: the shared record carried the last message.
    EXPECT_EQ(Game().GetFriendData().GetFriendByIndex(0)->Remark, "remark-Mira");
    // Even a message that the lists ignore is read into the shared record.
    EXPECT_EQ(MsgFriend::SharedRecord().szName, "Other");
    EXPECT_EQ(MsgFriend::SharedRecord().ucLevel, 30);
}

// The harl byte is 1 in both records, and both entries end with 1 as their last field. In the test
// above Mira is added the same way, but a later change without the byte brings her flag back to 0.
TEST_F(SocialMsgTest, CompanionFlagComesFromTheBridgeFlag)
{
    PushAll(1019, {FriendRecord(11, 15, 0, "Mira", 1)});
    PushAll(2038, {SchoolRecord(2, {{5, "Tutor", 1, 1}})});
    EXPECT_EQ(Entries(Game().GetFriendData()), (std::vector<std::string>{"Mira:11:0:1"}));
    EXPECT_EQ(Entries(Game().GetSchoolMemberData()), (std::vector<std::string>{"Tutor:5:1:1"}));
}

// Action 6 adds a partner with the online byte of the record, 8 marks one online and 9 offline. An
// unknown partner that comes online is added, so Zed raises 53 and not 59. Action 7 has no effect.
TEST_F(SocialMsgTest, PartnersAddAndChangeOnlineState)
{
    PushAll(2059, {PartnerRecord(6, 41, 1, "Kai"), PartnerRecord(6, 42, 0, "Lu"), PartnerRecord(9, 41, 0, "Kai"),
                   PartnerRecord(8, 42, 1, "Lu"), PartnerRecord(8, 43, 1, "Zed"), PartnerRecord(7, 44, 1, "No")});
    EXPECT_EQ(Entries(Game().GetPartnerData()), (std::vector<std::string>{"Kai:41:0:0", "Lu:42:1:0", "Zed:43:1:0"}));
    EXPECT_EQ(social.seen, (std::vector<std::string>{"53:Kai:1", "53:Lu:0", "59:Kai:0", "59:Lu:1", "53:Zed:1"}));
}

// Action 2 adds every entry of the record, so the first one raises two events. Action 3 changes
// the state of Tutor, action 4 adds one more member, and action 5 is ignored.
TEST_F(SocialMsgTest, SchoolMembersFromTheServer)
{
    PushAll(2038, {SchoolRecord(2, {{5, "Tutor", 0, 0}, {6, "Pupil", 1, 0}}), SchoolRecord(3, {{5, "Tutor", 1, 0}}),
                   SchoolRecord(4, {{7, "Late", 0, 0}}), SchoolRecord(5, {{8, "Ignored", 0, 0}})});
    EXPECT_EQ(Entries(Game().GetSchoolMemberData()),
              (std::vector<std::string>{"Tutor:5:1:0", "Pupil:6:1:0", "Late:7:0:0"}));
    EXPECT_EQ(social.seen, (std::vector<std::string>{"52:Tutor:0", "52:Pupil:1", "58:Tutor:1", "52:Late:0"}));
}

// An amount of 0 means that nothing is read. With any other amount tried here the list itself
// decides: amount 1 with three entries adds all three.
TEST_F(SocialMsgTest, SchoolMemberListIsReadWhateverTheAmountSays)
{
    const auto message = [](uint32_t amount, int entries)
    {
        // Built by hand and delivered directly, because SchoolRecord writes the true number of
        // entries and could not make the two disagree.
        auto msg = std::make_shared<CppMsg::CppMsgSchoolMember>();
        msg->ucAction = 2;
        msg->ucAmount = amount;
        for (int i = 0; i < entries; ++i)
        {
            auto m = std::make_shared<CppMsg::CppMsgST_MEMBERINFO>();
            m->idMember = static_cast<uint32_t>(100 + i);
            m->szName = "m" + std::to_string(i);
            msg->setMembers.push_back(m);
        }
        // A null entry at the end has to be passed over; the count of 3 below shows that it adds
        // nothing.
        msg->setMembers.push_back(nullptr);
        return msg;
    };
    Deliver(2038, message(0, 3));
    // A list that was never filled reports -1 and not 0.
    EXPECT_EQ(Game().GetSchoolMemberData().GetDataCount(), -1);
    Deliver(2038, message(1, 3));
    EXPECT_EQ(Game().GetSchoolMemberData().GetDataCount(), 3);
}

TEST_F(SocialMsgTest, FamilyAndLegionRequestsReachTheServer)
{
    const uint32_t hero = Hero().HeroIdLow();
    // For the name limit, 15 characters are sent and 16 are not. Fifteen CJK characters are 45
    // bytes in UTF-8 and 30 in GB; the area holds 16 bytes, so 8 of them reach the server.
    ExpectRequests({
        {"my family", [] { MsgFamily::QueryMyFamilyInfo(); }, 2051,
         RecordBytes(RecordBuilder(17).Put(0, 2, 10).Put(4, 4, hero))},
        {"family name", [] { MsgFamily::QueryFamilyInfoName(901, 902); }, 2051,
         RecordBytes(RecordBuilder(17).Put(0, 2, 15).Put(4, 4, 901).Put(8, 4, 902))},
        {"legion", [] { MsgSyndicate::SendMsg(14, 77); }, 1107,
         RecordBytes(RecordBuilder(16).Put(0, 2, 14).Put(4, 4, 77))},
        {"member of 15 characters", [] { MsgSynMemberInfo::SendQuery("abcdefghijklmno"); }, 1112,
         RecordBytes(RecordBuilder(52).Bytes(12, "abcdefghijklmno"))},
        {"member of 16 characters", [] { MsgSynMemberInfo::SendQuery("abcdefghijklmnop"); }, 1112, ""},
        // Characters, not bytes, count; the name area keeps the first 16 GB bytes.
        {"member of 15 CJK characters", [] { MsgSynMemberInfo::SendQuery(Repeat(kCjk, 15)); }, 1112,
         RecordBytes(RecordBuilder(52).Bytes(12, Repeat("\xC3\xFB", 8)))},
        {"member of 16 CJK characters", [] { MsgSynMemberInfo::SendQuery(Repeat(kCjk, 16)); }, 1112, ""},
        {"partner query", [] { MsgPartner::SendQueryMsg(); }, 2059, RecordBytes(RecordBuilder(12).Put(0, 2, 6))},
    });
}

// In message 2051 both the action 16 and the hero's own id are needed to set the name: the first
// record has another target, the second another action. In message 2053 it is action 1 that sets
// name and id.
TEST_F(SocialMsgTest, FamilyNamesReachTheHeroOnly)
{
    const uint32_t hero = Hero().HeroIdLow();
    const auto family = [](uint32_t action, uint32_t target, uint32_t data, const std::string& name)
    {
        // The counted text starts at 16 and needs two bytes besides its characters, so "Ours"
        // makes a record of 17 + 1 + 4 = 22 bytes.
        return RecordBytes(RecordBuilder(17 + 1 + name.size())
                               .Put(0, 2, action)
                               .Put(4, 4, target)
                               .Put(8, 4, data)
                               .Strings(16, {name}));
    };
    PushAll(2051, {family(16, hero + 1, 5, "Others"), family(15, hero, 6, "Wrong"), family(16, hero, 7, "Ours")});
    EXPECT_EQ(Hero().m_FamilyName, "Ours");
    EXPECT_EQ(Hero().m_FamilyId, 7u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:1", "97:1"}));

    PushAll(2053, {RecordBytes(RecordBuilder(84).Put(0, 2, 2).Put(4, 4, 8).Bytes(8, "Nope")),
                   RecordBytes(RecordBuilder(84).Put(0, 2, 1).Put(4, 4, 9).Bytes(8, "Clan"))});
    EXPECT_EQ(Hero().m_FamilyName, "Clan");
    EXPECT_EQ(Hero().m_FamilyId, 9u);
    // Still the two events from before: message 2053 changes the family without raising one.
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(SocialMsgTest, LegionAttributesThenTheLegionNameForHeroAndViewedPlayer)
{
    // The values are chosen to show lost width or sign. -5 must come back negative, the fund needs
    // more than 32 bits, and the mask has its highest and lowest bit set, so cutting it to 32 bits
    // would lose one of them.
    PushAll(1106, {RecordBytes(RecordBuilder(104)
                                   .Put(0, 4, 77)
                                   .Put(4, 4, static_cast<uint32_t>(-5))
                                   .Put(8, 8, 0x123456789ull)
                                   .Put(24, 4, 10)
                                   .Put(38, 1, 3)
                                   .Bytes(62, "Leader")
                                   .Put(88, 8, 0x8000000000000001ull)
                                   .Put(102, 1, 4))});
    const auto& attributes = Game().GetSyndicateData().m_AttrInfo;
    // The attributes are absent until the message arrives, so the test stops here instead of
    // reading through a null pointer.
    ASSERT_TRUE(attributes);
    EXPECT_EQ(Hero().HeroIdSyndicate, 77u);
    EXPECT_EQ(attributes->szLeader, "Leader");
    EXPECT_EQ(attributes->nProffer, -5);
    EXPECT_EQ(attributes->n64SyndicateFund, 0x123456789ll);
    EXPECT_EQ(attributes->dwSyndicatePopulation, 10u);
    EXPECT_EQ(attributes->ucMemberTitle, 3);
    EXPECT_EQ(attributes->u64SacredTitleMask, 0x8000000000000001ull);
    EXPECT_EQ(attributes->ucAltarLev, 4);
    EXPECT_EQ(social.seen, (std::vector<std::string>{"70"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:1"}));

    // Gives the viewed player the same legion as the hero, so that one message has to name both.
    Hero().GetDummy().LegionId = 77;
    const auto legion = [](uint32_t action, uint32_t target, const std::string& name) {
        return RecordBytes(RecordBuilder(13 + 2 + name.size()).Put(0, 2, action).Put(4, 4, target).Strings(13, {name}));
    };
    // Only the first record has both the action 14 and the hero's legion id. The other two must
    // change no name and raise no event 73.
    PushAll(1107, {legion(14, 77, "Wolves"), legion(14, 78, "Other"), legion(13, 77, "Wrong")});
    EXPECT_EQ(Hero().m_SyndicateName, "Wolves");
    EXPECT_EQ(Hero().GetDummy().LegionName, "Wolves");
    EXPECT_EQ(social.seen, (std::vector<std::string>{"70", "73:Wolves"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:1", "97:1", "97:1"}));
}

// Details are matched to a listed member by name. A name that is not in the list still raises the
// event, but with nothing to show.
TEST_F(SocialMsgTest, MemberDetailsGoToTheListedMember)
{
    GameLogic::SynMember member;
    member.Name = "Mira";
    // The member has to be listed before the details arrive, or Mira would end as "63:none" too.
    Game().GetSynMemberData().UpdateSynList(member);
    const auto info = [](const std::string& name, const std::string& mate) {
        return RecordBytes(
            RecordBuilder(52).Put(0, 2, 3).Put(4, 1, 60).Put(6, 2, 0xFFFF).Bytes(12, name).Bytes(28, mate));
    };
    PushAll(1112, {info("Mira", "Kai"), info("Nobody", "x")});
    EXPECT_EQ(social.seen, (std::vector<std::string>{"63:Mira:Kai", "63:none"}));
    const auto held = Game().GetSynMemberData().GetFriendByIndex(0)->Info;
    ASSERT_TRUE(held);
    // 0xFFFF read as a signed 16-bit number is -1.
    EXPECT_EQ(held->sPk, -1);
    EXPECT_EQ(held->ucLevel, 60u);
    EXPECT_EQ(held->usRank, 3u);
}

// The slots 3, 2, 5, 4, 6 and 7 fill the places 0 to 5 in that order, which is why the values 1 to
// 6 come out sorted. Slots 1 and 8 are dropped, so their 50 and 60 are missing from the total of
// 21. The record of another user changes nothing and raises no event.
TEST_F(SocialMsgTest, ContributionsOfTheHeroBySlot)
{
    const uint32_t hero = Hero().HeroIdLow();
    const auto proffer = [](uint32_t user, const std::vector<std::pair<uint32_t, int32_t>>& entries)
    {
        // Eight bytes of header, then eight for each entry: the slot in two bytes and the value
        // four bytes after the entry's start. The second entry has its slot at 16 and its value at
        // 20.
        RecordBuilder record(8 + 8 * entries.size());
        record.Put(0, 4, user).Put(4, 4, entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            record.Put(static_cast<unsigned>(8 + 8 * i), 2, entries[i].first)
                .Put(static_cast<unsigned>(12 + 8 * i), 4, static_cast<uint32_t>(entries[i].second));
        return RecordBytes(record);
    };
    PushAll(2056, {proffer(hero + 1, {{3, 99}}),
                   proffer(hero, {{3, 1}, {2, 2}, {5, 3}, {4, 4}, {6, 5}, {7, 6}, {1, 50}, {8, 60}})});
    auto& attribute = Game().GetHeroAttribute();
    EXPECT_EQ(attribute.m_SyndicateProffer, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(attribute.GetSyndicateProfferTotal(), 21);
    EXPECT_EQ(social.seen, (std::vector<std::string>{"72:" + std::to_string(hero)}));

    PushAll(2056, {proffer(hero, {{3, 0x7FFFFFFF}, {2, 0x7FFFFFFF}})});
    // Slots that the record does not name keep their values, here 3, 4, 5 and 6. The total is
    // 4294967294 + 18 = 4294967312, too large for 32 bits, so the sum has to be made in 64.
    EXPECT_EQ(attribute.GetSyndicateProfferTotal(), int64_t{0x7FFFFFFF} * 2 + 3 + 4 + 5 + 6);
}

// The byte at offset 120 is the type. Type 2 must not even create the viewed player, which is why
// m_Dummy itself is checked before the record with type 1 is pushed.
TEST_F(SocialMsgTest, ViewedPlayerOpensThePlayerWindowOnlyForTypeOne)
{
    const auto player = [](uint32_t type, const std::string& name)
    {
        // Every number in the record is different, so a field read from a wrong offset cannot
        // match by chance.
        return RecordBytes(RecordBuilder(212 + 2 + name.size())
                               .Put(4, 4, 123)
                               .Put(76, 4, 55)
                               .Put(112, 1, 70)
                               .Put(113, 1, 20)
                               .Put(119, 1, 2)
                               .Put(120, 1, type)
                               .Put(129, 1, 5)
                               .Put(136, 4, 66)
                               .Put(151, 1, 9)
                               .Strings(212, {name}));
    };
    PushAll(1014, {player(2, "Ghost")});
    EXPECT_FALSE(Hero().m_Dummy);

    // The dialog the player window opens over is the main scene's (AppMainSceneTest).
    PushAll(1014, {player(1, "Seen")});
    const auto& viewed = Hero().GetDummy();
    EXPECT_EQ(viewed.Name, "Seen");
    EXPECT_EQ(viewed.LookFace, 123u);
    EXPECT_EQ(viewed.LegionId, 55u);
    EXPECT_EQ(viewed.Level, 70u);
    EXPECT_EQ(viewed.Profession, 20u);
    EXPECT_EQ(viewed.NobilityRank, 2u);
    EXPECT_EQ(viewed.MemberTitle, 5u);
    EXPECT_EQ(viewed.FamilyId, 66u);
    EXPECT_EQ(viewed.GodLevel, 9u);
}
} // namespace StructMsgTesting
