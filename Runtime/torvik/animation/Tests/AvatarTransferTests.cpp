// The avatar constant's stored form: round trips of humanoid and generic constants, the checked
// read's conversions of versions 1 and 2, fixed-capacity arrays stored longer than they hold,
// the checks a loaded constant passes, and the avatar memory's blob for both byte orders and
// pointer widths.
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace AvatarTransferTests
{
using Bytes = dynamic_array<uint8_t>;
namespace a = torvik::animation;

// The constant as a stored field of its own, read into and written from an allocator.
struct StoredAvatar
{
    static const char* GetTypeString() { return "StoredAvatar"; }
    // Borrowed, as is the allocator. Transfer dereferences it without a check, so it must point at
    // a constructed constant before any read or write, even for the walk that only describes the
    // layout.
    a::AvatarConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The allocator travels as the transfer's user data for exactly as long as the constant is
        // transferred. The previous value is put back afterwards, so whatever the caller had
        // stored there is intact for the fields that follow.
        void* outer = transfer.GetUserData();
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Avatar");
        transfer.SetUserData(outer);
    }
};

// Runs the value's own Transfer under the root name "Base", the name the readers below use as
// well. The cacher writes into the local array, so CompleteWriting has to come before the return:
// until then the cached writer may still hold the tail of the data.
template<class T>
Bytes WriteStreamed(T& value)
{
    Bytes bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(value, "Base");
    cache.CompleteWriting();
    return bytes;
}

Bytes Write(a::AvatarConstant& constant, torvik::memory::Allocator& allocator)
{
    StoredAvatar stored{&constant, &allocator};
    return WriteStreamed(stored);
}

// Placement-constructs the constant in the allocator's memory, at 16-byte alignment, and fills it
// from the bytes. The result is owned by the allocator, so callers keep that allocator alive for
// as long as they look at the constant and never delete the pointer.
a::AvatarConstant* ReadStreamed(const Bytes& bytes, torvik::memory::ChainedAllocator& allocator)
{
    auto* constant = new (allocator.Allocate(sizeof(a::AvatarConstant), 16)) a::AvatarConstant();
    StoredAvatar stored{constant, &allocator};
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(stored, "Base");
    reader.GetCachedReader().End();
    return constant;
}

// The checked read against the writer's tree, the constant's node marked with a stored version.
a::AvatarConstant* ReadChecked(const Bytes& bytes, torvik::memory::ChainedAllocator& allocator, int version,
                               const std::function<void(TypeTree&)>& editTree = nullptr)
{
    // Describing the layout needs a constant to walk, but not the real one. An empty constant and
    // an allocator of its own serve for this, so nothing made while building the tree ends up in
    // the caller's allocator.
    torvik::memory::ChainedAllocator layoutAllocator(4096);
    a::AvatarConstant layout{};
    StoredAvatar described{&layout, &layoutAllocator};
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &described, 0);
    proxy.Transfer(described, "Base");
    // Only the version number in the tree changes; the bytes stay as the current writer made them.
    // The reader therefore meets today's layout under an older label, which isolates what each
    // version's conversion does to the result.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), "AvatarConstant") == 0)
            tree.GetNode(i).m_Version = int16_t(version);
    // The edit runs after the versions are set and before the reader is given the tree, so a test
    // can change names or nodes and the read sees the finished description.
    if (editTree)
        editTree(tree);
    auto* constant = new (allocator.Allocate(sizeof(a::AvatarConstant), 16)) a::AvatarConstant();
    StoredAvatar stored{constant, &allocator};
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    // The tree's root tells the reader how the bytes are laid out, while the target's Transfer
    // tells it what is wanted. The two may differ in version and names, which is what the
    // conversion tests rely on.
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(stored, "Base");
    cache.End();
    return constant;
}

