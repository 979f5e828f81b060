/*
 * Checks the frames a connection queues, byte by byte, through the index-based network functions.
 * Each sending test creates a connection, queues data and compares what DrainSend returns. The
 * signed case moves frames into a backup, changes the login's time stamps and queues the frames
 * again, and the last test covers the receiving side.
 */
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <cstring>
#include <vector>

namespace LogicCpp
{

namespace
{
using NetWorkLogicTest = LogicTest;

} // namespace

TEST_F(NetWorkLogicTest, UnsignedFramesAreLengthIdPayload)
{
    int index = CreateNetWork(true, false, false);
    EXPECT_EQ(index, 0);
    unsigned char payload[] = {0xAA, 0xBB};
    SendArrayData(index, 1004, payload, 2);
    SendArrayData(index, 7, payload, 0);
    SendArrayData(index, 7, nullptr, 2);
    // The zero-length send still queues a bare header, 4, 0, 7, 0, but a null payload with length
    // 2 queues nothing. 1004 is 0x03EC, low byte first.
    std::vector<unsigned char> expected = {6, 0, 0xEC, 0x03, 0xAA, 0xBB, 4, 0, 7, 0};
    EXPECT_EQ(DrainSend(index), expected);
    EXPECT_EQ(GetSendNetMsgSize(index), 0);
}

TEST_F(NetWorkLogicTest, BackedUpFramesAreSignedAgainWithTheCurrentLogin)
{
    int index = CreateNetWork(true, true, true);
    unsigned char first[] = {1, 2, 3};
    unsigned char second[] = {9};
    SendArrayData(index, 20, first, 3);
    SendArrayData(index, 21, second, 1);
    EXPECT_EQ(BackupNetMsg(index), 0);
    EXPECT_EQ(GetSendNetMsgSize(index), 0);

    // A reconnect brings new time stamps.
    Singleton<AppLoginMgr>::Instance()->SetServerTimeStamp(111);
    Singleton<AppLoginMgr>::Instance()->SetClientTimeStamp(222);
    // Must follow the stamp changes, because the frames are signed here and not when they were
    // backed up.
    SendBackupNetMsg(index);
    std::vector<unsigned char> block = DrainSend(index);
    // Header 4, signature 16, payload 3 or 1: 23 and 21 bytes. The second frame starts at 23, its
    // signature at 27.
    ASSERT_EQ(block.size(), 23u + 21u);
    EXPECT_EQ(block[0], 23);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data() + 4), 16), Signature(first, 3, 20));
    EXPECT_EQ(memcmp(block.data() + 20, first, 3), 0);
    EXPECT_EQ(block[23], 21);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data() + 27), 16), Signature(second, 1, 21));

    SendArrayData(index, 22, second, 1);
    BackupNetMsg(index);
    ClearBackupNetMsg(index);
    SendBackupNetMsg(index);
    EXPECT_EQ(GetSendNetMsgSize(index), 0);
}

TEST_F(NetWorkLogicTest, ReceivedPayloadNeverExceedsItsBuffer)
{
    struct Probe : IMsgHandlerBase
    {
        // Differs from both lengths passed below, so a remaining -1 shows that Execute was not
        // called.
        short seen = -1;
        void Execute(short, unsigned char*, short length) override { seen = length; }
    } probe;
    int index = CreateNetWork(true, false, false);
    NetWorkLogic::GetNetwork(index)->RegisterHandler(1010, &probe);
    EXPECT_TRUE(HadRegNetMsgHandler(index, 1010));
    unsigned char buffer[8] = {};
    // A payload said to be longer than its buffer is refused, not cut.
    HandleNetMsg(index, 1010, buffer, 8, 100);
    EXPECT_EQ(probe.seen, -1);
    HandleNetMsg(index, 1010, buffer, 8, 5);
    EXPECT_EQ(probe.seen, 5);
}

} // namespace LogicCpp
