/*
 * Checks records 1102 and 1117, which each carry a head followed by a list of fixed-size elements.
 * Tables cover the plain numbers of heads and elements. For 1102 the action byte decides whether
 * the bytes after it are an item count with items, a single value or nothing. For 1117 the list
 * arrives complete or not at all, while the count is passed on unchanged. The request test
 * compares the sent bytes in full, including fields that share an offset.
 */
#include "GameServerMsg.pb.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using PackageRecordTest = StructMsgTest;
constexpr BridgeKind kPackageI32 = BridgeKind::I32;
constexpr BridgeKind kPackageU64 = BridgeKind::U64;

// Fields 5 and 6 read the same four bytes at offset 12. The last four bytes of the 20-byte head
// have no row, since their meaning depends on the action in byte 4.
const std::vector<LayoutRow> kPackageHeadLayout = {{0, 4, false, 1}, {4, 1, false, 2},  {5, 1, false, 3},
                                                   {8, 4, false, 4}, {12, 4, false, 5}, {12, 4, false, 6}};
// Offsets count from the start of a 184-byte item. The gaps hold texts: 68 to 83 is field 26, 84
// to 115 field 27, 120 to 135 field 29 and 136 to 183 field 30.
const std::vector<LayoutRow> kPackageItemLayout = {
    {0, 4, false, 1},    {4, 4, false, 2},   {8, 2, false, 3},   {10, 2, false, 4},  {12, 1, false, 5},
    {13, 1, false, 6},   {14, 1, false, 7},  {15, 1, false, 8},  {16, 1, false, 9},  {17, 1, false, 10},
    {20, 4, false, 11},  {24, 4, false, 12}, {28, 4, false, 13}, {32, 4, false, 14}, {36, 4, false, 15},
    {40, 1, false, 16},  {41, 1, false, 17}, {42, 1, false, 18}, {43, 1, false, 19}, {44, 1, false, 20},
    {48, 4, false, 21},  {52, 1, false, 22}, {56, 4, false, 23}, {60, 4, false, 24}, {64, 4, false, 25},
    {116, 4, false, 28},
};
// The head is packed: the four-byte field 6 sits at offset 10 with no alignment. Field 7 is the
// creature count in bytes 14 and 15, and field 9 reads four bytes from the same place, so it
// reaches two bytes into the first creature.
const std::vector<LayoutRow> kTvrPackageHeadLayout = {
    {0, 4, false, 1},  {4, 4, false, 2}, {4, 4, false, 3, kPackageI32},
    {8, 1, false, 4},  {9, 1, false, 5}, {10, 4, false, 6},
    {14, 2, false, 7}, {14, 4, false, 9}};
// Offsets count from the start of a 168-byte creature. The text of field 45 occupies 126 to 143
// and ends right where field 46 begins.
const std::vector<LayoutRow> kTvrCreatureLayout = {
    {0, 4, false, 1},
    {4, 4, false, 2},
    {8, 4, false, 3},
    {12, 4, false, 4},
    {16, 4, false, 5},
    {20, 4, false, 6},
    {24, 4, false, 7},
    {28, 4, false, 8},
    {32, 4, false, 9},
    {36, 4, false, 10},
    {40, 2, false, 11},
    {42, 2, false, 12},
    {48, 8, true, 13, kPackageU64},
    {56, 1, false, 14},
    {57, 1, false, 15},
    {58, 1, false, 16},
    {59, 1, false, 17},
    {60, 2, false, 18},
    {62, 1, false, 19},
    {63, 1, false, 20},
    {64, 1, false, 21},
    {65, 1, false, 22},
    {66, 1, false, 23},
    {67, 1, false, 24},
    {68, 2, false, 25},
    {70, 2, false, 26},
    {72, 2, false, 27},
    {74, 2, false, 28},
    {76, 4, false, 29},
    {80, 4, false, 30},
    {84, 4, false, 31},
    {88, 2, false, 32},
    {90, 2, false, 33},
    {92, 4, false, 34},
    {96, 1, false, 35},
    {97, 1, false, 36},
    {98, 1, false, 37},
    {104, 8, true, 38, kPackageU64},
    {112, 4, false, 39},
    {116, 2, false, 40},
    {118, 2, false, 41},
    {120, 2, false, 42},
    {122, 2, false, 43},
    {124, 2, false, 44},
    {144, 4, false, 46},
};

