/*
 * Holds its words by value and owns no memory, so copying a set copies all its keywords. Nothing
 * checks a keyword number: callers must pass 0 to 127, or the word index leaves the array.
 */
#pragma once
// A set of shader keywords: 128 bits, keyword k being bit (k mod 32) of word (k div 32).
#include <cstdint>

struct ShaderKeywordSet
{
    enum
    {
        kMaxShaderKeywords = 128,
        kWordCount = 4,
    };

    uint32_t m_Bits[kWordCount] = {};

    // Keyword 37 has word index 37 >> 5 = 1 and bit index 37 & 31 = 5, so it sets 0x20 in
    // m_Bits[1].
    void Enable(int keyword) { m_Bits[keyword >> 5] |= 1u << (keyword & 31); }
    void Disable(int keyword) { m_Bits[keyword >> 5] &= ~(1u << (keyword & 31)); }
    bool IsEnabled(int keyword) const { return (m_Bits[keyword >> 5] >> (keyword & 31)) & 1u; }
    void Reset()
    {
        for (uint32_t& word : m_Bits)
            word = 0;
    }
    bool IsEmpty() const { return (m_Bits[0] | m_Bits[1] | m_Bits[2] | m_Bits[3]) == 0; }
    int CountEnabled() const
    {
        return __builtin_popcount(m_Bits[0]) + __builtin_popcount(m_Bits[1]) + __builtin_popcount(m_Bits[2]) +
               __builtin_popcount(m_Bits[3]);
    }

    bool operator==(const ShaderKeywordSet& o) const
    {
        return m_Bits[0] == o.m_Bits[0] && m_Bits[1] == o.m_Bits[1] && m_Bits[2] == o.m_Bits[2] &&
               m_Bits[3] == o.m_Bits[3];
    }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }
};
static_assert(sizeof(ShaderKeywordSet) == 16, "four 32-bit words");
