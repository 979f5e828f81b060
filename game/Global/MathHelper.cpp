/*
 * Compares floats, reads vectors from bracketed text and draws pseudo-random numbers from a state
 * of 32 words. Each draw, whole or fractional, goes through GenerateUint, which advances the state
 * once, so equal seeds and an equal order of calls give equal sequences. The instance behind
 * Random has no lock, and a draw by one user shifts the sequence for all others.
 */
#include "game/Global/MathHelper.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/PlatformNumbers.h"
#include "game/Global/TextSplit.h"

#include <cmath>

namespace
{
// The text without its brackets, in parts; at least count of them.
std::vector<std::string> BracketedParts(std::string text, size_t count)
{
    for (const char* bracket : {"(", ")"})
    {
        for (size_t at = text.find(bracket); at != std::string::npos; at = text.find(bracket, at))
            text.erase(at, 1);
    }
    std::vector<std::string> parts = SplitText(text, ',');
    // Surplus parts are ignored: "(1,2,3)" read as a Vector2 gives 1 and 2.
    if (parts.size() < count)
        throw System::IndexOutOfRangeException("Index was outside the bounds of the array.");
    return parts;
}

[[noreturn]] void DivideByZero()
{
    throw System::DivideByZeroException("Attempted to divide by zero.");
}
} // namespace

bool MathHelper::FloatEqual(float a, float b)
{
    const float difference = a - b;
    // The limit is so small that 1 and the next float above it count as different. NaN, and two
    // equal infinities, whose difference is NaN, compare as unequal.
    return std::fabs(difference) <= 1.401298e-45f;
}

MathHelper::Vector2 MathHelper::Vector2FromString(const std::string& text)
{
    const std::vector<std::string> parts = BracketedParts(text, 2);
    return Vector2(ParsePlatformSingle(parts[0]), ParsePlatformSingle(parts[1]));
}

MathHelper::Vector3 MathHelper::Vector3FromString(const std::string& text)
{
    const std::vector<std::string> parts = BracketedParts(text, 3);
    return Vector3(ParsePlatformSingle(parts[0]), ParsePlatformSingle(parts[1]), ParsePlatformSingle(parts[2]));
}

MathHelper::WELLRNG1024a& MathHelper::Random()
{
    static WELLRNG1024a shared;
    return shared;
}

MathHelper::WELLRNG1024a::WELLRNG1024a()
{
    std::vector<uint32_t> seed(32);
    for (uint32_t i = 0; i < 32; ++i)
    {
        // The clock is read again for every word.
        const uint64_t ticks = static_cast<uint64_t>(Base::TimeStamp::LocalNow().ticks);
        // The multiple of 100 keeps the words distinct even when the clock does not advance
        // between two reads.
        seed[i] = static_cast<uint32_t>(ticks) + i * 100u;
    }
    Seed(seed);
}

void MathHelper::WELLRNG1024a::Seed(const std::vector<uint32_t>& seed)
{
    if (seed.size() < 32)
        throw System::IndexOutOfRangeException("Index was outside the bounds of the array.");
    m_Index = 0;
    for (size_t i = 0; i < 32; ++i)
        m_State[i] = seed[i];
}

void MathHelper::WELLRNG1024a::Generate()
{
    // Must be read first: newV0 overwrites this same slot below.
    m_Z0 = VRm1();
    m_Z1 = Identity(V0()) ^ MAT0POS(8, VM1());
    m_Z2 = MAT0NEG(-19, VM2()) ^ MAT0NEG(-14, VM3());
    newV1() = m_Z1 ^ m_Z2;
    newV0() = MAT0NEG(-11, m_Z0) ^ MAT0NEG(-7, m_Z1) ^ MAT0NEG(-13, m_Z2);
    // Adding 31 modulo 32 steps back by one, from 0 to 31, so the word just stored through newV0
    // becomes the current one that GenerateUint returns.
    m_Index = (m_Index + 31) & 31;
}

uint32_t MathHelper::WELLRNG1024a::GenerateUint()
{
    Generate();
    return m_State[m_Index];
}

double MathHelper::WELLRNG1024a::GenerateDouble()
{
    // The factor is 2 to the power -32, so the result lies in 0 up to but excluding 1.
    return GenerateUint() * 2.32830643653869628906e-10;
}

int MathHelper::WELLRNG1024a::Range(int max)
{
    // The word is drawn before the division, as the runtime evaluates it.
    const uint32_t word = GenerateUint();
    if (max == 0)
        DivideByZero();
    // Widening to 64 bits keeps large words positive: 4294967295 modulo 10 is 5, where a 32-bit
    // signed word would give -1.
    return static_cast<int>(static_cast<int64_t>(word) % static_cast<int64_t>(max));
}

int MathHelper::WELLRNG1024a::Range(int min, int max)
{
    // The span wraps at 32 bits, as the runtime's unchecked subtraction does.
    const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min));
    const uint32_t word = GenerateUint();
    if (span == 0)
        DivideByZero();
    const int64_t offset = static_cast<int64_t>(word) % static_cast<int64_t>(span);
    // With min = 5 and max = 8 the span is 3; the word 10 leaves 1, so the result is 6 and max
    // itself is not reached.
    return static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(offset));
}

float MathHelper::WELLRNG1024a::Range(float max)
{
    // Rounding to float can turn the largest draws into exactly 1, so max itself can be returned.
    return static_cast<float>(GenerateDouble()) * max;
}

float MathHelper::WELLRNG1024a::Range(float min, float max)
{
    return min + static_cast<float>(GenerateDouble()) * (max - min);
}
