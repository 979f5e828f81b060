#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/OrvaneInterface/BridgeRecordReader.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

#include <vector>

namespace LogicCpp
{

namespace
{
using BridgeTest = LogicTest;

CSharpMsgSender* Sender()
{
    return Singleton<CSharpMsgSender>::Instance();
}

CppMsgStrInfo StrInfo(std::initializer_list<const char*> texts)
{
    CppMsgStrInfo info;
    for (const char* text : texts)
        info.add_infos(text);
    return info;
}

// Records what it was given, in a shared journal so the call order across handlers shows.
class RecordingHandler : public MsgHandlerTemplate<CppMsgGuiEvent>
{
public:
    RecordingHandler(std::vector<std::string>* journal, std::string name) : m_Journal(journal), m_Name(name) {}
    void Process(CppMsgGuiEvent* event) override
    {
        std::string entry = m_Name + ":";
        if (event == nullptr)
            entry += "null";
        else
        {
            entry += std::to_string(event->nctrlid()) + "/" + std::to_string(event->neventtype());
            for (const std::string& text : event->infos())
                entry += "/" + text;
        }
        m_Journal->push_back(entry);
    }

private:
    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

std::vector<unsigned char> Drain()
{
    std::vector<unsigned char> block(static_cast<size_t>(GetReqBufSize()));
    GetReqFromCpp(block.data());
    return block;
}
} // namespace

TEST_F(BridgeTest, SuccessUnderIdSixHasTheDocumentedBytes)
{
    CppMsgStrInfo info = StrInfo({"success"});
    ASSERT_TRUE(Sender()->Send(6, &info));
    std::vector<unsigned char> expected = {0x0D, 0x00, 0x06, 0x00, 0x0A, 0x07, 's', 'u', 'c', 'c', 'e', 's', 's'};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(BridgeTest, RecordsQueuedBetweenPollsArriveTogetherInOrder)
{
    CppMsgKeyBytesPair ten;
    ten.set_strkey("abcdef"); // 2 + 6 bytes
    ten.set_bytesvalue("");   // 2 bytes: 10 in all
    CppMsgStrInfo empty;
    CppMsgStrInfo twenty = StrInfo({"0123456789abcdefgh"}); // 2 + 18
    ASSERT_EQ(ten.ByteSizeLong(), 10u);
    ASSERT_EQ(twenty.ByteSizeLong(), 20u);
    Sender()->Send(101, &ten);
    Sender()->Send(103, &empty);
    Sender()->Send(-2, &twenty);
    ASSERT_EQ(GetReqBufSize(), 42);

    std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, 101);
    EXPECT_EQ(records[0].payload.size(), 10u);
    EXPECT_EQ(records[1].id, 103);
    EXPECT_TRUE(records[1].payload.empty());
    EXPECT_EQ(records[2].id, -2);
    EXPECT_EQ(records[2].payload, twenty.SerializeAsString());
    EXPECT_EQ(GetReqBufSize(), 0);
}

TEST_F(BridgeTest, QueueGrowsByExactlyTheRecordThatDidNotFit)
{
    CppMsgStrInfo filler = StrInfo({std::string(993, 'x').c_str()}); // 3 + 993 = 996 payload
    ASSERT_EQ(filler.ByteSizeLong() + 4, 1000u);
    Sender()->Send(7, &filler);
    EXPECT_EQ(Sender()->QueueCapacity(), 1024);
    CppMsgStrInfo hundred = StrInfo({std::string(94, 'y').c_str()}); // 2 + 94 = 96 payload
    ASSERT_EQ(hundred.ByteSizeLong() + 4, 100u);
    Sender()->Send(7, &hundred);
    EXPECT_EQ(Sender()->QueueCapacity(), 1124);
    std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].payload, hundred.SerializeAsString());
}

TEST_F(BridgeTest, NullBufferKeepsTheQueueAndASecondDrainCopiesNothing)
{
    CppMsgStrInfo info = StrInfo({"a"});
    Sender()->Send(6, &info);
    Sender()->Send(6, nullptr);
    GetReqFromCpp(nullptr);
    EXPECT_EQ(GetReqBufSize(), 7);
    EXPECT_EQ(Drain().size(), 7u);
    EXPECT_EQ(GetReqBufSize(), 0);
    unsigned char untouched = 0xAB;
    GetReqFromCpp(&untouched);
    EXPECT_EQ(untouched, 0xAB);
}

