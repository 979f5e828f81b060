/*
 * Puts the POSIX socket calls behind small results: a count, a flag, an error text or a negative
 * code. The static layer works on a bare descriptor; the instance holds one descriptor and passes
 * it down, answering -1 itself for reads and sends when it has none. The connect runs blocking and
 * only then switches the socket to non-blocking, so later reads and sends return at once and
 * report that nothing could be moved.
 */
#include "game/Network/SocketInstance.h"

#include "game/Network/NetLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SPacket
{
namespace Socket_API
{
int SocketAPI::CreateClientTcpSocket(std::string& error)
{
    // IPv4 only, matching the address family Connect fills in. SOCK_CLOEXEC keeps the descriptor
    // from leaking into a program started by exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        error = std::strerror(errno);
    return fd;
}

bool SocketAPI::Connect(int socket, const std::string& host, int port, std::string& error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only literal addresses: no name is ever looked up.
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
    {
        error = "An invalid IP address was specified: " + host;
        return false;
    }
    // Checked before the cast below, which would silently wrap: 70000 would become port 4464.
    if (port < 0 || port > 65535)
    {
        error = "The port is out of range: " + std::to_string(port);
        return false;
    }
    address.sin_port = htons(static_cast<uint16_t>(port));
    int result;
    do
        result = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        error = std::strerror(errno);
        return false;
    }
    // Done after the connect on purpose: on a non-blocking socket connect would return with
    // EINPROGRESS instead of waiting for the result.
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void SocketAPI::Close(int socket)
{
    if (socket < 0)
        return;
    // shutdown fails on a socket that never connected, so it is tried only when there is a peer.
    // The descriptor is closed either way.
    if (IsConnected(socket) && ::shutdown(socket, SHUT_RDWR) != 0)
        Network::NetLog(Network::NetLogLevel::Debug, std::string("socket shutdown failed: ") + std::strerror(errno));
    if (::close(socket) != 0)
        Network::NetLog(Network::NetLogLevel::Debug, std::string("socket close failed: ") + std::strerror(errno));
}

int SocketAPI::Recv(int socket, uint8_t* buffer, int size, int flags)
{
    // This 0 looks the same as the peer's close, so callers must not ask for zero bytes and then
    // read the answer as a close.
    if (size <= 0)
        return 0;
    ssize_t got;
    do
        got = ::recv(socket, buffer, static_cast<size_t>(size), flags);
    while (got < 0 && errno == EINTR);
    if (got < 0)
    {
        // A non-blocking socket with nothing more to give is neither a failure nor a close.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kWouldBlock;
        Network::NetLog(Network::NetLogLevel::Debug, std::string("socket receive failed: ") + std::strerror(errno));
        return -1;
    }
    return static_cast<int>(got);
}

int SocketAPI::Send(int socket, const uint8_t* buffer, int size, int flags)
{
    if (size <= 0)
        return 0;
    ssize_t sent;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would by default end the process.
    do
        sent = ::send(socket, buffer, static_cast<size_t>(size), flags | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0)
    {
        // A full send buffer is no failure: 0 tells the caller to keep its bytes and try again
        // later.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Network::NetLog(Network::NetLogLevel::Error, std::string("socket send failed: ") + std::strerror(errno));
        return -1;
    }
    return static_cast<int>(sent);
}

int SocketAPI::available(int socket)
{
    int count = 0;
    if (socket < 0 || ::ioctl(socket, FIONREAD, &count) != 0)
        return 0;
    return count;
}

bool SocketAPI::IsConnected(int socket)
{
    if (socket < 0)
        return false;
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    // Asks the kernel for the recorded peer and sends nothing, so it does not prove that the other
    // side still answers.
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

bool SocketAPI::Poll(int socket, bool forWrite)
{
    if (socket < 0)
        return false;
    pollfd entry{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    // A timeout of 0 makes this a pure query that never waits.
    if (::poll(&entry, 1, 0) != 1)
        return false;
    if (forWrite)
        return (entry.revents & POLLOUT) != 0 && (entry.revents & (POLLERR | POLLNVAL)) == 0;
    // A closed peer shows as readable; the read then returns 0.
    return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}
} // namespace Socket_API

using Socket_API::SocketAPI;

std::string SocketInstance::connect(const std::string& host, int port)
{
    m_Host = host;
    m_Port = port;
    std::string error;
    m_Socket = SocketAPI::CreateClientTcpSocket(error);
    if (m_Socket < 0)
        return error;
    // The result can be ignored because every failing path of Connect fills the error text. The
    // descriptor stays open after a failure until close is called.
    SocketAPI::Connect(m_Socket, host, port, error);
    return error;
}

void SocketInstance::close()
{
    if (m_Socket < 0)
        return;
    SocketAPI::Close(m_Socket);
    m_Socket = -1;
}

bool SocketInstance::IsCanReceive() const
{
    return SocketAPI::Poll(m_Socket, false);
}

bool SocketInstance::IsCanSend() const
{
    return SocketAPI::Poll(m_Socket, true);
}

int SocketInstance::receive(uint8_t* buffer, int size, int flags)
{
    return m_Socket < 0 ? -1 : SocketAPI::Recv(m_Socket, buffer, size, flags);
}

int SocketInstance::Send(const uint8_t* buffer, int size, int flags)
{
    return m_Socket < 0 ? -1 : SocketAPI::Send(m_Socket, buffer, size, flags);
}

int SocketInstance::available() const
{
    return SocketAPI::available(m_Socket);
}

bool SocketInstance::IsConnected() const
{
    return SocketAPI::IsConnected(m_Socket);
}
} // namespace SPacket
