#pragma once
// A POSIX socket and the extra flags every send and receive passes on. Errors are reported
// through CheckError, which keeps expected conditions (would-block) out of the log.
#include <cstddef>
#include <sys/socket.h>

// What one Send passes beside the bytes: extra flags and the destination.
struct SendUserData
{
    int flags = 0;
    const sockaddr* dstAddr = nullptr;
    socklen_t dstLen = 0;
};

// What one Recv passes beside the buffer: extra flags and room for the source address.
struct RecvUserData
{
    int flags = 0;
    sockaddr* srcAddr = nullptr;
    socklen_t srcLen = 0; // in: the room; out: the address's length
};

class Socket
{
public:
    Socket(int family, int type, int protocol);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // False for a result of 0 or more (errno cleared) and for a failure with the expected errno;
    // true for any other failure, logged with the text unless there is none.
    static bool CheckError(int result, const char* what = nullptr, int expectedErrno = 0, int identifier = 0);

    // Linux has no per-socket option: the flag goes into every send's flags instead.
    bool SetIgnoreSIGPIPE(bool ignore);
    // Bytes sent or -1: sendto with the record's destination, or send without a record.
    int Send(const void* data, size_t length, const SendUserData* data2 = nullptr);
    // Bytes received or -1.
    int Recv(void* buffer, size_t size, RecvUserData* data = nullptr);
    bool SetBlocking(bool block);

    int GetDescriptor() const { return m_SocketHandle; }
    int GetFlags() const { return m_SendRecvFlags; }

protected:
    // Adopts a descriptor the caller opened (-1: none).
    explicit Socket(int descriptor) : m_SocketHandle(descriptor) {}
    void CloseDescriptor();

    int m_SocketHandle = -1;
    int m_SendRecvFlags = 0;
};
