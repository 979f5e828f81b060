#include "Runtime/Networking/ZarnetClock.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include <atomic>
#include <mutex>
#include <sys/random.h>

namespace Zarnet
{
uint32_t GetCurrentTimeStamp()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0));
}

double GetCurrentTimeStampDouble()
{
    return GetTimeSinceStartup() * 1000.0;
}

namespace
{
struct XorShift128
{
    uint32_t x, y, z, w;
};

XorShift128& Generator()
{
    static XorShift128 state = []
    {
        XorShift128 s{};
        // A zero state would stay zero; getrandom never fails for 16 bytes once the pool is up,
        // and the constants only guard against a refused call.
        if (getrandom(&s, sizeof(s), 0) != static_cast<ssize_t>(sizeof(s)) || (s.x | s.y | s.z | s.w) == 0)
            s = {123456789u, 362436069u, 521288629u, 88675123u};
        return s;
    }();
    return state;
}

std::mutex& GeneratorLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

uint32_t GetRand()
{
    // Both threads draw (the user side for instance numbers, the reactor for sessions), rarely.
    std::lock_guard<std::mutex> guard(GeneratorLock());
    XorShift128& s = Generator();
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

uint32_t GetRandNotZero()
{
    return GetRand() | 1u;
}
} // namespace Zarnet
