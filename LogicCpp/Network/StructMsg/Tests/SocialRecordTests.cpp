/*
 * Checks the friend, partner, school, family and legion records in both directions. Tables cover
 * the numeric fields of heads and nested elements, with offsets relative to the start of whatever
 * they describe. Texts are tested separately at three lengths, with non-zero bytes behind them. A
 * further test covers bytes read by two fields, signed values and lists. Requests are compared
 * byte for byte, which also proves that unused message fields leave nothing in the record.
 */
#include "GameServerMsg.pb.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using SocialRecordTest = StructMsgTest;
constexpr BridgeKind kSocialI32 = BridgeKind::I32;
constexpr BridgeKind kSocialU64 = BridgeKind::U64;

// Field 3 is a signed eight-byte value, unlike field 24. Bytes 62 to 79 have no row because they
// hold the 18-byte text of field 21, which starts right after a single byte and is not aligned.
const std::vector<LayoutRow> kSyndicateAttributeLayout = {
    {0, 4, false, 1},
    {4, 4, true, 2, kSocialI32},
    {8, 8, true, 3, kSocialU64},
    {16, 4, false, 4},
    {20, 4, false, 5},
    {24, 4, false, 6},
    {28, 4, false, 7},
    {32, 2, false, 8},
    {34, 2, false, 9},
    {36, 1, false, 10},
    {37, 1, false, 11},
    {38, 1, false, 12},
    {39, 1, false, 13},
    {40, 4, false, 14},
    {44, 4, false, 15},
    {48, 4, false, 16},
    {52, 4, false, 17},
    {56, 4, false, 18},
    {60, 1, false, 19},
    {61, 1, false, 20},
    {80, 4, false, 22},
    {84, 4, true, 23, kSocialI32},
    {88, 8, false, 24, kSocialU64},
    {96, 4, false, 25},
    {100, 2, false, 26},
    {102, 1, false, 27},
};
// The gaps at 8 to 23 and 26 to 43 are the texts of fields 3 and 5, 16 and 18 bytes wide.
const std::vector<LayoutRow> kFamilyAttrLayout = {
    {0, 2, false, 1},
    {4, 4, false, 2},
    {24, 2, false, 4},
    {44, 4, false, 6},
    {48, 4, false, 7},
    {52, 4, true, 8, kSocialI32},
    {56, 4, true, 9, kSocialI32},
    {60, 4, false, 10},
    {64, 4, false, 11},
    {68, 4, true, 12, kSocialI32},
    {72, 4, true, 13, kSocialI32},
    {76, 2, false, 14},
    {80, 4, true, 15, kSocialI32},
};
// Field numbers do not follow the byte order here. Field 8 reads the first four bytes of the text
// at 16, which also arrives as field 7.
const std::vector<LayoutRow> kFriendLayout = {
    {0, 4, false, 11}, {4, 4, false, 1},  {8, 1, false, 2},
    {9, 1, false, 3},  {10, 1, false, 4}, {11, 1, false, 5},
    {12, 1, false, 6}, {16, 4, false, 8}, {48, 4, true, 10, kSocialI32},
};
const std::vector<LayoutRow> kPartnerLayout = {{0, 2, false, 4}, {4, 4, false, 1}, {8, 4, false, 2}};
// These rows describe the nested message in field 3 of record 2059, but their offsets count from
// the start of the record. Fields 5 and 6 are single unsigned bytes delivered as signed 32-bit
// numbers, so 200 stays 200.
const std::vector<LayoutRow> kPartnerInfoLayout = {
    {8, 4, false, 7},
    {12, 4, false, 1},
    {16, 4, true, 2, kSocialI32},
    {20, 4, false, 3},
    {40, 1, false, 5, kSocialI32},
    {41, 1, false, 6, kSocialI32},
    {42, 1, false, 8},
};
// Offsets count from the start of a 100-byte member. Bytes 4 to 19 and 20 to 35 hold its two
// texts.
const std::vector<LayoutRow> kSchoolMemberLayout = {
    {0, 4, false, 19},  {36, 1, false, 3},  {37, 1, false, 4},  {38, 1, false, 5},  {40, 2, false, 6},
    {42, 2, false, 7},  {44, 1, false, 8},  {45, 1, false, 9},  {46, 1, false, 10}, {47, 1, false, 11},
    {48, 4, false, 12}, {52, 4, false, 13}, {56, 2, false, 14}, {58, 2, false, 15}, {60, 4, true, 16, kSocialI32},
    {64, 2, false, 17}, {66, 1, false, 18}, {67, 1, false, 20},
};
const std::vector<LayoutRow> kFamilyLayout = {
    {0, 2, false, 1}, {4, 4, false, 2}, {8, 4, false, 3}, {12, 4, true, 4, kSocialI32}};
// Fields 1 and 2 both read offset 4, and fields 3 and 4 both read offset 8.
const std::vector<LayoutRow> kSyndicateLayout = {{0, 2, false, 7}, {4, 4, false, 1}, {4, 4, false, 2},
                                                 {8, 4, false, 3}, {8, 4, false, 4}, {12, 1, false, 5}};
