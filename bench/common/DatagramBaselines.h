#pragma once
// The baselines the message benchmarks run beside their own rows, on loopback in one thread:
// ENet's reliable packets through the same steps (a batch sent, then every packet received; the
// round trip of one packet and its answer) and raw datagrams, the floor any UDP path stands on.
// Each program gives its own batch, message size and spin limit, and its own socket calls for the
// floor; it registers the rows under its own names.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdint>

namespace DatagramBaselines
{
struct EnetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;

    EnetPair()
    {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        ENetAddress bound{};
        enet_socket_get_address(server->socket, &bound);
        enet_address_set_host(&bound, "127.0.0.1");
        toServer = enet_host_connect(client, &bound, 1, 0);
        ENetEvent event;
        for (int i = 0; i < 100000 && (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED); ++i)
        {
            enet_host_service(client, &event, 0);
            if (enet_host_service(server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                toClient = event.peer;
        }
    }
    ~EnetPair()
    {
        if (client != nullptr)
            enet_host_destroy(client);
        if (server != nullptr)
            enet_host_destroy(server);
        enet_deinitialize();
    }
    EnetPair(const EnetPair&) = delete;
    EnetPair& operator=(const EnetPair&) = delete;
    bool Ok() const { return toClient != nullptr && toServer != nullptr; }
    // Takes packets from `receiver` until `count` have come, the other host serviced while none
    // is there; false when the spins run out first.
    static bool Collect(ENetHost* receiver, ENetHost* other, int count, long spinLimit)
    {
        ENetEvent event;
        for (long spins = 0; count > 0 && spins < spinLimit; ++spins)
        {
            if (enet_host_service(receiver, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    --count;
                    enet_packet_destroy(event.packet);
                }
                continue;
            }
            enet_host_service(other, &event, 0);
        }
        return count == 0;
    }
};

// A row whose hosts did not connect is skipped with that error.
inline bool Connected(const EnetPair& pair, benchmark::State& state)
{
    if (pair.Ok())
        return true;
    state.SkipWithError("no connection");
    return false;
}

template<int kBatch, int kMessageSize, long kSpinLimit>
void EnetReliableThroughput(benchmark::State& state)
{
    EnetPair pair;
    if (!Connected(pair, state))
        return;
    char message[kMessageSize] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            enet_peer_send(pair.toServer, 0, enet_packet_create(message, kMessageSize, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(pair.client);
        if (!EnetPair::Collect(pair.server, pair.client, kBatch, kSpinLimit))
        {
            state.SkipWithError("packets lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template<int kMessageSize, long kSpinLimit>
void EnetRoundTrip(benchmark::State& state)
{
    EnetPair pair;
    if (!Connected(pair, state))
        return;
    char message[kMessageSize] = {};
    for (auto _ : state)
    {
        enet_peer_send(pair.toServer, 0, enet_packet_create(message, kMessageSize, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(pair.client);
        bool ok = EnetPair::Collect(pair.server, pair.client, 1, kSpinLimit);
        enet_peer_send(pair.toClient, 0, enet_packet_create(message, kMessageSize, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(pair.server);
        ok = ok && EnetPair::Collect(pair.client, pair.server, 1, kSpinLimit);
        if (!ok)
        {
            state.SkipWithError("packet lost");
            return;
        }
    }
}

// sendToB(data, size) sends one datagram from the first socket to the second; receiveAtB(buffer,
// capacity) is true when the second took one. Sent in slices the receive buffer holds, so that
// the floor loses nothing.
template<int kBatch, int kMessageSize, class Send, class Receive>
void RawDatagramThroughput(benchmark::State& state, Send sendToB, Receive receiveAtB)
{
    uint8_t message[kMessageSize] = {};
    uint8_t buffer[2048];
    for (auto _ : state)
    {
        for (int sent = 0; sent < kBatch; sent += 50)
        {
            for (int i = 0; i < 50; ++i)
                sendToB(message, sizeof(message));
            for (int got = 0; got < 50;)
                got += receiveAtB(buffer, sizeof(buffer)) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template<int kMessageSize, class SendToB, class ReceiveAtB, class SendToA, class ReceiveAtA>
void RawDatagramRoundTrip(benchmark::State& state, SendToB sendToB, ReceiveAtB receiveAtB, SendToA sendToA,
                          ReceiveAtA receiveAtA)
{
    uint8_t message[kMessageSize] = {};
    uint8_t buffer[2048];
    for (auto _ : state)
    {
        sendToB(message, sizeof(message));
        while (!receiveAtB(buffer, sizeof(buffer)))
        {
        }
        sendToA(message, sizeof(message));
        while (!receiveAtA(buffer, sizeof(buffer)))
        {
        }
    }
}
} // namespace DatagramBaselines
