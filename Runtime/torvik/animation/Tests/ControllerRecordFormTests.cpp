// The controller records' stored bytes: counts, paddings and alignment points of the streamed
// form, creation defaults of records a reader makes, and the checked read's conversions of older
// states, transitions and blend tree nodes.
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace ControllerRecordFormTests
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;
using Bytes = std::vector<uint8_t>;

// One record as the field "m_Record" of a stored root, read and written through an allocator.
template<class T>
struct StoredRecord
{
    // The test-only roots below return this same name and also call their field "m_Record", so
    // that the checked read can match their trees to this type.
    static const char* GetTypeString() { return "StoredRecord"; }
    // Both pointers are borrowed, and record has to be set before Transfer dereferences it.
    T* record = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The allocator travels to the nested transfers as user data. The previous user data is
        // put back afterwards, so the setting lasts just as long as this record.
        void* outer = transfer.GetUserData();
        transfer.SetUserData(allocator);
        transfer.Transfer(*record, "m_Record");
        transfer.SetUserData(outer);
    }
};

template<class Stored>
Bytes WriteRecord(Stored& stored)
{
    // Copied into a std::vector so that the expectations can compare whole byte sequences with ==.
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(stored);
    return Bytes(bytes.begin(), bytes.end());
}

template<class T>
Bytes Write(T& record, torvik::memory::Allocator& allocator)
{
    // The record is taken as non-const because a write can fill in parts that it lacks, as the
    // empty controller test shows.
    StoredRecord<T> stored{&record, &allocator};
    return WriteRecord(stored);
}

template<class T>
T* NewRecord(torvik::memory::Allocator& allocator)
{
    // The record is constructed in memory that belongs to the allocator and is never deleted on
    // its own. A root made here does not get the creation defaults that the reader gives to nested
    // records it makes itself.
    return new (allocator.Allocate(sizeof(T), alignof(T))) T();
}

template<class T>
T* ReadStreamed(const Bytes& bytes, torvik::memory::Allocator& allocator)
{
    T* record = NewRecord<T>(allocator);
    StoredRecord<T> stored{record, &allocator};
    dynamic_array<uint8_t> data;
    data.assign(bytes.begin(), bytes.end());
    serialize_test::ReadFromBytes<false>(data, stored);
    return record;
}

// Writes `written` (possibly a test-only older layout), describes it by its own tree (edited as
// asked) and reads that through the checked read into a fresh current record.
template<class T, class Written>
T* ReadChecked(Written& written, torvik::memory::Allocator& allocator,
               const std::function<void(TypeTree&)>& editTree = nullptr)
{
    // Bytes and tree both come from the same written object, so the description matches the data
    // until editTree changes it.
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    // The edit touches the description alone; the bytes are already written and stay as they are.
    if (editTree)
        editTree(tree);
    T* record = NewRecord<T>(allocator);
    StoredRecord<T> stored{record, &allocator};
    serialize_test::SafeReadFromBytes(tree, bytes, stored);
    return record;
}

void SetVersionOf(TypeTree& tree, const char* typeName, int version)
{
    // Each node of that type gets the version, not just the first one found.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), typeName) == 0)
            tree.GetNode(i).m_Version = int16_t(version);
}

