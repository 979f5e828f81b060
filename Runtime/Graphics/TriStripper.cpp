/*
 * Converts between triangle lists and triangle strips. Stripify hands the list to the Striper
 * library and copies out the first strip it returns. In the other direction the Destripify
 * overloads share one writing template that drops degenerate triangles by the same test
 * CountTrianglesInStrip uses, so the vector overloads grow their output by exactly what gets
 * written.
 */
#include "Runtime/Graphics/TriStripper.h"

#include "External/Tristripper/Striper.h"

#include <cstring>

bool Stripify(const uint32_t* indices, uint32_t count, std::vector<uint32_t>& out)
{
    out.clear();
    // One or two indices make no face: nothing to build.
    if (count < 3 || indices == nullptr)
        return false;
    STRIPERCREATE create;
    create.DFaces = count / 3;
    create.DFaces32 = indices;
    Striper striper;
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result) || result.StripRuns == nullptr)
        return false;
    const uint32_t length = result.StripLengths[0];
    // A buffer of another capacity is dropped first, so the reserve below starts from an empty
    // vector and the memory of a longer earlier strip is not kept.
    if (out.capacity() != length)
        std::vector<uint32_t>().swap(out);
    out.reserve(length);
    out.assign(result.StripRuns, result.StripRuns + length);
    return true;
}

namespace
{
bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || a == c || b == c;
}

template<class Index>
uint32_t WriteTriangles(const uint16_t* strip, uint32_t count, Index* out, uint32_t outCount)
{
    uint32_t written = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
    {
        const uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        // A triangle that no longer fits whole is left out, so nothing is written past outCount.
        if (IsDegenerate(a, b, c) || written + 3 > outCount)
            continue;
        // Parity comes from the position in the strip, not from the triangles written, so skipped
        // ones do not flip the winding: 0 1 2 3 gives (0,1,2) and (2,1,3).
        const bool odd = (i & 1) != 0;
        out[written++] = odd ? b : a;
        out[written++] = odd ? a : b;
        out[written++] = c;
    }
    return written;
}

template<class Index>
void AppendTriangles(const uint16_t* strip, uint32_t count, std::vector<Index>& out)
{
    const size_t before = out.size();
    const uint32_t added = static_cast<uint32_t>(CountTrianglesInStrip(strip, count)) * 3;
    out.resize(before + added);
    if (added > 0)
        WriteTriangles(strip, count, out.data() + before, added);
}
} // namespace

int CountTrianglesInStrip(const uint16_t* strip, uint32_t count)
{
    int n = 0;
    for (uint32_t i = 0; i + 2 < count; ++i)
        n += IsDegenerate(strip[i], strip[i + 1], strip[i + 2]) ? 0 : 1;
    return n;
}

void Destripify(const uint16_t* strip, uint32_t count, std::vector<uint16_t>& out)
{
    AppendTriangles(strip, count, out);
}

void Destripify(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& out)
{
    AppendTriangles(strip, count, out);
}

void Destripify(const uint16_t* strip, uint32_t count, uint16_t* out, uint32_t outCount)
{
    WriteTriangles(strip, count, out, outCount);
}

void Destripify(const uint16_t* strip, uint32_t count, uint32_t* out, uint32_t outCount)
{
    WriteTriangles(strip, count, out, outCount);
}
