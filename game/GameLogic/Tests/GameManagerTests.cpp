// The game manager's own per-frame work: the reconnect window after a pause, the once-a-second
// pass over item deadlines and unhatched eggs, and the session reset.
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/TavrelMsgs.h"

#include <gtest/gtest.h>

namespace
{
using GameSession = GameLogic::GameManager;
using GameLogic::Item;
using GameLogic::ItemContainer;

// Drives the manager's Update by hand and checks the reconnect mark, the item deadlines, the brood
// queries and the session reset. Two kinds of time are in play: the reconnect window reads the
// game clock that the tests set, while the once-a-second pass adds up the frame times given to
// Update. Brood queries are counted by an observer on the message sender. Clock, observer and
// manager are shared by the process, so TearDown undoes all three.
class GameManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The reconnect test counts its two seconds from this value, so its window ends at 52.
        GameLogic::SetGameTimeForTests(50.0f);
        CppInterface::CppMsgSender::SetObserverForTests(
            [this](const IExtensible*, CppInterface::CppMsgId id)
            {
                // Other messages may pass the same observer; only this id counts as a brood query.
                if (static_cast<int16_t>(id) == Network::StructMsg::MsgTvrPackage::kId)
                    ++broodQueries;
            });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        CppInterface::CppMsgSender::SetObserverForTests(nullptr);
        GameLogic::SetGameTimeForTests(-1.0f);
        Singleton<GameSession>::Release();
    }
    static GameSession& Game() { return *Singleton<GameSession>::Instance(); }
    static std::shared_ptr<Item> Counting(int32_t left, GameLogic::ITEM_DEADLINE_STATUS status)
    {
        auto item = std::make_shared<Item>();
        item->DeadLineTimes = left;
        item->DeadLineStatus = status;
        return item;
    }
    int broodQueries = 0;
};

TEST_F(GameManagerTest, AReconnectMarkOutlivedByTheConnectionGoesAfterTwoSeconds)
{
    Game().SetOnLineState(true);
    // The mark is set at time 50. Both 50 and 52 are exact as floats, so the first check below
    // really tests a difference of exactly two seconds.
    Game().SetIsNeedReconnectWhenDisconnect(true);
    GameLogic::SetGameTimeForTests(52.0f);
    Game().Update(0.016f);
    EXPECT_TRUE(Game().IsNeedReconnectWhenDisconnect()); // exactly 2 s is still inside the window
    GameLogic::SetGameTimeForTests(52.1f);
    Game().Update(0.016f);
    EXPECT_FALSE(Game().IsNeedReconnectWhenDisconnect());
}

TEST_F(GameManagerTest, OfflineTheReconnectMarkWaitsForTheLostConnection)
{
    Game().SetOnLineState(true);
    Game().SetIsNeedReconnectWhenDisconnect(true);
    // Once the connection is down the window no longer applies: 30 seconds after the mark was set,
    // it must still be there.
    Game().SetOnLineState(false);
    GameLogic::SetGameTimeForTests(80.0f);
    Game().Update(0.016f);
    EXPECT_TRUE(Game().IsNeedReconnectWhenDisconnect());
}