// Gives each test its own humanoid constant, built from a fresh rig. Tests may overwrite the
// constant's arrays before storing it, because googletest makes a new fixture object per test and
// no change carries over.
class AvatarTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The human comes first because the avatar constant is built around it. The rig's local
        // pose is passed for both pose arguments, and the constant is made in the rig's blob, so
        // it lives as long as the rig.
        human = torvik_testing::BuildHumanForRig(rig);
        constant = a::CreateAvatarConstant(rig.skeleton, rig.localPose, rig.localPose, human, nullptr, -1,
                                           math::trsIdentity(), rig.blob);
        // A fatal failure here keeps googletest from running the test body, so no test goes on
        // with a constant that was already wrong before it was stored.
        ASSERT_TRUE(a::ValidateAvatarConstant(*constant));
    }
    torvik_testing::HumanoidRig rig;
    torvik::human::Human* human = nullptr;
    a::AvatarConstant* constant = nullptr;
};

// Stores the fixture's constant once and loads it through both readers. A few fields are compared
// by value, which points at the culprit when one breaks; the rewrite at the end then covers every
// stored byte.
TEST_F(AvatarTransferTest, AHumanoidRoundTripsAndRewritesByteForByte)
{
    const Bytes stored = Write(*constant, rig.blob);
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "streamed" : "checked");
        torvik::memory::ChainedAllocator allocator(4096);
        // Version 3 is the one that keeps the stored reverse index array as it is, so the checked
        // pass should end with the same constant as the streamed pass.
        a::AvatarConstant* read = kind == 0 ? ReadStreamed(stored, allocator) : ReadChecked(stored, allocator, 3);
        EXPECT_EQ(a::FindAvatarConstantFault(*read), nullptr);
        ASSERT_TRUE(a::AvatarIsHuman(*read));
        EXPECT_EQ(read->m_AvatarSkeleton->m_Count, rig.skeleton->m_Count);
        EXPECT_EQ(read->m_AvatarSkeleton->m_ID[3], rig.skeleton->m_ID[3]);
        for (int32_t b = 0; b < torvik::human::kLastBone; ++b)
            EXPECT_EQ(read->m_Human->m_HumanBoneIndex[b], human->m_HumanBoneIndex[b]);
        EXPECT_EQ(read->m_Human->m_LeftHand->m_HandBoneIndex[4], human->m_LeftHand->m_HandBoneIndex[4]);
        EXPECT_EQ(read->m_Human->m_ArmTwist, human->m_ArmTwist);
        // The reverse array has one entry per avatar skeleton node, not per human bone, so its
        // count is compared with the full rig skeleton.
        EXPECT_EQ(read->m_HumanSkeletonReverseIndexCount, rig.skeleton->m_Count);
        // Writing the loaded constant again catches any stored field the comparisons above leave
        // out: a value lost or altered by the read changes the bytes. The sizes are compared
        // first, so memcmp runs only over equally long data.
        const Bytes rewritten = Write(*read, allocator);
        EXPECT_TRUE(rewritten.size() == stored.size() &&
                    std::memcmp(rewritten.data(), stored.data(), stored.size()) == 0);
    }
}

// The constant is created with a null human, yet the loaded one has a human object whose skeleton
// holds no nodes. After a load, a generic avatar is therefore recognised by AvatarIsHuman and not
// by a null pointer.
TEST_F(AvatarTransferTest, AGenericConstantComesBackWithAPresentEmptyHuman)
{
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(4));
    auto* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(chain.skeleton, chain.blob);
    a::AvatarConstant* generic =
        a::CreateAvatarConstant(chain.skeleton, pose, pose, nullptr, nullptr, -1, math::trsIdentity(), chain.blob);
    const Bytes stored = Write(*generic, chain.blob);
    torvik::memory::ChainedAllocator allocator(4096);
    a::AvatarConstant* read = ReadStreamed(stored, allocator);
    ASSERT_NE(read->m_Human.Get(), nullptr);
    EXPECT_EQ(read->m_Human->m_Skeleton->m_Count, 0u);
    EXPECT_FALSE(a::AvatarIsHuman(*read));
    EXPECT_EQ(a::FindAvatarConstantFault(*read), nullptr);
}

