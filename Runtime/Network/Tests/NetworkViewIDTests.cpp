#include "Platform/Transport/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <gtest/gtest.h>
#include <vector>

namespace NetworkViewIDTests
{
namespace
{
NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID view;
    view.SetSceneID(id);
    view.ReplaceLevelPrefix(prefix);
    return view;
}

NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID view;
    view.SetAllocatedID(id);
    return view;
}

struct WireCase
{
    NetworkViewID id;
    uint32_t bits;
};

TEST(NetworkViewIDTest, EachIDTakesTheShortestFormAndReadsBack)
{
    const std::vector<WireCase> cases = {
        {Scene(0, 0), 16},      {Scene(1023, 15), 16},     {Scene(1024, 15), 32},
        {Scene(1023, 16), 32},  {Scene(16383, 32767), 32}, {Allocated(1), 16},
        {Allocated(16383), 16}, {Allocated(16384), 32},    {Allocated(NetworkViewID::kMaxAllocatedID), 32},
    };
    for (const WireCase& c : cases)
    {
        PeerKit::BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        NetworkViewID back;
        ASSERT_TRUE(back.Read(stream)) << c.id.ToString();
        EXPECT_EQ(back, c.id) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    }
}

TEST(NetworkViewIDTest, TheShortAllocatedFormPutsTheLowByteFirst)
{
    // Flag bits 0, 1, then the ID's low eight bits, then its next six: a fixed layout on the wire.
    PeerKit::BitStream stream;
    ASSERT_TRUE(Allocated(0x1234).Write(stream));
    ASSERT_EQ(stream.GetNumberOfBytesUsed(), 2u);
    // 0 1 | 00110100 | 010010  ->  0100 1101 | 0001 0010
    EXPECT_EQ(stream.GetData()[0], 0x4D);
    EXPECT_EQ(stream.GetData()[1], 0x12);
}

TEST(NetworkViewIDTest, IDsBeyondTheWireLimitsAreNotWritten)
{
    for (const NetworkViewID& id : {Scene(16384, 0), Scene(5, 32768), Allocated(1u << 29)})
    {
        PeerKit::BitStream stream;
        EXPECT_FALSE(id.Write(stream)) << id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    }
}

TEST(NetworkViewIDTest, ShortStreamsFailAndLeaveTheUnassignedID)
{
    // 15 bits: too short for any form.
    PeerKit::BitStream fifteen;
    fifteen.WriteBitsValue(0x1FFF, 15);
    NetworkViewID id = Allocated(7);
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_EQ(id, NetworkViewID::GetUnassigned());

    // A long form's header with only the 16 bits of a short form behind it.
    PeerKit::BitStream cut;
    cut.Write1();
    cut.Write0();
    cut.WriteBitsValue(0, 14);
    id = Allocated(7);
    EXPECT_FALSE(id.Read(cut));
    EXPECT_EQ(id, NetworkViewID::GetUnassigned());

    // The reserved wide form needs 64 bits and then reads as ID 0.
    PeerKit::BitStream wide;
    wide.Write1();
    wide.Write1();
    wide.WriteBitsValue(0, 30);
    EXPECT_FALSE(id.Read(wide));
    wide.WriteBitsValue(0, 32);
    wide.ResetReadPointer();
    EXPECT_TRUE(id.Read(wide));
    EXPECT_EQ(id, NetworkViewID::GetUnassigned());
}

TEST(NetworkViewIDTest, TextFormsAndEquality)
{
    EXPECT_EQ(Scene(12, 3).ToString(), "SceneID: 12 Level Prefix: 3");
    EXPECT_EQ(Allocated(77).ToString(), "AllocatedID: 77");
    EXPECT_NE(Scene(5, 0), Allocated(5));
    EXPECT_NE(Scene(5, 0), Scene(5, 1));
    EXPECT_EQ(Scene(5, 1), Scene(5, 1));
}

TEST(NetworkViewIDAllocatorTest, ServerBatchZeroSkipsIDZero)
{
    NetworkViewIDAllocator allocator;
    EXPECT_EQ(allocator.AllocateBatch(0), 0);
    EXPECT_EQ(allocator.AllocateBatch(3), 1);
    allocator.FeedAvailableBatchOnServer(0);
    allocator.FeedAvailableBatchOnServer(1);
    std::vector<uint32_t> ids;
    for (NetworkViewID id = allocator.AllocateViewID(); id != NetworkViewID::GetUnassigned();
         id = allocator.AllocateViewID())
        ids.push_back(id.GetIDValue());
    ASSERT_EQ(ids.size(), 99u);
    EXPECT_EQ(ids.front(), 1u);
    EXPECT_EQ(ids[48], 49u);
    EXPECT_EQ(ids[49], 50u);
    EXPECT_EQ(ids.back(), 99u);
}

TEST(NetworkViewIDAllocatorTest, RequestsCoverTheShortfall)
{
    struct Case
    {
        int minimum;
        int available;
        int pending;
        int expected;
    };
    const Case cases[] = {{100, 0, 0, 2}, {100, 60, 0, 1}, {100, 100, 0, 0}, {100, 0, 1, 1},
                          {100, 0, 2, 0}, {50, 0, 0, 1},   {51, 0, 0, 2},    {1, 0, 0, 1}};
    for (const Case& c : cases)
    {
        NetworkViewIDAllocator allocator;
        allocator.Clear(50, c.minimum, 0, 1);
        uint32_t batch = 0;
        for (int left = c.available; left > 0; left -= 50)
            allocator.FeedAvailableBatchOnClient(++batch);
        // Spend what lies above the wanted count.
        while (allocator.GetAvailableCount() > c.available)
            allocator.AllocateViewID();
        allocator.AddPendingBatches(c.pending);
        EXPECT_EQ(allocator.ShouldRequestMoreBatches(), c.expected)
            << c.minimum << " " << c.available << " " << c.pending;
    }
}

TEST(NetworkViewIDAllocatorTest, OwnersOnServerAndClient)
{
    NetworkViewIDAllocator server;
    server.AllocateBatch(0);
    server.AllocateBatch(4);
    EXPECT_EQ(server.FindOwner(Allocated(60)), 4);
    EXPECT_EQ(server.FindOwner(Allocated(10)), 0);
    EXPECT_EQ(server.FindOwner(Allocated(100)), -1);
    EXPECT_EQ(server.FindOwner(Scene(3, 0)), 0);

    NetworkViewIDAllocator client;
    client.Clear(50, 100, 0, 2);
    client.FeedAvailableBatchOnClient(3);
    EXPECT_EQ(client.FindOwner(Allocated(160)), 2);
    EXPECT_EQ(client.FindOwner(Allocated(60)), 0);
    EXPECT_EQ(client.FindOwner(Scene(160, 0)), 0);
    EXPECT_EQ(client.AllocateViewID(), Allocated(150));
}
} // namespace
} // namespace NetworkViewIDTests
