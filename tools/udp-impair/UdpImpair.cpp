#include "tools/udp-impair/UdpImpair.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace UdpImpair
{
namespace
{
bool ParseProbability(const char* text, double& out)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(value >= 0.0 && value <= 1.0))
        return false;
    out = value;
    return true;
}
} // namespace

bool ParseArguments(int argc, const char* const* argv, PeerKit::SystemAddress& listen, PeerKit::SystemAddress& to,
                    Options& options, std::string& error)
{
    bool haveListen = false, haveTo = false, haveSeed = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (i + 1 >= argc)
        {
            error = name + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--listen")
            ok = haveListen = listen.FromString(value);
        else if (name == "--to")
            ok = haveTo = to.FromString(value);
        else if (name == "--seed")
        {
            char* end = nullptr;
            const unsigned long seed = std::strtoul(value, &end, 10);
            ok = haveSeed = end != value && *end == '\0' && seed <= 0xFFFFFFFFul;
            options.seed = static_cast<uint32_t>(seed);
        }
        else if (name == "--drop")
            ok = ParseProbability(value, options.drop);
        else if (name == "--dup")
            ok = ParseProbability(value, options.duplicate);
        else if (name == "--reorder")
            ok = ParseProbability(value, options.reorder);
        else if (name == "--truncate")
            ok = ParseProbability(value, options.truncate);
        else if (name == "--flip")
            ok = ParseProbability(value, options.flip);
        else if (name == "--delay")
        {
            char* end = nullptr;
            const unsigned long low = std::strtoul(value, &end, 10);
            ok = end != value && *end == '-';
            if (ok)
            {
                const char* second = end + 1;
                const unsigned long high = std::strtoul(second, &end, 10);
                ok = end != second && *end == '\0' && low <= high && high <= 60000;
                options.delayMin = low;
                options.delayMax = high;
            }
        }
        else
        {
            error = "unknown argument " + name;
            return false;
        }
        if (!ok)
        {
            error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    if (!haveListen || !haveTo || !haveSeed)
    {
        error = "--listen, --to and --seed are required";
        return false;
    }
    return true;
}

bool Relay::Start(const PeerKit::SystemAddress& listen, const PeerKit::SystemAddress& to, const Options& options)
{
    m_To = to;
    m_Options = options;
    m_Random.seed(options.seed);
    return m_Listen.Bind(listen.ToString(false).c_str(), listen.port);
}

std::vector<int> Relay::Descriptors() const
{
    std::vector<int> descriptors{m_Listen.GetDescriptor()};
    for (const auto& entry : m_Upstream)
        descriptors.push_back(entry.second->GetDescriptor());
    return descriptors;
}

bool Relay::Chance(double p)
{
    if (p <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_Random) < p;
}

void Relay::Pass(std::vector<uint8_t> bytes, PeerKit::DatagramSocket* via, const PeerKit::SystemAddress& to,
                 PeerKit::Time now, int direction)
{
    if (Chance(m_Options.drop))
    {
        ++m_Dropped;
        return;
    }
    if (!bytes.empty() && Chance(m_Options.truncate))
        bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(m_Random));
    if (!bytes.empty() && Chance(m_Options.flip))
    {
        const size_t bit = std::uniform_int_distribution<size_t>(0, bytes.size() * 8 - 1)(m_Random);
        bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    const int copies = Chance(m_Options.duplicate) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy)
    {
        Held held;
        held.bytes = bytes;
        held.via = via;
        held.to = to;
        held.due = now;
        if (m_Options.delayMax > 0)
            held.due += std::uniform_int_distribution<PeerKit::Time>(m_Options.delayMin, m_Options.delayMax)(m_Random);
        if (m_Reordered[direction] == nullptr && Chance(m_Options.reorder))
        {
            m_Reordered[direction] = std::make_unique<Held>(std::move(held));
            continue;
        }
        m_Delayed.push_back(std::move(held));
        // The one held back goes right after the datagram that overtook it.
        if (m_Reordered[direction] != nullptr)
        {
            m_Reordered[direction]->due = std::max(m_Reordered[direction]->due, m_Delayed.back().due);
            m_Delayed.push_back(std::move(*m_Reordered[direction]));
            m_Reordered[direction].reset();
        }
    }
}

void Relay::Step(PeerKit::Time now)
{
    uint8_t buffer[65536];
    PeerKit::SystemAddress from;
    for (int i = 0; i < 4096; ++i)
    {
        const int received = m_Listen.ReceiveFrom(buffer, sizeof(buffer), from);
        if (received <= 0)
            break;
        auto& upstream = m_Upstream[from];
        if (upstream == nullptr)
        {
            upstream = std::make_unique<PeerKit::DatagramSocket>();
            if (!upstream->Bind(m_Listen.GetBoundAddress().ToString(false).c_str(), 0))
            {
                m_Upstream.erase(from);
                continue;
            }
        }
        Pass(std::vector<uint8_t>(buffer, buffer + received), upstream.get(), m_To, now, 0);
    }
    for (auto& [sender, upstream] : m_Upstream)
    {
        for (int i = 0; i < 4096; ++i)
        {
            const int received = upstream->ReceiveFrom(buffer, sizeof(buffer), from);
            if (received <= 0)
                break;
            if (from != m_To)
                continue; // only the target's answers go back
            Pass(std::vector<uint8_t>(buffer, buffer + received), &m_Listen, sender, now, 1);
        }
    }
    // Due datagrams go out in the order they were queued.
    std::vector<Held> later;
    for (Held& held : m_Delayed)
    {
        if (held.due > now)
        {
            later.push_back(std::move(held));
            continue;
        }
        if (held.via->SendTo(held.bytes.data(), held.bytes.size(), held.to))
            ++m_Forwarded;
    }
    m_Delayed = std::move(later);
}
} // namespace UdpImpair