TEST_F(AvatarTransferTest, VersionTwoRebuildsTheReverseIndexArrayAndVersionThreeKeepsIt)
{
    const uint32_t nodes = rig.skeleton->m_Count;
    // Copied out before the array is overwritten below; a pointer into the constant would show the
    // -1 values instead of the ones it was built with.
    std::vector<int32_t> expected(constant->m_HumanSkeletonReverseIndexArray.Get(),
                                  constant->m_HumanSkeletonReverseIndexArray.Get() + nodes);
    // Filling the array with -1 before storing makes the two versions tell apart. If version 2
    // gives the original indexes back, they can only have been worked out again, and if version 3
    // gives -1, the stored array was taken as it stood.
    for (uint32_t i = 0; i < nodes; ++i)
        constant->m_HumanSkeletonReverseIndexArray[i] = -1;
    const Bytes stored = Write(*constant, rig.blob);
    torvik::memory::ChainedAllocator allocator(4096);
    // Both reads use the same bytes and differ in nothing but the version set in the tree. They
    // can share the allocator, since each read constructs its own constant in it.
    a::AvatarConstant* two = ReadChecked(stored, allocator, 2);
    a::AvatarConstant* three = ReadChecked(stored, allocator, 3);
    for (uint32_t i = 0; i < nodes; ++i)
    {
        EXPECT_EQ(two->m_HumanSkeletonReverseIndexArray[i], expected[i]);
        EXPECT_EQ(three->m_HumanSkeletonReverseIndexArray[i], -1);
    }
}

TEST_F(AvatarTransferTest, VersionOneCopiesTheAvatarSkeletonForRootMotion)
{
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(5));
    auto* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(chain.skeleton, chain.blob);
    // A translation with different values on each axis, set before the constant is made. Finding y
    // = 2 at node 2 of the root-motion pose later shows that the pose was copied along with the
    // skeleton and not left at defaults.
    pose->m_X[2].t = math::float4(1, 2, 3, 0);
    // Version 1 stored the root-motion node but no chain of its own.
    a::AvatarConstant* generic =
        a::CreateAvatarConstant(chain.skeleton, pose, pose, nullptr, nullptr, -1, math::trsIdentity(), chain.blob);
    // Set by hand after creation, which was given no root-motion node. The constant now names node
    // 2 of 5 but has no root-motion skeleton, the state that the version 1 read has to complete.
    generic->m_RootMotionBoneIndex = 2;
    torvik::memory::ChainedAllocator allocator(4096);
    a::AvatarConstant* read = ReadChecked(Write(*generic, chain.blob), allocator, 1);
    // Fatal checks guard the pointer and the count, because the lines after them index nodes up to
    // 4.
    ASSERT_NE(read->m_RootMotionSkeleton.Get(), nullptr);
    ASSERT_EQ(read->m_RootMotionSkeleton->m_Count, 5u);
    EXPECT_EQ(read->m_RootMotionSkeleton->m_ID[4], chain.skeleton->m_ID[4]);
    EXPECT_EQ(read->m_RootMotionSkeletonPose->m_X[2].t.y(), 2.0f);
    ASSERT_EQ(read->m_RootMotionSkeletonIndexCount, 5u);
    // The whole skeleton is copied node for node, so root-motion node i stands for avatar node i
    // and the index array counts 0, 1, 2, 3, 4.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(read->m_RootMotionSkeletonIndexArray[i], i);
    EXPECT_EQ(a::FindAvatarConstantFault(*read), nullptr);
}

