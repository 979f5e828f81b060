#include "ErrorMsg.pb.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Network/StructMsgBase.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "Login.pb.h"
#include "MsgCommon.pb.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace LogicCpp
{

namespace
{
using Bytes = std::vector<unsigned char>;

// Queues bytes; an empty payload still needs a pointer (no pointer means no message).
void Queue(int index, short id, const Bytes& payload)
{
    static unsigned char none = 0;
    SendArrayData(index, id, payload.empty() ? &none : const_cast<unsigned char*>(payload.data()),
                  static_cast<short>(payload.size()));
}

struct Frame
{
    int length;
    short id;
    std::string signature;
    Bytes payload;
};

// Splits a drained block the way a peer reads it; fails the test on a torn frame.
std::vector<Frame> SplitFrames(const Bytes& block, bool signedFrames)
{
    std::vector<Frame> frames;
    const size_t head = signedFrames ? 20 : 4;
    size_t at = 0;
    while (at < block.size())
    {
        EXPECT_GE(block.size() - at, head);
        if (block.size() - at < head)
            break;
        Frame f;
        f.length = block[at] | (block[at + 1] << 8);
        f.id = static_cast<short>(block[at + 2] | (block[at + 3] << 8));
        EXPECT_GE(static_cast<size_t>(f.length), head);
        EXPECT_LE(at + static_cast<size_t>(f.length), block.size());
        if (static_cast<size_t>(f.length) < head || at + static_cast<size_t>(f.length) > block.size())
            break;
        if (signedFrames)
            f.signature.assign(reinterpret_cast<const char*>(block.data() + at + 4), 16);
        f.payload.assign(block.begin() + static_cast<long>(at + head),
                         block.begin() + static_cast<long>(at) + f.length);
        frames.push_back(f);
        at += static_cast<size_t>(f.length);
    }
    return frames;
}

// A record class with a settable send length, as the request classes have.
class TestRecord : public StructMsgBase
{
public:
    unsigned char* Buf() { return m_Buf; }
    void SetSendSize(short size) { m_SendSize = size; }
};

class RecordHandler : public MsgHandlerTemplate<TestRecord>
{
public:
    void Process(TestRecord* record) override
    {
        seen.push_back(record == nullptr ? Bytes{} : Bytes(record->Buf(), record->Buf() + 32));
        lengths.push_back(record == nullptr ? -1 : record->GetSize_Receive());
    }
    std::vector<Bytes> seen;
    std::vector<int> lengths;
};

class ErrorHandler : public MsgHandlerTemplate<MsgReqHandLoginVeriCodeS2C>
{
public:
    explicit ErrorHandler(std::vector<std::string>* journal, const char* name) : m_Journal(journal), m_Name(name) {}
    void Process(MsgReqHandLoginVeriCodeS2C* reply) override
    {
        if (reply == nullptr)
            m_Journal->push_back(m_Name + ":null");
        else
            m_Journal->push_back(m_Name + ":" +
                                 (reply->has_returnvalue() ? std::to_string(reply->returnvalue().errcode()) : "none"));
    }

private:
    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

class FramingTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        Singleton<LogModule>::Instance()->SetLogFilePath(Folder());
    }
    std::string ErrorLog() const { return ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log"); }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};
} // namespace

TEST_F(FramingTest, FrameLengthsWithAndWithoutSignature)
{
    EXPECT_EQ(CreateNetWork(true, true, true), 0);
    EXPECT_EQ(CreateNetWork(true, false, false), 1);
    EXPECT_EQ(CreateNetWork(false, false, false), 2);
    unsigned char payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SendArrayData(0, 9, payload, 10);
    SendArrayData(1, 1004, payload, 10);
    Bytes signedBlock = DrainSend(0);
    ASSERT_EQ(signedBlock.size(), 30u);
    EXPECT_EQ(signedBlock[0], 30);
    EXPECT_EQ(signedBlock[1], 0);
    EXPECT_EQ(signedBlock[2], 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signedBlock.data() + 4), 16), Signature(payload, 10, 9));
    EXPECT_EQ(memcmp(signedBlock.data() + 20, payload, 10), 0);
    Bytes plainBlock = DrainSend(1);
    ASSERT_EQ(plainBlock.size(), 14u);
    EXPECT_EQ((Bytes{plainBlock[0], plainBlock[1], plainBlock[2], plainBlock[3]}), (Bytes{14, 0, 0xEC, 0x03}));
}

