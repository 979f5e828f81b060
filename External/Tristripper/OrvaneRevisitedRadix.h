#pragma once
// A least-significant-byte-first radix sort of 32-bit keys that returns a permutation. The
// ranks of one call are the starting order of the next call of the same size, so consecutive
// calls sort by several keys, the last call's key being the most significant.
#include <cstdint>
#include <vector>

class RadixSorter
{
public:
    RadixSorter& Sort(const uint32_t* input, uint32_t count, bool signedValues = true);
    const uint32_t* GetRanks() const { return m_Ranks; }

private:
    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offset[256];
    uint32_t m_CurrentSize = 0;
    uint32_t m_LastCount = 0;
    std::vector<uint32_t> m_Buffer1;
    std::vector<uint32_t> m_Buffer2;
    uint32_t* m_Ranks = nullptr;
    uint32_t* m_Ranks2 = nullptr;
};