TEST_F(GameManagerTest, ACountingDeadlineLosesOneSecondPerSecondAndExpires)
{
    // One item for each place the pass has to visit: backpack, storage, equipment and the pigeon
    // slot. The fixed one has a status that does not count down.
    const std::shared_ptr<Item> last = Counting(1, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    const std::shared_ptr<Item> longer = Counting(5, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    const std::shared_ptr<Item> fixed = Counting(5, GameLogic::ITEM_DEADLINE_DURATION);
    const std::shared_ptr<Item> worn = Counting(3, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    const std::shared_ptr<Item> stored = Counting(2, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    const std::shared_ptr<Item> pigeon = Counting(4, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    GameLogic::HeroData& hero = Game().GetHeroData();
    hero.BackPack().AddItem(last);
    hero.BackPack().AddItem(longer);
    hero.BackPack().AddItem(fixed);
    hero.StoragePack().AddItem(stored);
    hero.SetEquipment(3, worn);
    hero.SetPigeonItem(pigeon);

    // Frame times add up to the second; below it nothing is counted.
    for (int i = 0; i < 3; ++i)
        Game().Update(0.3f);
    // Three frames of 0.3 give 0.9, which is short of a second; the 0.1 below completes it.
    EXPECT_EQ(last->DeadLineTimes, 1);
    Game().Update(0.1f);
    EXPECT_EQ(last->DeadLineTimes, 0);
    // The step that reaches zero also changes the status, so no item is left counting at 0.
    EXPECT_EQ(last->DeadLineStatus, GameLogic::ITEM_DEADLINE_EXPIRED);
    EXPECT_EQ(longer->DeadLineTimes, 4);
    EXPECT_EQ(longer->DeadLineStatus, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    EXPECT_EQ(fixed->DeadLineTimes, 5);
    EXPECT_EQ(stored->DeadLineTimes, 1);
    EXPECT_EQ(worn->DeadLineTimes, 2);
    EXPECT_EQ(pigeon->DeadLineTimes, 3);

    // An expired deadline is not counted again; a bad frame time counts nothing.
    Game().Update(1.0f);
    EXPECT_EQ(last->DeadLineTimes, 0);
    EXPECT_EQ(longer->DeadLineTimes, 3);
    // Added to the running sum, a NaN would stay there and no later frame could complete a second;
    // a negative time would put the sum five seconds behind.
    Game().Update(std::numeric_limits<float>::quiet_NaN());
    Game().Update(-5.0f);
    EXPECT_EQ(longer->DeadLineTimes, 3);
}

struct DeadlineCase
{
    int32_t left;
    GameLogic::ITEM_DEADLINE_STATUS status;
    int32_t leftAfter;
    GameLogic::ITEM_DEADLINE_STATUS statusAfter;
    // True if the item is still counting down after losing a second. The step that expires it
    // reports false, as do items that are not counting.
    bool changed;
};

TEST_F(GameManagerTest, OneDeadlineStep)
{
    // A count of 1, 0 or below ends at 0 and expired, so -4 is raised to 0 and not lowered to -5.
    const DeadlineCase cases[] = {
        {2, GameLogic::ITEM_DEADLINE_COUNTDOWN, 1, GameLogic::ITEM_DEADLINE_COUNTDOWN, true},
        {1, GameLogic::ITEM_DEADLINE_COUNTDOWN, 0, GameLogic::ITEM_DEADLINE_EXPIRED, false},
        {0, GameLogic::ITEM_DEADLINE_COUNTDOWN, 0, GameLogic::ITEM_DEADLINE_EXPIRED, false},
        {-4, GameLogic::ITEM_DEADLINE_COUNTDOWN, 0, GameLogic::ITEM_DEADLINE_EXPIRED, false},
        {9, GameLogic::ITEM_DEADLINE_NONE, 9, GameLogic::ITEM_DEADLINE_NONE, false},
        {9, GameLogic::ITEM_DEADLINE_EXPIRED, 9, GameLogic::ITEM_DEADLINE_EXPIRED, false},
    };
    for (const DeadlineCase& c : cases)
    {
        SCOPED_TRACE(c.left);
        const std::shared_ptr<Item> item = Counting(c.left, c.status);
        // Starts as the opposite of the expected value, so a step that never writes the flag fails
        // the test.
        bool changed = !c.changed;
        GameSession::UpdateDeadLineTime(item, changed);
        EXPECT_EQ(item->DeadLineTimes, c.leftAfter);
        EXPECT_EQ(item->DeadLineStatus, c.statusAfter);
        EXPECT_EQ(changed, c.changed);
    }
    bool changed = true;
    // A null item is allowed, and the flag is still written.
    GameSession::UpdateDeadLineTime(nullptr, changed);
    EXPECT_FALSE(changed);
}

TEST_F(GameManagerTest, AnEggThatRanOutUnhatchedAsksForTheBroodEverySecond)
{
    // Neither of these two eggs asks for the brood, one with its hatch time set to 0 and one with
    // 600. The items added in the loop have no hatch time set, and they do.
    ItemContainer& brood = Game().GetHeroData().TvrBroodPack();
    auto hatched = std::make_shared<Item>();
    hatched->SetEggHatchTime(0);
    auto waiting = std::make_shared<Item>();
    waiting->SetEggHatchTime(600);
    brood.AddItem(hatched);
    brood.AddItem(waiting);
    Game().Update(1.0f);
    EXPECT_EQ(broodQueries, 0);

    // The server sends the same egg back after each query: the query repeats each second.
    for (int second = 1; second <= 3; ++second)
    {
        // The query empties the brood, so without a new egg the next second would find nothing to
        // ask about.
        brood.AddItem(std::make_shared<Item>());
        Game().Update(1.0f);
        // One query per second however many eggs there are: in the first round the two earlier
        // ones are still in the brood.
        EXPECT_EQ(broodQueries, second);
        EXPECT_EQ(brood.GetItemAmount(), 0); // the query empties the brood first
    }
}

TEST_F(GameManagerTest, TheSessionResetKeepsTheSelectedServer)
{
    GameLogic::ServerScrollerData server;
    server.name = "North";
    Game().SetSelectedServer(server);
    Game().GetSyndicateData().m_Number = 7;
    Game().GetSyndicateData().m_Text = "legion";
    Game().GetHeroData().SetEquipment(1, std::make_shared<Item>());
    Game().ResetInformations();
    // The data is fetched again after the reset, not read through references kept from before, so
    // the checks hold whether the reset clears the objects or replaces them.
    EXPECT_EQ(Game().GetSyndicateData().m_Number, 0);
    EXPECT_TRUE(Game().GetSyndicateData().m_Text.empty());
    EXPECT_EQ(Game().GetHeroData().GetEquipment(1), nullptr);
    // The server choice is the one thing set above that must outlive the reset.
    ASSERT_NE(Game().SelectedServer(), nullptr);
    EXPECT_EQ(Game().SelectedServer()->name, "North");
}
} // namespace
