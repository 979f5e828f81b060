#include "Runtime/Network/NetworkUtility.h"

#include "Platform/Transport/SocketLayer.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

namespace
{
std::mutex s_ProbeMutex;
std::string s_ProbeAddress = "198.51.100.1";

constexpr int kLegacyNetServiceCount = 4;
std::mutex s_ServiceMutex;
// Facilitator, proxy, connection tester, master server.
LegacyNetServiceDefault s_Services[kLegacyNetServiceCount] = {
    {"127.0.0.1", 50005}, {"127.0.0.1", 10746}, {"127.0.0.1", 10737}, {"127.0.0.1", 23466}};

int ServiceSlot(LegacyNetService service)
{
    const int slot = static_cast<int>(service);
    return slot >= 0 && slot < kLegacyNetServiceCount ? slot : 0;
}

// Resolves a numeric host of the given family; the resolver's result or its error.
int ResolveNumeric(const char* host, uint16_t port, int family, addrinfo** results)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    return getaddrinfo(host, service.c_str(), &hints, results);
}
} // namespace

int CreateUdpSocket(const char* host, uint16_t port, int& family)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE;
    const std::string service = std::to_string(port);
    addrinfo* results = nullptr;
    const int resolved = getaddrinfo(host, service.c_str(), &hints, &results);
    if (resolved != 0)
    {
        printf_console("getaddrinfo: %s\n", gai_strerror(resolved));
        return -1;
    }
    int descriptor = -1;
    const addrinfo* chosen = nullptr;
    for (const addrinfo* at = results; at != nullptr; at = at->ai_next)
    {
        descriptor = socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (descriptor < 0)
            continue;
        if (at->ai_family == AF_INET6)
        {
            const int off = 0;
            if (setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off)) != 0)
            {
                printf_console("Cannot switch socket in dual mode");
                close(descriptor);
                descriptor = -1;
                continue;
            }
        }
        chosen = at;
        break;
    }
    if (chosen == nullptr)
    {
        printf_console("Error: cannot bind socket\n");
        freeaddrinfo(results);
        return -1;
    }
    if (bind(descriptor, chosen->ai_addr, chosen->ai_addrlen) != 0)
    {
        printf_console("Socket: bind failed, error: Only one usage of each socket address (protocol/network "
                       "address/port) is normally permitted.\n");
        close(descriptor);
        freeaddrinfo(results);
        return -1;
    }
    family = chosen->ai_family;
    freeaddrinfo(results);
    return descriptor;
}

int PrepareUDPAddress(const char* host, uint16_t port, sockaddr* out, uint32_t outLength, int family)
{
    if (host == nullptr)
        return -1;
    addrinfo* results = nullptr;
    int resolved;
    if (family == AF_INET6)
    {
        resolved = ResolveNumeric(host, port, AF_INET6, &results);
        if (resolved != 0)
        {
            const std::string mapped = std::string("::FFFF:") + host;
            resolved = ResolveNumeric(mapped.c_str(), port, AF_INET6, &results);
        }
    }
    else if (family == AF_INET)
        resolved = ResolveNumeric(host, port, AF_INET, &results);
    else
    {
        printf_console("invalid address {%s} or port {%d}\n", host, port);
        return -1;
    }
    if (resolved != 0)
    {
        printf_console("getaddrinfo: %s\n", gai_strerror(resolved));
        return -1;
    }
    // A caller's buffer smaller than the address gets no partial copy.
    if (results->ai_addrlen > outLength)
    {
        freeaddrinfo(results);
        return -1;
    }
    std::memset(out, 0, outLength);
    std::memcpy(out, results->ai_addr, results->ai_addrlen);
    const int length = static_cast<int>(results->ai_addrlen);
    freeaddrinfo(results);
    return length;
}

std::string ConvertAddressToString(const sockaddr* address, uint32_t length)
{
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    const int result =
        getnameinfo(address, length, host, sizeof(host), service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (result != 0)
    {
        printf_console("getnameinfo: %s\n", gai_strerror(result));
        return "xxxx:xx";
    }
    return std::string(host) + ":" + service;
}

void ExtractAddress(const sockaddr* address, uint32_t length, char* host, int hostSize, int& port)
{
    char service[NI_MAXSERV];
    const int result = getnameinfo(address, length, host, static_cast<socklen_t>(hostSize), service, sizeof(service),
                                   NI_NUMERICHOST | NI_NUMERICSERV);
    if (result != 0)
    {
        printf_console("getnameinfo: %s\n", gai_strerror(result));
        port = -1;
        return;
    }
    port = std::atoi(service);
}

int GetHostBroadcastAddresses(in_addr* out, int capacity)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return -1;
    // At most one broadcast address per interface entry; the list is short.
    uint32_t found[64];
    int count = 0;
    for (const ifaddrs* at = interfaces; at != nullptr && count < 64; at = at->ifa_next)
    {
        if (at->ifa_addr == nullptr || at->ifa_netmask == nullptr || at->ifa_addr->sa_family != AF_INET)
            continue;
        if ((at->ifa_flags & IFF_UP) == 0 || (at->ifa_flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0)
            continue;
        sockaddr_in address{};
        sockaddr_in mask{};
        std::memcpy(&address, at->ifa_addr, sizeof(address));
        std::memcpy(&mask, at->ifa_netmask, sizeof(mask));
        const uint32_t broadcast = address.sin_addr.s_addr | ~mask.sin_addr.s_addr;
        if (std::find(found, found + count, broadcast) == found + count)
            found[count++] = broadcast;
    }
    freeifaddrs(interfaces);
    std::sort(found, found + count);
    const int written = std::min(count, std::max(capacity, 0));
    for (int i = 0; i < written; ++i)
        out[i].s_addr = found[i];
    return written;
}

uint16_t GetSocketPort(int descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0xFFFF;
    if (address.ss_family == AF_INET6)
    {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address, sizeof(v6));
        return ntohs(v6.sin6_port);
    }
    sockaddr_in v4{};
    std::memcpy(&v4, &address, sizeof(v4));
    return ntohs(v4.sin_port);
}

