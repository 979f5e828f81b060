/*
 * Answers whether the internet can be reached by looking for a usable default route in the
 * kernel's IPv4 table. A pinned value, when set, is returned before the table is read.
 */
#include "Platform/Reachability/Reachability.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace Reachability
{
namespace
{
constexpr uint32_t kRouteUp = 0x1;

// The whole field must be hexadecimal: "0000000G" stops at the G and fails, as do an empty field
// and a value above 32 bits.
bool ParseHex(std::string_view field, uint32_t& value)
{
    if (field.empty())
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size();
}

// Splits on blanks and tabs; returns false when the line has fewer than count fields.
template<size_t N>
bool Fields(std::string_view line, std::string_view (&fields)[N], size_t count)
{
    // The fields are views into the line, so they live only as long as its text. The count must
    // not exceed N; extra fields on the line are ignored.
    size_t found = 0;
    size_t at = 0;
    while (found < count)
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            return false;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        fields[found++] = line.substr(start, at - start);
    }
    return true;
}
} // namespace

uint32_t FlagsFromRouteTable(std::string_view table)
{
    bool header = true;
    while (!table.empty())
    {
        const size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        // A last line without a newline is still handled, and then leaves the table empty to end
        // the loop.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (header)
        {
            header = false;
            continue;
        }
        // Interface, destination, gateway, flags, references, use, metric, mask.
        std::string_view fields[8];
        uint32_t destination = 0, routeFlags = 0, mask = 0;
        if (!Fields(line, fields, 8) || !ParseHex(fields[1], destination) || !ParseHex(fields[3], routeFlags) ||
            !ParseHex(fields[7], mask))
            continue;
        // A default route has both destination and mask zero. It must also be up and not on
        // loopback: flags 0003 contain the up bit, 0002 do not.
        if (destination == 0 && mask == 0 && (routeFlags & kRouteUp) != 0 && fields[0] != "lo")
            return kReachable;
    }
    return 0;
}

bool ReadDefaultRouteFlags(uint32_t& flags)
{
    flags = 0;
    std::ifstream file("/proc/net/route");
    if (!file)
        return false;
    const std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    flags = FlagsFromRouteTable(table);
    return true;
}
} // namespace Reachability

namespace
{
// -1: no override, the routing table answers.
std::atomic<int> s_ReachabilityOverride{-1};
} // namespace

void OrvaneSetInternetReachability(int reachability)
{
    // Negative values all become -1 and large ones are capped, so 7 is stored as 2.
    s_ReachabilityOverride.store(reachability < 0 ? -1 : std::min(reachability, 2));
}

int OrvaneInternetReachability()
{
    // Loaded once, so the value tested is the value returned even if another thread changes the
    // pin.
    const int forced = s_ReachabilityOverride.load();
    if (forced >= 0)
        return forced;
    uint32_t flags = 0;
    if (!Reachability::ReadDefaultRouteFlags(flags) || (flags & Reachability::kReachable) == 0)
        return 0;
    // The route table yields only kReachable or nothing, so without a pin the result is 2 or 0.
    if ((flags & Reachability::kConnectionRequired) != 0 && (flags & Reachability::kIsWWAN) == 0)
        return 0;
    return (flags & Reachability::kIsWWAN) != 0 ? 1 : 2;
}
