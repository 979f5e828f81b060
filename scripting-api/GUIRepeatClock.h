#pragma once
// The clock that times held GUI controls (scroll-bar arrows, slider troughs). Monotonic, so a
// change of the wall clock can neither freeze a held arrow nor make it race; tests replace it
// with a manual clock they advance themselves.
#include <chrono>

namespace OrvaneEngine
{
using GUIRepeatTime = std::chrono::steady_clock::time_point;

class GUIRepeatClock
{
public:
    GUIRepeatClock() = delete;

    static GUIRepeatTime Now();

    // Tests: from now on Now() answers a manual time that only Advance moves.
    static void UseManualForTests();
    static void AdvanceForTests(std::chrono::milliseconds step);
    static void ResetForTests();
};
} // namespace OrvaneEngine
