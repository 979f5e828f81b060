#include "Runtime/Terrain/PerlinNoise.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
// The reference permutation, twice in a row so that an index up to 511 needs no wrap.
constexpr int kPerlinPermutationBase[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PerlinPermutationTable
{
    int p[512];
    constexpr PerlinPermutationTable() : p()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPerlinPermutationBase[i & 255];
    }
};
constexpr PerlinPermutationTable kPerlinTable;

inline float PerlinFade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float PerlinLerp(float w, float m, float n)
{
    return m + w * (n - m);
}

// The gradient's choice of coordinates and signs made with masks on the bits: the hash is random,
// so a branch on it would be mispredicted half the time, four corners a call. A sign flip of the
// bits is exactly the negation, zeros' signs included.
inline float PerlinGrad(int hash, float p, float q)
{
    const uint32_t k = uint32_t(hash) & 15u;
    const uint32_t pb = std::bit_cast<uint32_t>(p);
    const uint32_t qb = std::bit_cast<uint32_t>(q);
    const uint32_t lowHalf = 0u - uint32_t(k < 8u);
    const uint32_t lowQuarter = 0u - uint32_t(k < 4u);
    const uint32_t twelveOrFourteen = 0u - uint32_t((k | 2u) == 14u);
    const uint32_t sb = ((pb & lowHalf) | (qb & ~lowHalf)) ^ ((k & 1u) << 31);
    const uint32_t tb = ((qb & lowQuarter) | (pb & twelveOrFourteen)) ^ ((k & 2u) << 30);
    return std::bit_cast<float>(sb) + std::bit_cast<float>(tb);
}

// The integer part of a non-negative coordinate, modulo 256 only as far as the hashes need it.
// A float at or beyond 2^31 is whole and would overflow an int: its low 8 bits come from the
// value taken modulo 256 in float, which is exact.
inline int PerlinCell(float v, float& fraction)
{
    if (!(v < 2147483648.0f))
    {
        fraction = 0.0f;
        if (std::isnan(v) || std::isinf(v))
        {
            fraction = v - v; // NaN through the arithmetic, as the plain cast path would give
            return 0;
        }
        return static_cast<int>(std::fmod(v, 256.0f));
    }
    const int whole = static_cast<int>(v);
    fraction = v - static_cast<float>(whole);
    return whole;
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    float fx = 0.0f;
    float fy = 0.0f;
    const int cellX = PerlinCell(x, fx);
    const int cellY = PerlinCell(y, fy);
    // fmin's result, a NaN fraction giving 1, without its library call.
    const float a = PerlinFade(fx < 1.0f ? fx : 1.0f);
    const float b = PerlinFade(fy < 1.0f ? fy : 1.0f);

    const int* P = kPerlinTable.p;
    const int i = cellX & 255;
    const int j = cellY & 255;
    const int A = P[i] + j;
    const int B = P[i + 1] + j;
    const float c00 = PerlinGrad(P[P[A]], fx, fy);
    const float c10 = PerlinGrad(P[P[B]], fx - 1.0f, fy);
    const float c01 = PerlinGrad(P[P[A + 1]], fx, fy - 1.0f);
    const float c11 = PerlinGrad(P[P[B + 1]], fx - 1.0f, fy - 1.0f);
    return PerlinLerp(b, PerlinLerp(a, c00, c10), PerlinLerp(a, c01, c11));
}
