/*
 * Checks the contact and friend lists, the look faces remembered by name, and the chat tips. The
 * fixture subscribes one recorder to four message ids, so a test calls a list and then compares
 * the strings that the recorder collected. Look faces and listeners are shared between tests,
 * which is why the fixture clears the former before and after each test and removes the latter at
 * the end. The tip tests use no fixture: one feeds bytes straight to the parser, the other loads
 * them through installed game data.
 */
#include "game/GameLogic/ChatTipsData.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/LookFaceData.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SocialDataTests
{
using GameLogic::Contact;
using GameLogic::LookFaceData;
using Network::StructMsg::MsgFriend;

// The contact and friend events as "id:name:online".
struct Events
{
    std::vector<std::string> seen;
    // One template serves both record types, since it reads just the name and the online flag. The
    // id is a label passed by the handler, not something taken from the message.
    template<class R>
    void On(const std::shared_ptr<R>& r, int id)
    {
        seen.push_back(std::to_string(id) + ":" + r->Name + ":" + std::to_string(r->OnlineFlag));
    }
    void ContactAdded(std::shared_ptr<Contact> r) { On(r, 54); }
    void ContactChanged(std::shared_ptr<Contact> r) { On(r, 60); }
    void FriendAdded(std::shared_ptr<GameLogic::Friend> r) { On(r, 51); }
    void FriendChanged(std::shared_ptr<GameLogic::Friend> r) { On(r, 57); }
};

class SocialDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LookFaceData::Clear();
        Listen<Contact, &Events::ContactAdded>(MessageName::ContactAdded);
        Listen<Contact, &Events::ContactChanged>(MessageName::ContactOnlineChanged);
        Listen<GameLogic::Friend, &Events::FriendAdded>(MessageName::FriendAdded);
        Listen<GameLogic::Friend, &Events::FriendChanged>(MessageName::FriendOnlineChanged);
    }
    void TearDown() override
    {
        // The handlers point at this fixture's recorder, so they have to be gone before the
        // fixture is destroyed.
        for (const auto& remove : removers)
            remove();
        LookFaceData::Clear();
        Singleton<GameLogic::GameManager>::Release();
    }
    // The member function is a template argument, so each event gets its own handler type bound to
    // the same recorder.
    template<class R, void (Events::*M)(std::shared_ptr<R>)>
    void Listen(MessageName id)
    {
        const auto handler = MessageHandler<std::shared_ptr<R>>::template Bind<M>(&events);
        MessageHelper::AddListener(id, handler);
        // The closure keeps its own copy of the handler, so removal is asked for with the same id
        // and handler that were added.
        removers.push_back([id, handler] { MessageHelper::RemoveListener(id, handler); });
    }
    static std::shared_ptr<Contact> MakeContact(uint32_t id, const std::string& name, uint32_t online,
                                                uint32_t look = 0)
    {
        auto contact = std::make_shared<Contact>();
        contact->Id = id;
        contact->Name = name;
        contact->OnlineFlag = online;
        contact->LookFace = look;
        return contact;
    }
    static MsgFriend::MsgStruct FriendRecord(uint32_t id, const std::string& name, uint8_t online, uint32_t look)
    {
        MsgFriend::MsgStruct record;
        record.idFriend = id;
        record.szName = name;
        record.ucOnlineFlag = online;
        record.dwLookFace = look;
        return record;
    }

    Events events;
    std::vector<std::function<void()>> removers;
};

TEST_F(SocialDataTest, ContactsKeepTheFirstRecordAndIgnoreUpdatesOfStrangers)
{
    GameLogic::ContactData contacts;
    // A list that was never filled counts -1, while one that was emptied by Reset counts 0, as the
    // end of this test shows.
    EXPECT_EQ(contacts.GetDataCount(), -1);
    contacts.AddData(MakeContact(11, "Mira", 1));
    contacts.AddData(MakeContact(11, "Mira again", 0));
    ASSERT_EQ(contacts.GetDataCount(), 1);
    EXPECT_EQ(contacts.GetFriendByIndex(0)->Name, "Mira");
    // The add event goes out for the repeated record too, with the record that came.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"54:Mira:1", "54:Mira again:0"}));

    events.seen.clear();
    // Contacts differ from friends here: an update for an unknown id neither adds a record nor
    // sends an event.
    contacts.UpdateOnlineFlag(99, true, true);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_EQ(contacts.GetDataCount(), 1);
    // The second argument becomes the online flag, seen as 0 in the event, and the third becomes
    // CompanionApp, seen as 1 below.
    contacts.UpdateOnlineFlag(11, false, true);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"60:Mira:0"}));
    EXPECT_EQ(contacts.GetFriendByIndex(0)->CompanionApp, 1u);

    contacts.Reset();
    EXPECT_EQ(contacts.GetDataCount(), 0);
    // An index past the end gives null instead of failing.
    EXPECT_EQ(contacts.GetFriendByIndex(0), nullptr);
}

