#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/StructMsg/ActionVerify.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using ActionAndAttribRecordTest = StructMsgTest;
constexpr BridgeKind kActionI32 = BridgeKind::I32;

const std::vector<LayoutRow> kPairEntryLayout = {{0, 4, false, 1}, {4, 4, false, 2}};
// Every overlapping view of the action record but the action number, which selects whether
// the record goes on at all.
const std::vector<LayoutRow> kActionLayout = {
    {0, 4, false, 18},
    {0, 4, false, 1},
    {0, 4, false, 2},
    {0, 4, false, 3},
    {0, 2, false, 4},
    {2, 2, false, 5},
    {4, 4, false, 6},
    {8, 2, false, 7},
    {10, 2, false, 8},
    {12, 2, false, 9},
    {16, 4, false, 10},
    {16, 4, false, 11},
    {16, 4, true, 12, kActionI32},
    {16, 1, false, 13, kActionI32},
    {16, 2, false, 14},
    {18, 2, false, 15},
    {22, 2, false, 17},
};
const std::vector<LayoutRow> kAction2Layout = {
    {0, 4, false, 1},  {4, 4, false, 2},  {8, 4, false, 3},  {12, 2, false, 11}, {14, 2, false, 12}, {16, 2, false, 4},
    {18, 2, false, 5}, {20, 4, false, 6}, {20, 4, false, 7}, {20, 2, false, 8},  {22, 2, false, 9},
};

} // namespace

TEST_F(ActionAndAttribRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1017, 8, {{0, 4, false, 1}, {4, 4, false, 2}});
    CheckLayout(1017, RecordBuilder(16).Put(4, 4, 1), kPairEntryLayout, 8, 3);
    CheckLayout(2037, 28, {{0, 4, false, 1}, {4, 4, false, 2}, {24, 4, false, 3}});
    CheckLayout(2037, RecordBuilder(36).Put(24, 4, 1), kPairEntryLayout, 28, 4);
    CheckLayout(2045, 8, {{0, 4, false, 1}, {4, 4, false, 2}});
    CheckLayout(2045, RecordBuilder(16).Put(4, 4, 1), kPairEntryLayout, 8, 3);
    CheckLayout(1010, RecordBuilder(24).Put(20, 2, 9810), kActionLayout, 0, 0);
    CheckLayout(1032, 25, kAction2Layout);
}

TEST_F(ActionAndAttribRecordTest, AttributeEntriesComeInRecordOrder)
{
    RecordBuilder items(24);
    items.Put(0, 4, 77).Put(4, 4, 2).Put(8, 4, 1).Put(12, 4, 100).Put(16, 4, 2).Put(20, 4, 200);
    WireFields fields = ReceiveOne(2045, items.Record());
    const std::vector<std::string> entries = WireBytesList(fields, 3);
    ASSERT_EQ(entries.size(), 2u);
    WireFields second;
    ASSERT_TRUE(DecodeWire(entries[1], second));
    EXPECT_EQ(WireNumbers(second, 1), std::vector<uint64_t>{2});
    EXPECT_EQ(WireNumbers(second, 2), std::vector<uint64_t>{200});

    // Bytes 8 to 23 of a creature record are not read.
    RecordBuilder creature(36);
    creature.Bytes(8, std::string(16, '\xEE')).Put(24, 4, 1).Put(28, 4, 5).Put(32, 4, 6);
    fields = ReceiveOne(2037, creature.Record());
    ASSERT_EQ(WireBytesList(fields, 4).size(), 1u);

    fields = ReceiveOne(1017, RecordBuilder(8).Put(0, 4, 9).Record());
    EXPECT_EQ(WireNumbers(fields, 2), std::vector<uint64_t>{0});
    EXPECT_TRUE(WireBytesList(fields, 3).empty());
}

TEST_F(ActionAndAttribRecordTest, OnlySixActionsReachTheBehaviours)
{
    for (uint16_t action : {9742, 9755, 9765, 9807, 9810, 9837})
        EXPECT_EQ(Receive(1010, RecordBuilder(24).Put(20, 2, action).Record()).size(), 1u) << action;
    for (uint16_t action : {0, 9576, 9741, 9811, 65535})
        EXPECT_TRUE(Receive(1010, RecordBuilder(24).Put(20, 2, action).Record()).empty()) << action;
    EXPECT_TRUE(DrainSend(m_Game).empty());
}

TEST_F(ActionAndAttribRecordTest, VerificationChallengeIsAnsweredAtOnce)
{
    RecordBuilder challenge(24);
    challenge.Put(0, 4, 0x11111111u).Put(4, 4, 4242).Put(16, 4, 0xCAFEF00Du).Put(20, 2, kActionVerifyChallenge);
    EXPECT_TRUE(Receive(1010, challenge.Record()).empty());
    const std::vector<unsigned char> sent = DrainSend(m_Game);
    const std::vector<unsigned char> expected = RecordBuilder(28)
                                                    .Put(0, 2, 28)
                                                    .Put(2, 2, 1010)
                                                    .Put(8, 4, 4242)
                                                    .Put(20, 4, 0xCAFEF00Du)
                                                    .Put(24, 2, kActionVerifyAnswer)
                                                    .Record();
    EXPECT_EQ(sent, expected);
}

