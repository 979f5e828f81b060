/*
 * Checks the fixed-size struct record and the string list packed inside it. The packer works
 * directly on the record's buffer from offset 4, so parsing a payload fills the list and adding a
 * string changes the record's bytes. One byte counts the strings, and each string is a length byte
 * followed by its characters. Sizes are tried at and just past their limits, and a refusal must
 * leave earlier contents alone.
 */
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/StructMsgBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace LogicCpp
{

namespace
{
// A record class of the usual shape: strings from offset 4, a fixed capacity.
class RecordWithStrings : public StructMsgBase
{
public:
    // Capacity counts from offset 4 and includes the count byte, so it must be at least 4 less
    // than the size of the record's buffer.
    explicit RecordWithStrings(unsigned int capacity = 64) { m_Strings.SetBuf(m_Buf + 4, capacity); }
    CNetStringPacker& Strings() { return m_Strings; }
    unsigned char* Buf() { return m_Buf; }
    void SetSendSize(short size) { m_SendSize = size; }

private:
    CNetStringPacker m_Strings;
};

// A refused read gives a marker text, which keeps a missing string apart from an empty one. The x
// filling means that the terminator found was written by GetString.
std::string Get(const CNetStringPacker& packer, unsigned int index, unsigned int capacity = 300)
{
    std::vector<char> out(capacity, 'x');
    if (!packer.GetString(index, out.data(), capacity))
        return "<none>";
    return std::string(out.data());
}
} // namespace

TEST(StructMsgBase, ParseBoundsAndReceiveLength)
{
    RecordWithStrings record;
    std::vector<unsigned char> payload(1025, 0xAB);
    EXPECT_FALSE(record.ParseFromArray(payload.data(), 1025));
    EXPECT_FALSE(record.ParseFromArray(nullptr, 4));
    EXPECT_FALSE(record.ParseFromArray(payload.data(), -1));
    EXPECT_EQ(record.GetSize_Receive(), 0);
    EXPECT_EQ(record.Buf()[0], 0);
    EXPECT_TRUE(record.ParseFromArray(payload.data(), 1024));
    EXPECT_EQ(record.GetSize_Receive(), 1024);
    EXPECT_EQ(record.Buf()[1023], 0xAB);
    EXPECT_TRUE(record.ParseFromArray(payload.data(), 0));
    EXPECT_EQ(record.GetSize_Receive(), 0);
}

TEST(StructMsgBase, ShorterRecordClearsTheBytesOfTheLongerOne)
{
    RecordWithStrings record;
    std::vector<unsigned char> longer(64, 0x11), shorter(16, 0x22);
    ASSERT_TRUE(record.ParseFromArray(longer.data(), 64));
    ASSERT_TRUE(record.ParseFromArray(shorter.data(), 16));
    EXPECT_EQ(record.Buf()[15], 0x22);
    for (int i = 16; i < StructMsgBase::kBufSize; ++i)
        ASSERT_EQ(record.Buf()[i], 0) << i;
    // A refused payload leaves the record as it was.
    std::vector<unsigned char> huge(2000, 0x33);
    EXPECT_FALSE(record.ParseFromArray(huge.data(), static_cast<short>(huge.size())));
    EXPECT_EQ(record.Buf()[0], 0x22);
    EXPECT_EQ(record.GetSize_Receive(), 16);
}

TEST(StructMsgBase, GetBufCopiesTheSendLength)
{
    RecordWithStrings record;
    record.Buf()[0] = 9;
    record.Buf()[4] = 7;
    record.SetSendSize(5);
    unsigned char out[8] = {};
    // A buffer one byte short gets nothing, not a cut record.
    EXPECT_FALSE(record.GetBuf(out, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(record.GetBuf(out, 5));
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(record.GetSize(), 5);
    record.Init();
    EXPECT_EQ(record.GetSize(), 0);
    EXPECT_EQ(record.Buf()[0], 0);
}

TEST(CNetStringPacker, CountsAtZeroNormalAndOverCapacity)
{
    RecordWithStrings record;
    CNetStringPacker& list = record.Strings();
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(list.GetStrAmount(), 0u);
    EXPECT_EQ(Get(list, 0), "<none>");
    EXPECT_TRUE(list.AddString("abc"));
    EXPECT_TRUE(list.AddString(""));
    EXPECT_TRUE(list.AddString(nullptr));
    EXPECT_EQ(list.GetStrAmount(), 3u);
    // The count byte, then 1 + 3 for abc and 1 each for the empty and the null string.
    EXPECT_EQ(list.GetSize(), 1u + 4u + 1u + 1u);
    EXPECT_EQ(Get(list, 0), "abc");
    EXPECT_EQ(Get(list, 1), "");
    EXPECT_EQ(Get(list, 3), "<none>");
    const unsigned char expected[] = {3, 3, 'a', 'b', 'c', 0, 0};
    EXPECT_EQ(memcmp(record.Buf() + 4, expected, sizeof(expected)), 0);

    // A received list claiming more strings than fit: strings past the capacity are absent.
    RecordWithStrings small(8);
    const unsigned char claimed[] = {0, 0, 0, 0, 200, 2, 'h', 'i', 9, 'x', 'x', 'x'};
    ASSERT_TRUE(small.ParseFromArray(claimed, sizeof(claimed)));
    EXPECT_EQ(small.Strings().GetStrAmount(), 200u);
    // The count says 200, but only 8 bytes belong to the list. After the count and hi with its
    // length byte, the next length, 9, runs past the end, so string 1 is absent and the size is 1
    // + 1 + 2 = 4.
    EXPECT_EQ(Get(small.Strings(), 0), "hi");
    EXPECT_EQ(Get(small.Strings(), 1), "<none>");
    EXPECT_EQ(small.Strings().GetSize(), 4u);
}

TEST(CNetStringPacker, RefusalsLeaveTheListUnchanged)
{
    struct Case
    {
        unsigned int capacity;
        std::vector<size_t> lengths; // strings added first, all must fit
        size_t next;
        bool accepted;
    };
    // The count byte and a length byte come on top of the text: 8 characters fill capacity 10
    // exactly, and an empty string after them needs 11. Capacity 1 has no room for even an empty
    // string. 256 characters fail although 300 bytes would hold them, because the length must fit
    // in one byte.
    const Case cases[] = {
        {300, {}, 255, true}, {300, {}, 256, false}, {10, {}, 8, true}, {10, {8}, 1, false},
        {10, {8}, 0, false},  {11, {8}, 0, true},    {1, {}, 0, false}, {2, {}, 0, true},
    };
    for (const Case& c : cases)
    {
        RecordWithStrings record(c.capacity);
        for (size_t length : c.lengths)
            ASSERT_TRUE(record.Strings().AddString(std::string(length, 'a').c_str()));
        const unsigned int before = record.Strings().GetSize();
        const std::string text(c.next, 'z');
        EXPECT_EQ(record.Strings().AddString(text.c_str()), c.accepted) << c.capacity << " " << c.next;
        EXPECT_EQ(record.Strings().GetStrAmount(), c.lengths.size() + (c.accepted ? 1u : 0u));
        if (!c.accepted)
        {
            EXPECT_EQ(record.Strings().GetSize(), before);
        }
    }
    // 255 empty strings take 256 bytes and the list refuses one more.
    RecordWithStrings full(300);
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(full.Strings().AddString(""));
    EXPECT_EQ(full.Strings().GetSize(), 256u);
    // 44 bytes are still free, so the refusal comes from the one-byte count, which stops at 255.
    EXPECT_FALSE(full.Strings().AddString(""));
    EXPECT_EQ(full.Strings().GetStrAmount(), 255u);
}

TEST(CNetStringPacker, GetStringNeedsRoomForTheTerminator)
{
    RecordWithStrings record;
    ASSERT_TRUE(record.Strings().AddString("hello"));
    char out[8];
    memset(out, 'x', sizeof(out));
    // The text needs 6 bytes with its terminator. This refusal also turns out into an empty
    // string.
    EXPECT_FALSE(record.Strings().GetString(0, out, 5));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(record.Strings().GetString(0, out, 6));
    EXPECT_STREQ(out, "hello");
    EXPECT_FALSE(record.Strings().GetString(1, out, 8));
    // Without SetBuf there is not even a count byte: the size is 0, not the 1 of an empty list.
    CNetStringPacker unset;
    EXPECT_FALSE(unset.GetString(0, out, 8));
    EXPECT_FALSE(unset.AddString("a"));
    EXPECT_EQ(unset.GetSize(), 0u);
}

} // namespace LogicCpp
