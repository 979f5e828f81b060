// The receiving half of a connection's frame loop: headers deciphered exactly once (kept pending
// while the body is incomplete), bodies deciphered and dispatched, a budget of frames per call.
#pragma once

#include "game/Network/SocketStreams.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Network
{
class NetFrameReader
{
public:
    enum class Result
    {
        Drained,       // no whole frame left, or dispatching paused
        BudgetSpent,   // the budget ran out with frames still to try
        LostConnection // a header that cannot describe a frame
    };

    static constexpr int kInitialBudget = 12;
    static constexpr int kBudgetStep = 4;
    static constexpr int kMaxFrameLength = 32767;

    using Decipher = std::function<void(uint8_t* data, int length)>;
    // id, body, body buffer capacity, body length.
    using Dispatch = std::function<void(int16_t id, uint8_t* body, int capacity, int length)>;
    // Called once for every header deciphered (game-server checks and traffic counters).
    using HeaderSeen = std::function<void(int16_t id, int16_t length)>;

    // Dispatches up to the budget; the next call gets 4 more after a saturated call and 12 again
    // after any other stop. canProcess is tested before every frame.
    Result ReadFrames(SPacket::SocketInstance::SocketInputStream& in, const Decipher& decipher,
                      const Dispatch& dispatch, const std::function<bool()>& canProcess,
                      const HeaderSeen& headerSeen = nullptr);
    void ClearPendingHeader()
    {
        m_HasPendingHeader = false;
        m_PendingId = m_PendingLength = 0;
    }
    int Budget() const { return m_Budget; }

private:
    std::vector<uint8_t> m_Body = std::vector<uint8_t>(1024);
    // A flag of its own: id 0 is a valid id, so the header's values cannot mark it.
    bool m_HasPendingHeader = false;
    int16_t m_PendingId = 0;
    int16_t m_PendingLength = 0;
    int m_Budget = kInitialBudget;
};
} // namespace Network