uint32_t Word(const Bytes& bytes, size_t at)
{
    uint32_t value;
    // Copying avoids an unaligned read through a cast pointer. Four bytes must exist from the
    // given position on, so callers check the size first.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(ControllerRecordForm, AnEmptyConstantIsNineZeroCounts)
{
    torvik::memory::ChainedAllocator blob(4096);
    auto* constant = NewRecord<a::ControllerConstant>(blob);
    const Bytes bytes = Write(*constant, blob);
    // Nine counts of four bytes make 36, so no padding or other field is stored for an empty
    // record.
    EXPECT_EQ(bytes, Bytes(36, 0));
    // The writer made the value layout and the value array it stored.
    EXPECT_FALSE(constant->m_Values.IsNull());
    EXPECT_FALSE(constant->m_DefaultValues.IsNull());
}

TEST(ControllerRecordForm, RecordsKeepTheirPaddingPoints)
{
    torvik::memory::ChainedAllocator blob(4096);
    struct Case
    {
        const char* what;
        std::function<Bytes()> write;
        size_t size;
        std::vector<std::pair<size_t, uint32_t>> words;
    };
    const Case cases[] = {
        {"three bools, one pad, then the int count",
         [&]
         {
             auto* values = NewRecord<torvik::ValueArray>(blob);
             values->m_BoolCount = 3;
             values->m_BoolValues.Set(static_cast<bool*>(blob.Allocate(3, 1)));
             values->m_BoolValues[0] = true;
             values->m_BoolValues[1] = false;
             // The bools take bytes 4 to 6 as 1, 0, 1 and the pad is 0, which reads as 0x00010001
             // on a little-endian machine. The next count follows at byte 8.
             values->m_BoolValues[2] = true;
             return Write(*values, blob);
         },
         4 + 4 + 5 * 4,
         {{0, 3}, {4, 0x00010001u}, {8, 0}}},
        {"a transition's two flags and two pads, twice",
         [&]
         {
             auto* t = NewRecord<sm::TransitionConstant>(blob);
             t->m_DestinationState = 7;
             t->m_HasExitTime = true;
             t->m_HasFixedDuration = true;
             t->m_InterruptionSource = 3;
             // This is the second flag of its pair: byte 40 stays 0 and byte 41 is 1, giving
             // 0x0100. The pair before it, at byte 32, has both flags set and gives 0x0101. Each
             // pair is padded to four bytes.
             t->m_CanTransitionToSelf = true;
             return Write(*t, blob);
         },
         4 + 4 * 4 + 3 * 4 + 4 + 4 + 4,
         {{4, 7}, {32, 0x0101u}, {36, 3}, {40, 0x0100u}}},
        {"a selector's three pads",
         [&]
         {
             auto* s = NewRecord<sm::SelectorStateConstant>(blob);
             s->m_FullPathID = 9;
             // The flag is followed by three pads, so byte 8 reads as the whole word 1 and the
             // record ends at 12.
             s->m_IsEntry = true;
             return Write(*s, blob);
         },
         12,
         {{0, 0}, {4, 9}, {8, 1}}},
        {"a direct node's count, id, flag and three pads",
         [&]
         {
             auto* d = NewRecord<a::BlendDirectDataConstant>(blob);
             d->m_ChildBlendEventIDCount = 1;
             d->m_ChildBlendEventIDArray.Set(static_cast<uint32_t*>(blob.Allocate(4, 4)));
             // The single ID fills bytes 4 to 7, right after its count, which moves the flag to
             // byte 8.
             d->m_ChildBlendEventIDArray[0] = 0xABCDu;
             d->m_NormalizedBlendValues = true;
             return Write(*d, blob);
         },
         12,
         {{0, 1}, {4, 0xABCDu}, {8, 1}}},
        {"a state's four flags need no pad",
         [&]
         {
             auto* s = NewRecord<sm::StateConstant>(blob);
             // The fields before the flags take 12 + 28 + 8 = 48 bytes, already a multiple of
             // four, and the four flags fill the last word exactly.
             s->m_IKOnFeet = s->m_WriteDefaultValues = s->m_Loop = s->m_Mirror = true;
             return Write(*s, blob);
         },
         3 * 4 + 7 * 4 + 2 * 4 + 4,
         {{48, 0x01010101u}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.write();
        // Has to be an assertion that stops the test, because the words below are read at fixed
        // positions that a shorter result might not contain.
        ASSERT_EQ(bytes.size(), c.size);
        for (const auto& [at, value] : c.words)
            EXPECT_EQ(Word(bytes, at), value) << "at byte " << at;
    }
}

TEST(ControllerRecordForm, ALayerWithoutSkeletonMaskReadsBackWithAnEmptyMask)
{
    torvik::memory::ChainedAllocator blob(4096);
    // The skeleton mask is left unset here, so the writer has to store something in its place.
    auto* layer = NewRecord<a::LayerConstant>(blob);
    layer->m_BodyMask.word0 = 0x11u;
    layer->m_BodyMask.word2 = 3u;
    layer->m_DefaultWeight = 0.5f;
    const Bytes bytes = Write(*layer, blob);
    // Reading into a separate allocator keeps the copy apart from the record it was written from.
    torvik::memory::ChainedAllocator read(4096);
    const a::LayerConstant* back = ReadStreamed<a::LayerConstant>(bytes, read);
    ASSERT_FALSE(back->m_SkeletonMask.IsNull());
    EXPECT_EQ(back->m_SkeletonMask->m_Count, 0u);
    EXPECT_EQ(back->m_BodyMask.word2, 3u);
    EXPECT_FALSE(back->m_IKPass) << "a stored false is read, not the creation default";
    // Writing the copy again must give the same bytes, so an empty mask is stored just as a
    // missing one is.
    EXPECT_EQ(Write(*const_cast<a::LayerConstant*>(back), read), bytes);
}

// The checked read of a tree without "m_SkeletonMask" keeps the mask pointer null, and a layer
// the reader makes gets the creation default IK pass.
struct IndexOnlyLayer
{
    // The type and field names are those of the real layer, since the checked read matches stored
    // data by name. The rest of the layer is simply absent from the tree.
    static const char* GetTypeString() { return "LayerConstant"; }
    uint32_t index = 2;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(index, "m_StateMachineIndex");
    }
};

struct LayerWithoutMask
{
    static const char* GetTypeString() { return "StoredRecord"; }
    IndexOnlyLayer layer;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(layer, "m_Record");
    }
};

TEST(ControllerRecordForm, ACheckedReadWithoutTheMaskFieldLeavesItNull)
{
    torvik::memory::ChainedAllocator read(4096);
    LayerWithoutMask written;
    const a::LayerConstant* layer = ReadChecked<a::LayerConstant>(written, read);
    EXPECT_EQ(layer->m_StateMachineIndex, 2u);
    // This differs from the streamed read above, which takes the mask from the bytes and ends with
    // an empty one. Code using a layer has to cope with both results.
    EXPECT_TRUE(layer->m_SkeletonMask.IsNull());
}

// ---- Older versions ----

// A state in the stored layout of version 1 or 2: the current fields and, for version 2, the
// leaf table that named clips by ID.
struct OldState
{
    static const char* GetTypeString() { return "StateConstant"; }
    sm::StateConstant* state = nullptr;
    // One list of clip IDs per leaf table. An empty outer list means that no table field is stored
    // at all.
    std::vector<std::vector<uint32_t>> leafIDs;
    // Runs parallel to leafIDs and needs an entry for each list in it.
    std::vector<uint32_t> leafOffsets;
    torvik::memory::Allocator* allocator = nullptr;
    int version = 2;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SerializeTraits<sm::StateConstant>::Transfer(*state, transfer);
        // Set after the current state's own transfer, so that this version holds over any that the
        // transfer set itself.
        transfer.SetVersion(version);
        if (leafIDs.empty())
            return;
        uint32_t count = uint32_t(leafIDs.size());
        OffsetPtr<sm::LeafInfoConstant> leaves;
        // The memory comes from the allocator, so the records live on after this call. Transfer
        // runs once for the bytes and once for the tree, and each run makes its own records.
        auto* records = static_cast<sm::LeafInfoConstant*>(
            allocator->Allocate(uint32_t(count * sizeof(sm::LeafInfoConstant)), alignof(sm::LeafInfoConstant)));
        for (uint32_t j = 0; j < count; ++j)
        {
            records[j].m_Count = uint32_t(leafIDs[j].size());
            // Points into the vector's storage without copying, so the ID lists must not change
            // while the transfer runs.
            records[j].m_IDArray.Set(leafIDs[j].data());
            records[j].m_IndexOffset = leafOffsets[j];
        }
        leaves.Set(records);
        TransferOffsetPtr(leaves, "m_LeafInfoArray", count, transfer);
    }
};

