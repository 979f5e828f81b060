// transport-peer --listen PORT --qos 0,3,5,8 [--echo]
// transport-peer --connect 127.0.0.1:PORT --qos 0,3,5,8 --send N --size S [--channel C]
// transport-peer --listen PORT --relay 127.0.0.1:PORT --node N ...: also registered with a relay
//     server as node N of network 1 ("relay registered" once it answers)
// transport-peer --connect 127.0.0.1:PORT --slot N ...: the address is a relay's, and the
//     connection goes through it to node N of network 1
// One transport host on 127.0.0.1. The listener logs "transport-peer: host 0 on 127.0.0.1:NNNN"
// first, then each event; with --echo it sends every message back on its channel. The
// connecting side sends N messages of S bytes on one channel (1 by default), waits for as many
// echoes when the listener echoes (--await), then disconnects and ends. Both end with status 0
// on SIGTERM or Ctrl-C.
#include "Runtime/Networking/VirtualUserHost.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}

struct Arguments
{
    bool listen = false;
    uint16_t port = 0;
    std::string address = "127.0.0.1";
    std::vector<uint8_t> qos;
    bool echo = false;
    bool await = false;
    uint32_t send = 0;
    uint16_t size = 100;
    uint8_t channel = 1;
    std::string relayAddress;
    uint16_t relayPort = 0;
    uint16_t node = 0;
    uint16_t slot = 0;
};

constexpr uint64_t kRelayNetwork = 1;

bool ParseNumber(const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && value <= max;
}

bool ParseQos(const char* text, std::vector<uint8_t>& qos)
{
    std::string list(text);
    size_t at = 0;
    while (at <= list.size())
    {
        const size_t comma = std::min(list.find(',', at), list.size());
        unsigned long value = 0;
        if (!ParseNumber(list.substr(at, comma - at).c_str(), Zarnet::kQosTypeCount - 1, value))
            return false;
        qos.push_back(static_cast<uint8_t>(value));
        at = comma + 1;
    }
    return !qos.empty() && qos.size() <= 255;
}

