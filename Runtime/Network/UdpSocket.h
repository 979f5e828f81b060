#pragma once
// A UDP socket for the multiplayer layers: non-blocking, with would-block kept out of the log.
#include "Runtime/Network/Socket.h"

class UdpSocket : public Socket
{
public:
    // An IPv4 UDP socket.
    UdpSocket();
    // Adopts an open descriptor and makes it non-blocking; the owner sets the family.
    explicit UdpSocket(int descriptor);
    ~UdpSocket() override;

    // True when at least one byte went out; would-block and interruptions answer false silently.
    bool Send(const void* data, size_t length, const sockaddr* address, socklen_t addressLength);
    // The byte count, or 0 when nothing came (would-block silently, other failures logged).
    int Recv(void* buffer, size_t size, sockaddr* addressBuffer, socklen_t* addressLength);
    bool SetBroadcast();

    bool IsOpen() const { return m_Open; }
    int GetFamily() const { return m_Family; }
    void SetFamily(int family) { m_Family = family; }

private:
    bool m_Open = false;
    SendUserData m_SendData;
    RecvUserData m_RecvData;
    int m_Family = 0;
};
