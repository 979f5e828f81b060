#pragma once
// Test helper: a cheap, reproducible sequence of numbers for tests that build many elements
// (boxes, depths, sizes) from one seed. A 32-bit linear congruential step; a draw is the high
// 24 bits of the new state, since the low bits of such a step repeat with short periods. Tests
// that count what their generated content does (batches, overlaps, frames) depend on these
// exact values, so the step and the draw stay as they are.
#include <cstdint>

class TestSequence
{
public:
    explicit TestSequence(uint32_t seed) : m_State(seed) {}

    uint32_t operator()()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return m_State >> 8;
    }

private:
    uint32_t m_State;
};
