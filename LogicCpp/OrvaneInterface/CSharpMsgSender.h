#pragma once
// The queue of bridge records for the behaviours, polled once a frame. A record is
// [i16 length including the 4-byte header][i16 id][payload], little-endian, records back to
// back. The queue grows by exactly the record that did not fit; buffers never shrink.
#include <memory>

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
    int GetReqBufSize() const { return m_QueuedLength; }
    // Copies the queued bytes (at least GetReqBufSize() of room) and empties the queue; a null
    // buffer keeps the queue.
    void GetReqFromCpp(unsigned char* buffer);
    void Clear() { m_QueuedLength = 0; }

    int QueueCapacity() const { return m_QueueCapacity; }

private:
    std::unique_ptr<unsigned char[]> m_Queue;
    int m_QueueCapacity = 1024;
    std::unique_ptr<unsigned char[]> m_Serialization;
    int m_SerializationCapacity = 1024;
    int m_QueuedLength = 0;
};

} // namespace LogicCpp
