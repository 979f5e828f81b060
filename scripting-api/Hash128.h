#pragma once
// Hash128: the 128-bit version hash of bundles and cached downloads, four 32-bit words (the
// layout of the engine's Hash128); all zero is "not valid". Text: 32 lowercase hex digits of
// the bytes in memory order.
#include <cstdint>
#include <string>
#include <string_view>

namespace OrvaneEngine
{
// Aligned as the native hash, whose words are also read 64 bits at a time.
struct alignas(8) Hash128
{
    uint32_t m_u32_0 = 0;
    uint32_t m_u32_1 = 0;
    uint32_t m_u32_2 = 0;
    uint32_t m_u32_3 = 0;

    constexpr Hash128() = default;
    constexpr Hash128(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2, uint32_t u32_3)
        : m_u32_0(u32_0), m_u32_1(u32_1), m_u32_2(u32_2), m_u32_3(u32_3)
    {
    }

    bool get_isValid() const { return m_u32_0 != 0 || m_u32_1 != 0 || m_u32_2 != 0 || m_u32_3 != 0; }
    std::string ToString() const { return Internal_Hash128ToString(m_u32_0, m_u32_1, m_u32_2, m_u32_3); }
    // Never fails: non-hex characters count as 0, a short text leaves zero bytes.
    static Hash128 Parse(std::string_view hashString);
    int GetHashCode() const { return static_cast<int>(m_u32_0 ^ m_u32_1 ^ m_u32_2 ^ m_u32_3); }
    bool Equals(const Hash128& other) const;

    static std::string Internal_Hash128ToString(uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3);
    static void INTERNAL_CALL_Parse(std::string_view hashString, Hash128& value);
    static void Register();
};

inline bool operator==(const Hash128& a, const Hash128& b)
{
    return a.m_u32_0 == b.m_u32_0 && a.m_u32_1 == b.m_u32_1 && a.m_u32_2 == b.m_u32_2 && a.m_u32_3 == b.m_u32_3;
}
inline bool operator!=(const Hash128& a, const Hash128& b)
{
    return !(a == b);
}
inline bool Hash128::Equals(const Hash128& other) const
{
    return *this == other;
}
} // namespace OrvaneEngine