TEST_F(FramingTest, BatchedFramesDrainInOrderAndTheBufferGrowsByTheFrame)
{
    int index = CreateNetWork(true, false, false);
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    Bytes big(996, 0x5A);
    SendArrayData(index, 1001, big.data(), 996); // 1000 bytes queued
    EXPECT_EQ(network->GetSendBufCapacity(), 1024);
    Bytes small(36, 0x77);
    SendArrayData(index, 1002, small.data(), 36); // a 40-byte frame
    EXPECT_EQ(network->GetSendBufCapacity(), 1064);
    MsgKeyExchangeC2S request;
    request.set_phoneno("x");
    network->SendPacket(1, &request, false);
    network->SendPacket(2, nullptr, false);
    Bytes block = DrainSend(index);
    std::vector<Frame> frames = SplitFrames(block, false);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].id, 1001);
    EXPECT_EQ(frames[0].payload, big);
    EXPECT_EQ(frames[1].id, 1002);
    EXPECT_EQ(frames[1].payload, small);
    EXPECT_EQ(frames[2].id, 1);
    EXPECT_EQ(frames[2].payload.size(), request.ByteSizeLong());
    EXPECT_EQ(GetSendNetMsgSize(index), 0);
    EXPECT_TRUE(DrainSend(index).empty());
    // No destination: nothing is drained.
    SendArrayData(index, 1003, small.data(), 1);
    GetSendNetBuf(index, nullptr);
    EXPECT_EQ(GetSendNetMsgSize(index), 5);
}

TEST_F(FramingTest, UnknownConnectionsAreLoggedOnce)
{
    EXPECT_EQ(NetWorkLogic::GetNetwork(-1), nullptr);
    CreateNetWork(true, false, false);
    EXPECT_EQ(NetWorkLogic::GetNetwork(1), nullptr);
    EXPECT_EQ(GetSendNetMsgSize(7), 0);
    const std::string log = ErrorLog();
    EXPECT_EQ(Count(log, "GetNetwork Error, Index:-1, ListSize:0"), 1u);
    EXPECT_EQ(Count(log, "GetNetwork Error, Index:1, ListSize:1"), 1u);
    EXPECT_EQ(Count(log, "GetNetwork Error, Index:7, ListSize:1"), 1u);
}

TEST_F(FramingTest, ClearKeepsTheConnectionMessages)
{
    int index = CreateNetWork(true, false, false);
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    MsgKeyExchangeC2S request;
    request.set_phoneno("138");
    network->SendPacket(1, &request, true);
    unsigned char byte = 1;
    SendArrayData(index, 1004, &byte, 1);
    BackupNetMsg(index);
    SendArrayData(index, 1004, &byte, 1);
    network->Clear();
    EXPECT_EQ(GetSendNetMsgSize(index), 0);
    EXPECT_EQ(network->GetBackupSize(), 0);
    ASSERT_EQ(GetSendNetMsgSize_ConnMsg(index), static_cast<int>(4 + request.ByteSizeLong()));
    Bytes block(static_cast<size_t>(GetSendNetMsgSize_ConnMsg(index)));
    GetSendNetBuf_ConnMsg(index, block.data());
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(GetSendNetMsgSize_ConnMsg(index), 0);
}

TEST_F(FramingTest, BackedUpFramesKeepOrderAndAreSignedUnderTheNewState)
{
    int index = CreateNetWork(true, true, true);
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    login->SetServerTimeStamp(1);
    const Bytes payloads[] = {{1, 2, 3}, {}, Bytes(1500, 0x42)};
    const short ids[] = {20, 21, 22};
    for (int i = 0; i < 3; ++i)
        Queue(index, ids[i], payloads[i]);
    BackupNetMsg(index);
    EXPECT_EQ(GetSendNetMsgSize(index), 0);
    SendBackupNetMsg(index); // no change of state: the same bytes come back
    Bytes original = DrainSend(index);
    for (const Frame& f : SplitFrames(original, true))
        Queue(index, f.id, f.payload);
    EXPECT_EQ(DrainSend(index), original);

    for (const Frame& f : SplitFrames(original, true))
        Queue(index, f.id, f.payload);
    BackupNetMsg(index);
    login->SetServerTimeStamp(99); // a reconnect brings a new key exchange
    login->SetClientTimeStamp(98);
    SendBackupNetMsg(index);
    const std::vector<Frame> resent = SplitFrames(DrainSend(index), true);
    const std::vector<Frame> old = SplitFrames(original, true);
    ASSERT_EQ(resent.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(resent[static_cast<size_t>(i)].id, ids[i]);
        EXPECT_EQ(resent[static_cast<size_t>(i)].length, old[static_cast<size_t>(i)].length);
        EXPECT_EQ(resent[static_cast<size_t>(i)].payload, payloads[i]);
        EXPECT_NE(resent[static_cast<size_t>(i)].signature, old[static_cast<size_t>(i)].signature);
        EXPECT_EQ(resent[static_cast<size_t>(i)].signature,
                  Signature(payloads[i].data(), static_cast<int>(payloads[i].size()), ids[i]));
    }
    // An empty backup leaves the send buffer alone.
    unsigned char byte = 7;
    SendArrayData(index, 30, &byte, 1);
    SendBackupNetMsg(index);
    EXPECT_EQ(GetSendNetMsgSize(index), 21);
}

