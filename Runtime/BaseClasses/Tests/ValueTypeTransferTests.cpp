/*
 * Writes one struct holding the shared value types to bytes and checks the layout, the type tree
 * describing it and the ways of reading it back. Filled supplies the source, WriteToBytes and
 * GenerateTree derive the stream and its tree, and ExpectEqual compares what a read returns.
 * Several tests find a field by adding up the sizes of the fields before it, so the order in
 * Transfer is part of what they rely on.
 */
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/Hash128.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ValueTypeTransferTests
{
using namespace serialize_test;

namespace
{
// Every shared value type in one holder, so one write covers them all.
struct ValueTypes
{
    DECLARE_SERIALIZE(ValueTypes)
    PPtr<Object> m_Reference;
    ColorRGBAf m_Color{0.25f, 0.5f, 0.75f, 1.0f};
    ColorRGBA32 m_Color32{1, 2, 3, 4};
    Rectf m_Rect{1, 2, 30, 40};
    Vector4f m_Vector{5, 6, 7, 8};
    Matrix4x4f m_Matrix;
    Hash128 m_Hash;
    BitField m_Mask{0x1234};
};

// The order fixes the stream offsets: reference 0, colour 12, 32-bit colour 28, rectangle 32,
// vector 48, matrix 64, hash 128 and mask 144, for 148 bytes in all.
template<class TransferFunction>
void ValueTypes::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Reference);
    TRANSFER(m_Color);
    TRANSFER(m_Color32);
    TRANSFER(m_Rect);
    TRANSFER(m_Vector);
    TRANSFER(m_Matrix);
    TRANSFER(m_Hash);
    TRANSFER(m_Mask);
}

// Gives each matrix element and each hash byte its own value, 1 to 16 and 0xA0 to 0xAF, so that an
// element read from the wrong place shows up.
ValueTypes Filled()
{
    ValueTypes v;
    v.m_Reference.SetInstanceID(-1234);
    for (int i = 0; i < 16; ++i)
    {
        v.m_Matrix[i] = float(i + 1);
        v.m_Hash.hashData.u8[i] = uint8_t(0xA0 + i);
    }
    return v;
}

// The memcmp checks demand identical bits, with no tolerance for rounding. A mismatch is reported
// for its field and the remaining fields are still compared.
void ExpectEqual(const ValueTypes& a, const ValueTypes& b)
{
    EXPECT_EQ(a.m_Reference.GetInstanceID(), b.m_Reference.GetInstanceID());
    EXPECT_EQ(std::memcmp(&a.m_Color, &b.m_Color, sizeof(a.m_Color)), 0);
    EXPECT_EQ(std::memcmp(&a.m_Color32, &b.m_Color32, 4), 0);
    EXPECT_TRUE(a.m_Rect == b.m_Rect);
    EXPECT_EQ(std::memcmp(&a.m_Vector, &b.m_Vector, 16), 0);
    EXPECT_EQ(std::memcmp(&a.m_Matrix, &b.m_Matrix, 64), 0);
    EXPECT_EQ(std::memcmp(&a.m_Hash, &b.m_Hash, 16), 0);
    EXPECT_EQ(a.m_Mask.m_Bits, b.m_Mask.m_Bits);
}
} // namespace

TEST(ValueTypeTransfer, EveryValueTypeRoundTripsThroughTheStreamedSwappedAndCheckedReads)
{
    ValueTypes source = Filled();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    EXPECT_EQ(bytes.size(), 12u + 16u + 4u + 16u + 16u + 64u + 16u + 4u);
    TypeTree tree;
    GenerateTree(source, tree);
    dynamic_array<uint8_t> swapped = bytes;
    // The swap is steered by the tree, so a wrong field size in the tree would also spoil the two
    // swapped reads below.
    SwapStreamByTree(tree.Root(), swapped, 0);

    ValueTypes streamed, swappedRead, safe, safeSwapped;
    // The read returns how many bytes it used; matching the full size shows that nothing was left
    // over or read twice.
    EXPECT_EQ(ReadFromBytes<false>(bytes, streamed), bytes.size());
    EXPECT_EQ(ReadFromBytes<true>(swapped, swappedRead), bytes.size());
    SafeReadFromBytes(tree, bytes, safe);
    SafeReadFromBytes(tree, swapped, safeSwapped, kSwapEndianess);
    for (const ValueTypes* read : {&streamed, &swappedRead, &safe, &safeSwapped})
        ExpectEqual(source, *read);
}

TEST(ValueTypeTransfer, ACloneStreamCarriesTheInstanceIDAndEightZeroBytes)
{
    ValueTypes source = Filled();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    // As a 32-bit number -1234 is 0xFFFFFB2E, stored here with the low byte first.
    const uint8_t expected[12] = {0x2E, 0xFB, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}; // -1234
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 12), 0);
}