TEST_F(AvatarTransferTest, OldNamesOfTheFirstFieldsReadIntoTheCurrentOnes)
{
    a::AvatarConstant::InitializeClass();
    const Bytes stored = Write(*constant, rig.blob);
    torvik::memory::ChainedAllocator allocator(4096);
    a::AvatarConstant* read =
        ReadChecked(stored, allocator, 3,
                    [](TypeTree& tree)
                    {
                        // The constant's first two children under the names older data used.
                        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
                        {
                            // The search goes by type name, so the edit does not depend on where
                            // the constant sits below the root.
                            if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), "AvatarConstant") != 0)
                                continue;
                            // Relies on the skeleton and its pose being the first two fields the
                            // constant transfers, in that order. Only their names change; the
                            // types and the stored bytes stay, so a filled pointer below means
                            // that the old name was matched to the current field.
                            TypeTreeIterator skeleton = TypeTreeIterator(&tree, i).Children();
                            tree.AssignNameString(skeleton, "m_Skeleton");
                            tree.AssignNameString(skeleton.Next(), "m_SkeletonPose");
                        }
                    });
    // Checked before it is dereferenced: with an unmatched name the field would receive nothing
    // from the data.
    ASSERT_NE(read->m_AvatarSkeleton.Get(), nullptr);
    EXPECT_EQ(read->m_AvatarSkeleton->m_Count, rig.skeleton->m_Count);
    ASSERT_NE(read->m_AvatarSkeletonPose.Get(), nullptr);
    EXPECT_EQ(read->m_AvatarSkeletonPose->m_Count, rig.skeleton->m_Count);
    EXPECT_EQ(a::FindAvatarConstantFault(*read), nullptr);
}

// A fixed-capacity array stored with more elements keeps its capacity and reads on in step.
struct LongArray
{
    static const char* GetTypeString() { return "LongArray"; }
    std::vector<int32_t> values;
    // Stands directly behind the array to show where the reader is afterwards. If the six surplus
    // entries were left unread, the streamed read would find 25, the next entry, here and not 99.
    int32_t after = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(after, "m_After");
    }
};
// The reading side of LongArray. It carries the same type string and field names, so the checked
// read takes the two for one type, and only the capacity of 24 differs from what is stored.
struct ShortArray
{
    static const char* GetTypeString() { return "LongArray"; }
    int32_t values[24] = {};
    int32_t after = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Goes through the helper for fixed arrays, because the stored length may exceed the 24
        // places and the array cannot grow as the vector does.
        TransferStaticArray(values, "m_Values", transfer);
        transfer.Transfer(after, "m_After");
    }
};

TEST(StaticArrayTransfer, ThirtyStoredEntriesKeepTwentyFourAndTheReadStaysInStep)
{
    LongArray stored;
    // Entry i holds i + 1, so the last entry that fits, at index 23, is 24, and no stored entry
    // equals the zero that an untouched place would show.
    for (int32_t i = 0; i < 30; ++i)
        stored.values.push_back(i + 1);
    stored.after = 99;
    Bytes bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(stored, "Base");
    cache.CompleteWriting();
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "streamed" : "checked");
        ShortArray read;
        MemoryCacheReader source(bytes);
        if (kind == 0)
        {
            StreamedBinaryRead<false> reader(0);
            reader.GetCachedReader().InitRead(source, 0, bytes.size());
            reader.Transfer(read, "Base");
            reader.GetCachedReader().End();
        }
        else
        {
            TypeTree tree;
            // The tree is described from the LongArray that was written and not from the
            // ShortArray being filled, so the checked read knows the layout of the data and has to
            // fit it to the smaller target.
            ProxyTransfer proxy(tree, 0, &stored, 0);
            proxy.Transfer(stored, "Base");
            SafeBinaryRead reader;
            CachedReader& c = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
            c.InitRead(source, 0, bytes.size());
            reader.Transfer(read, "Base");
            c.End();
        }
        EXPECT_EQ(read.values[0], 1);
        EXPECT_EQ(read.values[23], 24);
        EXPECT_EQ(read.after, 99);
    }
}

