/*
 * Pins down how UniqueIDGenerator packs an ID and recycles slots. An ID keeps the slot index in
 * its low 24 bits and a version in the top 8, so 0x02000003 is slot 3 at version 2. A released
 * slot goes on a free list, and creation takes from that list before it appends a new slot. Reuse
 * raises the version, which is what makes older IDs of the slot stop matching. The literal IDs
 * expected here depend on the exact order of calls within a test, and refusals are recognised by
 * their log text.
 */
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
class UniqueIDGeneratorTest : public ::testing::Test
{
protected:
    bool LogContains(const char* text) const { return m_Log.Contains(text); }

    // Declared before the generator, so it is constructed first and destroyed last, and the
    // generator's whole life falls inside its own.
    CapturedLog m_Log;
    UniqueIDGenerator m_Generator{kMemDynamicArray};
};

TEST_F(UniqueIDGeneratorTest, FreshGeneratorHandsOutIndicesFromOneWithVersionOne)
{
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x01000001));
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x01000002));
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x01000003));
    EXPECT_TRUE(m_Generator.Exists(UniqueSmallID(0x01000002)));
    EXPECT_TRUE(m_Generator.CheckConsistency());
}

TEST_F(UniqueIDGeneratorTest, DestroyedSlotIsReusedWithRaisedVersionAndStaleIDIsDetected)
{
    for (int i = 0; i < 3; ++i)
        m_Generator.CreateID();
    const UniqueSmallID stale(0x01000002);
    m_Generator.DestroyID(stale);
    EXPECT_FALSE(m_Generator.Exists(stale));
    EXPECT_TRUE(m_Generator.CheckConsistency());

    // Slot 2 is on the free list, so it comes back before slot 4 is appended. Its version goes
    // from 1 to 2, giving 0x02000002, which the stale 0x01000002 no longer equals.
    const UniqueSmallID reused = m_Generator.CreateID();
    EXPECT_EQ(reused, UniqueSmallID(0x02000002));
    EXPECT_TRUE(m_Generator.Exists(reused));
    EXPECT_FALSE(m_Generator.Exists(stale));
    // With the free list empty again, creation appends.
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x01000004));
}

TEST_F(UniqueIDGeneratorTest, FreeListIsLastInFirstOut)
{
    const UniqueSmallID a = m_Generator.CreateID();
    const UniqueSmallID b = m_Generator.CreateID();
    const UniqueSmallID c = m_Generator.CreateID();
    m_Generator.DestroyID(a);
    m_Generator.DestroyID(c);
    // Slot 3 was released last and so returns first. Only indices are compared, because the reused
    // slots carry a new version.
    EXPECT_EQ(m_Generator.CreateID().GetIndex(), c.GetIndex());
    EXPECT_EQ(m_Generator.CreateID().GetIndex(), a.GetIndex());
    EXPECT_TRUE(m_Generator.Exists(b));
    EXPECT_TRUE(m_Generator.CheckConsistency());
}

TEST_F(UniqueIDGeneratorTest, DestroyAllIndicesReleasesInAscendingOrderSoReuseIsDescending)
{
    for (int i = 0; i < 3; ++i)
        m_Generator.CreateID();
    m_Generator.DestroyAllIndices();
    EXPECT_TRUE(m_Generator.CheckConsistency());
    // Slots 1, 2 and 3 were released in that order, which leaves 3 on top of the list.
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x02000003));
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x02000002));
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x02000001));
}

TEST_F(UniqueIDGeneratorTest, DestroyAllIndicesSkipsSlotsAlreadyFree)
{
    for (int i = 0; i < 4; ++i)
        m_Generator.CreateID();
    m_Generator.DestroyID(UniqueSmallID(0x01000002));
    m_Generator.DestroyAllIndices();
    EXPECT_TRUE(m_Generator.CheckConsistency());
    // Slot 2 was released first and stays below the others on the list; no slot twice.
    std::vector<uint32_t> indices;
    for (int i = 0; i < 4; ++i)
        indices.push_back(m_Generator.CreateID().GetIndex());
    // The release order was 2, then 1, 3, 4, so taking from the top gives 4, 3, 1, 2. The list is
    // then empty and the next creation appends slot 5.
    EXPECT_EQ(indices, (std::vector<uint32_t>{4, 3, 1, 2}));
    EXPECT_EQ(m_Generator.CreateID().GetIndex(), 5u);
}

TEST_F(UniqueIDGeneratorTest, ExistsIsFalseForIDsThatWereNeverHandedOut)
{
    m_Generator.CreateID();
    const UniqueSmallID cases[] = {
        UniqueSmallID(0),          // the reserved slot
        UniqueSmallID(0x00FFFFFF), // slot 0's stored value
        UniqueSmallID(0x02000001), // right index, wrong version
        UniqueSmallID(0x01000002), // beyond the table
        UniqueSmallID(0x01FFFFFF), // the last index
    };
    for (const UniqueSmallID& id : cases)
        EXPECT_FALSE(m_Generator.Exists(id)) << std::hex << id.value;
}

