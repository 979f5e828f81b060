/*
 * Runs a loopback TCP connection as the server side of a test: client bytes go out through a
 * blocking send, and arriving bytes are gathered with poll and recv until the line falls quiet.
 * The descriptor is the whole connection state: a failed send, a receive error or end of stream
 * closes it and sets it to -1, and from then on feeding and taking move nothing until OnConnect
 * opens a new socket.
 */
#include "LogicCpp/Tests/SocketPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LogicCpp
{

namespace
{
constexpr int kSocketAnswerWaitMs = 3000;
constexpr int kSocketIdleWaitMs = 100;
constexpr int kSocketQuietMs = 40;
} // namespace

SocketPeer::~SocketPeer()
{
    Disconnect();
}

void SocketPeer::OnConnect()
{
    Disconnect();
    m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_Fd < 0 || connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        m_Log.push_back("connect failed");
        Disconnect();
        return;
    }
    const int on = 1;
    setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

void SocketPeer::Disconnect()
{
    if (m_Fd >= 0)
        close(m_Fd);
    m_Fd = -1;
}

void SocketPeer::FeedFromClient(const uint8_t* data, size_t length)
{
    size_t sent = 0;
    while (m_Fd >= 0 && sent < length)
    {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return, where SIGPIPE would by default end the process.
        const ssize_t wrote = send(m_Fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            Disconnect();
            return;
        }
        sent += static_cast<size_t>(wrote);
    }
    m_Sent = m_Sent || length > 0;
}

std::string SocketPeer::TakeToClient()
{
    const int wait = m_Sent ? kSocketAnswerWaitMs : kSocketIdleWaitMs;
    // Used up by one take: the next one without new client bytes waits only 100 ms.
    m_Sent = false;
    return Take(wait);
}

std::string SocketPeer::Take(int waitMs)
{
    std::string bytes;
    int wait = waitMs;
    char buffer[4096];
    while (m_Fd >= 0)
    {
        pollfd watch{m_Fd, POLLIN, 0};
        const int ready = poll(&watch, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t got = recv(m_Fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            Disconnect(); // the server closed the connection
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        // Joins an answer that comes in pieces.
        wait = kSocketQuietMs;
    }
    return bytes;
}

} // namespace LogicCpp