TEST_F(FramingTest, TheSignatureCoversLongPayloads)
{
    int index = CreateNetWork(true, true, true);
    Bytes payload(5000, 0x11);
    payload[4999] = 0x22;
    SendArrayData(index, 40, payload.data(), 5000);
    Bytes block = DrainSend(index);
    ASSERT_EQ(block.size(), 5020u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data() + 4), 16), Signature(payload.data(), 5000, 40));
    Bytes changed = payload;
    changed[4999] = 0x23;
    EXPECT_NE(Signature(payload.data(), 5000, 40), Signature(changed.data(), 5000, 40));
}

TEST_F(FramingTest, FrameLengthsOutsideTheFormatAreRefused)
{
    int plain = CreateNetWork(true, false, false);
    int signing = CreateNetWork(true, true, true);
    Bytes payload(32800, 0x01);
    SendArrayData(plain, 1004, payload.data(), 32763); // 32767 bytes: the largest frame
    EXPECT_EQ(GetSendNetMsgSize(plain), 32767);
    DrainSend(plain);
    SendArrayData(plain, 1004, payload.data(), 32764);
    SendArrayData(signing, 5, payload.data(), 32748);
    SendArrayData(plain, 1004, payload.data(), -2);
    EXPECT_EQ(GetSendNetMsgSize(plain), 0);
    EXPECT_EQ(GetSendNetMsgSize(signing), 0);
    EXPECT_EQ(Count(ErrorLog(), "Frame refused"), 3u);

    // Received payloads must lie inside the caller's buffer.
    RecordHandler handler;
    NetWorkLogic::GetNetwork(plain)->RegisterHandler(1004, &handler);
    unsigned char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HandleNetMsg(plain, 1004, buffer, 8, 9);
    HandleNetMsg(plain, 1004, buffer, 8, -1);
    HandleNetMsg(plain, 1004, nullptr, 8, 4);
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_EQ(Count(ErrorLog(), "HandleNetMsg refused"), 3u);
    HandleNetMsg(plain, 1004, buffer, 8, 8);
    ASSERT_EQ(handler.lengths, (std::vector<int>{8}));
}

TEST_F(FramingTest, UndrainedBuffersStopAtTheCap)
{
    GetWireSettings().maxQueuedBytes = 100;
    int index = CreateNetWork(true, false, false);
    Bytes payload(36, 0x33); // 40-byte frames
    for (int i = 0; i < 3; ++i)
        SendArrayData(index, 1004, payload.data(), 36);
    EXPECT_EQ(GetSendNetMsgSize(index), 80);
    EXPECT_EQ(Count(ErrorLog(), "Send buffer full"), 1u);
    // The backup takes what fits; over the cap the frames stay queued, none is lost.
    BackupNetMsg(index);
    SendArrayData(index, 1005, payload.data(), 36);
    SendArrayData(index, 1005, payload.data(), 36);
    BackupNetMsg(index);
    EXPECT_EQ(GetSendNetMsgSize(index), 80);
    EXPECT_EQ(Count(ErrorLog(), "Backup buffer full"), 1u);
    DrainSend(index);
    SendBackupNetMsg(index);
    std::vector<Frame> frames = SplitFrames(DrainSend(index), false);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].id, 1004);
}

