// One class holding every value family goes through every binary transfer function.
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace TransferRoundTripTests
{
using namespace serialize_test;

// A class whose Transfer is defined out of line and instantiated for every transfer function,
// as engine classes do in their source files.
struct InstantiatedClass
{
    DECLARE_SERIALIZE(InstantiatedClass)
    int m_Value = 0;
    TestPPtr m_Ref;
};

// The two calls fix the stream order: the value first, then the reference. Swapping them would
// change the bytes and the generated tree alike.
template<class TransferFunction>
void InstantiatedClass::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Value);
    TRANSFER(m_Ref);
}
// Has to come after the template body above, because an explicit instantiation needs the
// definition in view.
INSTANTIATE_TEMPLATE_TRANSFER(InstantiatedClass)

namespace
{
// Logs each call and shifts non-zero ids by 1000, so a test can tell a remapped reference from an
// untouched one: 42 becomes 1042 and -7 becomes 993. Zero maps to zero, which keeps an empty
// reference empty.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({oldInstanceID, metaFlags});
        return oldInstanceID == 0 ? 0 : oldInstanceID + 1000;
    }
    std::vector<std::pair<int, TransferMetaFlags>> seen;
};
} // namespace

TEST(TransferRoundTrip, StreamedWriteThenReadGivesTheSameObject)
{
    AllFamilies source;
    source.Fill();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    AllFamilies copy;
    CapturedLog log;
    // The read returns the number of bytes it consumed. Comparing that with the stream size
    // catches trailing bytes that an equal object would not reveal.
    EXPECT_EQ(ReadFromBytes<false>(bytes, copy), bytes.size());
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(log.Text(), "");
}

TEST(TransferRoundTrip, ByteSwappedStreamReadsTheSameObject)
{
    AllFamilies source;
    source.Fill();
    dynamic_array<uint8_t> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    // Swaps the stream in place. The bytes alone don't say where one value ends and the next
    // begins, so the tree supplies the layout. A result equal to the stream size shows that the
    // walk reached the end.
    EXPECT_EQ(SwapStreamByTree(tree.Root(), bytes, 0), bytes.size());

    AllFamilies copy;
    EXPECT_EQ(ReadFromBytes<true>(bytes, copy), bytes.size());
    EXPECT_TRUE(copy == source);
}

TEST(TransferRoundTrip, SafeReadAgainstTheGeneratedTreeGivesTheSameObject)
{
    AllFamilies source;
    source.Fill();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    AllFamilies copy;
    CapturedLog log;
    // Unlike the plain streamed read, this one is given the tree that describes the stored data.
    // Tree and object come from the same class here, so nothing may be logged.
    SafeReadFromBytes(tree, bytes, copy);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(log.Text(), "");
}

TEST(TransferRoundTrip, SafeReadOfTheOtherByteOrder)
{
    AllFamilies source;
    source.Fill();
    dynamic_array<uint8_t> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    SwapStreamByTree(tree.Root(), bytes, 0);
    AllFamilies copy;
    // Only the data was swapped. The tree stays in native form, and the flag tells the reader to
    // turn the values round.
    SafeReadFromBytes(tree, bytes, copy, kSwapEndianess);
    EXPECT_TRUE(copy == source);
}

// The functor sees references in transfer order: m_Ref, the elements of m_Refs, then the reference
// inside each element of m_Nested. An empty reference is reported too, as the last pair with id 0
// shows.
TEST(TransferRoundTrip, RemapVisitsEveryReferenceWithItsAccumulatedFlags)
{
    AllFamilies object;
    object.Fill();
    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(object, "Base");

    const std::vector<std::pair<int, TransferMetaFlags>> expected = {
        {42, kStrongPPtrMask}, {-7, 0}, {11, 0}, {100, kStrongPPtrMask}, {0, kStrongPPtrMask}};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(object.m_Ref.m_InstanceID, 1042);
    EXPECT_EQ(object.m_Refs[0].m_InstanceID, 993);
    EXPECT_EQ(object.m_Nested[0].m_Ref.m_InstanceID, 1100);
    EXPECT_EQ(object.m_Nested[1].m_Ref.m_InstanceID, 0);
    // Flags gathered on the way down must be gone once the walk ends, or they would leak into the
    // next transfer made with the same object.
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}

// With false as the second constructor argument the functor is still called for the same five
// references, but the ids it returns are not stored.
TEST(TransferRoundTrip, RemapWithoutWriteBackLeavesReferencesUnchanged)
{
    AllFamilies object;
    object.Fill();
    const AllFamilies before = object;
    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(object, "Base");
    EXPECT_EQ(functor.seen.size(), 5u);
    EXPECT_TRUE(object == before);
}

// Keys of a std::map are const and fix its order, so new ids can't be written into them in place.
// Ids 1 and 2 become 1001 and 1002, and each value has to stay with its key: the last entry still
// holds 20.
TEST(TransferRoundTrip, MapOfReferenceKeysIsRebuiltOnWriteBack)
{
    std::map<TestPPtr, int> map = {{TestPPtr{1}, 10}, {TestPPtr{2}, 20}};
    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(map, "m_Map", kStrongPPtrMask);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first.m_InstanceID, 1001);
    EXPECT_EQ(map.rbegin()->second, 20);
    // The flags given to the outer Transfer call must reach the keys inside the map.
    EXPECT_EQ(functor.seen[0].second, kStrongPPtrMask);
}

// Cloning writes into 256-byte blocks allocated on demand and reads the same blocks back.
TEST(TransferRoundTrip, CloneThroughMemoryBlocks)
{
    AllFamilies source;
    source.Fill();
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    StreamedBinaryWrite<false> writer;
    CachedWriter& out = writer.Init(kIsCloningObject, BuildTargetSelection::NoTarget());
    EXPECT_EQ(writer.GetBuildingTarget().platform, -2);
    // The writer needs its target before the first Transfer, and CompleteWriting has to come
    // before the length is taken and the blocks are read.
    out.InitWrite(blocks);
    writer.Transfer(source, "Base");
    ASSERT_TRUE(out.CompleteWriting());
    const size_t length = blocks.GetFileLength();
    EXPECT_EQ(length, WriteToBytes(source).size());

    // The reader has to step through the blocks with the size the writer used, hence the shared
    // kNodeSize. The length is passed as well, since the last block may be only partly filled.
    MemoryCacherReadBlocks cacher(blocks.GetBlocks(), int(length), BlockMemoryCacheWriter::kNodeSize);
    StreamedBinaryRead<false> reader(0x10004000, nullptr, kMemTempAlloc);
    CachedReader& in = reader.GetCachedReader();
    in.InitRead(cacher, 0, length);
    AllFamilies clone;
    reader.Transfer(clone, "Base");
    EXPECT_EQ(in.End(), length);
    EXPECT_TRUE(clone == source);
}

TEST(TransferRoundTrip, ExplicitlyInstantiatedTransfer)
{
    InstantiatedClass source;
    source.m_Value = 17;
    source.m_Ref.m_InstanceID = 3;
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    // The int takes 4 bytes, which leaves 12 for the reference.
    EXPECT_EQ(bytes.size(), 16u);
    InstantiatedClass copy;
    ReadFromBytes<false>(bytes, copy);
    EXPECT_EQ(copy.m_Value, 17);
    EXPECT_EQ(copy.m_Ref.m_InstanceID, 3);
    EXPECT_STREQ(SerializeTraits<InstantiatedClass>::GetTypeString(), "InstantiatedClass");
}
} // namespace TransferRoundTripTests