TEST(ValueTypeTransfer, MatricesAreStoredRowByRow)
{
    ValueTypes source = Filled();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    // Memory indices 0, 4, 8, 12 (the first row) come first.
    float first[4];
    // The sum is the matrix offset, 64. Filled stores index + 1, so memory indices 0, 4, 8 and 12
    // show up as 1, 5, 9 and 13.
    std::memcpy(first, bytes.data() + 12 + 16 + 4 + 16 + 16, 16);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], 5.0f);
    EXPECT_EQ(first[2], 9.0f);
    EXPECT_EQ(first[3], 13.0f);

    TypeTree tree;
    GenerateTree(source, tree);
    TypeTreeIterator matrix = tree.Root().Children();
    while (std::strcmp(matrix.Name(), "m_Matrix") != 0)
        matrix = matrix.Next();
    EXPECT_STREQ(matrix.Children().Name(), "e00");
    EXPECT_STREQ(matrix.Children().Next().Name(), "e01");
    TypeTreeIterator last = matrix.Children();
    // Stops on the last sibling itself, not on the null iterator after it, because its name is
    // needed.
    while (!last.Next().IsNull())
        last = last.Next();
    EXPECT_STREQ(last.Name(), "e33");
    // Sixteen floats of 4 bytes each.
    EXPECT_EQ(matrix.GetNode().m_ByteSize, 64);
}

TEST(ValueTypeTransfer, TypeNamesVersionsAndTheColourNodeFlag)
{
    ValueTypes source = Filled();
    TypeTree tree;
    GenerateTree(source, tree);
    struct Case
    {
        const char* field;
        const char* type;
        int version;
    } cases[] = {
        {"m_Reference", "PPtr<Object>", 1}, {"m_Color", "ColorRGBA", 1},
        {"m_Color32", "ColorRGBA", 2},      {"m_Rect", "Rectf", 2},
        {"m_Vector", "Vector4f", 1},        {"m_Hash", "Hash128", 1},
        {"m_Mask", "BitField", 2},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator node = tree.Root().Children();
        while (!node.IsNull() && std::strcmp(node.Name(), c.field) != 0)
            node = node.Next();
        // ASSERT leaves the test here, since the checks below would read through a null iterator.
        ASSERT_FALSE(node.IsNull()) << c.field;
        EXPECT_STREQ(node.Type(), c.type) << c.field;
        EXPECT_EQ(node.GetNode().m_Version, c.version) << c.field;
        if (std::strcmp(c.field, "m_Color") == 0)
        {
            // Masking first lets the node carry other flags as well.
            EXPECT_EQ(node.GetNode().m_MetaFlag & kTransferAsVectorMask, kTransferAsVectorMask);
        }
    }
}

TEST(ValueTypeTransfer, VersionOneBitFieldsWithBitFiveFillTheUpperHalf)
{
    // Bit five is 0x20. It is set in 0x21, so the upper half becomes 0xFFFF; it is clear in
    // 0x1214, which stays as it is; in 0x12340020 it is set and the stored 0x1234 is replaced.
    struct Case
    {
        uint32_t stored;
        uint32_t read;
    } cases[] = {{0x00000021u, 0xFFFF0021u}, {0x00001214u, 0x00001214u}, {0x12340020u, 0xFFFF0020u}};
    for (const Case& c : cases)
    {
        ValueTypes source = Filled();
        source.m_Mask.m_Bits = c.stored;
        const dynamic_array<uint8_t> bytes = WriteToBytes(source);
        TypeTree tree;
        GenerateTree(source, tree);
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            // Only the version in the tree changes, not the bytes, so the different result comes
            // from the version alone.
            if (std::strcmp(TypeTreeIterator(&tree, i).Type(), "BitField") == 0)
                tree.GetNode(i).m_Version = 1;
        }
        ValueTypes read;
        SafeReadFromBytes(tree, bytes, read);
        EXPECT_EQ(read.m_Mask.m_Bits, c.read) << std::hex << c.stored;
        ValueTypes current;
        // This read is given no tree, so it takes the stored bits unchanged.
        ReadFromBytes<false>(bytes, current);
        EXPECT_EQ(current.m_Mask.m_Bits, c.stored);
    }
}

TEST(ValueTypeTransfer, Hash128BytesKeepTheirOrderInASwappedStream)
{
    ValueTypes source = Filled();
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    dynamic_array<uint8_t> swapped = bytes;
    SwapStreamByTree(tree.Root(), swapped, 0);
    const size_t hashAt = 12 + 16 + 4 + 16 + 16 + 64;
    // The hash is a run of single bytes, so swapping has nothing to reverse in it.
    EXPECT_EQ(std::memcmp(bytes.data() + hashAt, swapped.data() + hashAt, 16), 0);
    ValueTypes read;
    ReadFromBytes<true>(swapped, read);
    EXPECT_EQ(read.m_Hash.hashData.u8[0], 0xA0);
    EXPECT_EQ(read.m_Hash.hashData.u8[15], 0xAF);
}
} // namespace ValueTypeTransferTests