TEST_F(FramingTest, SendRulesSeeTheScratchAreasRealCapacity)
{
    Singleton<BufAdjustMgr>::Instance()->ParseInfo("[1102]\ndirect=1\ntype=0\nbeginindex=8\nlen=4\nvalue=0x0D0C0B0A\n");
    int index = CreateNetWork(true, false, false);
    TestRecord record;
    for (int i = 0; i < 12; ++i)
        record.Buf()[i] = static_cast<unsigned char>(i);
    record.SetSendSize(12);
    NetWorkLogic::GetNetwork(index)->SendStructMsg(1102, &record);
    NetWorkLogic::GetNetwork(index)->SendStructMsg(1102, nullptr);
    std::vector<Frame> frames = SplitFrames(DrainSend(index), false);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 0x0A, 0x0B, 0x0C, 0x0D, 8, 9, 10, 11}));
    // A full record: the insert still has room in the 1024-byte scratch area only when it fits.
    record.SetSendSize(1022);
    NetWorkLogic::GetNetwork(index)->SendStructMsg(1102, &record);
    frames = SplitFrames(DrainSend(index), false);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload.size(), 1022u);
}

TEST_F(FramingTest, ReceivedRecordsArePatchedAndDispatchedById)
{
    Singleton<BufAdjustMgr>::Instance()->ParseInfo("[1009]\ntype=1\nbeginindex=0\nlen=2\n");
    int index = CreateNetWork(true, false, false);
    RecordHandler first, second, other;
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    network->RegisterHandler(1009, &first);
    network->RegisterHandler(1009, &second);
    network->RegisterHandler(1009, &first);
    network->RegisterHandler(1010, &other);
    unsigned char buffer[64] = {9, 9, 1, 2, 3};
    HandleNetMsg(index, 1009, buffer, 64, 5);
    ASSERT_EQ(first.lengths, (std::vector<int>{3}));
    EXPECT_EQ(second.lengths, (std::vector<int>{3}));
    EXPECT_EQ(first.seen[0][0], 1);
    EXPECT_TRUE(other.seen.empty());
    // No rule for 1010: unchanged.
    const unsigned char fresh[5] = {9, 9, 1, 2, 3};
    memcpy(buffer, fresh, 5);
    HandleNetMsg(index, 1010, buffer, 64, 5);
    EXPECT_EQ(other.seen[0][0], 9);
    EXPECT_EQ(other.lengths, (std::vector<int>{5}));
    // An id nobody handles is logged.
    HandleNetMsg(index, 1234, buffer, 64, 5);
    EXPECT_EQ(Count(ErrorLog(), "HandleNetMsg no handler, Id:1234"), 1u);
    EXPECT_FALSE(HadRegNetMsgHandler(index, 1234));
    EXPECT_TRUE(HadRegNetMsgHandler(index, 1009));
}

TEST_F(FramingTest, OversizedAndShortRecordsNeverCarryOldBytes)
{
    int index = CreateNetWork(true, false, false);
    RecordHandler handler;
    NetWorkLogic::GetNetwork(index)->RegisterHandler(1020, &handler);
    Bytes first(64, 0x11), second(16, 0x22), huge(1500, 0x33);
    HandleNetMsg(index, 1020, first.data(), 64, 64);
    HandleNetMsg(index, 1020, second.data(), 16, 16);
    HandleNetMsg(index, 1020, huge.data(), 1500, 1500);
    ASSERT_EQ(handler.lengths, (std::vector<int>{64, 16}));
    EXPECT_EQ(handler.seen[1][15], 0x22);
    EXPECT_EQ(handler.seen[1][16], 0); // not the first record's 0x11
    EXPECT_EQ(Count(ErrorLog(), "Unreadable record dropped, Id:1020, Length:1500"), 1u);
}

TEST_F(FramingTest, MalformedRepliesAreDroppedMissingRequiredFieldsAreNot)
{
    int index = CreateNetWork(true, true, true);
    std::vector<std::string> journal;
    ErrorHandler handler(&journal, "h");
    NetWorkLogic::GetNetwork(index)->RegisterHandler(12, &handler);
    MsgReqHandLoginVeriCodeS2C good;
    good.mutable_returnvalue()->set_errcode(3);
    std::string bytes = good.SerializeAsString();
    HandleNetMsg(index, 12, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()),
                 static_cast<short>(bytes.size()));
    // Field 1 with its length cut off: a wire-format error.
    unsigned char broken[] = {0x0A, 0x05, 0x08};
    HandleNetMsg(index, 12, broken, sizeof(broken), sizeof(broken));
    // An ErrorMsg without its required errcode: still processed.
    unsigned char missing[] = {0x0A, 0x00};
    HandleNetMsg(index, 12, missing, sizeof(missing), sizeof(missing));
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal, (std::vector<std::string>{"h:3", "h:0"}));
    EXPECT_EQ(Count(ErrorLog(), "Unreadable message dropped, Id:12"), 1u);
}

