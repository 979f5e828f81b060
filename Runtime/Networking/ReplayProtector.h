#pragma once
// Which recent packet ids of a connection have arrived, so a replayed packet is refused.
#include <cstdint>

namespace Zarnet
{
class ReplayProtector
{
public:
    void Reset() { m_Initialised = false; }
    void InitPacketId(uint16_t id)
    {
        m_Newest = id;
        m_Mask = 0xFFFFFFFFu;
        m_Initialised = true;
        m_Fresh = true;
    }

    // True for a replay; lost receives the number of ids skipped before this one.
    bool IsPacketReplayed(uint16_t id, uint32_t& lost)
    {
        lost = 0;
        if (!m_Initialised)
            return false;
        const uint16_t d = static_cast<uint16_t>(id - m_Newest);
        // The packet that completed the handshake is checked right after its id opened the
        // window; any later copy of the newest id is a replay.
        const bool fresh = m_Fresh;
        m_Fresh = false;
        if (d == 0)
            return !fresh;
        if (d < 0x8000)
        {
            // Newer. A jump beyond the mask keeps only the new id's bit; the ids between count
            // as lost.
            lost = d - 1u;
            m_Mask = d < 32 ? (m_Mask << d) | 1u : 1u;
            m_Newest = id;
            return false;
        }
        const uint16_t behind = static_cast<uint16_t>(m_Newest - id);
        if (behind < 32)
            return (m_Mask >> behind & 1u) != 0;
        return false;
    }

    uint16_t GetNewest() const { return m_Newest; }
    uint32_t GetMask() const { return m_Mask; }

private:
    uint32_t m_Mask = 0;
    uint16_t m_Newest = 0;
    bool m_Initialised = false;
    bool m_Fresh = false;
};
} // namespace Zarnet
