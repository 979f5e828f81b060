/*
 * Owns one POSIX descriptor from creation to close, together with a flag set that is merged into
 * each send and receive. Send and Recv return the system's result without logging and clear errno
 * on success, so the caller can hand the result straight to CheckError, which decides from errno
 * whether a failure is expected, silent or logged.
 */
#include "Runtime/Network/Socket.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Socket::Socket(int family, int type, int protocol) : m_SocketHandle(socket(family, type, protocol))
{
    // CheckError answers true for a failure, hence the negation: the flag is set only once a
    // descriptor exists.
    if (!CheckError(m_SocketHandle, "unable to create socket"))
        SetIgnoreSIGPIPE(true);
}

Socket::~Socket()
{
    CloseDescriptor();
}

void Socket::CloseDescriptor()
{
    if (m_SocketHandle >= 0)
        close(m_SocketHandle);
    // With -1 stored, a second call cannot close a descriptor number the system has meanwhile
    // given to something else.
    m_SocketHandle = -1;
}

bool Socket::CheckError(int result, const char* what, int expectedErrno, int identifier)
{
    if (result >= 0)
    {
        errno = 0;
        return false;
    }
    // Copied at once, because the formatting and logging below may change errno.
    const int error = errno;
    // A receive that returns -1 with EAGAIN gives false here when EAGAIN is expected, so false
    // alone does not mean that data moved.
    if (error == expectedErrno)
        return false;
    if (what == nullptr)
        return true;
    char message[512];
    std::snprintf(message, sizeof(message), "Socket: %s, error: %s(%d)", what, std::strerror(error), error);
    DebugStringToFile(message, 0, "", __LINE__, kLogModeError, 0, identifier);
    return true;
}

bool Socket::SetIgnoreSIGPIPE(bool ignore)
{
    if (ignore)
        m_SendRecvFlags |= MSG_NOSIGNAL;
    else
        m_SendRecvFlags &= ~MSG_NOSIGNAL;
    return true;
}

int Socket::Send(const void* data, size_t length, const SendUserData* sendData)
{
    ssize_t result;
    if (sendData != nullptr)
        result = sendto(m_SocketHandle, data, length, m_SendRecvFlags | sendData->flags, sendData->dstAddr,
                        sendData->dstLen);
    else
        result = send(m_SocketHandle, data, length, m_SendRecvFlags);
    if (result >= 0)
        errno = 0;
    return static_cast<int>(result);
}

int Socket::Recv(void* buffer, size_t size, RecvUserData* recvData)
{
    // The send-only flag means nothing to a receive.
    const int flags = (m_SendRecvFlags & ~MSG_NOSIGNAL) | (recvData != nullptr ? recvData->flags : 0);
    ssize_t result;
    if (recvData != nullptr)
        result = recvfrom(m_SocketHandle, buffer, size, flags, recvData->srcAddr, &recvData->srcLen);
    else
        result = recvfrom(m_SocketHandle, buffer, size, flags, nullptr, nullptr);
    if (result >= 0)
        errno = 0;
    return static_cast<int>(result);
}

bool Socket::SetBlocking(bool block)
{
    if (fcntl(m_SocketHandle, F_SETFL, block ? 0 : O_NONBLOCK) != 0)
    {
        ErrorString("failed to set blocking mode");
        return false;
    }
    return true;
}
