#pragma once
// The position folds' four accumulator pairs, shared by the mesh's folds and the combiner's
// fold during a copying move, so that every road joins them in one order and the box has the
// same bits (which zero of two signs a corner keeps depends on that order).
#if defined(__SSE2__)
#include <emmintrin.h>

// The four accumulator pairs of a fold joined into the box's corners.
inline void StoreFoldedBox(const __m128 mn[4], const __m128 mx[4], float lo[3], float hi[3])
{
    const __m128 lo4 = _mm_min_ps(_mm_min_ps(mn[0], mn[1]), _mm_min_ps(mn[2], mn[3]));
    const __m128 hi4 = _mm_max_ps(_mm_max_ps(mx[0], mx[1]), _mm_max_ps(mx[2], mx[3]));
    float a[4], b[4];
    _mm_storeu_ps(a, lo4);
    _mm_storeu_ps(b, hi4);
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = a[k];
        hi[k] = b[k];
    }
}
#endif
