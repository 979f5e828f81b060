// The streamed layout byte for byte, the swapped reader, and refusal of short or hostile streams.
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include "Runtime/Serialize/OffsetPtrArrayTransfer.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <vector>

namespace StreamedBinaryTests
{
using namespace serialize_test;
using serialize_test::Bytes;

namespace
{
// Wraps one value as a transferable object, so the bytes written are those of the value alone.
// With align set, padding follows the value, which lets a test compare the padded and unpadded
// forms of a type.
template<class T>
struct Field
{
    static const char* GetTypeString() { return "Field"; }
    T value{};
    bool align = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        if (align)
            transfer.Align();
    }
};

template<class T>
dynamic_array<uint8_t> Write(const T& value, bool align = false)
{
    Field<T> field;
    field.value = value;
    field.align = align;
    return WriteToBytes(field);
}

// The sizes are compared first, because std::equal takes its length from a and would otherwise run
// past a shorter b.
bool Same(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The exact log text expected when a read runs out of bounds on an in-memory stream.
const char* const kCorruptMemoryStream =
    "The file 'MemoryStream' is corrupted! Remove it and launch orvane again!\n[Position out of bounds!]";

// Raw bytes behind a size, followed by a marker. The marker's position shows how much padding came
// after the bytes.
struct Typeless
{
    static const char* GetTypeString() { return "Typeless"; }
    dynamic_array<uint8_t> bytes;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // When writing, size carries the length out; when reading, TransferTypeless replaces it
        // with the stored one. The resize must come before TransferTypelessData, which fills the
        // buffer that bytes.data() points to.
        unsigned size = unsigned(bytes.size());
        transfer.TransferTypeless(&size, "m_Data");
        if (TransferFunction::IsReading())
            bytes.resize_initialized(size, 0);
        transfer.TransferTypelessData(size, bytes.data());
        int32_t marker = 0x7E;
        transfer.Transfer(marker, "marker");
    }
};
// The single lead byte pushes the string off a 4-byte boundary, so padding counted from the
// string's own start would differ from padding counted from the stream's start.
struct Tail
{
    static const char* GetTypeString() { return "Tail"; }
    uint8_t lead = 1;
    OrvaneStr text = "ab";
    uint8_t after = 2;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(lead);
        TRANSFER(text);
        TRANSFER(after);
    }
};
} // namespace

TEST(StreamedBinary, GoldenLayouts)
{
    EXPECT_TRUE(Same(Write(OrvaneStr()), Bytes({0, 0, 0, 0})));
    EXPECT_TRUE(Same(Write(OrvaneStr("hello")), Bytes({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0})));
    EXPECT_TRUE(Same(Write(dynamic_array<float>()), Bytes({0, 0, 0, 0})));
    EXPECT_TRUE(Same(Write(TestPPtr{5}), Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    // -1234 is 0xFFFFFB2E, stored low byte first. The eight bytes after it stay zero; the sign
    // does not extend into them.
    EXPECT_TRUE(Same(Write(TestPPtr{-1234}), Bytes({0x2E, 0xFB, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})));
    // Alignment pads the one-byte bool to four bytes, while the int16_t on the next line, written
    // without it, takes just two.
    EXPECT_TRUE(Same(Write(true, true), Bytes({1, 0, 0, 0})));
    EXPECT_TRUE(Same(Write(int16_t(-2)), Bytes({0xFE, 0xFF})));
    EXPECT_TRUE(Same(Write(uint64_t(0x0102030405060708ull)), Bytes({8, 7, 6, 5, 4, 3, 2, 1})));
    EXPECT_TRUE(Same(Write(1.0f), Bytes({0, 0, 0x80, 0x3F})));
    EXPECT_TRUE(Same(Write(-2.0), Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0})));
    EXPECT_TRUE(Same(Write(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))),
                     Bytes({0, 0, 0x80, 0x3F, 0, 0, 0,    0x40, 0, 0, 0x40, 0x40,
                            0, 0, 0x80, 0x40, 0, 0, 0xA0, 0x40, 0, 0, 0xC0, 0x40})));
    EXPECT_TRUE(Same(Write(OrvaneGUID(1, 2, 3, 0xA0B0C0D0)),
                     Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0})));
    // Entries come out in key order, 1 before 2, whatever the order of the initializer. Nothing is
    // padded between them: 4 bytes of count plus two entries of 5 bytes make 14.
    EXPECT_TRUE(Same(Write(std::map<int, uint8_t>{{2, 9}, {1, 8}}), Bytes({2, 0, 0, 0, 1, 0, 0, 0, 8, 2, 0, 0, 0, 9})));
    EXPECT_TRUE(
        Same(Write(dynamic_array<Vector2f>{Vector2f(1, 2)}), Bytes({1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40})));

    Typeless empty;
    // With no bytes there is nothing to pad, so the marker follows the size directly at offset 4.
    EXPECT_TRUE(Same(WriteToBytes(empty), Bytes({0, 0, 0, 0, 0x7E, 0, 0, 0})));
    Typeless three;
    three.bytes = {7, 8, 9};
    const dynamic_array<uint8_t> bytes = WriteToBytes(three);
    // 4 bytes of size and 3 of data end at 7; one byte of padding puts the marker at offset 8.
    EXPECT_TRUE(Same(bytes, Bytes({3, 0, 0, 0, 7, 8, 9, 0, 0x7E, 0, 0, 0})));
    Typeless back;
    // The returned end position equals the full size, so the reader consumed the padding and the
    // marker as well.
    EXPECT_EQ(ReadFromBytes<false>(bytes, back), bytes.size());
    EXPECT_TRUE(Same(back.bytes, three.bytes));
}