// Repeated fields give one number per element, so two items show up as 9, 9. Comparing the full
// list also exposes fields that should be absent.
std::vector<int> FieldNumbers(const WireFields& fields)
{
    std::vector<int> numbers;
    for (const auto& entry : fields)
        numbers.push_back(entry.first);
    return numbers;
}
} // namespace

TEST_F(PackageRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1102, 20, kPackageHeadLayout);
    RecordBuilder oneItem(20 + 184);
    // Action 1 and count 1 must both be set, otherwise the record yields no item to check.
    oneItem.Put(4, 1, 1).Put(16, 2, 1);
    CheckLayout(1102, oneItem, kPackageItemLayout, 20, 9);
    CheckLayout(1117, 16, kTvrPackageHeadLayout);
    RecordBuilder oneCreature(16 + 168);
    oneCreature.Put(14, 2, 1);
    CheckLayout(1117, oneCreature, kTvrCreatureLayout, 16, 8);
}

TEST_F(PackageRecordTest, PackageActionsDecideWhatFollowsTheHead)
{
    RecordBuilder record(20 + 2 * 184);
    // One value serves two readings of offset 16. As a two-byte count it is 2, and as a four-byte
    // value it is 0x00020002, so the result shows which width was used.
    record.Put(0, 4, 5).Put(16, 4, 0x00020002u);
    // The 16 F characters run straight into "Sword" at offset 84 with no zero between them. Field
    // 26 must stop at its own width.
    record.Put(20, 4, 101).Bytes(20 + 68, std::string(16, 'F')).Bytes(20 + 84, "Sword");
    record.Bytes(20 + 120, "man").Bytes(20 + 136, std::string(48, 'W'));
    record.Put(204, 4, 102);
    struct Case
    {
        unsigned action;
        std::vector<int> fields;
        size_t items;
    };
    // Action 1 yields the count in field 7 and both items, action 2 yields field 8 instead, and
    // action 15 yields neither. The record bytes are otherwise identical in the three cases.
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 9, 9}, 2},
        {2, {1, 2, 3, 4, 5, 6, 8}, 0},
        {15, {1, 2, 3, 4, 5, 6}, 0},
    };
    for (const Case& c : cases)
    {
        record.Put(4, 1, c.action);
        WireFields fields = ReceiveOne(1102, record.Record());
        EXPECT_EQ(FieldNumbers(fields), c.fields) << c.action;
        uint64_t value = 0;
        if (c.action == 2)
        {
            EXPECT_TRUE(WireNumber(fields, 8, value));
            EXPECT_EQ(value, 0x00020002u);
        }
        const std::vector<std::string> items = WireBytesList(fields, 9);
        ASSERT_EQ(items.size(), c.items);
        if (c.items == 0)
            continue;
        EXPECT_TRUE(WireNumber(fields, 7, value));
        EXPECT_EQ(value, 2u);
        WireFields first, second;
        ASSERT_TRUE(DecodeWire(items[0], first));
        ASSERT_TRUE(DecodeWire(items[1], second));
        EXPECT_EQ(WireBytesList(first, 26), std::vector<std::string>{std::string(16, 'F')});
        EXPECT_EQ(WireBytesList(first, 27), std::vector<std::string>{"Sword"});
        EXPECT_EQ(WireBytesList(first, 29), std::vector<std::string>{"man"});
        EXPECT_EQ(WireBytesList(first, 30), std::vector<std::string>{std::string(48, 'W')});
        // The second item's name is all zero bytes and must still arrive as one empty string, not
        // as a missing field.
        EXPECT_EQ(WireBytesList(second, 27), std::vector<std::string>{""});
        EXPECT_TRUE(WireNumber(second, 1, value));
        EXPECT_EQ(value, 102u);
    }
}