const std::vector<LayoutRow> kSynMemberLayout = {
    {0, 2, false, 12},
    {2, 1, false, 1},
    {3, 1, false, 2},
    {4, 1, false, 3},
    {6, 2, true, 4, kSocialI32},
    {8, 4, false, 5},
    {44, 4, true, 8, kSocialI32},
    {48, 1, false, 9},
    {49, 1, false, 10},
    {50, 2, false, 11},
};
const std::vector<LayoutRow> kProfferEntryLayout = {{0, 2, false, 1}, {4, 4, true, 2, kSocialI32}};

} // namespace

TEST_F(SocialRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1106, 104, kSyndicateAttributeLayout);
    CheckLayout(2053, 84, kFamilyAttrLayout);
    CheckLayout(1019, 52, kFriendLayout);
    CheckLayout(2059, 44, kPartnerLayout);
    CheckLayout(2059, 44, kPartnerInfoLayout, 0, 3);
    CheckLayout(2038, 4, {{0, 1, false, 3}, {1, 1, false, 1}});
    // A member is delivered only when the count in byte 1 allows it, so the count is set before
    // the member rows are checked. The record is the 4-byte head plus one 100-byte member.
    CheckLayout(2038, RecordBuilder(104).Put(1, 1, 1), kSchoolMemberLayout, 4, 2);
    CheckLayout(2051, 17, kFamilyLayout);
    CheckLayout(1107, 14, kSyndicateLayout);
    CheckLayout(1112, 52, kSynMemberLayout);
    CheckLayout(2056, 8, {{0, 4, false, 1}, {4, 4, false, 2}});
    CheckLayout(2056, RecordBuilder(16).Put(4, 4, 1), kProfferEntryLayout, 8, 3);
}

TEST_F(SocialRecordTest, TextsEndAtTheirFirstZeroOrTheirField)
{
    struct Case
    {
        short id;
        size_t size;
        std::vector<RecordFieldValue> puts;
        unsigned offset;
        unsigned width;
        int element; // 0: a field of the message itself
        int field;
    };
    // For nested texts the offset still counts from the start of the record: 8 is the 4-byte
    // school head plus offset 4 in the member. These cases also need a count of 1 in byte 1.
    const Case cases[] = {
        {1106, 104, {}, 62, 18, 0, 21},        {2053, 84, {}, 8, 16, 0, 3},
        {2053, 84, {}, 26, 18, 0, 5},          {1019, 52, {}, 16, 16, 0, 7},
        {1019, 52, {}, 32, 16, 0, 9},          {2059, 44, {}, 24, 16, 3, 4},
        {2038, 104, {{1, 1, 1}}, 8, 16, 2, 1}, {2038, 104, {{1, 1, 1}}, 24, 16, 2, 2},
        {1112, 52, {}, 12, 16, 0, 6},          {1112, 52, {}, 28, 16, 0, 7},
    };
    for (const Case& c : cases)
    {
        // The three lengths cover a normal text, an empty one and one that fills the field and
        // leaves no room for a terminator.
        for (const std::string& text : {std::string("Ab"), std::string(""), std::string(c.width, 'W')})
        {
            RecordBuilder record(c.size);
            // The bytes after the field are not zero, so a text that runs past it would show.
            record.Bytes(c.offset, std::string(c.width + 1, 'Z'));
            record.Resize(c.size);
            std::string area = text;
            // A shorter text gets its zero, with the Z filler still behind it; a full one gets
            // none and must end by width. "Ab" therefore lies in the record as A, b, 0, Z, Z and
            // so on.
            if (area.size() < c.width)
                area.push_back('\0');
            record.Bytes(c.offset, area);
            // The count is written last so that nothing laid down earlier can replace it.
            for (const RecordFieldValue& put : c.puts)
                record.Put(put);
            WireFields fields = ReceiveOne(c.id, record.Record());
            if (c.element != 0)
            {
                const std::vector<std::string> nested = WireBytesList(fields, c.element);
                ASSERT_EQ(nested.size(), 1u) << c.id;
                WireFields inner;
                ASSERT_TRUE(DecodeWire(nested[0], inner));
                fields = inner;
            }
            // An empty text must still arrive as one empty string, so the expected list has one
            // entry for each of the three texts.
            EXPECT_EQ(WireBytesList(fields, c.field), std::vector<std::string>{text})
                << c.id << " field " << c.field << " text " << text;
        }
    }
}

