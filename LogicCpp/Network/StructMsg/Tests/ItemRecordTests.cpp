/*
 * Checks how records 1009, 1008, 1108 and 1040 are translated between raw little-endian bytes and
 * protobuf messages. The tables say which bytes feed which field number, and CheckLayout tests a
 * record id against them. The other receive tests build bytes with RecordBuilder, pass them
 * through ReceiveOne and look up decoded fields by number. Request tests go the opposite way, from
 * a filled message to bytes that are compared in full. Texts and lists have no table row, so they
 * get tests of their own.
 */
#include "GameServerMsg.pb.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using ItemRecordTest = StructMsgTest;
constexpr BridgeKind kItemI32 = BridgeKind::I32;
constexpr BridgeKind kItemU32 = BridgeKind::U32;

// A row holds the byte offset, byte width, sign flag and field number, then optionally the kind, a
// bit shift and a bit count. Rows may overlap: fields 2 to 7 all read from the word at offset 4.
// Field 6 takes 8 bits from bit 4 up, so 0x12345678 gives 0x67.
const std::vector<LayoutRow> kItemLayout = {
    {0, 4, false, 1},
    {4, 4, false, 2},
    {4, 2, false, 3},
    {6, 2, false, 4},
    {4, 4, false, 5, kItemU32, 0, 4},
    {4, 4, false, 6, kItemU32, 4, 8},
    {4, 4, false, 7, kItemU32, 12, 20},
    {8, 2, false, 8},
    {10, 2, false, 9},
    {12, 4, false, 10},
    {12, 4, false, 11},
    {12, 2, false, 12},
    {14, 1, false, 13},
    {15, 1, false, 14},
    {16, 4, false, 15},
    {20, 2, false, 16},
    {22, 2, false, 17},
};

// Offsets 49 to 51 belong to no row, because field 24 starts on the next four-byte boundary. The
// rows end at byte 76, where the string list begins with its count byte; that makes the shortest
// complete record 77 bytes.
const std::vector<LayoutRow> kItemInfoLayout = {
    {0, 4, false, 1},   {4, 4, false, 2},   {8, 4, false, 3},   {12, 2, false, 4},  {14, 2, false, 5},
    {16, 1, false, 6},  {17, 1, false, 7},  {18, 1, false, 8},  {19, 1, false, 9},  {20, 1, false, 10},
    {21, 1, false, 11}, {22, 1, false, 12}, {23, 1, false, 13}, {24, 4, false, 14}, {28, 4, false, 15},
    {32, 4, false, 16}, {36, 4, false, 17}, {40, 4, false, 18}, {44, 1, false, 19}, {45, 1, false, 20},
    {46, 1, false, 21}, {47, 1, false, 22}, {48, 1, false, 23}, {52, 4, false, 24}, {56, 1, false, 25},
    {57, 1, false, 26}, {60, 4, false, 27}, {64, 4, false, 28}, {68, 4, false, 29}, {72, 4, false, 30},
};

// Fields 15 and 28 are signed, so 0xFFFFFFFF must come out as -1. The string list of this record
// starts at byte 80.
const std::vector<LayoutRow> kItemInfoExLayout = {
    {0, 4, false, 1},
    {4, 4, false, 2},
    {8, 4, false, 3},
    {12, 4, false, 4},
    {16, 2, false, 5},
    {18, 2, false, 6},
    {20, 1, false, 7},
    {21, 1, false, 8},
    {22, 1, false, 9},
    {23, 1, false, 10},
    {24, 1, false, 11},
    {25, 1, false, 12},
    {26, 1, false, 13},
    {27, 1, false, 14},
    {28, 4, true, 15, kItemI32},
    {32, 4, false, 16},
    {36, 4, false, 17},
    {40, 4, false, 18},
    {44, 4, false, 19},
    {48, 1, false, 20},
    {49, 1, false, 21},
    {50, 1, false, 22},
    {51, 1, false, 23},
    {52, 1, false, 24},
    {56, 4, false, 25},
    {60, 1, false, 26},
    {64, 4, false, 27},
    {68, 4, true, 28, kItemI32},
    {72, 4, false, 29},
    {76, 4, false, 30},
};

