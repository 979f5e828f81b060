/*
 * Sends and receives datagrams on a non-blocking socket and reduces errno to a simple answer, so
 * the caller sees "nothing happened" for would-block and for real errors alike, while the log
 * tells them apart. Both directions pass addresses to the base class through member structs, so
 * two threads must not send, or receive, on one object at once.
 */
#include "Runtime/Network/UdpSocket.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>

namespace
{
bool IsTransient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EINTR;
}

void LogSocketError(const char* what, int error)
{
    char message[512];
    std::snprintf(message, sizeof(message), "Socket: %s, error: %s(%d)", what, std::strerror(error), error);
    ErrorString(message);
}
} // namespace

UdpSocket::UdpSocket() : Socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), m_Family(AF_INET) {}

UdpSocket::UdpSocket(int descriptor) : Socket(descriptor)
{
    SetIgnoreSIGPIPE(true);
    m_Open = descriptor != -1;
    if (m_Open && !SetBlocking(false))
    {
        printf_console("Error: cannot set socket in non block mode\n");
        m_Open = false;
    }
}

UdpSocket::~UdpSocket()
{
    m_Open = false;
    CloseDescriptor();
}

// The address is borrowed for the call only, though m_SendData keeps the pointer until the next
// one.
bool UdpSocket::Send(const void* data, size_t length, const sockaddr* address, socklen_t addressLength)
{
    m_SendData.dstAddr = address;
    m_SendData.dstLen = addressLength;
    const int sent = Socket::Send(data, length, &m_SendData);
    if (sent > 0)
        return true;
    if (sent < 0 && !IsTransient(errno))
        LogSocketError("Cannot send", errno);
    return false;
}

int UdpSocket::Recv(void* buffer, size_t size, sockaddr* addressBuffer, socklen_t* addressLength)
{
    m_RecvData.srcAddr = addressBuffer;
    m_RecvData.srcLen = addressLength != nullptr ? *addressLength : 0;
    const int received = Socket::Recv(buffer, size, &m_RecvData);
    // Written back even when nothing came, so a caller that reuses the variable has to set it to
    // the buffer's size again before each call.
    if (addressLength != nullptr)
        *addressLength = m_RecvData.srcLen;
    if (received > 0)
        return received;
    if (received < 0 && IsTransient(errno))
        return 0;
    LogSocketError("Cannot receive", errno);
    return 0;
}

bool UdpSocket::SetBroadcast()
{
    const int on = 1;
    return setsockopt(m_SocketHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0;
}