TEST_F(SocialRecordTest, SharedBytesAndEntries)
{
    WireFields fields = ReceiveOne(1019, RecordBuilder(52).Bytes(16, "Ab").Record());
    uint64_t idData = 0;
    ASSERT_TRUE(WireNumber(fields, 8, idData));
    // The letters A and b are the bytes 0x41 and 0x62. Read as a little-endian number with zeros
    // above them, they give 0x6241.
    EXPECT_EQ(idData, 0x6241u);

    // The word 0x04030201 puts 1, 2, 3 and 4 into bytes 36 to 39, so fields 10 to 13 must each
    // equal their number minus 9.
    fields = ReceiveOne(1106, RecordBuilder(104).Put(8, 8, ~uint64_t{0}).Put(36, 4, 0x04030201u).Record());
    uint64_t value = 0;
    ASSERT_TRUE(WireNumber(fields, 3, value));
    EXPECT_EQ(static_cast<int64_t>(value), -1);
    for (int field = 10; field <= 13; ++field)
    {
        ASSERT_TRUE(WireNumber(fields, field, value));
        EXPECT_EQ(value, static_cast<uint64_t>(field - 9));
    }

    RecordBuilder school(204);
    // Members start at 4 and 104. Reading 22 from the second one shows that the step between
    // members is 100 bytes.
    school.Put(1, 1, 2).Put(4, 4, 11).Put(104, 4, 22);
    const std::vector<std::string> members = WireBytesList(ReceiveOne(2038, school.Record()), 2);
    ASSERT_EQ(members.size(), 2u);
    WireFields second;
    ASSERT_TRUE(DecodeWire(members[1], second));
    ASSERT_TRUE(WireNumber(second, 19, value));
    EXPECT_EQ(value, 22u);
    // Member bytes are present but the count is zero, so nothing may be delivered. The count
    // decides, not the length of the record; the same holds for 2056.
    EXPECT_TRUE(WireBytesList(ReceiveOne(2038, RecordBuilder(104).Put(4, 4, 11).Record()), 2).empty());
    EXPECT_TRUE(WireBytesList(ReceiveOne(2056, RecordBuilder(16).Put(8, 2, 1).Record()), 3).empty());

    RecordBuilder family(16);
    // The list starts directly after the last fixed field, at 16 here and at 13 for 1107. The
    // empty string in the middle must keep its place.
    family.Strings(16, {"one", "", "three"});
    EXPECT_EQ(WireBytesList(ReceiveOne(2051, family.Record()), 5), (std::vector<std::string>{"one", "", "three"}));
    RecordBuilder legion(13);
    legion.Strings(13, {"x", "yz"});
    EXPECT_EQ(WireBytesList(ReceiveOne(1107, legion.Record()), 6), (std::vector<std::string>{"x", "yz"}));
}

TEST_F(SocialRecordTest, RequestsAreExact)
{
    CppMsgQueryBuiFriend query;
    query.set_usaction(3);
    query.set_idtarget(10);
    query.set_idsubuser(0);
    // The request has 12 bytes, shorter than the 44 of the received record. The action takes two
    // bytes and the two after it stay zero.
    EXPECT_EQ(RequestOne(2059, query), (std::vector<unsigned char>{3, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0}));
    query.set_usaction(0x12345);
    query.set_idsubuser(0x01020304u);
    EXPECT_EQ(RequestOne(2059, query),
              RecordBuilder(12).Put(0, 2, 0x2345).Put(4, 4, 10).Put(8, 4, 0x01020304u).Record());

    // The action 0x10002 is cut to 2. Rank and strings are left out, and the expected 17 bytes end
    // with zeros where the rank and the string count would be.
    CppMsgFamily family;
    family.set_usaction(0x10002);
    family.set_idtarget(0xA0B0C0D0u);
    family.set_dwdata(6);
    family.set_nrank(-1);
    family.add_szbuf("never sent");
    EXPECT_EQ(RequestOne(2051, family), RecordBuilder(17).Put(0, 2, 2).Put(4, 4, 0xA0B0C0D0u).Put(8, 4, 6).Record());

    // The target 6 and the user 7 occupy offsets 4 and 8. The values 8 and 9 and the index 200 do
    // not show up in the 16 bytes.
    CppMsgSyndicate legion;
    legion.set_usaction(5);
    legion.set_idtarget(6);
    legion.set_iduser(7);
    legion.set_dwdata(8);
    legion.set_idfealty(9);
    legion.set_ucindex(200);
    legion.add_szbufs("never sent");
    EXPECT_EQ(RequestOne(1107, legion), RecordBuilder(16).Put(0, 2, 5).Put(4, 4, 6).Put(8, 4, 7).Record());

    CppMsgSynMemberInfo member;
    // Seventeen letters are one too many: the field takes 16, with no terminator, and the level
    // that follows is not sent.
    member.set_szname(std::string(17, 'N'));
    member.set_uclevel(9);
    EXPECT_EQ(RequestOne(1112, member), RecordBuilder(52).Bytes(12, std::string(16, 'N')).Record());
    // The same message is sent again with a shorter name, and no N from the first request may
    // remain behind "Al".
    member.set_szname("Al");
    EXPECT_EQ(RequestOne(1112, member), RecordBuilder(52).Bytes(12, "Al").Record());
}

} // namespace LogicCpp
