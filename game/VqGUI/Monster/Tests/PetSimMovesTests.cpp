// The pet and item moves against the simulated game server in-process: the server's records
// move and its answers change the hero's containers and raise the notices the windows redraw on.
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/TavrelMsgs.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"
#include "tools/gameserver-sim/PetMoves.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace PetSimMovesTests
{
using namespace StructMsgTesting;
using GameLogic::ItemContainer;
using Network::StructMsg::MsgPackage;
using Network::StructMsg::MsgTvrPackage;

// TEST_F builds a new fixture for each test, so records and containers seeded by one test cannot
// reach the next. A test seeds the server through Pets() and the hero through Give, since neither
// seeding fills the other side, then sends a request and calls RoundTrip before it checks both.
class PetSimMovesTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        StructMsgTest::SetUp();
        StartSession();
        Pump();
        ServerFrames();
        // Events raised while the session starts are dropped here, so Heard answers for what the
        // test itself caused. The server's log is not cleared, and Logged searches it from the
        // beginning.
        recorder.events.clear();
    }
    // Hands the request to the server and its answer back to the client.
    void RoundTrip()
    {
        // The order matters: the server has to handle the waiting request before the client can
        // pump the answer. Checks made without this call would still see the old containers.
        ServerFrames();
        Pump(2);
    }
    bool Logged(const std::string& line) const
    {
        // The whole line must match, including the item id and the storage number. The position is
        // not checked, so a line logged earlier in the same test also counts.
        const auto& log = server->Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    bool Heard(const std::string& event) const
    {
        return std::find(recorder.events.begin(), recorder.events.end(), event) != recorder.events.end();
    }
};

TEST_F(PetSimMovesTest, ABroodCheckInMovesTheEggAndTheBrooderHearsOfIt)
{
    // The server holds two eggs but the hero is given only 21. Egg 22 stays behind as a control:
    // the server's count goes from 2 to 1 on check-in and back to 2 on check-out, which shows that
    // a single egg moved.
    server->Pets().eggs = {{21, kEggType, 1, 1, 600, "Egg"}, {22, kEggType, 1, 1, 600, "Egg"}};
    Give(21, kEggType, ItemContainer::EggPackage);
    MsgTvrPackage::CheckInTvrItem(70, kUser, 21);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 check-in kind 70 brood item 21"));
    EXPECT_EQ(server->Pets().brood.size(), 1u);
    EXPECT_EQ(server->Pets().eggs.size(), 1u);
    EXPECT_EQ(ItemIds(Hero().GetItemContainer(ItemContainer::TvrBrood)), (std::vector<uint32_t>{21}));
    EXPECT_TRUE(Hero().GetItemContainer(ItemContainer::EggPackage)->Items().empty()) << "the egg left the eggs";
    // The first number of the event is the notice kind; WndBrooder::FlushNetwork redraws on kind 2
    // and ignores the others.
    EXPECT_TRUE(Heard("94:2,0")) << "the brooder redraws on notice 2";
    // The brood list comes back whole when the brooder opens.
    Hero().OpenTvrBrood(true);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 list kind 70 brood: 1"));
    EXPECT_EQ(ItemIds(Hero().GetItemContainer(ItemContainer::TvrBrood)), (std::vector<uint32_t>{21}));
    // Taking it back early returns it to the server's eggs and empties the brood.
    MsgTvrPackage::CheckOutTvrItem(70, kUser, 21);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 check-out kind 70 brood item 21"));
    EXPECT_EQ(server->Pets().eggs.size(), 2u);
    EXPECT_TRUE(Hero().GetItemContainer(ItemContainer::TvrBrood)->Items().empty());
    EXPECT_EQ(ItemIds(Hero().GetItemContainer(ItemContainer::EggPackage)), (std::vector<uint32_t>{21}));
}

