/*
 * Sorts by moving ranks and leaves the keys in place. One scan fills the histograms for all four
 * bytes and tests whether the current ranks already order the keys. If they do not, up to four
 * stable passes move the ranks between two buffers, with m_Ranks left on the latest result.
 */
#include "External/Tristripper/OrvaneRevisitedRadix.h"

#include <cstring>
#include <utility>

RadixSorter& RadixSorter::Sort(const uint32_t* input, uint32_t count, bool signedValues)
{
    // No keys, and possibly no rank buffer yet.
    if (count == 0 || input == nullptr)
        return *this;
    if (count > m_CurrentSize || count != m_LastCount)
    {
        // Ranks of another size do not describe these keys; start from the identity.
        if (count > m_CurrentSize)
        {
            m_Buffer1.resize(count);
            m_Buffer2.resize(count);
            m_CurrentSize = count;
        }
        m_Ranks = m_Buffer1.data();
        m_Ranks2 = m_Buffer2.data();
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    m_LastCount = count;

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t v = input[i];
        m_Histogram[v & 0xFF]++;
        m_Histogram[256 + ((v >> 8) & 0xFF)]++;
        m_Histogram[512 + ((v >> 16) & 0xFF)]++;
        m_Histogram[768 + (v >> 24)]++;
        if (i > 0 && sorted)
        {
            // Keys are compared in the order left by the previous call. Equal keys count as
            // sorted, which preserves that order for chained sorts.
            const uint32_t a = input[m_Ranks[i - 1]], b = input[m_Ranks[i]];
            sorted = signedValues ? static_cast<int32_t>(a) <= static_cast<int32_t>(b) : a <= b;
        }
    }
    if (sorted)
        return *this;

    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* bins = m_Histogram + pass * 256;
        const int shift = pass * 8;
        // When one bin holds all the keys, this byte cannot change the order, and the first key's
        // bin is the one to test.
        if (bins[(input[0] >> shift) & 0xFF] == count)
            continue;
        if (pass == 3 && signedValues)
        {
            // Negative keys (top bins 128 to 255) come first.
            uint32_t negatives = 0;
            for (int b = 128; b < 256; ++b)
                negatives += bins[b];
            // With 2 keys in bin 255 and 3 in bin 0, bin 255 starts at slot 0, bin 0 at slot 2 and
            // bin 1 at slot 5.
            m_Offset[0] = negatives;
            for (int b = 1; b < 128; ++b)
                m_Offset[b] = m_Offset[b - 1] + bins[b - 1];
            m_Offset[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offset[b] = m_Offset[b - 1] + bins[b - 1];
        }
        else
        {
            m_Offset[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offset[b] = m_Offset[b - 1] + bins[b - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t id = m_Ranks[i];
            // Reading ids in rank order keeps equal bytes in their earlier order: from identity
            // ranks, keys {3, 1, 3} give {1, 0, 2}.
            m_Ranks2[m_Offset[(input[id] >> shift) & 0xFF]++] = id;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return *this;
}
