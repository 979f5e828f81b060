#pragma once
// A UDP relay that spoils what it carries: it listens on one address, forwards each sender's
// datagrams to one target through a socket of its own per sender (so the target sees one
// address per sender) and carries the answers back, dropping, duplicating, reordering,
// delaying, truncating or corrupting datagrams by a seeded generator. Tests run it in-process
// by calling Step; the command runs the same relay on its own.
#include "Platform/Transport/GetTime.h"
#include "Platform/Transport/SocketLayer.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace UdpImpair
{
struct Options
{
    uint32_t seed = 1;
    double drop = 0;
    double duplicate = 0;
    double reorder = 0;
    double truncate = 0;
    double flip = 0;
    PeerKit::Time delayMin = 0;
    PeerKit::Time delayMax = 0;
};

// Reads "--listen HOST:PORT --to HOST:PORT --seed N [--drop P] ..." into the options; the
// error text when an argument is missing or malformed.
bool ParseArguments(int argc, const char* const* argv, PeerKit::SystemAddress& listen, PeerKit::SystemAddress& to,
                    Options& options, std::string& error);

class Relay
{
public:
    bool Start(const PeerKit::SystemAddress& listen, const PeerKit::SystemAddress& to, const Options& options);
    PeerKit::SystemAddress ListenAddress() const { return m_Listen.GetBoundAddress(); }
    // Moves what waits on the sockets and sends the delayed datagrams that are due.
    void Step(PeerKit::Time now);
    // The descriptors to wait on (the listening socket and every sender's own).
    std::vector<int> Descriptors() const;

    uint64_t Forwarded() const { return m_Forwarded; }
    uint64_t Dropped() const { return m_Dropped; }

private:
    struct Held
    {
        PeerKit::Time due = 0;
        std::vector<uint8_t> bytes;
        PeerKit::DatagramSocket* via = nullptr;
        PeerKit::SystemAddress to;
    };
    void Pass(std::vector<uint8_t> bytes, PeerKit::DatagramSocket* via, const PeerKit::SystemAddress& to,
              PeerKit::Time now, int direction);
    bool Chance(double p);

    PeerKit::DatagramSocket m_Listen;
    PeerKit::SystemAddress m_To;
    Options m_Options;
    std::mt19937 m_Random;
    // One socket towards the target per sender, and who each stands for.
    std::map<PeerKit::SystemAddress, std::unique_ptr<PeerKit::DatagramSocket>> m_Upstream;
    std::vector<Held> m_Delayed;
    // A datagram held back per direction until the next one has passed it.
    std::unique_ptr<Held> m_Reordered[2];
    uint64_t m_Forwarded = 0;
    uint64_t m_Dropped = 0;
};
} // namespace UdpImpair