TEST(StreamedBinary, StringsAlignFromTheirStreamPosition)
{
    Tail tail;
    // 1 + 4 + 2 = 7: one byte of padding after the characters.
    EXPECT_TRUE(Same(WriteToBytes(tail), Bytes({1, 2, 0, 0, 0, 'a', 'b', 0, 2})));
}

TEST(StreamedBinary, SwappedReaderReversesEveryMultiByteValue)
{
    Field<int> i;
    EXPECT_EQ(ReadFromBytes<true>(Bytes({0, 0, 0, 1}), i), 4u);
    EXPECT_EQ(i.value, 1);
    Field<float> f;
    ReadFromBytes<true>(Bytes({0x3F, 0x80, 0, 0}), f);
    EXPECT_EQ(f.value, 1.0f);
    Field<int64_t> l;
    ReadFromBytes<true>(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}), l);
    EXPECT_EQ(l.value, -2);
    Field<dynamic_array<uint16_t>> a;
    // The count is reversed as well as each element: 0, 0, 0, 2 gives two elements, and the bytes
    // 0xAB, 0xCD give 0xABCD.
    ReadFromBytes<true>(Bytes({0, 0, 0, 2, 0x12, 0x34, 0xAB, 0xCD}), a);
    ASSERT_EQ(a.value.size(), 2u);
    EXPECT_EQ(a.value[1], 0xABCD);
    Field<TestPPtr> r;
    // The reference is swapped as a 4-byte part and an 8-byte part, not as one 12-byte block. The
    // 9 belongs to the second part and must not reach m_InstanceID.
    ReadFromBytes<true>(Bytes({0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 9}), r);
    EXPECT_EQ(r.value.m_InstanceID, 5);
}

TEST(StreamedBinary, ContainersAreResizedToTheStoredCount)
{
    Field<dynamic_array<int>> a;
    // The old contents must vanish when the stored count is 0, while the array keeps its own
    // memory label.
    a.value = {1, 2, 3};
    EXPECT_EQ(ReadFromBytes<false>(Bytes({0, 0, 0, 0}), a), 4u);
    EXPECT_TRUE(a.value.empty());
    EXPECT_EQ(a.value.get_memory_label(), kMemDynamicArray);

    Field<dynamic_array<int>> fresh;
    // The label given to the reader is passed on to the arrays it fills, which the check on fresh
    // below confirms.
    StreamedBinaryRead<false> reader(0, nullptr, kMemAnimation);
    const dynamic_array<uint8_t> bytes = Bytes({1, 0, 0, 0, 9, 0, 0, 0});
    MemoryCacheReader cacher(bytes);
    // InitRead has to come before Transfer. End then reports where reading stopped: 4 bytes of
    // count plus one 4-byte int is 8.
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(fresh, "Base");
    EXPECT_EQ(reader.GetCachedReader().End(), 8u);
    EXPECT_EQ(fresh.value.get_memory_label(), kMemAnimation);
    EXPECT_EQ(fresh.value[0], 9);

    Field<std::multimap<int, int>> multi;
    // Key 1 is stored twice, and a multimap keeps both entries.
    ReadFromBytes<false>(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0}), multi);
    EXPECT_EQ(multi.value.size(), 2u);
    Field<std::map<int, int>> map;
    // For the same bytes a map keeps the first entry of a repeated key, so the value is 5 and the
    // later 6 is dropped.
    ReadFromBytes<false>(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0}), map);
    ASSERT_EQ(map.value.size(), 1u);
    EXPECT_EQ(map.value[1], 5);
}

