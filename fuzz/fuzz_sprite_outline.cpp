// Sprite outlines are traced from texture pixels that bundles carry, and tessellated from outlines
// that assets and scripts hand in: any alpha block and any outline points (NaN, infinities, huge
// values) yield paths inside the block and a mesh whose indices name its vertices.
#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace SpriteOutlineFuzz
{
void CheckMesh(const SpriteMeshGenerator& generator)
{
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    generator.Decompose(vertices, indices, true);
    if (indices.size() % 3 != 0)
        __builtin_trap();
    for (uint16_t index : indices)
        if (index >= vertices.size())
            __builtin_trap();
}
} // namespace SpriteOutlineFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SpriteOutlineFuzz;
    if (size < 6)
        return 0;
    const uint8_t kind = data[0];
    if (kind & 1)
    {
        // Caller outlines: up to four paths of raw floats.
        SpriteMeshGenerator generator;
        const int paths = 1 + (data[1] & 3);
        size_t at = 2;
        for (int p = 0; p < paths && at < size; ++p)
        {
            const size_t wanted = data[at++] % 64;
            const size_t count = std::min<size_t>(wanted, (size - at) / 8);
            SpriteMeshGenerator::path path;
            for (size_t i = 0; i < count; ++i, at += 8)
            {
                float xy[2];
                std::memcpy(xy, data + at, 8);
                path.m_Vertices.emplace_back(Vector2f(xy[0], xy[1]));
            }
            path.SetSizeUnOptimized(data[1] >> 2, data[1] >> 2);
            generator.GetPaths().push_back(path);
        }
        CheckMesh(generator);
        return 0;
    }

    // An alpha block: width and height up to 48, pixels from the rest (repeated as needed).
    const int width = data[1] % 49, height = data[2] % 49;
    const uint8_t tolerance = data[3];
    const unsigned extrude = data[4] % 34;
    const int mode = (kind >> 1) & 1;
    const float detail = ((kind >> 2) & 7) == 7 ? -1.0f : ((kind >> 2) & 7) / 6.0f;
    const bool holes = (kind >> 5) & 1;
    const float offset = (kind >> 6) & 1 ? 1.0f : 0.0f;
    data += 5;
    size -= 5;
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i].a = data[i % size];
    SpriteMeshGenerator generator;
    generator.MakeShape(pixels.data(), width, height, detail, tolerance, holes, extrude, offset, mode);
    Rectf bounds;
    if (generator.FindBounds(bounds) != !generator.GetPaths().empty())
        __builtin_trap();
    for (size_t i = 0; i < generator.GetPaths().size(); ++i)
    {
        const SpriteMeshGenerator::path& p = generator.GetPaths()[i];
        // Bounds are clamped to the block; tight outlines are clipped to them.
        if (p.m_MinX < 0 || p.m_MaxX > width || p.m_MinY < 0 || p.m_MaxY > height)
            __builtin_trap();
        for (const SpriteMeshGenerator::vertex& v : p.m_Vertices)
            if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y))
                __builtin_trap();
        generator.GetOptimizedPath(i);
    }
    CheckMesh(generator);
    return 0;
}
