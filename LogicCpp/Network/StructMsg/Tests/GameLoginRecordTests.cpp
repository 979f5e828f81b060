#include "GameServerMsg.pb.h"
#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

namespace LogicCpp
{

namespace
{
using GameLoginRecordTest = StructMsgTest;
} // namespace

TEST(RecordBuilder, WritesLittleEndianFieldsAndCountedStrings)
{
    RecordBuilder record(4);
    record.Put({0, 2, 0x1234}).Put(2, 4, 0xA1B2C3D4).Strings(6, {"ab", ""});
    const std::vector<unsigned char> expected = {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 2, 2, 'a', 'b', 0};
    EXPECT_EQ(record.Record(), expected);
    EXPECT_EQ(RecordValue(record.Record(), 2, 4), 0xA1B2C3D4u);

    // An int32 -1 and a uint32 0xFFFFFFFF differ on the wire, which the layout checks rely on.
    CppMsgServerInfo message;
    message.set_unactiontype(0xFFFFFFFFu);
    message.set_dwserversystemtime(-1);
    WireFields fields;
    ASSERT_TRUE(DecodeWire(message.SerializeAsString(), fields));
    uint64_t value = 0;
    ASSERT_TRUE(WireNumber(fields, 1, value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_TRUE(WireNumber(fields, 2, value));
    EXPECT_EQ(value, ~uint64_t{0});
    EXPECT_FALSE(WireNumber(fields, 3, value));
}

TEST_F(GameLoginRecordTest, ConnectWritesTheWholeRecord)
{
    struct Case
    {
        uint32_t account;
        uint32_t connectValue;
    };
    // The connect value is the check value the game login handed to the behaviours.
    const Case cases[] = {
        {7, 9}, {0x80000001u, 0xFFFFFFFFu}, {4000000000u, GameLoginCheckValue(0xF0000001u, 4000000000u)}};
    for (const Case& c : cases)
    {
        CppMsgConnect message;
        message.set_idaccount(c.account);
        message.set_dwdata(c.connectValue);
        // Fields the record does not carry.
        message.set_dwcheckval(0x55555555u);
        message.set_szinfo("ignored");
        message.set_uctype(3);
        RecordBuilder expected(48);
        expected.Put(0, 4, c.account).Put(4, 4, c.connectValue).Put(28, 1, 0xFF).Bytes(29, std::string("257", 4));
        EXPECT_EQ(RequestOne(1052, message), expected.Record());
    }
}

TEST_F(GameLoginRecordTest, RoleSelectSendsEightBytes)
{
    CppMsgRoleSelect message;
    EXPECT_EQ(RequestOne(1066, message), std::vector<unsigned char>(8, 0));
    message.set_idaccount(0x01020304u);
    message.set_idauthoaccount(0x80000000u);
    EXPECT_EQ(RequestOne(1066, message), RecordBuilder(8).Put(0, 4, 0x01020304u).Put(4, 4, 0x80000000u).Record());
}

TEST_F(GameLoginRecordTest, MissingRequestSendsNothing)
{
    for (short id : {1052, 1066, 1123, 1015, 1004, 1041, 1009, 1102, 1117, 1040})
    {
        SendReqToCpp(id, nullptr, 0);
        EXPECT_TRUE(DrainSend(m_Game).empty()) << id;
    }
}

TEST_F(GameLoginRecordTest, IndexPushedAgainKeepsOneHandlerPerRecord)
{
    Singleton<GameManager>::Instance()->SetNetworkIndex(std::to_string(m_Game));
    EXPECT_EQ(Receive(1123, RecordBuilder(12).Record()).size(), 1u);
    Receive(1012, RecordBuilder(12).Record());
    // One answer: a 12-byte record in one frame.
    EXPECT_EQ(DrainSend(m_Game).size(), 16u);
}

} // namespace LogicCpp
