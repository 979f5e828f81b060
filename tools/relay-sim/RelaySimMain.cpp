// relay-sim --listen 127.0.0.1:PORT
// A relay server for the transport's tests, on 127.0.0.1 only. Logs "relay-sim: listening on
// 127.0.0.1:NNNN", then each registration, assignment and disconnect. A host registers with
// its node (connect request with connection id 0) and gets that node; a peer's connect
// request (a connection id) gets a node of its own from 1000 up, and its reply names the node
// of its network's registered host as the destination (a peer that set none, as a match client,
// takes it). Relayed packets (our node and the peer's ahead) are forwarded without those four
// bytes, only from the address that holds the source node and only to a node that is held.
// Ends with status 0 on SIGTERM or Ctrl-C.
#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}

constexpr size_t kMaxNodes = 64;
constexpr uint16_t kFirstPeerNode = 1000;

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void WriteU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value & 0xFF);
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

struct Relay
{
    int socket = -1;
    std::map<uint16_t, sockaddr_in> nodes;
    std::map<uint16_t, uint64_t> networkOf; // node -> the network its request named
    std::map<uint64_t, uint16_t> hostOf;    // network -> its registered host's node
    uint16_t nextPeerNode = kFirstPeerNode;

    void Send(const uint8_t* bytes, size_t length, const sockaddr_in& to) const
    {
        sendto(socket, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }

    void Reply(uint8_t error, uint16_t connection, uint16_t destination, uint16_t source, const sockaddr_in& to) const
    {
        uint8_t reply[10] = {};
        reply[2] = 5;
        reply[3] = error;
        WriteU16(reply + 4, connection);
        WriteU16(reply + 6, destination);
        WriteU16(reply + 8, source);
        Send(reply, sizeof(reply), to);
    }

    void Handle(const uint8_t* p, size_t length, const sockaddr_in& from)
    {
        if (length == 27 && p[0] == 0 && p[1] == 0 && p[2] == 5)
        {
            const uint16_t node = ReadU16(p + 23);
            const uint16_t connection = ReadU16(p + 25);
            uint64_t network = 0;
            std::memcpy(&network, p + 7, sizeof(network));
            if (connection == 0)
            {
                // A host keeps the node it asks for; another address holding it is refused.
                const auto held = nodes.find(node);
                if (node == 0 || (held != nodes.end() && !SameAddress(held->second, from)) ||
                    (held == nodes.end() && nodes.size() >= kMaxNodes))
                {
                    Reply(1, 0, node, node, from);
                    return;
                }
                nodes[node] = from;
                networkOf[node] = network;
                hostOf[network] = node;
                std::printf("relay-sim: host registered as node %u\n", node);
                Reply(0, 0, node, node, from);
            }
            else
            {
                if (nodes.size() >= kMaxNodes || nextPeerNode == 0xFFFF)
                {
                    Reply(1, connection, 0, 0, from);
                    return;
                }
                uint16_t assigned = 0;
                for (const auto& [held, address] : nodes)
                    if (held >= kFirstPeerNode && SameAddress(address, from))
                        assigned = held; // a repeated request keeps its node
                if (assigned == 0)
                    assigned = nextPeerNode++;
                nodes[assigned] = from;
                networkOf[assigned] = network;
                const auto host = hostOf.find(network);
                const uint16_t destination = host != hostOf.end() ? host->second : 0;
                std::printf("relay-sim: peer connection %u assigned node %u\n", connection, assigned);
                Reply(0, connection, destination, assigned, from);
            }
            std::fflush(stdout);
            return;
        }
        if (length >= 3 && p[0] == 0 && p[1] == 0 && (p[2] == 6 || p[2] == 7))
        {
            if (p[2] == 6 && length == 5)
            {
                const auto held = nodes.find(ReadU16(p + 3));
                if (held != nodes.end() && SameAddress(held->second, from))
                {
                    std::printf("relay-sim: node %u left\n", held->first);
                    std::fflush(stdout);
                    const auto network = networkOf.find(held->first);
                    if (network != networkOf.end())
                    {
                        const auto host = hostOf.find(network->second);
                        if (host != hostOf.end() && host->second == held->first)
                            hostOf.erase(host);
                        networkOf.erase(network);
                    }
                    nodes.erase(held);
                }
            }
            return; // keep-alives need no answer
        }
        if (length <= 4)
            return;
        // A peer that asked before its network's host had registered still addresses node 0, and
        // the host answers it as node 0 too: its own node, known by its address.
        uint16_t sourceNode = ReadU16(p);
        if (sourceNode == 0)
            for (const auto& [network, host] : hostOf)
            {
                const auto held = nodes.find(host);
                if (held != nodes.end() && SameAddress(held->second, from))
                    sourceNode = host;
            }
        const auto source = nodes.find(sourceNode);
        if (source == nodes.end() || !SameAddress(source->second, from))
            return;
        uint16_t to = ReadU16(p + 2);
        if (to == 0)
        {
            const auto network = networkOf.find(source->first);
            const auto host = network == networkOf.end() ? hostOf.end() : hostOf.find(network->second);
            if (host == hostOf.end())
                return;
            to = host->second;
        }
        const auto destination = nodes.find(to);
        if (destination == nodes.end())
            return;
        Send(p + 4, length - 4, destination->second);
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "--listen")
    {
        std::fprintf(stderr, "usage: relay-sim --listen 127.0.0.1:PORT\n");
        return 2;
    }
    const std::string at = argv[2];
    const size_t colon = at.rfind(':');
    char* end = nullptr;
    const unsigned long port = colon == std::string::npos ? 70000 : std::strtoul(at.c_str() + colon + 1, &end, 10);
    if (colon == std::string::npos || at.substr(0, colon) != "127.0.0.1" || port > 65535 || end == nullptr ||
        *end != '\0')
    {
        std::fprintf(stderr, "relay-sim: --listen takes 127.0.0.1:PORT\n");
        return 2;
    }
    Relay relay;
    relay.socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof(address);
    if (relay.socket < 0 || bind(relay.socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(relay.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        std::fprintf(stderr, "relay-sim: cannot listen on %s\n", at.c_str());
        return 1;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::printf("relay-sim: listening on 127.0.0.1:%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    std::vector<uint8_t> buffer(65536);
    while (s_Stop == 0)
    {
        pollfd fd{relay.socket, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(relay.socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (got > 0 && fromLength == sizeof(from) && from.sin_family == AF_INET)
            relay.Handle(buffer.data(), static_cast<size_t>(got), from);
    }
    close(relay.socket);
    return 0;
}
