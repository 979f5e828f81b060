// The F16C instructions, compiled alone with -mf16c so that nothing else assumes them.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

void ConvertFloatsToHalvesF16C(const float* in, uint16_t* out, size_t count)
{
    for (size_t i = 0; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT));
}

void ConvertHalvesToFloatsF16C(const uint16_t* in, float* out, size_t count)
{
    for (size_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
}