// Each case damages one record of a constant that has just loaded without fault. The breaks cover
// the order of parents, arrays of the wrong length, and indexes that lead out of the skeleton they
// refer to.
TEST_F(AvatarTransferTest, LoadedConstantsWithBrokenRecordsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(a::AvatarConstant&)> breakIt;
    };
    // A parent must come before its child, so node 1 with parent 5 and node 2 with parent 2 both
    // fail. An index of -1 can mean that a bone is absent, but human bone 0 may not be absent, so
    // -1 is refused there.
    const Case cases[] = {
        {"a parent after its child", [](a::AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 5; }},
        {"a node its own parent", [](a::AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; }},
        {"ids not one per node", [](a::AvatarConstant& c) { c.m_AvatarSkeleton->m_ID.Set(nullptr); }},
        {"a bone outside the skeleton", [](a::AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[3] = 4000; }},
        {"a required bone missing", [](a::AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[0] = -1; }},
        {"a human index past the avatar", [](a::AvatarConstant& c) { c.m_HumanSkeletonIndexArray[1] = 9999; }},
        {"a short reverse array", [](a::AvatarConstant& c) { c.m_HumanSkeletonReverseIndexCount = 3; }},
        {"a root-motion node outside", [](a::AvatarConstant& c) { c.m_RootMotionBoneIndex = 7777; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        torvik::memory::ChainedAllocator allocator(4096);
        // A new copy per case, so damage does not add up and a later case cannot be refused
        // because of an earlier one.
        a::AvatarConstant* copy = ReadStreamed(Write(*constant, rig.blob), allocator);
        // Shows that the copy has no fault before the break, so the refusal below comes from this
        // case's edit. The check after it asks for some fault and does not compare which one is
        // named.
        ASSERT_EQ(a::FindAvatarConstantFault(*copy), nullptr);
        c.breakIt(*copy);
        EXPECT_NE(a::FindAvatarConstantFault(*copy), nullptr);
    }
}

TEST(AvatarMemoryBlob, TheBlobHasTheSizerSizeForEveryTargetAndByteOrder)
{
    a::AvatarMemory memory{};
    memory.m_AvatarX = math::trsIdentity();
    memory.m_LeftFootX = math::trsIdentity();
    memory.m_RightFootX = math::trsIdentity();
    memory.m_Pivot = math::float4(1, 2, 3, 4);
    memory.m_PivotWeight = 0.5f;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    for (int target : {-2, 19})
        for (TransferInstructionFlags flags : {TransferInstructionFlags(0), TransferInstructionFlags(kSwapEndianess)})
        {
            SCOPED_TRACE(std::to_string(target) + " " + std::to_string(flags));
            const uint32_t size = BlobSize::CalculateSize(memory, BlobWrite::IsBuildTarget64BitBlob(target));
            // Three transforms of 48 bytes end at 144, the pivot at 160, the weight at 164 and the
            // two flags at 166, which rounds up to 176. The same number holds for every target, so
            // the pointer width must not affect this blob.
            EXPECT_EQ(size, 176u); // three transforms, the pivot, its weight and two flags, to 16
            BlobWrite::container data;
            BlobWrite blob(data, flags, target);
            blob.TransferRoot(memory, size);
            // Fatal, because the reads below index up to byte 165.
            ASSERT_EQ(data.size(), size);
            float weight;
            uint8_t bytes[4];
            std::memcpy(bytes, data.data() + 160, 4);
            // In the swapped blob the float's four bytes are reversed, so exchanging 0 with 3 and
            // 1 with 2 restores the host's order before they are copied into a float. The flags
            // are single bytes and are read as they are in both orders.
            if (flags != 0)
                std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
            std::memcpy(&weight, bytes, 4);
            EXPECT_EQ(weight, 0.5f);
            EXPECT_EQ(data[164], 1);
            EXPECT_EQ(data[165], 0);
        }
}
// Writes the seeds of fuzz/fuzz_avatar_constant (run by hand with --gtest_also_run_disabled_tests
// and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder): a humanoid and a generic constant with
// root motion, under the streamed read and the checked read of every version, with old names.
TEST_F(AvatarTransferTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(6));
    auto* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(chain.skeleton, chain.blob);
    a::AvatarConstant* generic =
        a::CreateAvatarConstant(chain.skeleton, pose, pose, nullptr, nullptr, -1, math::trsIdentity(), chain.blob);
    // Node 3 lies inside the chain of six. As the constant has no root-motion skeleton of its own,
    // a version 1 read of this seed has one to build.
    generic->m_RootMotionBoneIndex = 3;
    const std::pair<const char*, Bytes> kinds[] = {{"humanoid", Write(*constant, rig.blob)},
                                                   {"generic", Write(*generic, chain.blob)}};
    // Every seed is one selector byte followed by the streamed constant. Two constants and five
    // selectors (0, 2, 6, 10 and 18) make ten files, named for example humanoid-0 and generic-18.
    for (const auto& [name, stored] : kinds)
        for (uint8_t selector : {uint8_t(0), uint8_t(2), uint8_t(2 | 4), uint8_t(2 | 8), uint8_t(2 | 16)})
        {
            const std::string path = std::string(corpus) + "/avatar_constant/" + name + "-" + std::to_string(selector);
            FILE* file = std::fopen(path.c_str(), "wb");
            // The folder avatar_constant must exist already, since fopen creates the file but not
            // its directory. A seed from an earlier run is overwritten.
            ASSERT_NE(file, nullptr) << path;
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(stored.data(), 1, stored.size(), file);
            std::fclose(file);
        }
}