struct StoredOldState
{
    static const char* GetTypeString() { return "StoredRecord"; }
    OldState old;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The allocator must be in place before the state is transferred, as its nested records
        // rely on it.
        transfer.SetUserData(old.allocator);
        transfer.Transfer(old, "m_Record");
    }
};

class OldStateTest : public ::testing::Test
{
protected:
    // One tree: a 1D root over leaves naming clips 100, 200, 300 and 999 by ID.
    sm::StateConstant* MakeState()
    {
        // The root comes first in the node list, so its children are nodes 1 to 4, and their clip
        // IDs appear in that order after the root's.
        torvik_testing::BlendNodeSpec root;
        root.x = 5;
        root.children = {1, 2, 3, 4};
        root.thresholds = {0, 1, 2, 3};
        auto* tree =
            torvik_testing::BlendTreeBuilder::Tree({root, torvik_testing::LeafSpec(100), torvik_testing::LeafSpec(200),
                                                    torvik_testing::LeafSpec(300), torvik_testing::LeafSpec(999)},
                                                   blob);
        sm::StateConstant* state = torvik_testing::StateMachineBuilder(blob).State({}, {tree});
        state->m_CycleOffset = 0.5f;
        return state;
    }
    std::vector<uint32_t> ClipIDs(const sm::StateConstant& state)
    {
        // Lists the IDs in node order. The root names no clip, so the first entry is the "no ID"
        // value.
        std::vector<uint32_t> ids;
        const a::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[0];
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
            ids.push_back(tree.m_NodeArray[n]->m_ClipID);
        return ids;
    }
    // One allocator holds what is written and the other what is read back, so results cannot share
    // memory with their source by accident.
    torvik::memory::ChainedAllocator blob{4096};
    torvik::memory::ChainedAllocator read{4096};
};

