#pragma once
// FloatConversion: a float or double from the integer of the same bits (NaN payloads kept).
#include <bit>
#include <cstdint>

namespace OrvaneEngine::Networking
{
struct FloatConversion
{
    static float ToSingle(uint32_t value) { return std::bit_cast<float>(value); }
    static double ToDouble(uint64_t value) { return std::bit_cast<double>(value); }
};
} // namespace OrvaneEngine::Networking
