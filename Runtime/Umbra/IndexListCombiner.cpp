/*
 * Keeps one bit per possible index, so that appending to the caller's array skips duplicates
 * without searching it.
 */
#include "Runtime/Umbra/IndexListCombiner.h"

#include <algorithm>

IndexListCombiner::IndexListCombiner(int* indices, int count, int capacity, int bitCount)
    : m_Bits(kMemTempAlloc), m_Indices(indices), m_Count(std::clamp(count, 0, std::max(capacity, 0))),
      m_Capacity(std::max(capacity, 0)), m_BitCount(std::max(bitCount, 0))
{
    m_Bits.resize_initialized((static_cast<size_t>(m_BitCount) + 31) / 32, 0u);
    for (int i = 0; i < m_Count; ++i)
        TestAndMark(m_Indices[i]);
}

bool IndexListCombiner::TestAndMark(int index)
{
    // Out-of-range indices report as already marked, which makes Add skip them.
    if (index < 0 || index >= m_BitCount)
        return true;
    uint32_t& word = m_Bits[static_cast<size_t>(index) >> 5];
    const uint32_t bit = 1u << (index & 31);
    const bool marked = (word & bit) != 0;
    word |= bit;
    return marked;
}

void IndexListCombiner::Add(const int* indices, int count)
{
    // Capacity is tested before marking, so an index that finds no room stays unmarked.
    for (int i = 0; i < count && m_Count < m_Capacity; ++i)
        if (!TestAndMark(indices[i]))
            m_Indices[m_Count++] = indices[i];
}