TEST_F(FramingTest, TheBridgeQueueStopsAtTheCapToo)
{
    GetWireSettings().maxQueuedBytes = 64;
    CSharpMsgSender* sender = Singleton<CSharpMsgSender>::Instance();
    CppMsgStrInfo info;
    info.add_infos(std::string(20, 'a')); // 22-byte payload, 26-byte record
    EXPECT_TRUE(sender->Send(6, &info));
    EXPECT_TRUE(sender->Send(6, &info));
    EXPECT_FALSE(sender->Send(6, &info));
    EXPECT_EQ(sender->GetReqBufSize(), 52);
    EXPECT_EQ(Count(ErrorLog(), "queue full"), 1u);
    EXPECT_EQ(DrainBridge().size(), 2u);
    EXPECT_TRUE(sender->Send(6, &info));
}

// Frames carry login codes and passwords in the clear until the behaviours encipher what they
// drain: once a frame has left the connection (drained, cleared or dropped with the backup),
// none of the connection's byte areas may keep a copy of its payload.
TEST_F(FramingTest, NoCopyOfAPayloadStaysInTheConnectionOnceItHasLeft)
{
    const std::string secret = "sms-code-863107";
    const Bytes bytes(secret.begin(), secret.end());
    struct Case
    {
        const char* name;
        bool sign;
        std::function<void(int index, NetWorkLogic& network)> send;
        std::function<void(int index, NetWorkLogic& network)> leave;
    };
    const auto drain = [](int index, NetWorkLogic&) { DrainSend(index); };
    const Case cases[] = {
        {"plain frame, drained", false, [&](int index, NetWorkLogic&) { Queue(index, 1004, bytes); }, drain},
        {"signed frame, drained", true, [&](int index, NetWorkLogic&) { Queue(index, 4, bytes); }, drain},
        {"login request in the connection-message buffer", true,
         [&](int, NetWorkLogic& network)
         {
             MsgHandLoginC2S request;
             request.set_phoneno("13800000000");
             request.set_vericode(secret);
             network.SendPacket(4, &request, true);
         },
         [](int index, NetWorkLogic&)
         {
             Bytes block(static_cast<size_t>(GetSendNetMsgSize_ConnMsg(index)));
             GetSendNetBuf_ConnMsg(index, block.data());
         }},
        {"record shortened by a send rule", false,
         [&](int, NetWorkLogic& network)
         {
             // The rule drops a head as long as the secret behind it: the secret moves forward
             // and its old place lies past the framed length.
             const std::string rule = "[1102]\ndirect=1\ntype=1\nbeginindex=0\nlen=" + std::to_string(secret.size());
             Singleton<BufAdjustMgr>::Instance()->ParseInfo(rule + "\n");
             TestRecord record;
             memset(record.Buf(), 'h', secret.size());
             memcpy(record.Buf() + secret.size(), secret.data(), secret.size());
             record.SetSendSize(static_cast<short>(2 * secret.size()));
             network.SendStructMsg(1102, &record);
         },
         drain},
        {"backed up, signed again and drained", true,
         [&](int index, NetWorkLogic&)
         {
             Queue(index, 4, bytes);
             BackupNetMsg(index);
         },
         [](int index, NetWorkLogic&)
         {
             SendBackupNetMsg(index);
             DrainSend(index);
         }},
        {"backup dropped", false,
         [&](int index, NetWorkLogic&)
         {
             Queue(index, 1004, bytes);
             BackupNetMsg(index);
         },
         [](int index, NetWorkLogic&) { ClearBackupNetMsg(index); }},
        {"connection cleared", false, [&](int index, NetWorkLogic&) { Queue(index, 1004, bytes); },
         [](int, NetWorkLogic& network) { network.Clear(); }},
    };
    for (const Case& c : cases)
    {
        const int index = CreateNetWork(true, c.sign, c.sign);
        NetWorkLogic& network = *NetWorkLogic::GetNetwork(index);
        c.send(index, network);
        // The probe sees a frame that is still queued.
        EXPECT_TRUE(network.HoldsBytesForTests(secret.substr(1))) << c.name;
        c.leave(index, network);
        EXPECT_FALSE(network.HoldsBytesForTests(secret.substr(1))) << c.name;
        EXPECT_FALSE(Singleton<AppLoginMgr>::Instance()->SignAreaHoldsForTests(secret.substr(1))) << c.name;
        Singleton<BufAdjustMgr>::Instance()->ParseInfo("");
    }
}

} // namespace LogicCpp
