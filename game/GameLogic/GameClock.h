#pragma once
// The game session's clock: seconds since the first call. The engine's frame clock takes its
// place once the game runs inside the engine; tests set the time by hand.
namespace GameLogic
{
float GameTimeNow();
// Fixes the clock at the given value (tests); a negative value returns to the real clock.
void SetGameTimeForTests(float seconds);
} // namespace GameLogic