TEST_F(PetSimMovesTest, AVipCheckInMovesTheCarriedPetIntoStorage1830)
{
    server->Pets().carried = {{7, kCreatureType, 30, 10, 0, "Pet"}};
    const auto pet = Give(7, kCreatureType, ItemContainer::PetPackage);
    // The result is asserted because the call can report something other than kCheckInSent.
    // Without a request on its way, the checks below would fail for a reason that has nothing to
    // do with the server.
    ASSERT_EQ(MsgTvrPackage::CheckInItem(*pet, 110, 1830), MsgTvrPackage::kCheckInSent);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 check-in kind 110 storage 1830 item 7"));
    EXPECT_TRUE(server->Pets().carried.empty());
    EXPECT_EQ(ItemIds(Hero().GetTvrItemContainer(1830)), (std::vector<uint32_t>{7}));
    EXPECT_TRUE(Hero().GetItemContainer(ItemContainer::PetPackage)->Items().empty()) << "the pet left the package";
    EXPECT_TRUE(Heard("94:0,0"));
    // And out again: back in the package with its name and level.
    MsgTvrPackage::CheckOutItem(7, 110, 1830);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 check-out kind 110 storage 1830 item 7"));
    EXPECT_TRUE(Hero().GetTvrItemContainer(1830)->Items().empty());
    EXPECT_EQ(server->Pets().carried.size(), 1u);
    // This stops the test if pet 7 is not back, because the pointer fetched next is dereferenced
    // without a check of its own.
    ASSERT_EQ(ItemIds(Hero().GetItemContainer(ItemContainer::PetPackage)), (std::vector<uint32_t>{7}));
    const auto back = Hero().GetItemContainer(ItemContainer::PetPackage)->GetItemById(7);
    EXPECT_EQ(back->MonsterName, "Pet");
    EXPECT_EQ(back->MonsterLife, 10u);
}

TEST_F(PetSimMovesTest, AStorageListFillsTheStorageAndUnknownMovesAreRefused)
{
    server->Pets().storages[1502] = {{81, kCreatureType, 20, 5, 0, "A"}, {82, kCreatureType, 25, 0, 0, "B"}};
    MsgTvrPackage::SendQueryList(1502, 50);
    RoundTrip();
    EXPECT_EQ(ItemIds(Hero().GetTvrItemContainer(1502)), (std::vector<uint32_t>{81, 82}));
    // Pet 99 exists on the client alone; the server's carried pets never receive it. The request
    // therefore goes out and is refused by the server, and the storage keeps the two pets it
    // listed.
    const auto stranger = Give(99, kCreatureType, ItemContainer::PetPackage);
    MsgTvrPackage::CheckInItem(*stranger, 50, 1502);
    RoundTrip();
    EXPECT_TRUE(Logged("1117 check-in of 99 refused: not held"));
    EXPECT_EQ(Hero().GetTvrItemContainer(1502)->GetItemAmount(), 2);
}

TEST_F(PetSimMovesTest, AWarehouseCheckInMovesOneStack)
{
    // Stack 31 holds 5 pieces and must move whole, keeping its amount in both directions. Stack 32
    // is there to show that the server's backpack loses one entry and not everything.
    server->Pets().backpack = {{31, kPlainType, 5, 10}, {32, kPlainType, 2, 10}};
    Give(31, kPlainType, ItemContainer::Package);
    MsgPackage::CheckInItem(31);
    RoundTrip();
    EXPECT_TRUE(Logged("1102 check-in item 31"));
    EXPECT_FALSE(Hero().GetItemContainer(ItemContainer::Package)->GetItemById(31)) << "the stack left the backpack";
    ASSERT_EQ(server->Pets().warehouse.size(), 1u);
    EXPECT_EQ(server->Pets().backpack.size(), 1u);
    const ItemContainer* storage = Hero().GetItemContainer(ItemContainer::Storage);
    ASSERT_EQ(ItemIds(storage), (std::vector<uint32_t>{31}));
    EXPECT_EQ(storage->GetItemById(31)->GetAmount(), 5u);
    EXPECT_TRUE(Heard("92:0"));
    MsgPackage::CheckoutItem(31);
    RoundTrip();
    EXPECT_TRUE(Logged("1102 check-out item 31"));
    EXPECT_TRUE(Hero().GetItemContainer(ItemContainer::Storage)->Items().empty());
    const auto back = Hero().GetItemContainer(ItemContainer::Package)->GetItemById(31);
    ASSERT_TRUE(back) << "back in the backpack";
    EXPECT_EQ(back->GetAmount(), 5u);
    // The list answers with the warehouse's size and stacks.
    server->Pets().warehouse = {{40, kPlainType, 1, 1}};
    // The warehouse was replaced directly on the server and the hero's storage is empty after the
    // check-out, so stack 40 can reach the hero only through the answer to this query.
    MsgPackage::QueryStoragePackage();
    RoundTrip();
    EXPECT_EQ(ItemIds(Hero().GetItemContainer(ItemContainer::Storage)), (std::vector<uint32_t>{40}));
}
} // namespace PetSimMovesTests
