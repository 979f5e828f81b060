#include "game/GameLogic/GameClock.h"

#include <chrono>

namespace GameLogic
{
namespace
{
float s_FixedTime = -1.0f;
}

float GameTimeNow()
{
    if (s_FixedTime >= 0.0f)
        return s_FixedTime;
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void SetGameTimeForTests(float seconds)
{
    s_FixedTime = seconds;
}
} // namespace GameLogic
