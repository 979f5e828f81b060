#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using CharacterRecordTest = StructMsgTest;
constexpr BridgeKind kI32 = BridgeKind::I32;
constexpr BridgeKind kU64 = BridgeKind::U64;

// The signed-in character's record.
const std::vector<LayoutRow> kUserInfoLayout = {
    {0, 4, false, 78},         {4, 4, false, 1},          {8, 2, false, 2},          {10, 1, true, 3, kI32},
    {11, 1, true, 4, kI32},    {12, 4, false, 5},         {16, 4, false, 6},         {20, 8, false, 7, kU64},
    {28, 4, true, 8, kI32},    {32, 4, false, 9},         {36, 4, true, 10, kI32},   {40, 2, false, 11},
    {42, 2, false, 12},        {44, 2, false, 13},        {46, 2, false, 14},        {48, 2, false, 15},
    {50, 2, false, 16},        {52, 2, false, 17},        {54, 2, false, 18},        {56, 2, false, 19},
    {58, 2, false, 20},        {60, 4, false, 21},        {64, 4, false, 22},        {68, 2, true, 23, kI32},
    {70, 1, false, 24},        {71, 1, false, 25},        {72, 1, false, 26},        {73, 1, false, 27},
    {74, 1, false, 28},        {75, 1, false, 29},        {76, 1, false, 30},        {77, 1, false, 31},
    {78, 2, false, 32},        {80, 4, false, 33},        {84, 4, false, 34},        {88, 1, false, 35},
    {89, 1, false, 36},        {90, 1, false, 37},        {91, 1, false, 38},        {92, 8, false, 39, kU64},
    {100, 4, false, 40},       {104, 1, false, 41},       {105, 1, false, 42},       {108, 8, false, 43, kU64},
    {116, 8, false, 44, kU64}, {124, 8, false, 45, kU64}, {132, 8, false, 46, kU64}, {140, 8, false, 47, kU64},
    {148, 8, false, 48, kU64}, {156, 4, false, 49},       {160, 4, false, 50},       {164, 4, true, 51, kI32},
    {168, 4, false, 52},       {172, 4, false, 53},       {176, 4, false, 54},       {180, 4, false, 55},
    {184, 4, false, 56},       {188, 4, false, 57},       {192, 4, false, 58},       {196, 4, false, 59},
    {200, 2, true, 60, kI32},  {202, 1, false, 61},       {204, 4, false, 62},       {208, 4, false, 63},
    {212, 1, false, 64},       {213, 1, false, 65},       {214, 1, false, 66},       {215, 1, false, 67},
    {216, 1, false, 68},       {220, 4, false, 69},       {224, 4, false, 70},       {228, 2, false, 71},
    {232, 4, false, 72},       {236, 4, false, 73},       {240, 4, false, 74},       {244, 4, false, 75},
    {248, 4, false, 76},       {284, 4, false, 79},
};

// One entity of the game world: the overlapping readings each have their row; signed sources
// go into unsigned bridge fields sign-extended to 32 bits.
const std::vector<LayoutRow> kPlayerLayout = {
    {0, 4, false, 1},
    {4, 4, false, 2},
    {8, 4, false, 3},
    {12, 2, false, 5},
    {14, 2, false, 6},
    {16, 4, false, 7},
    {20, 2, true, 8},
    {22, 2, false, 9},
    {76, 4, false, 10},
    {76, 4, false, 11},
    {80, 4, false, 12},
    {84, 4, false, 13},
    {88, 4, false, 14},
    {88, 4, false, 15},
    {92, 4, false, 16},
    {92, 4, false, 17},
    {100, 2, false, 18},
    {102, 1, true, 19},
    {103, 1, true, 20},
    {104, 1, false, 21},
    {105, 1, false, 22},
    {108, 4, true, 23, kI32},
    {112, 1, false, 24},
    {113, 1, false, 25},
    {116, 1, false, 26},
    {117, 1, false, 27},
    {118, 1, false, 28},
    {119, 1, false, 29},
    {116, 4, false, 30},
    {120, 1, false, 31},
    {121, 1, false, 32},
    {122, 1, false, 33},
    {123, 1, false, 34},
    {124, 1, false, 35},
    {125, 1, false, 36},
    {126, 1, false, 37},
    {127, 1, false, 38},
    {128, 1, false, 39},
    {129, 1, false, 40},
    {132, 4, false, 41},
    {132, 2, false, 42},
    {132, 2, false, 43},
    {134, 2, false, 44},
    {136, 4, false, 45},
    {136, 4, false, 46},
    {140, 2, false, 47},
    {140, 2, false, 48},
    {142, 2, false, 49, BridgeKind::U32, 0, 15},
    {142, 2, false, 50, BridgeKind::U32, 15, 1},
    {144, 1, false, 51},
    {145, 1, false, 52},
    {146, 1, false, 53},
    {146, 1, false, 54},
    {146, 1, false, 55},
    {147, 1, false, 56},
    {148, 1, false, 57},
    {149, 1, false, 58},
    {150, 1, false, 59},
    {151, 1, false, 60},
    {152, 1, false, 61},
    {153, 1, false, 62},
    {154, 1, false, 63},
    {156, 4, false, 64},
    {160, 4, false, 65},
    {164, 2, true, 66},
    {166, 2, false, 67},
    {168, 4, false, 68},
    {172, 1, false, 69},
    {173, 1, false, 70},
    {174, 2, true, 71},
    {176, 4, false, 72},
    {180, 4, false, 73},
    {184, 1, false, 74},
    {185, 1, false, 75},
    {186, 1, false, 76},
    {188, 1, false, 77},
    {192, 4, false, 78},
    {196, 4, false, 79},
    {200, 4, false, 80},
    {204, 4, false, 81},
    {208, 4, false, 82},
};