TEST_F(PackageRecordTest, CreatureRecordsComeWholeOrNotAtAll)
{
    RecordBuilder record(16 + 2 * 168);
    // The first text fills all 18 bytes without a terminator, so it can only end by its width.
    record.Put(16, 4, 7).Bytes(16 + 126, std::string(18, 'C')).Put(16 + 168, 4, 8).Bytes(16 + 168 + 126, "Pet");
    struct Case
    {
        unsigned count;
        size_t length;
        size_t creatures;
    };
    // The last: the record count's length test passes (168 * 2 < 340) but the second record
    // would end 12 bytes past what arrived.
    const Case cases[] = {{2, 352, 2}, {3, 352, 0}, {0, 352, 0}, {2, 340, 0}, {1, 340, 1}};
    for (const Case& c : cases)
    {
        // Each case shortens its own copy; cutting the shared record would spoil the later, longer
        // cases.
        RecordBuilder sized = record;
        sized.Put(14, 2, c.count).Resize(c.length);
        WireFields fields = ReceiveOne(1117, sized.Record());
        EXPECT_NE(DebugLog().find("Size of TvrInfo_ST:168"), std::string::npos);
        const std::vector<std::string> creatures = WireBytesList(fields, 8);
        ASSERT_EQ(creatures.size(), c.creatures) << c.count << " in " << c.length;
        uint64_t value = 0;
        EXPECT_TRUE(WireNumber(fields, 7, value));
        // The count comes through as received even when no creature does: a count of 3 in 352
        // bytes gives field 7 as 3 and an empty list.
        EXPECT_EQ(value, c.count);
        if (c.creatures == 2)
        {
            WireFields first, second;
            ASSERT_TRUE(DecodeWire(creatures[0], first));
            ASSERT_TRUE(DecodeWire(creatures[1], second));
            EXPECT_EQ(WireBytesList(first, 45), std::vector<std::string>{std::string(18, 'C')});
            EXPECT_EQ(WireBytesList(second, 45), std::vector<std::string>{"Pet"});
            // Field 47 must be absent from a decoded creature, not merely zero.
            EXPECT_FALSE(WireNumber(first, 47, value));
        }
    }
}

TEST_F(PackageRecordTest, PackageRequestsAreExact)
{
    // The action 0x102 is cut to its low byte, 2. The values 99 and 4 leave no trace in the
    // expected bytes, which span the 20-byte head and one empty 184-byte item.
    CppMsgPackage package;
    package.set_id(0x01020304);
    package.set_ucaction(0x102);
    package.set_uctype(3);
    package.set_iditem(0x80000000u);
    package.set_dwdata(99);
    package.set_ipageindex(4);
    EXPECT_EQ(RequestOne(1102, package),
              RecordBuilder(204).Put(0, 4, 0x01020304).Put(4, 1, 2).Put(5, 1, 3).Put(16, 4, 0x80000000u).Record());

    CppMsgTvrPackage creatures;
    creatures.set_id(9);
    creatures.set_ipageindex(-1);
    creatures.set_idownerplayer(55);
    creatures.set_ucaction(1);
    creatures.set_uctype(2);
    creatures.set_dwdata(0xA1B2C3D4u);
    creatures.set_iditem(258);
    creatures.set_ussize(4);
    // The owner 55 and the size 4 do not appear in the result. The page index -1 fills bytes 4 to
    // 7, and the item id takes all four bytes from offset 14, including the two that hold the
    // count in a received record.
    const std::vector<unsigned char> sent = RequestOne(1117, creatures);
    EXPECT_EQ(sent, RecordBuilder(184)
                        .Put(0, 4, 9)
                        .Put(4, 4, 0xFFFFFFFFu)
                        .Put(8, 1, 1)
                        .Put(9, 1, 2)
                        .Put(10, 4, 0xA1B2C3D4u)
                        .Put(14, 4, 258)
                        .Record());
    // Stops the test before the iterators below could run past a shorter result.
    ASSERT_GE(sent.size(), 18u);
    EXPECT_EQ(std::vector<unsigned char>(sent.begin() + 14, sent.begin() + 18),
              (std::vector<unsigned char>{2, 1, 0, 0}));
}

} // namespace LogicCpp
