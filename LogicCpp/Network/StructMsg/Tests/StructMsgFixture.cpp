/*
 * Starts the library with one game connection for each test and drives record classes through it
 * both ways. Received bytes enter at HandleNetMsg and leave as bridge messages taken by
 * DrainBridge; requests enter at SendReqToCpp and leave as a block of frames taken by DrainSend,
 * which Request cuts into records. Both paths use m_Game, so SetUp has to run before them.
 * CheckLayout sits on the receive path and compares decoded fields with the values Expected works
 * out from the raw bytes.
 */
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"

#include <google/protobuf/message_lite.h>

namespace LogicCpp
{

void StructMsgTest::SetUp()
{
    LogicTest::SetUp();
    AppStart();
    PushStartSettings();
    m_Game = CreateNetWork(true, false, false);
    Singleton<GameManager>::Instance()->SetNetworkIndex(std::to_string(m_Game));
    // Start-up may have queued bridge messages; dropping them here means the first Receive returns
    // only what its own record caused.
    DrainBridge();
}

std::vector<BridgeRecordCopy> StructMsgTest::Receive(short id, const std::vector<unsigned char>& record)
{
    // Room for one byte even for an empty record: no data at all is a different case.
    std::vector<unsigned char> copy = record;
    // A vector without storage may return null from data(). Reserving leaves size() at 0, so an
    // empty record arrives as a valid pointer with length 0.
    copy.reserve(1);
    HandleNetMsg(m_Game, id, copy.data(), static_cast<short>(copy.size()), static_cast<short>(copy.size()));
    return DrainBridge();
}

WireFields StructMsgTest::ReceiveOne(short id, const std::vector<unsigned char>& record)
{
    WireFields fields;
    const std::vector<BridgeRecordCopy> out = Receive(id, record);
    EXPECT_EQ(out.size(), 1u) << "id " << id;
    // EXPECT_EQ records a failure but goes on, so this return is what keeps out[0] from being read
    // when nothing came out.
    if (out.size() != 1)
        return fields;
    EXPECT_EQ(out[0].id, id);
    EXPECT_TRUE(DecodeWire(out[0].payload, fields));
    return fields;
}

std::vector<SentRecord> StructMsgTest::Request(short id, const google::protobuf::MessageLite& message)
{
    std::string bytes = message.SerializeAsString();
    SendReqToCpp(id, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    const std::vector<unsigned char> block = DrainSend(m_Game);
    std::vector<SentRecord> frames;
    size_t at = 0;
    while (at + 4 <= block.size())
    {
        // Each frame starts with two little-endian 16-bit numbers, its length including these 4
        // bytes and then its id. Bytes 16, 0, 0xF4, 0x03 mean id 1012 with 12 record bytes after
        // the header.
        const size_t length = block[at] | (block[at + 1] << 8);
        const short frameId = static_cast<short>(block[at + 2] | (block[at + 3] << 8));
        // A length of 0 would leave at where it is and loop forever, 1 to 3 would not cover the
        // header, and one past the block would carry the iterators beyond its end.
        if (length < 4 || at + length > block.size())
        {
            ADD_FAILURE() << "damaged frame at " << at;
            break;
        }
        frames.push_back({frameId, std::vector<unsigned char>(block.begin() + at + 4, block.begin() + at + length)});
        at += length;
    }
    return frames;
}

std::vector<unsigned char> StructMsgTest::RequestOne(short id, const google::protobuf::MessageLite& message)
{
    const std::vector<SentRecord> frames = Request(id, message);
    EXPECT_EQ(frames.size(), 1u) << "id " << id;
    if (frames.size() != 1)
        return {};
    EXPECT_EQ(frames[0].id, id);
    return frames[0].bytes;
}

std::string StructMsgTest::ErrorLog() const
{
    return ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log");
}

std::string StructMsgTest::DebugLog() const
{
    return ReadFile(Folder() + "/CppLog_" + GetSysTimeStr("%Y%m%d") + ".log");
}

uint64_t StructMsgTest::Expected(const std::vector<unsigned char>& record, const LayoutRow& row, unsigned base)
{
    uint64_t value = RecordValue(record, base + row.offset, row.width);
    // Bit fields return before the sign step and so read as unsigned: value 0xA5 with shift 4 and
    // bits 3 gives 0xA & 7 = 2.
    if (row.bits != 0)
        return (value >> row.shift) & ((uint64_t{1} << row.bits) - 1);
    // Fills the bits above the record value with its sign: a signed 2-byte 0x8000 becomes
    // 0xFFFFFFFFFFFF8000, which U32 then cuts to 0xFFFF8000. Width 8 is left out because it has no
    // bits above it and a shift by 64 is undefined.
    if (row.isSigned && row.width < 8 && (value >> (8 * row.width - 1)) != 0)
        value |= ~uint64_t{0} << (8 * row.width);
    switch (row.bridge)
    {
    case BridgeKind::U32:
        return value & 0xFFFFFFFFu;
    case BridgeKind::I32:
        // int32 values travel as 64-bit varints.
        return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value))));
    case BridgeKind::U64:
        return value;
    }
    return value;
}

void StructMsgTest::CheckLayout(short id, const RecordBuilder& start, const std::vector<LayoutRow>& rows, unsigned base,
                                int nestedField)
{
    for (const LayoutRow& row : rows)
    {
        // The top bit alone tells signed from unsigned widening, and all ones shows a value cut
        // too short. The width must be 1 to 8; width 2 gives 0x8000.
        const uint64_t topBit = uint64_t{1} << (8 * row.width - 1);
        for (uint64_t pattern : {topBit, ~uint64_t{0}})
        {
            RecordBuilder record = start;
            record.Put(base + row.offset, row.width, pattern);
            WireFields fields = ReceiveOne(id, record.Record());
            if (nestedField != 0)
            {
                // Only the first element is decoded, so start must hold a count that makes at
                // least one, and base must be the offset of that element in the record.
                const std::vector<std::string> nested = WireBytesList(fields, nestedField);
                ASSERT_FALSE(nested.empty()) << "no element, row at " << row.offset;
                WireFields element;
                ASSERT_TRUE(DecodeWire(nested[0], element));
                fields = element;
            }
            // All rows are checked, not just the one that was set, so a field read from a
            // neighbour's bytes shows up too. Rows left at zero must still be present in the
            // message.
            for (const LayoutRow& other : rows)
            {
                uint64_t value = 0;
                ASSERT_TRUE(WireNumber(fields, other.field, value))
                    << "field " << other.field << " absent, record set at " << row.offset;
                EXPECT_EQ(value, Expected(record.Record(), other, base))
                    << "field " << other.field << " (offset " << other.offset << "), record set at " << row.offset
                    << " to " << std::hex << pattern;
            }
        }
    }
}

} // namespace LogicCpp