bool Parse(int argc, char** argv, Arguments& a, std::string& error)
{
    bool connect = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        const bool flag = name == "--echo" || name == "--await";
        if (!flag && i + 1 >= argc)
        {
            error = "missing value of " + name;
            return false;
        }
        unsigned long value = 0;
        if (name == "--echo")
            a.echo = true;
        else if (name == "--await")
            a.await = true;
        else if (name == "--listen" && ParseNumber(argv[i + 1], 65535, value))
        {
            a.listen = true;
            a.port = static_cast<uint16_t>(value);
            ++i;
        }
        else if (name == "--connect")
        {
            const std::string to = argv[++i];
            const size_t colon = to.rfind(':');
            if (colon == std::string::npos || !ParseNumber(to.c_str() + colon + 1, 65535, value) || value == 0)
            {
                error = "--connect takes HOST:PORT";
                return false;
            }
            a.address = to.substr(0, colon);
            a.port = static_cast<uint16_t>(value);
            connect = true;
        }
        else if (name == "--relay")
        {
            const std::string to = argv[++i];
            const size_t colon = to.rfind(':');
            if (colon == std::string::npos || !ParseNumber(to.c_str() + colon + 1, 65535, value) || value == 0)
            {
                error = "--relay takes HOST:PORT";
                return false;
            }
            a.relayAddress = to.substr(0, colon);
            a.relayPort = static_cast<uint16_t>(value);
        }
        else if ((name == "--node" || name == "--slot") && ParseNumber(argv[i + 1], 65535, value) && value != 0)
        {
            (name == "--node" ? a.node : a.slot) = static_cast<uint16_t>(value);
            ++i;
        }
        else if (name == "--qos" && ParseQos(argv[i + 1], a.qos))
            ++i;
        else if (name == "--send" && ParseNumber(argv[i + 1], 1000000, value))
        {
            a.send = static_cast<uint32_t>(value);
            ++i;
        }
        else if (name == "--size" && ParseNumber(argv[i + 1], 65000, value) && value >= 4)
        {
            a.size = static_cast<uint16_t>(value);
            ++i;
        }
        else if (name == "--channel" && ParseNumber(argv[i + 1], 254, value))
        {
            a.channel = static_cast<uint8_t>(value);
            ++i;
        }
        else
        {
            error = "bad argument " + name;
            return false;
        }
    }
    if (a.listen == connect)
    {
        error = "give one of --listen PORT and --connect HOST:PORT";
        return false;
    }
    if (!a.listen && (a.node != 0 || !a.relayAddress.empty()))
    {
        error = "--relay and --node go with --listen";
        return false;
    }
    if (!a.relayAddress.empty() && a.node == 0)
    {
        error = "--relay needs --node";
        return false;
    }
    if (a.listen && a.slot != 0)
    {
        error = "--slot goes with --connect";
        return false;
    }
    if (a.qos.empty())
        a.qos = {0, 3, 5, 8};
    if (connect && a.channel >= a.qos.size())
    {
        error = "--channel names no channel of --qos";
        return false;
    }
    return true;
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    std::fputs("transport-peer: ", stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Zarnet;
    Arguments a;
    std::string error;
    if (!Parse(argc, argv, a, error))
    {
        std::fprintf(stderr, "transport-peer: %s\n", error.c_str());
        return 2;
    }
    ZarnetHostTopology topology;
    topology.MaxDefaultConnections = 4;
    topology.ReceivedMessagePoolSize = 1024;
    topology.SentMessagePoolSize = 1024;
    // Generous timeouts: the peer may sit behind a relay that delays and drops.
    topology.DefaultConfig.DisconnectTimeout = 5000;
    topology.DefaultConfig.NetworkDropThreshold = 50;
    topology.DefaultConfig.OverflowDropThreshold = 50;
    for (uint8_t q : a.qos)
        topology.DefaultConfig.AddChannel(q);
    CommunicationBuses buses(2000, 1024, 1024);
    VirtualUserHost host(topology, buses);
    if (!host.Init("127.0.0.1", a.listen ? a.port : 0))
    {
        std::fprintf(stderr, "transport-peer: cannot open a host on 127.0.0.1:%u\n", a.listen ? a.port : 0u);
        return 1;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    Log("host 0 on 127.0.0.1:%u", host.GetHost()->GetPort());

    uint16_t peer = 0;
    if (!a.listen)
    {
        uint8_t connectError = 0;
        peer = a.slot != 0 ? host.ConnectToNetworkPeer(a.address.c_str(), a.port, 0, a.slot, kRelayNetwork, 2, 0, 0, 0.0f,
                                                       connectError)
                           : host.Connect(a.address.c_str(), a.port, 0, connectError);
        if (peer == 0)
        {
            std::fprintf(stderr, "transport-peer: connect failed (%u)\n", connectError);
            return 1;
        }
    }
    if (!a.relayAddress.empty())
    {
        uint8_t relayError = 0;
        if (!host.ConnectAsNetworkHost(a.relayAddress.c_str(), a.relayPort, kRelayNetwork, 1, a.node, relayError))
        {
            std::fprintf(stderr, "transport-peer: relay registration refused (%u)\n", relayError);
            return 1;
        }
    }
    bool connected = false;
    bool closing = false;
    int closingSteps = 0;
    uint32_t sent = 0;
    uint32_t received = 0;
    std::vector<uint32_t> perChannel(a.qos.size(), 0);
    std::vector<uint8_t> message(a.size, 0);
    std::vector<uint8_t> buffer(65535);
    int status = 0;
    while (s_Stop == 0)
    {
        pollfd fd{host.GetHost()->GetDescriptor(), POLLIN, 0};
        poll(&fd, 1, 1);
        uint16_t budget = 1024;
        host.GetHost()->UpdateReceive(budget);
        if (!a.relayAddress.empty())
        {
            const int relayKind = host.PopRelayHostData();
            if (relayKind == 1)
                Log("relay registered");
            else if (relayKind == 2)
                Log("relay registration ended");
        }
        for (;;)
        {
            uint16_t connection = 0, length = 0;
            uint8_t channel = 0, popError = 0;
            const int kind = host.PopData(connection, channel, buffer.data(), 65535, length, popError);
            if (kind == kEventNothing)
                break;
            if (kind == kEventConnect)
            {
                Log("connect %u", connection);
                connected = true;
            }
            else if (kind == kEventDisconnect)
            {
                Log("disconnect %u (%u)", connection, popError);
                if (!a.listen)
                {
                    status = closing ? 0 : 1;
                    s_Stop = 1;
                }
            }
            else if (kind == kEventData && popError == 0 && channel < perChannel.size())
            {
                ++received;
                Log("received %u on channel %u", ++perChannel[channel], channel);
                uint8_t sendError = 0;
                if (a.echo && !host.Send(connection, channel, buffer.data(), length, sendError))
                    Log("echo refused (%u)", sendError);
            }
            else if (kind == kEventData)
                Log("message refused (%u)", popError);
        }
        if (!a.listen && connected && !closing)
        {
            // Sends what the queue takes now; a full queue takes the rest in later passes.
            while (sent < a.send)
            {
                std::memcpy(message.data(), &sent, sizeof(sent));
                uint8_t sendError = 0;
                if (!host.Send(peer, a.channel, message.data(), a.size, sendError))
                    break;
                ++sent;
            }
            if (sent == a.send && (!a.await || received >= a.send))
            {
                uint8_t disconnectError = 0;
                host.Disconnect(peer, disconnectError);
                closing = true;
                Log("sent %u", sent);
            }
        }
        host.GetHost()->UpdateSend();
        // The disconnect leaves in the next send pass and closes the slot, whose event ends the
        // loop; the count only guards against waiting for ever.
        if (closing && ++closingSteps > 2000)
            break;
    }
    return status;
}
