#pragma once
// Float to 16-bit half conversion by two tables indexed by the float's biased exponent byte:
// a base value and a mantissa shift. The mantissa is truncated, never rounded; exponents below
// -24 flush to zero, -24 to -15 give denormals, above 15 infinity, and NaN keeps the top
// mantissa bits.
#include <atomic>
#include <cstdint>
#include <cstring>

class FloatToHalfConverter
{
public:
    // The tables are built at compile time, so conversions never race with a lazy fill.
    constexpr FloatToHalfConverter() : m_ExponentTable(), m_MantissaShift(), m_IsInitialized(1)
    {
        FillTables(m_ExponentTable, m_MantissaShift);
    }

    // Fills the tables and sets the ready flag. Idempotent: the values depend on nothing.
    void InitializePrecomputeTables();
    bool IsInitialized() const { return m_IsInitialized.load(std::memory_order_acquire) != 0; }

    void Convert(const float& f, uint16_t& out)
    {
        if (!IsInitialized())
            InitializePrecomputeTables();
        out = ConvertWithTables(f);
    }
    void Convert(int count, const float* in, uint16_t* out)
    {
        if (!IsInitialized())
            InitializePrecomputeTables();
        for (int i = 0; i < count; ++i)
            out[i] = ConvertWithTables(in[i]);
    }

    // Clears the tables and the flag so that a test sees the lazy fill. Not thread-safe.
    void ResetForTests();

private:
    uint16_t ConvertWithTables(float f) const
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        uint32_t exponent = (bits >> 23) & 0xFF;
        uint32_t half =
            ((bits >> 16) & 0x8000u) | m_ExponentTable[exponent] | ((bits & 0x007FFFFFu) >> m_MantissaShift[exponent]);
        return static_cast<uint16_t>(half);
    }

    static constexpr void FillTables(uint16_t (&base)[256], uint8_t (&shift)[256])
    {
        for (int e = 0; e < 256; ++e)
        {
            int i = e - 127;
            if (i < -24)
            {
                base[e] = 0;
                shift[e] = 24;
            }
            else if (i < -14)
            {
                base[e] = static_cast<uint16_t>(0x0400 >> (-i - 14));
                shift[e] = static_cast<uint8_t>(-i - 1);
            }
            else if (i <= 15)
            {
                base[e] = static_cast<uint16_t>((i + 15) << 10);
                shift[e] = 13;
            }
            else
            {
                base[e] = 0x7C00;
                shift[e] = i < 128 ? 24 : 13;
            }
        }
    }

    uint16_t m_ExponentTable[256];
    uint8_t m_MantissaShift[256];
    std::atomic<uint8_t> m_IsInitialized;
};

// The shared converter.
extern FloatToHalfConverter g_FloatToHalf;

inline uint16_t FloatToHalf(float f)
{
    uint16_t h;
    g_FloatToHalf.Convert(f, h);
    return h;
}

// Exact: every half is a float.
float HalfToFloat(uint16_t h);
