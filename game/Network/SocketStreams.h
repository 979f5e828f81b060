// The byte rings between a connection's frame loop and its socket. Both grow on demand up to a
// maximum and report an overflow as a failure, which the connection treats as a lost link.
#pragma once

#include "game/Network/SocketInstance.h"

#include <cstdint>
#include <vector>

namespace SPacket
{
// Shared ring bookkeeping: head = tail is empty, one byte always stays free.
class SocketRingStream
{
public:
    SocketRingStream(SocketInstance* socket, uint32_t initialSize, uint32_t maxSize);

    void SetSocket(SocketInstance* socket) { m_Socket = socket; }
    void CleanUp() { m_Head = m_Tail = 0; }
    void ClearBufferTemp();
    uint32_t Length() const;
    void Initsize(uint32_t size);
    bool Resize(uint32_t extra);

    uint32_t Capacity() const { return m_Capacity; }
    uint32_t HeadIndex() const { return m_Head; }
    uint32_t TailIndex() const { return m_Tail; }

protected:
    std::vector<uint8_t> m_Buffer;
    std::vector<uint8_t> m_Staging;
    SocketInstance* m_Socket;
    uint32_t m_Capacity;
    uint32_t m_MaxSize;
    uint32_t m_Head = 0;
    uint32_t m_Tail = 0;
};

class SocketInstance::SocketInputStream : public SocketRingStream
{
public:
    SocketInputStream(SocketInstance* socket, uint32_t initialSize, uint32_t maxSize)
        : SocketRingStream(socket, initialSize, maxSize), m_InitialSize(initialSize)
    {
    }

    // Fill's answer when the socket had nothing to give although it looked readable.
    static constexpr int kNothingYet = -2;

    // Bytes received in this call; 0 when the peer closed; kNothingYet when nothing arrived
    // and the peer did not close; -1 on failure or overflow.
    int Fill();
    bool Peek(uint8_t* buffer, uint32_t count) const;
    bool Read(uint8_t* buffer, uint32_t count);
    bool Skip(uint32_t count);

private:
    // Receives up to count bytes at tail through the staging buffer; -1 on failure.
    int ReceiveAt(uint32_t at, uint32_t count);
    int Grow();
    uint32_t m_InitialSize;
    bool m_PeerClosed = false; // a receive of this Fill saw the peer's close
};

class SocketInstance::SocketOutputStream : public SocketRingStream
{
public:
    SocketOutputStream(SocketInstance* socket, uint32_t initialSize, uint32_t maxSize)
        : SocketRingStream(socket, initialSize, maxSize), m_InitialSize(initialSize)
    {
    }

    bool Write(const uint8_t* buffer, uint32_t count);
    // Bytes sent; 0 when the socket took nothing; -1 on failure or overflow.
    int Flush();

private:
    int SendRange(uint32_t from, uint32_t to, uint32_t& total);
    uint32_t m_InitialSize;
};
} // namespace SPacket
