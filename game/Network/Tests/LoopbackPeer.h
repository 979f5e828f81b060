// A TCP listener on 127.0.0.1 for the socket tests: it accepts on request and plays the server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

class LoopbackPeer
{
public:
    explicit LoopbackPeer(int backlog = 4)
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_Listener, backlog);
        socklen_t length = sizeof(address);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseClient();
        ::close(m_Listener);
    }
    int Port() const { return m_Port; }
    int Accept()
    {
        CloseClient();
        m_Client = ::accept(m_Listener, nullptr, nullptr);
        return m_Client;
    }
    // Accepts when a connection waits; -1 at once otherwise.
    int TryAccept()
    {
        pollfd watch{m_Listener, POLLIN, 0};
        return ::poll(&watch, 1, 0) > 0 ? Accept() : -1;
    }
    // True once the accepted client's other end has closed; never waits.
    bool ClientClosed()
    {
        pollfd watch{m_Client, POLLIN, 0};
        char byte;
        return ::poll(&watch, 1, 0) > 0 && ::recv(m_Client, &byte, 1, MSG_PEEK) == 0;
    }
    void CloseClient()
    {
        if (m_Client >= 0)
            ::close(m_Client);
        m_Client = -1;
    }
    void Send(const std::vector<uint8_t>& bytes) { (void)::send(m_Client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Reads until count bytes arrived or the peer closed.
    std::vector<uint8_t> Receive(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count)
        {
            const ssize_t n = ::recv(m_Client, bytes.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

    // What has arrived within waitMs, without waiting for a count.
    std::vector<uint8_t> ReceiveAvailable(int waitMs = 100)
    {
        std::vector<uint8_t> bytes;
        pollfd fd{m_Client, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) <= 0)
            return bytes;
        uint8_t chunk[4096];
        for (;;)
        {
            const ssize_t n = ::recv(m_Client, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n <= 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }
    // This process's own end of the accepted connection, found by its address (for tests that
    // shape the client's socket from outside); -1 when there is none.
    int ClientEndInThisProcess() const
    {
        sockaddr_in remote{};
        socklen_t length = sizeof(remote);
        if (m_Client < 0 || ::getpeername(m_Client, reinterpret_cast<sockaddr*>(&remote), &length) != 0)
            return -1;
        for (int fd = 0; fd < 4096; ++fd)
        {
            sockaddr_in local{}, peer{};
            socklen_t localLength = sizeof(local), peerLength = sizeof(peer);
            if (fd == m_Client || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
                local.sin_family != AF_INET || local.sin_port != remote.sin_port ||
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
                continue;
            if (ntohs(peer.sin_port) == m_Port)
                return fd;
        }
        return -1;
    }

    // Whether a connect waits on the listener within waitMs.
    bool HasPendingConnect(int waitMs = 100)
    {
        pollfd fd{m_Listener, POLLIN, 0};
        return ::poll(&fd, 1, waitMs) > 0;
    }

private:
    int m_Listener = -1;
    int m_Client = -1;
    int m_Port = 0;
};

// A plain frame: u16 total length (or lengthField when given), u16 id, body bytes id + i.
inline std::vector<uint8_t> TestFrame(uint16_t id, size_t bodyLength, int lengthField = -1)
{
    const uint16_t length =
        lengthField >= 0 ? static_cast<uint16_t>(lengthField) : static_cast<uint16_t>(bodyLength + 4);
    std::vector<uint8_t> frame = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    for (size_t i = 0; i < bodyLength; ++i)
        frame.push_back(static_cast<uint8_t>(id + i));
    return frame;
}
