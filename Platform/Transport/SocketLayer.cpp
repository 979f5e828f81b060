/*
 * Wraps the system's IPv4 name lookup and a non-blocking UDP socket. DatagramSocket owns one
 * descriptor, with -1 standing for closed: Bind creates it, the other calls fail without it, and
 * Close or the destructor gives it back. IP addresses stay in network byte order throughout, while
 * ports are converted to host order in a SystemAddress.
 */
#include "Platform/Transport/SocketLayer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PeerKit
{
bool SocketLayer::DomainNameToIP(const char* domainName, char* ip, size_t ipSize)
{
    // The buffer must hold the longest dotted address with its terminator, 16 bytes; checked
    // before the lookup, which may block.
    if (domainName == nullptr || *domainName == '\0' || ip == nullptr || ipSize < INET_ADDRSTRLEN)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(domainName, nullptr, &hints, &results) != 0 || results == nullptr)
        return false;
    sockaddr_in address{};
    // Takes the first result only, and copies it out before the list is freed.
    std::memcpy(&address, results->ai_addr, sizeof(address));
    freeaddrinfo(results);
    return inet_ntop(AF_INET, &address.sin_addr, ip, static_cast<socklen_t>(ipSize)) != nullptr;
}

DatagramSocket::~DatagramSocket()
{
    Close();
}

void DatagramSocket::Close()
{
    if (m_Descriptor >= 0)
        close(m_Descriptor);
    // Makes a second Close harmless, so the destructor may follow an explicit one.
    m_Descriptor = -1;
}

bool DatagramSocket::Bind(const char* host, uint16_t port)
{
    // The old socket goes first, so a failed Bind leaves the object closed, not on its former
    // port.
    Close();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Accepts dotted addresses only; a host name fails here and has to go through DomainNameToIP
    // first.
    if (host != nullptr && *host != '\0' && inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return false;
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (descriptor < 0)
        return false;
    // Room for a burst of full datagrams from every connection between two receive calls.
    const int bufferSize = 1 << 20;
    // The results are not checked: the sizes are a request, and binding goes on with whatever the
    // system grants.
    setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(descriptor);
        return false;
    }
    // Stored only after bind succeeded, so an open object is always a bound one.
    m_Descriptor = descriptor;
    return true;
}

SystemAddress DatagramSocket::GetBoundAddress() const
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (m_Descriptor < 0 || getsockname(m_Descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return UNASSIGNED_SYSTEM_ADDRESS;
    // After a Bind to port 0, this is how the port the system picked becomes known.
    return SystemAddress(address.sin_addr.s_addr, ntohs(address.sin_port));
}

bool DatagramSocket::SendTo(const uint8_t* data, size_t length, const SystemAddress& to)
{
    if (m_Descriptor < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(to.port);
    address.sin_addr.s_addr = to.binaryAddress;
    ssize_t sent;
    do
        sent = sendto(m_Descriptor, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                      sizeof(address));
    while (sent < 0 && errno == EINTR);
    // A failed send gives -1, which never equals the length. Only an interrupted call is retried;
    // a full buffer returns false at once.
    return sent == static_cast<ssize_t>(length);
}

int DatagramSocket::ReceiveFrom(uint8_t* buffer, size_t capacity, SystemAddress& from)
{
    if (m_Descriptor < 0)
        return -1;
    sockaddr_in address{};
    socklen_t addressLength = sizeof(address);
    ssize_t received;
    do
        received = recvfrom(m_Descriptor, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&address), &addressLength);
    while (received < 0 && errno == EINTR);
    if (received < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED ? 0 : -1;
    if (address.sin_family != AF_INET)
        return 0;
    from = SystemAddress(address.sin_addr.s_addr, ntohs(address.sin_port));
    return static_cast<int>(received);
}
} // namespace PeerKit