TEST_F(SocialDataTest, AnUpdateOfAnUnknownFriendAddsIt)
{
    GameLogic::FriendData friends;
    friends.UpdateOnlineFlag(FriendRecord(5, "Ana", 1, 0));
    EXPECT_EQ(friends.GetDataCount(), 1);
    // The event is the one for an added friend, 51, and not the one for a changed flag, 57.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"51:Ana:1"}));
}

TEST_F(SocialDataTest, SortingPutsOnlineRecordsFirst)
{
    GameLogic::ContactData contacts;
    // Sorting a list that was never filled must leave it in that state, so the count is still -1.
    contacts.SortListByOnlineFlag();
    EXPECT_EQ(contacts.GetDataCount(), -1);
    // Ids 2, 4 and 5 are online, 1 and 3 are not, so indexes 0 to 2 must carry flag 1 and indexes
    // 3 and 4 flag 0. The order inside each group is not checked.
    const std::vector<std::pair<uint32_t, uint32_t>> people = {{1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 1}};
    for (const auto& [id, online] : people)
        contacts.AddData(MakeContact(id, std::to_string(id), online));
    contacts.SortListByOnlineFlag();
    for (int i = 0; i < contacts.GetDataCount(); ++i)
        EXPECT_EQ(contacts.GetFriendByIndex(i)->OnlineFlag, i < 3 ? 1u : 0u) << i;
}

TEST_F(SocialDataTest, EveryNameSeenLeavesItsFirstLookFace)
{
    GameLogic::FriendData friends;
    // A look face of 0 does not occupy the name, so the 7 that comes with the later update can
    // still be stored.
    friends.AddData(FriendRecord(1, "Ana", 1, 0));
    EXPECT_EQ(LookFaceData::GetValueByName("Ana"), 0u);
    friends.UpdateOnlineFlag(FriendRecord(1, "Ana", 0, 7));
    EXPECT_EQ(LookFaceData::GetValueByName("Ana"), 7u);
    GameLogic::ContactData contacts;
    // The store is shared by friends and contacts: the contact's 9 does not replace the 7 left by
    // the friend of the same name.
    contacts.AddData(MakeContact(2, "Ana", 1, 9));
    EXPECT_EQ(LookFaceData::GetValueByName("Ana"), 7u);
    // The result tells whether the value was stored: 0 is refused, 3 is taken, and 4 is refused
    // because the name already has a value.
    EXPECT_FALSE(LookFaceData::SetValueByName("Eve", 0));
    EXPECT_TRUE(LookFaceData::SetValueByName("Eve", 3));
    EXPECT_FALSE(LookFaceData::SetValueByName("Eve", 4));
    EXPECT_EQ(LookFaceData::GetValueByName("Eve"), 3u);
    LookFaceData::Clear();
    EXPECT_EQ(LookFaceData::GetValueByName("Eve"), 0u);
}
} // namespace SocialDataTests

namespace ChatTipsTests
{
TEST(ChatTipsDataTest, TipsComeInTurnFromTheLinesOfTheText)
{
    GameLogic::ChatTipsData tips;
    EXPECT_EQ(tips.GetNextTip(), "");
    // Both line endings appear, and the last line has none. The carriage return must not stay in
    // "first", and after "third" the turn goes back to the start.
    const std::string text = "first\r\nsecond\nthird";
    tips.ParseData(std::vector<uint8_t>(text.begin(), text.end()));
    for (const char* expected : {"first", "second", "third", "first"})
        EXPECT_EQ(tips.GetNextTip(), expected);
}

TEST(ChatTipsDataTest, TheTipFileComesFromTheGameData)
{
    std::map<std::string, std::vector<uint8_t>> assets;
    // The closing line break must not yield an empty second tip: asking twice gives the same line
    // both times.
    const std::string text = "only tip\n";
    assets[GameLogic::ChatTipsData::kTipAsset].assign(text.begin(), text.end());
    UseGameDataAssets(assets);
    GameLogic::ChatTipsData tips;
    EXPECT_FALSE(tips.IsLoaded());
    tips.LoadTipFile();
    EXPECT_TRUE(tips.IsLoaded());
    EXPECT_EQ(tips.GetNextTip(), "only tip");
    EXPECT_EQ(tips.GetNextTip(), "only tip");
    // Drops the manager along with the assets installed above, so later tests do not find them.
    Singleton<GameLogic::GameManager>::Release();
}
} // namespace ChatTipsTests