TEST_F(OldStateTest, VersionsConvertOnlyWhatTheyLack)
{
    constexpr uint32_t kNone = a::kBlendTreeNoID;
    struct Case
    {
        const char* what;
        int version;
        bool withLeaves;
        // MakeState stores 0.5 each time, so a 0 here means that the stored value was replaced
        // during the read.
        float cycleOffset;
        std::vector<uint32_t> clips;
        // The expected number of tree index entries: one per leaf table after a version 2
        // conversion, otherwise the one that was stored.
        uint32_t motionSets;
    };
    const Case cases[] = {
        {"version 1: the cycle offset reads 0", 1, false, 0.0f, {kNone, 100, 200, 300, 999}, 1},
        {"version 2 with leaves: IDs become indices, the last match wins", 2, true, 0.5f, {kNone, 0, 5, 6, 999}, 2},
        {"version 2 without leaves: untouched", 2, false, 0.5f, {kNone, 100, 200, 300, 999}, 1},
        {"version 3: untouched, a leaf table is not read", 3, true, 0.5f, {kNone, 100, 200, 300, 999}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredOldState written;
        written.old.state = MakeState();
        written.old.allocator = &blob;
        written.old.version = c.version;
        if (c.withLeaves)
        {
            // An ID becomes its table's offset plus its place in that table. 100 gives 0 + 0 = 0.
            // 200 gives 1 in the first table, then 5 + 0 = 5 in the second, which wins. 300 gives
            // 5 + 1 = 6, and 999 is in neither table and stays.
            written.old.leafIDs = {{100, 200}, {200, 300}};
            written.old.leafOffsets = {0, 5};
        }
        const sm::StateConstant* state = ReadChecked<sm::StateConstant>(written, read);
        EXPECT_EQ(state->m_CycleOffset, c.cycleOffset);
        EXPECT_EQ(ClipIDs(*state), c.clips);
        ASSERT_EQ(state->m_BlendTreeConstantIndexCount, c.motionSets);
        EXPECT_EQ(state->m_BlendTreeConstantIndexArray[0], 0);
        if (c.motionSets == 2)
        {
            // The two leaf tables ask for two entries but the state has one tree, so the second
            // entry is marked as having none.
            EXPECT_EQ(state->m_BlendTreeConstantIndexArray[1], -1) << "no second tree";
        }
    }
}

// A transition stored without "m_ExitTime" (and a state's own creation defaults) as made by the
// checked read.
struct ShortTransition
{
    static const char* GetTypeString() { return "TransitionConstant"; }
    uint32_t destination = 4;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(destination, "m_DestinationState");
    }
};