const std::vector<LayoutRow> kOfficialTvrHeadLayout = {{0, 4, true, 1, kItemI32}, {4, 2, false, 2}, {6, 2, false, 3}};
// Offsets count from the start of a 64-byte entry, not of the record. Bytes 48 to 63 hold the text
// of field 16.
const std::vector<LayoutRow> kOfficialTvrEntryLayout = {
    {0, 4, false, 1},           {4, 4, false, 2},           {8, 4, false, 3},   {12, 4, true, 4, kItemI32},
    {16, 4, true, 5, kItemI32}, {20, 4, true, 6, kItemI32}, {24, 1, false, 7},  {25, 1, false, 8},
    {26, 1, false, 9},          {27, 1, false, 10},         {28, 4, false, 11}, {32, 4, false, 12},
    {36, 4, false, 13},         {40, 4, false, 14},         {44, 4, false, 15},
};
} // namespace

TEST_F(ItemRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1009, 24, kItemLayout);
    CheckLayout(1008, 77, kItemInfoLayout);
    CheckLayout(1108, 81, kItemInfoExLayout);
    // The head's count is itself a row; with the count set to one, the entry's rows.
    RecordBuilder oneEntry(8 + 64);
    oneEntry.Put(6, 2, 1);
    // The third head row is left out because field 3 reports the entries that really fit. An
    // 8-byte record holds none, so the number written there would not come back.
    CheckLayout(1040, 8, {kOfficialTvrHeadLayout[0], kOfficialTvrHeadLayout[1]});
    CheckLayout(1040, oneEntry, kOfficialTvrEntryLayout, 8, 4);
}

TEST_F(ItemRecordTest, ItemWordsReadSeveralWays)
{
    WireFields fields =
        ReceiveOne(1009, RecordBuilder(24).Bytes(4, "\x78\x56\x34\x12").Bytes(12, "\xDD\xCC\xBB\xAA").Record());
    // The bytes 78 56 34 12 form 0x12345678, so field 3 sees the low half 0x5678 and field 4 the
    // high half 0x1234. Field 7 skips 12 bits and yields 0x12345. The bytes at offset 12 are split
    // in the same way by fields 10 to 14.
    const std::pair<int, uint64_t> expected[] = {{2, 0x12345678}, {3, 0x5678},  {4, 0x1234},      {5, 8},
                                                 {6, 0x67},       {7, 0x12345}, {10, 0xAABBCCDD}, {11, 0xAABBCCDD},
                                                 {12, 0xCCDD},    {13, 0xBB},   {14, 0xAA}};
    for (const auto& [field, value] : expected)
    {
        uint64_t got = 0;
        EXPECT_TRUE(WireNumber(fields, field, got)) << field;
        EXPECT_EQ(got, value) << field;
    }
}

TEST_F(ItemRecordTest, ItemRequestWritesSixteenBytes)
{
    CppMsgItem message;
    message.set_id(0x01020304);
    message.set_dwdata(0x80000000u);
    message.set_usaction(0x12345);
    message.set_usflag(0xFFFF);
    message.set_idtarget(0xFFFFFFFFu);
    // The action 0x12345 is wider than its two bytes, so only 0x2345 remains. The record has the
    // full 24 bytes, and the last eight stay zero.
    const std::vector<unsigned char> expected = RecordBuilder(24)
                                                    .Put(0, 4, 0x01020304)
                                                    .Put(4, 4, 0x80000000u)
                                                    .Put(8, 2, 0x2345)
                                                    .Put(10, 2, 0xFFFF)
                                                    .Put(12, 4, 0xFFFFFFFFu)
                                                    .Record();
    EXPECT_EQ(RequestOne(1009, message), expected);
    // Fields the request does not carry change nothing.
    message.set_nprice(77);
    message.set_usapplyposx(5);
    message.set_usposy(6);
    EXPECT_EQ(RequestOne(1009, message), expected);
}

