#pragma once
// The one wall-clock limit a test may have: a guard against a hang, never a measure of speed.
// A wait for another thread, a socket or a peer steps until its condition holds and gives up
// only when it has not held for this long, so a slow or loaded machine takes longer but gets
// the same result. It is far above any wait's normal time (milliseconds to a few seconds
// under the sanitizers on two loaded cores) and below a shard's CTest time-out, so a hang fails
// the test that hung, with its own message.
#include <chrono>

namespace HangGuard
{
inline constexpr std::chrono::seconds kLimit{120};

// Runs step() until done() holds or the hang guard's time has passed; whether done() holds.
template<class Done, class Step>
bool StepUntil(Done&& done, Step&& step)
{
    const auto guard = std::chrono::steady_clock::now() + kLimit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > guard)
            return done();
        step();
    }
    return true;
}
} // namespace HangGuard