struct StoredShortTransitions
{
    static const char* GetTypeString() { return "StoredRecord"; }
    struct Element
    {
        // Arrays of records are stored as elements of this type with a "data" field, so the
        // nesting has to be copied for the names to match.
        static const char* GetTypeString() { return "OffsetPtr"; }
        ShortTransition data;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(data, "data");
        }
    };
    struct State
    {
        static const char* GetTypeString() { return "StateConstant"; }
        // One element is enough to make the reader create a transition of its own.
        std::vector<Element> transitions{Element{}};
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Version 3 is read without conversion, so what the test sees comes from the defaults
            // and not from an upgrade step.
            transfer.SetVersion(3);
            transfer.Transfer(transitions, "m_TransitionConstantArray");
        }
    } state;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(state, "m_Record");
    }
};

TEST_F(OldStateTest, RecordsTheReaderMakesHoldTheirCreationDefaults)
{
    StoredShortTransitions written;
    const sm::StateConstant* state = ReadChecked<sm::StateConstant>(written, read);
    ASSERT_EQ(state->m_TransitionConstantCount, 1u);
    const sm::TransitionConstant& t = *state->m_TransitionConstantArray[0];
    EXPECT_EQ(t.m_DestinationState, 4u);
    // The stored transition holds nothing but a destination. The values checked from here on must
    // therefore come from the record the reader created.
    EXPECT_FLOAT_EQ(t.m_ExitTime, 0.9f);
    EXPECT_TRUE(t.m_OrderedInterruption);
    EXPECT_FALSE(t.m_HasExitTime);
}

// A version-1 node kept its thresholds in itself.
struct OldNode
{
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    // One threshold per child. In this version they belong to the node itself, while the current
    // node keeps them in its separate one-dimensional data.
    std::vector<float> thresholds{0.25f, 0.75f};
    std::vector<uint32_t> children{1, 2};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        uint32_t type = 0;
        transfer.Transfer(type, "m_BlendType");
        transfer.Transfer(children, "m_ChildIndices");
        transfer.Transfer(thresholds, "m_ChildThresholdArray");
    }
};

struct StoredOldNode
{
    static const char* GetTypeString() { return "StoredRecord"; }
    OldNode node;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(node, "m_Record");
    }
};

TEST_F(OldStateTest, AVersionOneNodesThresholdsLandInItsOneDimensionalData)
{
    StoredOldNode written;
    const a::BlendTreeNodeConstant* node = ReadChecked<a::BlendTreeNodeConstant>(written, read);
    ASSERT_EQ(node->m_ChildCount, 2u);
    ASSERT_FALSE(node->m_Blend1dData.IsNull());
    // The count is carried over along with the values, so the new record can be used without going
    // back to the node.
    ASSERT_EQ(node->m_Blend1dData->m_ChildCount, 2u);
    EXPECT_EQ(node->m_Blend1dData->m_ChildThresholdArray[1], 0.75f);

    // The same bytes marked version 2 leave the stored thresholds unread.
    torvik::memory::ChainedAllocator other(4096);
    // The version in the tree decides whether the conversion runs. With the same bytes and the
    // same field present, marking the node as version 2 is enough to switch it off.
    const a::BlendTreeNodeConstant* current = ReadChecked<a::BlendTreeNodeConstant>(
        written, other, [](TypeTree& tree) { SetVersionOf(tree, "BlendTreeNodeConstant", 2); });
    EXPECT_TRUE(current->m_Blend1dData.IsNull());
}
// Refuses every allocation above a size, so no run of several records fits.
struct CappedAllocator final : torvik::memory::Allocator
{
    // Serves the requests that pass the cap and owns their memory.
    torvik::memory::ChainedAllocator blob{4096};
    // Has to be set before use: at 0, any request for memory is refused.
    uint32_t cap = 0;
    int refused = 0;
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // A request of exactly the cap still passes. A refusal returns null, which tells the
        // reader to fall back to smaller requests, and is counted so that the test can prove it
        // happened.
        if (size > cap)
        {
            ++refused;
            return nullptr;
        }
        return blob.Allocate(size, alignment);
    }
    // Nothing is given back singly; the memory goes when blob does.
    void Deallocate(void*) override {}
};