TEST(StreamedBinary, HostileCountsAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* what;
        dynamic_array<uint8_t> bytes;
    };
    // The counts are 0x7FFFFFFF, all bits set, and 3. The last one is the near miss: three floats
    // need 12 bytes and only 8 follow.
    const Case cases[] = {
        {"huge float count", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"one element too many", Bytes({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        Field<dynamic_array<float>> floats;
        // Starts with one element, so an empty array afterwards proves that the refused read
        // cleared it.
        floats.value = {4.0f};
        ReadFromBytes<false>(c.bytes, floats);
        EXPECT_TRUE(floats.value.empty()) << c.what;
        EXPECT_GE(log.Count(kCorruptMemoryStream), 1u) << c.what;

        Field<std::map<int, OrvaneStr>> map;
        // Read swapped, the count of 3 turns into 0x03000000, so the map meets a huge count in
        // that case too.
        ReadFromBytes<true>(c.bytes, map);
        EXPECT_LE(map.value.size(), 3u) << c.what;

        Typeless typeless;
        ReadFromBytes<false>(c.bytes, typeless);
        // The bound is the stream size, not zero, because the third case is valid here: 3 raw
        // bytes fit into the 8 that follow the size.
        EXPECT_LE(typeless.bytes.size(), c.bytes.size()) << c.what;
    }
}

// Every cut of a full stream is refused: the reader reports the overrun, never reads past the
// data, and the owner sees a short object.
TEST(StreamedBinary, TruncatedStreamsAreRefusedAtEveryCut)
{
    AllFamilies source;
    source.Fill();
    const dynamic_array<uint8_t> full = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    dynamic_array<uint8_t> swappedFull = full;
    // The swap walks the tree to find each value's width, so the tree has to be generated first.
    // The length does not change, which lets the same cut apply to both streams.
    SwapStreamByTree(tree.Root(), swappedFull, 0);
    // The cuts run from an empty stream to one byte short; the complete stream is not tried.
    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        // Variant 0 reads the native order, 1 the swapped order, and 2 goes through the type tree
        // with the safe reader.
        for (int variant = 0; variant < 3; ++variant)
        {
            dynamic_array<uint8_t> bytes;
            const dynamic_array<uint8_t>& from = variant == 1 ? swappedFull : full;
            bytes.assign(from.begin(), from.begin() + cut);
            AllFamilies copy;
            CapturedLog log;
            size_t end = 0;
            if (variant == 0)
                end = ReadFromBytes<false>(bytes, copy);
            else if (variant == 1)
                end = ReadFromBytes<true>(bytes, copy);
            else
                SafeReadFromBytes(tree, bytes, copy);
            // The safe reader positions fields by the tree and never reads the padding after
            // the last field (the 3 typeless bytes): that one cut reads the whole object.
            const bool onlyPaddingMissing = variant == 2 && cut + 1 == full.size();
            if (onlyPaddingMissing)
            {
                EXPECT_TRUE(copy == source);
            }
            else
            {
                EXPECT_TRUE(log.Contains(kCorruptMemoryStream)) << "cut " << cut << " variant " << variant;
            }
            // Only the two streamed variants set end; for the safe reader it stays 0 and would say
            // nothing.
            if (variant < 2)
            {
                // Even after an overrun the reported position must not lie beyond the data that
                // was supplied.
                EXPECT_LE(end, cut) << "cut " << cut;
            }
        }
    }
}

TEST(StreamedBinary, ReferencesWithoutTheFileFlagStoreTheInstanceID)
{
    Field<TestPPtr> ref;
    ref.value.m_InstanceID = 5;
    const dynamic_array<uint8_t> bytes = WriteToBytes(ref);
    Field<TestPPtr> back;
    ReadFromBytes<false>(bytes, back);
    EXPECT_EQ(back.value.m_InstanceID, 5);
}

namespace
{
// Hands out blocks from its own storage, counts the requests and can be told to refuse them, which
// shows when the offset pointer transfer allocates and how it handles a null result.
class CountingAllocator : public torvik::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // Counted before the refusal check, so a refused request still raises the number.
        ++allocations;
        if (refuse)
            return nullptr;
        // Growing the outer vector moves the inner ones but leaves their buffers in place, so
        // pointers handed out earlier stay valid.
        blocks.emplace_back(size + alignment);
        return blocks.back().data();
    }
    // Nothing is freed here. The blocks live as long as the allocator, so it must outlive the
    // records that point into it.
    void Deallocate(void*) override {}
    int allocations = 0;
    bool refuse = false;
    std::vector<std::vector<uint8_t>> blocks;
};

