// The packed bit vectors' stored form: field order, alignment and type tree, and the way back
// through each reader.
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace serialize_test;

namespace
{
// Fills float and int packed vectors with known values, writes them out, and checks the bytes, the
// generated type tree and what the readers hand back. The sample functions supply the input and
// the SameFields overloads judge the result. The shared template writes one vector, then feeds
// those same bytes to a plain, a tree-checked and a byte-swapped read. The type tree is both a
// subject of the tests and a tool, since it steers the checked read and the swap.
PackedFloatVector SampleFloats()
{
    PackedFloatVector packed;
    packed.m_NumItems = 2;
    packed.m_Range = 1.5f;
    packed.m_Start = -0.5f;
    packed.m_Data = {0xAB};
    packed.m_BitSize = 4;
    return packed;
}

// Each field gets a different value, so two fields written in the wrong order show up. Two data
// bytes leave a different amount of padding than the single byte of the float sample.
PackedIntVector SampleInts()
{
    PackedIntVector packed;
    packed.m_NumItems = 3;
    packed.m_Data = {7, 8};
    packed.m_BitSize = 5;
    return packed;
}

// Floats are compared exactly, because a round trip has to return the same value and not a near
// one.
bool SameFields(const PackedFloatVector& a, const PackedFloatVector& b)
{
    return a.m_NumItems == b.m_NumItems && a.m_Range == b.m_Range && a.m_Start == b.m_Start &&
           std::vector<uint8_t>(a.m_Data.begin(), a.m_Data.end()) ==
               std::vector<uint8_t>(b.m_Data.begin(), b.m_Data.end()) &&
           a.m_BitSize == b.m_BitSize;
}

bool SameFields(const PackedIntVector& a, const PackedIntVector& b)
{
    return a.m_NumItems == b.m_NumItems &&
           std::vector<uint8_t>(a.m_Data.begin(), a.m_Data.end()) ==
               std::vector<uint8_t>(b.m_Data.begin(), b.m_Data.end()) &&
           a.m_BitSize == b.m_BitSize;
}

// Streamed, byte-swapped and type-tree-checked reads all give the written vector back.
template<class T>
void ExpectEveryReaderGivesItBack(const T& source)
{
    T writable = source;
    const dynamic_array<uint8_t> bytes = WriteToBytes(writable);
    T streamed;
    // The returned count must equal the whole buffer: a reader that left out the final padding
    // would still get the fields right but stop short.
    EXPECT_EQ(ReadFromBytes<false>(bytes, streamed), bytes.size());
    EXPECT_TRUE(SameFields(streamed, source));

    TypeTree tree;
    GenerateTree(writable, tree);
    CapturedLog log;
    T checked;
    // The tree matches the type here, so this read must find each field without logging anything.
    SafeReadFromBytes(tree, bytes, checked);
    EXPECT_TRUE(SameFields(checked, source));
    EXPECT_EQ(log.Text(), "");

    dynamic_array<uint8_t> swapped = bytes;
    // The tree tells the swap how wide each value is. Ending at the buffer's size shows that the
    // tree accounts for all bytes, padding included.
    EXPECT_EQ(SwapStreamByTree(tree.Root(), swapped, 0), swapped.size());
    T fromSwapped;
    EXPECT_EQ(ReadFromBytes<true>(swapped, fromSwapped), swapped.size());
    EXPECT_TRUE(SameFields(fromSwapped, source));
}
} // namespace

TEST(PackedBitVector, FloatVectorLayoutPadsTheDataAndTheBitSize)
{
    PackedFloatVector packed = SampleFloats();
    const dynamic_array<uint8_t> bytes = WriteToBytes(packed);
    // Length by field: three 4-byte fields make 12, the data's count 4, its one byte padded to 4,
    // and the bit size padded to 4, together 24.
    const dynamic_array<uint8_t> expected =
        serialize_test::Bytes({2, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xBF, 1, 0, 0, 0, 0xAB, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST(PackedBitVector, BothKindsShareOneTypeNameWithTheirOwnFields)
{
    PackedFloatVector floats = SampleFloats();
    TypeTree tree;
    GenerateTree(floats, tree);
    // Size -1 marks nodes of variable length. The flag 4000 sits on m_Data and m_BitSize, the two
    // fields the layout test finds padded.
    EXPECT_EQ(Describe(tree), "Base PackedBitVector -1 8000 #0\n"
                              "  m_NumItems unsigned int 4 0 #1\n"
                              "  m_Range float 4 0 #2\n"
                              "  m_Start float 4 0 #3\n"
                              "  m_Data vector -1 4000 #4\n"
                              "    Array Array -1 0 array #5\n"
                              "      size int 4 0 #6\n"
                              "      data UInt8 1 0 #7\n"
                              "  m_BitSize UInt8 1 4000 #8\n");
    PackedIntVector ints = SampleInts();
    // The same tree object is filled again. The expected text starts at #0 with no float fields
    // left, so generating has to replace the old nodes.
    GenerateTree(ints, tree);
    EXPECT_EQ(Describe(tree), "Base PackedBitVector -1 8000 #0\n"
                              "  m_NumItems unsigned int 4 0 #1\n"
                              "  m_Data vector -1 4000 #2\n"
                              "    Array Array -1 0 array #3\n"
                              "      size int 4 0 #4\n"
                              "      data UInt8 1 0 #5\n"
                              "  m_BitSize UInt8 1 4000 #6\n");
}

TEST(PackedBitVector, EveryReaderGivesTheVectorBack)
{
    ExpectEveryReaderGivesItBack(SampleFloats());
    ExpectEveryReaderGivesItBack(SampleInts());
    // Empty vectors (an absent channel) too.
    ExpectEveryReaderGivesItBack(PackedFloatVector());
    ExpectEveryReaderGivesItBack(PackedIntVector());
}
