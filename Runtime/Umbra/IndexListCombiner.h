#pragma once
// Merges index lists into one without duplicates: what several occlusion query jobs report
// becomes one visible set, the first occurrence of an index keeping its place and new
// indices appended in the order they are added. Indices outside [0, bitCount) are never
// written (a job cannot report an object the data does not have), and the list never grows
// past its capacity.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IndexListCombiner
{
public:
    // Marks the first count entries of indices, an array with room for capacity entries.
    IndexListCombiner(int* indices, int count, int capacity, int bitCount);

    void Add(const int* indices, int count);
    int GetCount() const { return m_Count; }

private:
    bool TestAndMark(int index);

    dynamic_array<uint32_t> m_Bits;
    int* m_Indices;
    int m_Count;
    int m_Capacity;
    int m_BitCount;
};