TEST_F(ActionAndAttribRecordTest, ActionRequestsAreExact)
{
    CppMsgMsgAction action;
    action.set_dwtimestamp(0x55555555u);
    action.set_idnpc(0x01020304u);
    action.set_iduser(7);
    action.set_unposx(0xFFFF);
    action.set_undir(3);
    action.set_idtarget(0xAABBCCDDu);
    action.set_dwdata(5);
    action.set_usaction(9576);
    action.set_usdata2(0x1234);
    RecordBuilder expected(24);
    expected.Put(0, 4, 0x01020304u).Put(4, 4, 7).Put(12, 2, 3).Put(16, 4, 5).Put(20, 2, 9576).Put(22, 2, 0x1234);
    EXPECT_EQ(RequestOne(1010, action), expected.Record());
    action.set_usaction(9577);
    expected.Put(16, 4, 0xAABBCCDDu).Put(20, 2, 9577);
    EXPECT_EQ(RequestOne(1010, action), expected.Record());

    CppMsgAction2 second;
    second.set_dwtimestamp(1);
    second.set_idnpc(2);
    second.set_iduser(3);
    second.set_usposx(4);
    second.set_usposy(5);
    second.set_usdir(6);
    second.set_usaction(7);
    second.set_idtarget(8);
    second.set_dwdata(99);
    second.set_ustargetposx(98);
    second.add_szbuf("never sent");
    EXPECT_EQ(RequestOne(1032, second), RecordBuilder(28)
                                            .Put(0, 4, 1)
                                            .Put(4, 4, 2)
                                            .Put(8, 4, 3)
                                            .Put(12, 2, 4)
                                            .Put(14, 2, 5)
                                            .Put(16, 2, 6)
                                            .Put(18, 2, 7)
                                            .Put(20, 4, 8)
                                            .Record());
}

TEST_F(ActionAndAttribRecordTest, Action2StringList)
{
    RecordBuilder record(24);
    record.Strings(24, {"ab", "c", std::string("d\0e", 3)});
    EXPECT_EQ(WireBytesList(ReceiveOne(1032, record.Record()), 10), (std::vector<std::string>{"ab", "c", "d"}));
}

TEST_F(ActionAndAttribRecordTest, DataArrayReadingsAndRequest)
{
    const std::vector<unsigned char> record = {0x22, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    WireFields fields = ReceiveOne(2036, record);
    EXPECT_EQ(WireNumbers(fields, 1), std::vector<uint64_t>{290});
    EXPECT_EQ(WireNumbers(fields, 2), std::vector<uint64_t>{1});
    EXPECT_EQ(WireNumbers(fields, 3), std::vector<uint64_t>{255});
    EXPECT_EQ(WireNumbers(fields, 4), std::vector<uint64_t>{4294967295u});
    EXPECT_EQ(WireNumbers(fields, 5), std::vector<uint64_t>{65535});
    EXPECT_EQ(WireNumbers(fields, 6), std::vector<uint64_t>{4294967295u});
    EXPECT_EQ(WireNumbers(fields, 7), std::vector<uint64_t>{65535});
    EXPECT_EQ(WireNumbers(fields, 8), std::vector<uint64_t>{65535});
    EXPECT_EQ(WireNumbers(fields, 9), std::vector<uint64_t>{65535});

    // Three 32-bit elements: each reading keeps the elements of its width that were received.
    RecordBuilder longs(16);
    longs.Put(0, 2, 289).Put(2, 1, 3).Put(4, 4, 0xFFFFFFFEu).Put(8, 4, 2).Put(12, 4, 3);
    fields = ReceiveOne(2036, longs.Record());
    EXPECT_EQ(WireNumbers(fields, 7), (std::vector<uint64_t>{0xFFFFFFFEu, 2, 3}));
    EXPECT_EQ(WireNumbers(fields, 8), (std::vector<uint64_t>{~uint64_t{1}, 2, 3}));
    EXPECT_EQ(WireNumbers(fields, 3).size(), 3u);
    EXPECT_EQ(WireNumbers(fields, 5).size(), 3u);
    EXPECT_EQ(WireNumbers(fields, 9).size(), 1u);

    fields = ReceiveOne(2036, RecordBuilder(4).Put(0, 2, 7).Record());
    for (int field = 3; field <= 9; ++field)
        EXPECT_TRUE(WireNumbers(fields, field).empty()) << field;

    CppMsgDataArray talent;
    talent.set_ucaction(289);
    talent.set_ucamout(1);
    EXPECT_EQ(RequestOne(2036, talent), (std::vector<unsigned char>{0x21, 0x01, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace LogicCpp
