// Float comparisons, vector conversions and text forms, and the seedable WELL-1024a generator
// (Panneton, L'Ecuyer and Matsumoto) with one shared clock-seeded instance.
#pragma once

#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class MathHelper
{
public:
    using Vector2 = OrvaneEngine::Vector2;
    using Vector3 = OrvaneEngine::Vector3;

    static constexpr float MaxFloat = 3.40282347e38f;
    static inline const float MinFloat = std::bit_cast<float>(0x007FFFFDu);

    // |a − b| at most the smallest positive float, the difference rounded to float first.
    static bool FloatEqual(float a, float b);
    static bool IsFloatZero(float x) { return FloatEqual(x, 0.0f); }
    static Vector2 Vec2FromVec3(const Vector3& v) { return Vector2(v.x, v.y); }
    static Vector3 Vec3FromVec2(const Vector2& v) { return Vector3(v.x, v.y, 0.0f); }
    static Vector3 Vec3DepthMinusOne(const Vector3& v) { return Vector3(v.x, v.y, v.z - 1.0f); }
    // "(x, y)" and "(x, y, z)": the brackets removed, the parts parsed; fewer parts raise
    // System::IndexOutOfRangeException, a part that is no number System::FormatException.
    static Vector2 Vector2FromString(const std::string& text);
    static Vector3 Vector3FromString(const std::string& text);

    class WELLRNG1024a
    {
    public:
        // Seeded from the clock.
        WELLRNG1024a();
        // At least 32 words (fewer raise System::IndexOutOfRangeException); extra ones are
        // ignored.
        explicit WELLRNG1024a(const std::vector<uint32_t>& seed) { Seed(seed); }

        void Seed(const std::vector<uint32_t>& seed);
        void Generate();
        uint32_t GenerateUint();
        double GenerateDouble();
        float GenerateFloat() { return static_cast<float>(GenerateDouble()); }
        float value() { return GenerateFloat(); }
        // The next word modulo the span; an empty span raises System::DivideByZeroException.
        int Range(int max);
        int Range(int min, int max);
        float Range(float max);
        float Range(float min, float max);

        static uint32_t Identity(uint32_t v) { return v; }
        static uint32_t MAT0POS(int t, uint32_t v) { return v ^ (v >> t); }
        static uint32_t MAT0NEG(int t, uint32_t v) { return v ^ (v << -t); }
        uint32_t V0() const { return m_State[m_Index]; }
        uint32_t VM1() const { return m_State[(m_Index + 3) & 31]; }
        uint32_t VM2() const { return m_State[(m_Index + 24) & 31]; }
        uint32_t VM3() const { return m_State[(m_Index + 10) & 31]; }
        uint32_t VRm1() const { return m_State[(m_Index + 31) & 31]; }
        uint32_t& newV0() { return m_State[(m_Index + 31) & 31]; }
        uint32_t& newV1() { return m_State[m_Index]; }

    private:
        std::array<uint32_t, 32> m_State{};
        int m_Index = 0;
        uint32_t m_Z0 = 0, m_Z1 = 0, m_Z2 = 0;
    };

    static WELLRNG1024a& Random();
};