TEST_F(ItemRecordTest, ItemInfoRequestSendsNothing)
{
    CppMsgItemInfo message;
    message.set_id(1);
    EXPECT_TRUE(Request(1008, message).empty());
}

TEST_F(ItemRecordTest, ItemInfoStringsAndNoCarryOver)
{
    // A list with count 0 yields no field 31 at all, whereas an empty string inside a list is
    // still delivered as an entry.
    EXPECT_TRUE(WireBytesList(ReceiveOne(1008, RecordBuilder(76).Strings(76, {}).Record()), 31).empty());
    EXPECT_EQ(WireBytesList(ReceiveOne(1008, RecordBuilder(76).Strings(76, {"a", "", "ccc"}).Record()), 31),
              (std::vector<std::string>{"a", "", "ccc"}));
    RecordBuilder flag(77);
    // The three 7s fall on the padding at 49 to 51 and must not leak into field 24. Its own bytes
    // are 05 01 00 00, which is 0x0105 or 261.
    flag.Bytes(49, "\x07\x07\x07\x05\x01");
    uint64_t value = 0;
    EXPECT_TRUE(WireNumber(ReceiveOne(1008, flag.Record()), 24, value));
    EXPECT_EQ(value, 261u);

    RecordBuilder first(80);
    first.Put(28, 4, 0xFFFFFFFFu).Put(0, 4, 9).Strings(80, {"x", "y"});
    WireFields fields = ReceiveOne(1108, first.Record());
    EXPECT_EQ(WireBytesList(fields, 31), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(WireNumber(fields, 15, value));
    // A negative 32-bit value is sign-extended to 64 bits on the wire, hence all bits set rather
    // than 0xFFFFFFFF.
    EXPECT_EQ(value, ~uint64_t{0});
    // The second record leaves fields 1 and 15 zero after the first one set them to 9 and -1. Any
    // value or string surviving from the first would show here.
    fields = ReceiveOne(1108, RecordBuilder(80).Strings(80, {"z"}).Record());
    EXPECT_EQ(WireBytesList(fields, 31), std::vector<std::string>{"z"});
    EXPECT_TRUE(WireNumber(fields, 1, value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(WireNumber(fields, 15, value));
    EXPECT_EQ(value, 0u);
}

TEST_F(ItemRecordTest, OfficialListEntriesAndNames)
{
    RecordBuilder record(8 + 2 * 64);
    // The first name fills its 16 bytes with no terminator and ends at byte 72, exactly where the
    // second entry begins. Reading on would add the byte 22 to the name.
    record.Put(6, 2, 2).Put(8, 4, 11).Bytes(8 + 48, std::string(16, 'T')).Put(72, 4, 22).Bytes(72 + 48, "Two");
    WireFields fields = ReceiveOne(1040, record.Record());
    const std::vector<std::string> entries = WireBytesList(fields, 4);
    ASSERT_EQ(entries.size(), 2u);
    const std::pair<uint64_t, std::string> expected[] = {{11, std::string(16, 'T')}, {22, "Two"}};
    for (size_t i = 0; i < 2; ++i)
    {
        WireFields entry;
        ASSERT_TRUE(DecodeWire(entries[i], entry));
        uint64_t id = 0;
        EXPECT_TRUE(WireNumber(entry, 1, id));
        EXPECT_EQ(id, expected[i].first);
        EXPECT_EQ(WireBytesList(entry, 16), std::vector<std::string>{expected[i].second});
    }
    EXPECT_TRUE(WireBytesList(ReceiveOne(1040, RecordBuilder(8).Record()), 4).empty());

    // The request sends the object's own cleared record.
    CppMsgOfficialTvr request;
    request.set_ndata(5);
    // The 72 bytes are the 8-byte head plus one 64-byte entry, and the 5 set in the message
    // appears nowhere in them.
    EXPECT_EQ(RequestOne(1040, request), std::vector<unsigned char>(72, 0));
}

} // namespace LogicCpp
