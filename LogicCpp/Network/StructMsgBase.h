#pragma once
// Base of every game-server record class: a fixed 1024-byte record area, the length a request
// puts on the wire and the length the last received payload held. Parsing clears the area past
// a shorter payload, so no byte of an earlier record is ever read as a field of a new one.
namespace LogicCpp
{

class StructMsgBase
{
public:
    static constexpr int kBufSize = 1024;

    StructMsgBase();
    virtual ~StructMsgBase() = default;

    void Init();
    // false (record and receive length unchanged) for no data, a negative length or one
    // above the record area.
    bool ParseFromArray(const unsigned char* data, short length);
    // false when the send length exceeds the destination's capacity.
    bool GetBuf(unsigned char* destination, int capacity) const;
    short GetSize() const { return m_SendSize; }
    short GetSize_Receive() const { return m_ReceiveSize; }

protected:
    unsigned char m_Buf[kBufSize];
    short m_SendSize = 0;
    short m_ReceiveSize = 0;
};

} // namespace LogicCpp