// The count is not transferred by itself: TransferOffsetPtr handles m_Count and m_Values together,
// so both are set by the same call.
struct BlobRecord
{
    static const char* GetTypeString() { return "BlobRecord"; }
    uint32_t m_Count = 0;
    OffsetPtr<float> m_Values;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtr(m_Values, "m_Values", m_Count, transfer);
    }
};

// The allocator is set as user data before the transfer, because the array's memory comes from it.
// End runs while the local cacher still exists, so the reader is finished with it before it goes
// away.
template<class Reader>
void ReadBlob(const dynamic_array<uint8_t>& bytes, BlobRecord& record, CountingAllocator& allocator, Reader& reader)
{
    MemoryCacheReader cacher(bytes);
    reader.SetUserData(&allocator);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(record, "Base");
    reader.GetCachedReader().End();
}

} // namespace

TEST(StreamedBinary, PackedBitVectorLayout)
{
    PackedIntVector packed;
    packed.m_NumItems = 3;
    packed.m_Data = {7, 8};
    packed.m_BitSize = 5;
    // The data is a byte array with its own count, 2, padded from 10 to 12 bytes; the bit size is
    // one byte padded to four, for 16 in total.
    EXPECT_TRUE(Same(WriteToBytes(packed), Bytes({3, 0, 0, 0, 2, 0, 0, 0, 7, 8, 0, 0, 5, 0, 0, 0})));
}

TEST(StreamedBinary, OffsetPointerArraysLiveInTheBlobAllocator)
{
    CountingAllocator allocator;
    float values[3] = {1.5f, 2.5f, 3.5f};
    BlobRecord source;
    source.m_Count = 3;
    // The source points at the stack array and does not own it; the allocator takes no part in
    // writing.
    source.m_Values.Set(values);
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    // The blob has the layout of an ordinary array: the count, then the floats, with no offset
    // stored.
    EXPECT_TRUE(Same(bytes, Bytes({3, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0x20, 0x40, 0, 0, 0x60, 0x40})));

    BlobRecord native;
    StreamedBinaryRead<false> reader;
    ReadBlob(bytes, native, allocator, reader);
    ASSERT_EQ(native.m_Count, 3u);
    EXPECT_EQ(native.m_Values[2], 3.5f);
    // The three floats arrive in one block, not one request per element.
    EXPECT_EQ(allocator.allocations, 1);

    TypeTree tree;
    GenerateTree(source, tree);
    // The tree describes the pointer and count pair as a plain vector, and the safe reader below
    // works from that description.
    EXPECT_STREQ(tree.Root().Children().Type(), "vector");
    BlobRecord safe;
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead safeReader;
    // Init returns the cached reader, so InitRead is chained onto it. This read also takes its
    // array from the allocator, which brings the count to 2.
    safeReader.Init(tree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    safeReader.SetUserData(&allocator);
    safeReader.Transfer(safe, "Base");
    safeReader.GetCachedReader().End();
    ASSERT_EQ(safe.m_Count, 3u);
    EXPECT_EQ(safe.m_Values[0], 1.5f);

    // An empty array allocates nothing; a refused allocation leaves the array empty.
    BlobRecord empty;
    const dynamic_array<uint8_t> none = WriteToBytes(empty);
    BlobRecord readEmpty;
    StreamedBinaryRead<false> emptyReader;
    ReadBlob(none, readEmpty, allocator, emptyReader);
    // Still 2, one from the native read and one from the safe read; the empty array added none.
    EXPECT_EQ(allocator.allocations, 2);
    EXPECT_TRUE(readEmpty.m_Values.IsNull());
    EXPECT_EQ(readEmpty.m_Count, 0u);
    allocator.refuse = true;
    BlobRecord refused;
    StreamedBinaryRead<false> refusing;
    ReadBlob(bytes, refused, allocator, refusing);
    // The count falls to 0 together with the null pointer although the stream says 3, so code
    // looping up to m_Count never touches missing values.
    EXPECT_EQ(refused.m_Count, 0u);
    EXPECT_TRUE(refused.m_Values.IsNull());
    BlobRecord refusedSafe;
    SafeBinaryRead refusingSafe;
    // The safe reader gets the same tree, bytes and cacher as before, so the refusing allocator is
    // the only difference.
    refusingSafe.Init(tree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    refusingSafe.SetUserData(&allocator);
    refusingSafe.Transfer(refusedSafe, "Base");
    refusingSafe.GetCachedReader().End();
    EXPECT_EQ(refusedSafe.m_Count, 0u);
}
} // namespace StreamedBinaryTests
