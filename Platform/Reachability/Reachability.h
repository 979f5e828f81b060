#pragma once
// The system's answer to "can the zero address be reached, and how": a set of flags as a
// phone's reachability service reports them. This host has no such service; the flags are
// derived from the kernel's routing table, where a usable default route means the network
// is reachable over the local network. A carrier data network never exists here.
#include <cstdint>
#include <string_view>

namespace Reachability
{
enum Flags : uint32_t
{
    kReachable = 0x2,
    kConnectionRequired = 0x4,
    kIsWWAN = 0x40000,
};

// Flags for the text of an IPv4 routing table in the kernel's format (a header line, then
// one route per line: interface, destination, gateway, flags, ..., mask in hexadecimal).
// Lines that do not parse are skipped.
uint32_t FlagsFromRouteTable(std::string_view table);

// Reads the live routing table. False when it cannot be read; flags are then 0.
bool ReadDefaultRouteFlags(uint32_t& flags);
} // namespace Reachability

// 0 not reachable, 1 reachable over the carrier data network, 2 over a local network.
int OrvaneInternetReachability();
// Pins the answer above (0, 1 or 2; above 2 reads as 2) for a device without a network, a demo
// or a test; a negative value returns to the routing table.
void OrvaneSetInternetReachability(int reachability);