const std::vector<LayoutRow> kResumePlayerLayout = {
    {0, 4, false, 1},
    {4, 2, false, 2},
    {6, 2, false, 3},
    {8, 1, false, 4},
};

} // namespace

TEST_F(CharacterRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1006, 288, kUserInfoLayout);
    CheckLayout(1014, 213, kPlayerLayout);
    CheckLayout(1053, 28, kResumePlayerLayout);
}

TEST_F(CharacterRecordTest, UserInfoNamesEndAtTheirFieldAndNothingCarriesOver)
{
    RecordBuilder first(288);
    for (const LayoutRow& row : kUserInfoLayout)
        first.Put(row.offset, row.width, ~uint64_t{0});
    first.Bytes(252, std::string(16, 'N')).Bytes(268, "mate");
    WireFields fields = ReceiveOne(1006, first.Record());
    EXPECT_EQ(WireBytesList(fields, 77), (std::vector<std::string>{std::string(16, 'N'), "mate"}));
    EXPECT_NE(DebugLog().find("======== CMsgUserInfo"), std::string::npos);

    RecordBuilder second(288);
    second.Bytes(252, std::string("me\0zz", 5));
    fields = ReceiveOne(1006, second.Record());
    EXPECT_EQ(WireBytesList(fields, 77), (std::vector<std::string>{"me", ""}));
    uint64_t value = 1;
    ASSERT_TRUE(WireNumber(fields, 7, value));
    EXPECT_EQ(value, 0u);
}

TEST_F(CharacterRecordTest, PlayerStatusWordsAndStrings)
{
    RecordBuilder record(212);
    for (unsigned word = 0; word < 8; ++word)
        record.Put(12 + 4 * word, 4, 0x11110000u * (word + 1) + word);
    WireFields fields = ReceiveOne(1014, record.Record());
    std::vector<uint64_t> expected;
    for (unsigned word = 0; word < 8; ++word)
        expected.push_back(0x11110000u * (word + 1) + word);
    EXPECT_EQ(WireNumbers(fields, 4), expected);
    EXPECT_TRUE(WireBytesList(fields, 83).empty());

    struct Case
    {
        std::vector<std::string> strings;
        std::vector<std::string> entries;
    };
    const std::string full(255, 'x');
    const Case cases[] = {
        {{}, {}},
        {{"name", "", std::string("ab\0c", 4)}, {"name", "", "ab"}},
        {{full, full, full}, {full, full, full}},
    };
    for (const Case& c : cases)
    {
        RecordBuilder withStrings(212);
        withStrings.Strings(212, c.strings);
        EXPECT_EQ(WireBytesList(ReceiveOne(1014, withStrings.Record()), 83), c.entries);
    }
}

TEST_F(CharacterRecordTest, ResumePlayerNameEndsAtTheRecord)
{
    RecordBuilder record(28);
    record.Bytes(9, std::string(19, 'R'));
    std::vector<std::string> name = WireBytesList(ReceiveOne(1053, record.Record()), 5);
    EXPECT_EQ(name, std::vector<std::string>{std::string(19, 'R')});
    record.Bytes(9, std::string("Ann\0", 4));
    name = WireBytesList(ReceiveOne(1053, record.Record()), 5);
    EXPECT_EQ(name, std::vector<std::string>{"Ann"});
}

} // namespace LogicCpp
