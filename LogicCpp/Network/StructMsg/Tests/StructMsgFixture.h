#pragma once
// A started library with a game connection, and the two ways the connection drives a
// record class: record bytes in, bridge messages out; bridge request in, record frames out.
// Received layouts are checked against tables typed in from the record layouts.
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "LogicCpp/Tests/RecordBuilder.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

struct SentRecord
{
    short id;
    std::vector<unsigned char> bytes;
};

// How a bridge field carries a record value: the value is sign- or zero-extended by the
// record's signedness to 32 bits (32-bit fields; int32 ones arrive sign-extended to 64 on the
// wire) or taken whole (64-bit fields). shift and bits pick a bit field of the record value.
enum class BridgeKind
{
    U32,
    I32,
    U64,
};

struct LayoutRow
{
    unsigned offset;
    unsigned width;
    bool isSigned;
    int field;
    BridgeKind bridge = BridgeKind::U32;
    unsigned shift = 0;
    unsigned bits = 0; // 0: the whole value
};

class StructMsgTest : public LogicTest
{
protected:
    void SetUp() override;

    std::vector<BridgeRecordCopy> Receive(short id, const std::vector<unsigned char>& record);
    // The one bridge message that a record gives, decoded (the test fails otherwise).
    WireFields ReceiveOne(short id, const std::vector<unsigned char>& record);
    std::vector<SentRecord> Request(short id, const google::protobuf::MessageLite& message);
    // The one record a request sends under id (the test fails otherwise).
    std::vector<unsigned char> RequestOne(short id, const google::protobuf::MessageLite& message);
    std::string ErrorLog() const;
    std::string DebugLog() const;

    // For each row, records of recordSize holding only that row's bytes (its top bit, then all
    // ones) go through the connection; every row's field must be present in the bridge message
    // (nested under nestedField's element, when not 0) with the value its bytes give.
    void CheckLayout(short id, size_t recordSize, const std::vector<LayoutRow>& rows, unsigned base = 0,
                     int nestedField = 0)
    {
        CheckLayout(id, RecordBuilder(recordSize), rows, base, nestedField);
    }
    // The same, each record starting from start (a count that makes an entry, say).
    void CheckLayout(short id, const RecordBuilder& start, const std::vector<LayoutRow>& rows, unsigned base,
                     int nestedField);
    // The value a bridge field shows for the row's bytes in record.
    static uint64_t Expected(const std::vector<unsigned char>& record, const LayoutRow& row, unsigned base = 0);

    int m_Game = -1;
};

} // namespace LogicCpp