// Four-lane values are read in one piece while they lie in the reader's block, value by value
// across a block border or at the end of the data: every way gives the values written, and a
// value cut by the end of the data keeps the lanes that were there, zeros after them, with the
// reader out of bounds.
struct StoredLanes
{
    static const char* GetTypeString() { return "StoredLanes"; }
    // These four bytes shift the lanes to offsets 4, 20, 36 and so on, which is what puts some of
    // them across the 24-byte block borders.
    uint32_t header = 0;
    math::float4 lanes[6];
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(header, "header");
        // Each value is transferred on its own, so no element count is stored and the whole takes
        // 4 + 6 * 16 = 100 bytes.
        for (math::float4& value : lanes)
            transfer.Transfer(value, "value");
    }
};

TEST(AvatarTransferLanes, FourLaneValuesReadTheSameInOneBlockAcrossBlocksAndCutShort)
{
    StoredLanes written;
    written.header = 7;
    for (int i = 0; i < 6; ++i)
        written.lanes[i] = math::float4(float(i), float(i) + 0.25f, -float(i), 1e30f * float(i));
    Bytes bytes = WriteStreamed(written);
    // The block borders and the cut length used below are worked out from these 100 bytes; a
    // changed layout should stop the test here.
    ASSERT_EQ(bytes.size(), 4u + 6u * 16u);

    // Blocks of 24 bytes: the values at 4 and 52 lie in one block, the others cross a border.
    for (const size_t length : {bytes.size(), bytes.size() - 6})
    {
        SCOPED_TRACE(length);
        std::vector<unsigned char*> blocks;
        // Five blocks, starting at 0, 24, 48, 72 and 96. The pointers lead into the byte array
        // itself, and the source is told the total length, so in the cut run the data ends at 94
        // although the memory goes on.
        for (size_t at = 0; at < bytes.size(); at += 24)
            blocks.push_back(bytes.data() + at);
        MemoryCacherReadBlocks source(blocks.data(), int(length), 24ul);
        StoredLanes read;
        StreamedBinaryRead<false> reader(0);
        reader.GetCachedReader().InitRead(source, 0, length);
        reader.Transfer(read, "Base");
        EXPECT_EQ(read.header, 7u);
        // In the cut run the last value starts at 84 with ten bytes left: two full lanes and half
        // of a third. The five values before it must come back unchanged.
        const int whole = length == bytes.size() ? 6 : 5;
        for (int i = 0; i < 6; ++i)
        {
            float got[4], want[4] = {0, 0, 0, 0};
            read.lanes[i].store(got);
            if (i < whole)
                written.lanes[i].store(want);
            else
            {
                // The data ends inside the third lane: the first two were there, the rest is zero.
                float full[4];
                written.lanes[i].store(full);
                want[0] = full[0];
                want[1] = full[1];
            }
            // The lanes are compared exactly, since reading moves bytes and does no arithmetic.
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ(got[lane], want[lane]) << i << " lane " << lane;
        }
        // Only the cut run may leave the reader out of bounds. The flag is checked before End
        // closes the read.
        EXPECT_EQ(reader.GetCachedReader().IsOutOfBounds(), whole != 6);
        reader.GetCachedReader().End();
    }
}
} // namespace AvatarTransferTests
