// The blob writer: offsets from the pointer's own field, alignment padding with zeros, null
// pointers, pointer widths and byte orders of the targets, and the optional reuse of an
// identical earlier structure.
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 20-byte root: two words, a pointer to a 4-byte structure aligned to 16, padding.
BlobWrite::container WriteBlobWithPointer(int target, TransferInstructionFlags flags, bool null)
{
    BlobWrite::container data;
    BlobWrite blob(data, flags, target);
    EXPECT_TRUE(blob.IsPushPending());
    blob.Push(20, nullptr, 4);
    blob.WriteValue(uint32_t(0x01020304));
    blob.WriteValue(uint32_t(5));
    BlobWrite::ReduceCopyData copy;
    blob.TransferPtrImpl(!null, &copy, 16);
    if (blob.IsPushPending())
    {
        blob.Push(4, nullptr, 16);
        blob.WriteValue(uint32_t(0xAABBCCDD));
        blob.Pop();
    }
    blob.ReduceCopyImpl(copy, 16);
    blob.Pop();
    return data;
}
} // namespace

TEST(BlobWrite, PointersAreOffsetsFromTheirFieldInTheTargetWidthAndOrder)
{
    struct Case
    {
        const char* name;
        int target;
        TransferInstructionFlags flags;
        bool null;
        std::vector<uint8_t> pointer; // the bytes from position 8
        size_t size;
    };
    const Case cases[] = {
        {"no target keeps 4-byte offsets", -2, 0, false, {24, 0, 0, 0}, 36},
        {"32-bit target", 9, 0, false, {24, 0, 0, 0}, 36},
        {"64-bit target", 19, 0, false, {24, 0, 0, 0, 0, 0, 0, 0}, 36},
        {"64-bit target swapped", 24, kSwapEndianess, false, {0, 0, 0, 0, 0, 0, 0, 24}, 36},
        {"32-bit target swapped", -2, kSwapEndianess, false, {0, 0, 0, 24}, 36},
        {"null pointer appends nothing", 25, 0, true, {0, 0, 0, 0, 0, 0, 0, 0}, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BlobWrite::container data = WriteBlobWithPointer(c.target, c.flags, c.null);
        ASSERT_EQ(data.size(), c.size);
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 8, data.begin() + 8 + c.pointer.size()), c.pointer);
        const bool swapped = c.flags & kSwapEndianess;
        EXPECT_EQ(data[0], swapped ? 1 : 4);
        if (c.null)
            continue;
        // Padding from the 20-byte root to the structure aligned to 16 is zero.
        for (size_t i = 20; i < 32; ++i)
            EXPECT_EQ(data[i], 0) << i;
        EXPECT_EQ(data[32], swapped ? 0xAA : 0xDD);
    }
    EXPECT_TRUE(BlobWrite::IsBuildTarget64BitBlob(19));
    EXPECT_FALSE(BlobWrite::IsBuildTarget64BitBlob(-2));
    EXPECT_FALSE(BlobWrite::HasOffsetPtrWithDebugPtr());
}

TEST(BlobWrite, ReduceCopyPointsAtAnEarlierIdenticalStructureAndCutsTheBlob)
{
    for (bool reduce : {false, true})
    {
        SCOPED_TRACE(reduce ? "reduce copy on" : "off");
        BlobWrite::container data;
        BlobWrite blob(data, 0, -2);
        blob.SetReduceCopy(reduce);
        blob.Push(16, nullptr, 4);
        BlobWrite::ReduceCopyData copies[2];
        for (BlobWrite::ReduceCopyData& copy : copies)
        {
            blob.TransferPtrImpl(true, &copy, 4);
            blob.Push(4, nullptr, 4);
            blob.WriteValue(uint32_t(0x77777777));
            blob.Pop();
            blob.ReduceCopyImpl(copy, 4);
        }
        blob.Pop();
        ASSERT_EQ(data.size(), reduce ? 20u : 24u);
        int32_t second = 0;
        std::memcpy(&second, data.data() + 4, 4);
        // The second pointer, at 4, to the first copy at 16 or its own at 20.
        EXPECT_EQ(second, reduce ? 12 : 16);
    }
}

namespace
{
struct BlobWriteLeaf
{
    uint32_t value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

struct BlobWriteRoot
{
    uint32_t first = 0;
    OffsetPtr<BlobWriteLeaf> leaf;
    OffsetPtr<BlobWriteLeaf> none;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.TransferOffsetPtr(leaf, 4);
        transfer.TransferOffsetPtr(none, 4);
    }
};
} // namespace

TEST(BlobWrite, StructuresWriteThroughTheirOwnTransfer)
{
    BlobWriteLeaf leaf;
    leaf.value = 0x11223344;
    BlobWriteRoot root;
    root.first = 7;
    root.leaf.Set(&leaf);
    // 32-bit target, swapped: first, pointer 12 bytes on (to offset 16 from field 4), null, leaf.
    BlobWrite::container data;
    BlobWrite blob(data, kSwapEndianess, -2);
    blob.TransferRoot(root, 12);
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}));
}