TEST_F(BridgeTest, MessageTooLargeForTheRecordLengthIsRefused)
{
    CppMsgStrInfo big = StrInfo({std::string(CSharpMsgSender::kMaxPayload, 'z').c_str()});
    EXPECT_FALSE(Sender()->Send(6, &big));
    EXPECT_EQ(GetReqBufSize(), 0);
    CppMsgStrInfo largest = StrInfo({std::string(CSharpMsgSender::kMaxPayload - 4, 'z').c_str()});
    ASSERT_EQ(largest.ByteSizeLong(), static_cast<size_t>(CSharpMsgSender::kMaxPayload));
    EXPECT_TRUE(Sender()->Send(6, &largest));
    std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].payload.size(), static_cast<size_t>(CSharpMsgSender::kMaxPayload));
}

TEST_F(BridgeTest, DispatchCallsEachHandlerOnceInRegistrationOrder)
{
    std::vector<std::string> journal;
    RecordingHandler first(&journal, "first");
    RecordingHandler second(&journal, "second");
    CSharpMsgReceiver* receiver = Singleton<CSharpMsgReceiver>::Instance();
    receiver->RegisterHandler(2, &first);
    receiver->RegisterHandler(2, &first);
    receiver->RegisterHandler(2, &second);

    CppMsgGuiEvent event;
    event.set_nctrlid(1100);
    event.set_neventtype(7);
    event.add_infos("login");
    std::string bytes = event.SerializeAsString();
    SendReqToCpp(2, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    SendReqToCpp(3, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    SendReqToCpp(2, nullptr, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:1100/7/login", "second:1100/7/login", "first:null",
                                                 "second:null"}));
}

TEST_F(BridgeTest, HandlerSeesTheFieldsReadBeforeAParseFailureAndNothingStale)
{
    std::vector<std::string> journal;
    RecordingHandler handler(&journal, "h");
    Singleton<CSharpMsgReceiver>::Instance()->RegisterHandler(2, &handler);

    CppMsgGuiEvent full;
    full.set_nctrlid(5);
    full.set_neventtype(6);
    full.add_infos("old");
    std::string bytes = full.SerializeAsString();
    SendReqToCpp(2, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));

    // Control id 1000, then the event type's tag with its value cut off.
    unsigned char broken[] = {0x08, 0xE8, 0x07, 0x10};
    SendReqToCpp(2, broken, sizeof(broken));
    unsigned char none[] = {0};
    SendReqToCpp(2, none, 0);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1], "h:1000/0");
    EXPECT_EQ(journal[2], "h:0/0");
}

TEST_F(BridgeTest, HandlerLeavesItsTableWhenDestroyed)
{
    std::vector<std::string> journal;
    CSharpMsgReceiver* receiver = Singleton<CSharpMsgReceiver>::Instance();
    {
        RecordingHandler gone(&journal, "gone");
        receiver->RegisterHandler(2, &gone);
        receiver->RegisterHandler(9, &gone);
    }
    EXPECT_FALSE(receiver->HadRegHandler(2));
    EXPECT_FALSE(receiver->HadRegHandler(9));
    SendReqToCpp(2, nullptr, 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(BridgeTest, RecordReaderRefusesDamagedBlocksAndAlwaysEnds)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> block;
        int records;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one empty record", {4, 0, 6, 0}, 1},
        {"length below the header", {3, 0, 6, 0, 4, 0, 6, 0}, 0},
        {"zero length", {0, 0, 6, 0}, 0},
        {"negative length", {0xFF, 0xFF, 6, 0}, 0},
        {"beyond the block", {9, 0, 6, 0, 1, 2}, 0},
        {"truncated header after a record", {4, 0, 6, 0, 4, 0}, 1},
    };
    for (const Case& c : cases)
    {
        BridgeRecordReader reader(c.block.data(), c.block.size());
        BridgeRecord record;
        int count = 0;
        while (reader.Next(record) && count < 100)
            ++count;
        EXPECT_EQ(count, c.records) << c.name;
        EXPECT_FALSE(reader.Next(record)) << c.name;
    }
}

} // namespace LogicCpp