TEST_F(UniqueIDGeneratorTest, VersionWrapsAfter256ReusesOfASlot)
{
    UniqueSmallID id = m_Generator.CreateID();
    // Starting at version 1, 255 reuses reach 256, which wraps to 0 in eight bits. The ID is then
    // 0x00000001, still distinct from the null ID because its index is not 0. One more reuse
    // brings back the first value, 0x01000001.
    for (int reuse = 0; reuse < 255; ++reuse)
    {
        m_Generator.DestroyID(id);
        id = m_Generator.CreateID();
    }
    EXPECT_EQ(id, UniqueSmallID(0x00000001));
    EXPECT_TRUE(m_Generator.Exists(id));
    m_Generator.DestroyID(id);
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x01000001));
}

TEST_F(UniqueIDGeneratorTest, DestroyingAnIDTwiceIsRefusedAndKeepsTheFreeListSound)
{
    const UniqueSmallID a = m_Generator.CreateID();
    m_Generator.CreateID();
    m_Generator.DestroyID(a);
    m_Generator.DestroyID(a);
    EXPECT_TRUE(LogContains("does not exist"));
    EXPECT_TRUE(m_Generator.CheckConsistency());
    // Without the refusal slot 1 would link to itself and be handed out twice.
    const UniqueSmallID first = m_Generator.CreateID();
    const UniqueSmallID second = m_Generator.CreateID();
    // Slot 1 leaves the free list once, so the first ID gets index 1 and the second is appended at
    // index 3.
    EXPECT_NE(first.GetIndex(), second.GetIndex());
}

TEST_F(UniqueIDGeneratorTest, DestroyOfAStaleIDLeavesTheCurrentHolderAlone)
{
    const UniqueSmallID stale = m_Generator.CreateID();
    m_Generator.DestroyID(stale);
    const UniqueSmallID current = m_Generator.CreateID();
    // The index in the stale ID is in use again, so only the version, 1 against the current 2,
    // tells the two apart.
    m_Generator.DestroyID(stale);
    EXPECT_TRUE(LogContains("does not exist"));
    EXPECT_TRUE(m_Generator.Exists(current));
}

TEST_F(UniqueIDGeneratorTest, BadDestroyArgumentsAreRefused)
{
    m_Generator.CreateID();
    // The reserved slot, the first index past the single slot in use, and the largest index an ID
    // can hold.
    const uint32_t badIndices[] = {0, 2, 0x00FFFFFF};
    for (uint32_t index : badIndices)
    {
        // Cleared on each pass, or the message for an earlier index would satisfy the check for
        // this one.
        m_Log.Clear();
        m_Generator.DestroyPureIndex(index);
        EXPECT_TRUE(LogContains("not in use")) << index;
    }
    m_Generator.DestroyID(UniqueSmallID(0));
    EXPECT_TRUE(LogContains("does not exist"));
    EXPECT_TRUE(m_Generator.CheckConsistency());
    EXPECT_TRUE(m_Generator.Exists(UniqueSmallID(0x01000001)));
}

TEST_F(UniqueIDGeneratorTest, PureIndicesShareTheFreeList)
{
    EXPECT_EQ(m_Generator.CreatePureIndex(), 1u);
    EXPECT_EQ(m_Generator.CreatePureIndex(), 2u);
    m_Generator.DestroyPureIndex(1);
    // A slot first handed out as a pure index has a version too, so its reuse as an ID starts at
    // version 2.
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x02000001));
}

TEST_F(UniqueIDGeneratorTest, AfterCleanupNothingIsHandedOut)
{
    const UniqueSmallID id = m_Generator.CreateID();
    m_Generator.Cleanup();
    EXPECT_TRUE(m_Generator.CheckConsistency());
    EXPECT_FALSE(m_Generator.Exists(id));
    EXPECT_TRUE(m_Generator.CreateID().IsNull());
    EXPECT_TRUE(LogContains("after Cleanup"));
    // No expectation follows: the call only has to return normally on a generator that has been
    // cleaned up.
    m_Generator.DestroyAllIndices();
}

TEST_F(UniqueIDGeneratorTest, ExhaustionYieldsTheNullIDUntilASlotIsReleased)
{
    // Slot 0 is reserved, so the usable indices run from 1 to kIndexMask and their number equals
    // the mask.
    const uint32_t usable = UniqueSmallID::kIndexMask;
    uint32_t last = 0;
    for (uint32_t i = 0; i < usable; ++i)
        last = m_Generator.CreatePureIndex();
    // Stops the test on failure, since the checks below mean something only when every slot is
    // taken.
    ASSERT_EQ(last, usable);
    // Nothing was logged while slots remained, so the message found below must come from the
    // creation that failed.
    EXPECT_TRUE(m_Log.Text().empty());

    EXPECT_TRUE(m_Generator.CreateID().IsNull());
    EXPECT_TRUE(LogContains("out of IDs"));
    // Slot 0 must not be handed out, nor a slot in use.
    EXPECT_EQ(m_Generator.CreatePureIndex(), 0u);
    EXPECT_TRUE(m_Generator.CheckConsistency());

    m_Generator.DestroyPureIndex(1000);
    // The one released slot returns at version 2. That empties the list again, so the next
    // creation yields the null ID.
    EXPECT_EQ(m_Generator.CreateID(), UniqueSmallID(0x02000000 | 1000));
    EXPECT_TRUE(m_Generator.CreateID().IsNull());
}
} // namespace
