#pragma once
// The queue of bridge records for the behaviours, polled once a frame. A record is
// [i16 length including the 4-byte header][i16 id][payload], little-endian, records back to
// back. The queue grows by exactly the record that did not fit; buffers never shrink. Records
// carry the stored login's key piece and the phone number: what has been drained, cleared or
// copied on is zeroed (see NetByteBuffer).
#include "LogicCpp/Network/NetByteBuffer.h"

#include <string>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

class CSharpMsgSender
{
public:
    // The longest payload a 16-bit record length can carry.
    static constexpr int kMaxPayload = 0x7FFF - 4;

    CSharpMsgSender();

    // Appends one record; a null message appends nothing. A message too large for the record
    // format is refused with an error line (returns false).
    bool Send(short id, const google::protobuf::MessageLite* msg);
    int GetReqBufSize() const { return m_Queue.Length(); }
    // Copies the queued bytes (at least GetReqBufSize() of room) and empties the queue; a null
    // buffer keeps the queue.
    void GetReqFromCpp(unsigned char* buffer);
    void Clear() { m_Queue.Empty(); }

    int QueueCapacity() const { return m_Queue.Capacity(); }
    // Whether the queue or the serialisation area, past their lengths too, holds the bytes.
    bool HoldsBytesForTests(const std::string& bytes) const;

private:
    NetByteBuffer m_Queue{1024};
    NetByteBuffer m_Serialization{1024};
};

} // namespace LogicCpp