void SetLocalIPProbeAddress(const char* dotted)
{
    std::lock_guard<std::mutex> lock(s_ProbeMutex);
    s_ProbeAddress = dotted != nullptr ? dotted : "";
}

std::string GetLocalIP()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor <= 0)
    {
        printf_console("GetLocalIP: Error setting socket: %s", std::strerror(errno));
        return "0.0.0.0";
    }
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    {
        std::lock_guard<std::mutex> lock(s_ProbeMutex);
        inet_pton(AF_INET, s_ProbeAddress.c_str(), &probe.sin_addr);
    }
    const char* failure = nullptr;
    sockaddr_in own{};
    socklen_t ownLength = sizeof(own);
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&probe), sizeof(probe)) != 0)
        failure = "GetLocalIP: Error during connect";
    else if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0)
        failure = "GetLocalIP: Error using getsockname";
    if (failure != nullptr)
    {
        printf_console("%s: %s", failure, std::strerror(errno));
        close(descriptor);
        char addresses[10][16];
        return GetIPs(addresses) > 0 ? addresses[0] : "0.0.0.0";
    }
    close(descriptor);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &own.sin_addr, text, sizeof(text));
    return text;
}

int GetIPs(char addresses[10][16])
{
    std::memset(addresses, 0, 10 * 16);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        printf_console("Error getting interface addresses: %s", std::strerror(errno));
        return 0;
    }
    int count = 0;
    for (const ifaddrs* at = interfaces; at != nullptr && count < 10; at = at->ifa_next)
    {
        if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET || (at->ifa_flags & IFF_UP) == 0)
            continue;
        sockaddr_in address{};
        std::memcpy(&address, at->ifa_addr, sizeof(address));
        if (inet_ntop(AF_INET, &address.sin_addr, addresses[count], 16) == nullptr)
        {
            printf_console("%s: inet_ntop failed!\n", at->ifa_name);
            continue;
        }
        if (std::strcmp(addresses[count], "127.0.0.1") == 0)
        {
            std::memset(addresses[count], 0, 16);
            continue;
        }
        ++count;
    }
    freeifaddrs(interfaces);
    return count;
}

bool CheckForPublicAddress()
{
    char addresses[10][16];
    const int count = GetIPs(addresses);
    // Each range runs from its first host to its last, both included, as the layer has always
    // counted them (so a network's own address, such as 10.0.0.0, counts as public).
    struct Range
    {
        const char* first;
        const char* last;
    };
    static const Range kPrivate[] = {{"172.16.0.1", "172.31.255.254"},
                                     {"10.0.0.1", "10.255.255.254"},
                                     {"169.254.0.1", "169.254.255.254"},
                                     {"192.168.0.1", "192.168.255.254"},
                                     {"127.0.0.1", "127.0.0.1"}};
    for (int i = 0; i < count; ++i)
    {
        in_addr parsed{};
        if (inet_pton(AF_INET, addresses[i], &parsed) != 1)
            continue;
        const uint32_t value = ntohl(parsed.s_addr);
        bool isPrivate = false;
        for (const Range& range : kPrivate)
        {
            in_addr first{};
            in_addr last{};
            inet_pton(AF_INET, range.first, &first);
            inet_pton(AF_INET, range.last, &last);
            if (value >= ntohl(first.s_addr) && value <= ntohl(last.s_addr))
                isPrivate = true;
        }
        if (!isPrivate)
            return true;
    }
    return false;
}

void ResolveAddress(PeerKit::SystemAddress& address, const char* defaultHost, const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    char ip[65] = {};
    if (!PeerKit::SocketLayer::DomainNameToIP(defaultHost, ip, sizeof(ip)))
    {
        ErrorString(errorText);
        return;
    }
    in_addr parsed{};
    inet_pton(AF_INET, ip, &parsed);
    address.binaryAddress = parsed.s_addr;
}

LegacyNetServiceDefault GetLegacyNetServiceDefault(LegacyNetService service)
{
    std::lock_guard<std::mutex> lock(s_ServiceMutex);
    return s_Services[ServiceSlot(service)];
}

void SetLegacyNetServiceDefault(LegacyNetService service, const std::string& host, uint16_t port)
{
    const int slot = ServiceSlot(service);
    std::lock_guard<std::mutex> lock(s_ServiceMutex);
    s_Services[slot].host = host;
    s_Services[slot].port = port;
}

PeerKit::SystemAddress LegacyNetServiceUnresolved(LegacyNetService service)
{
    return PeerKit::SystemAddress(0u, GetLegacyNetServiceDefault(service).port);
}

void ResolveLegacyNetService(PeerKit::SystemAddress& address, LegacyNetService service, const char* errorText)
{
    if (address.binaryAddress != 0)
        return;
    ResolveAddress(address, GetLegacyNetServiceDefault(service).host.c_str(), errorText);
}

uint16_t makeChecksum(const uint16_t* data, int length)
{
    // Words are read as bytes in memory order so that no alignment is assumed of the buffer.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    int at = 0;
    for (; at + 1 < length; at += 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes + at, 2);
        sum += word;
    }
    if (at < length)
    {
        uint16_t word = 0;
        std::memcpy(&word, bytes + at, 1);
        sum += word;
    }
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum);
}