TEST(ControllerRecordForm, RecordsMadeInOneRunOrOneByOneReadAlike)
{
    // Five states of two conditioned transitions and a tree each: long enough that the words of
    // some arrays lie across the reader's block borders.
    torvik::memory::ChainedAllocator source(4096);
    torvik_testing::StateMachineBuilder builder(source);
    std::vector<sm::StateConstant*> states;
    for (uint32_t s = 0; s < 5; ++s)
    {
        torvik_testing::TransitionSpec next, back;
        // The states form a ring. State 0 leads to 1 and back to 4, since adding 4 modulo 5 steps
        // one back without going below zero.
        next.destination = (s + 1) % 5;
        next.conditions = {{sm::kConditionModeIf, 21, 0.25f}, {sm::kConditionModeGreater, 22, 0.5f}};
        back.destination = (s + 4) % 5;
        back.conditions = {{sm::kConditionModeIfNot, 21, 0.0f}};
        // The IDs differ for each state, so states read back in the wrong order would show.
        states.push_back(builder.State({next, back}, {a::CreateBlendTreeConstant(s, source)}, 100 + s, 200 + s, 300 + s));
    }
    sm::StateMachineConstant* machine =
        sm::CreateStateMachineConstant(states.data(), 5, 3, nullptr, 0, nullptr, 0, 1, source);
    const Bytes bytes = Write(*machine, source);
    // Makes sure that the data is long enough to be worth the test; a short record might never
    // meet a block border.
    ASSERT_GT(bytes.size(), 512u);

    torvik::memory::ChainedAllocator runs(4096);
    sm::StateMachineConstant* inRuns = ReadStreamed<sm::StateMachineConstant>(bytes, runs);
    // Comparing the rewritten bytes covers the whole machine, while the checks that follow pick
    // out deeply nested values directly.
    EXPECT_EQ(Write(*inRuns, runs), bytes);
    ASSERT_EQ(inRuns->m_StateConstantCount, 5u);
    EXPECT_EQ(inRuns->m_StateConstantArray[4]->m_TransitionConstantArray[0]->m_ConditionConstantCount, 2u);
    EXPECT_EQ(inRuns->m_StateConstantArray[4]->m_TransitionConstantArray[0]->m_ConditionConstantArray[1]->m_EventThreshold,
              0.5f);

    // With room for the largest record but not for the five states at once, the states are
    // made one by one.
    CappedAllocator oneByOne;
    // The largest single record sets the cap, so each of these record types fits on its own,
    // including the root that ReadStreamed creates first.
    oneByOne.cap = uint32_t(std::max({sizeof(sm::StateMachineConstant), sizeof(sm::StateConstant),
                                      sizeof(sm::TransitionConstant), sizeof(a::BlendTreeConstant),
                                      sizeof(a::BlendTreeNodeConstant), sizeof(a::Blend1dDataConstant),
                                      sizeof(a::Blend2dDataConstant), sizeof(a::BlendDirectDataConstant)}));
    // If five states fitted under the cap, the run would succeed and the fallback would go
    // untested.
    ASSERT_LT(oneByOne.cap, 5 * sizeof(sm::StateConstant));
    sm::StateMachineConstant* single = ReadStreamed<sm::StateMachineConstant>(bytes, oneByOne);
    EXPECT_GT(oneByOne.refused, 0);
    // Written through the inner allocator, which has no cap, so that the write itself cannot be
    // refused memory.
    EXPECT_EQ(Write(*single, oneByOne.blob), bytes);
    EXPECT_EQ(single->m_DefaultState, 3u);
    EXPECT_EQ(single->m_StateConstantArray[2]->m_NameID, 102u);
}
} // namespace ControllerRecordFormTests
