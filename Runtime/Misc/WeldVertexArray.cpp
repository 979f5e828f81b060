/*
 * Merges vertices with equal positions, and for skinned meshes matching influences, then rewrites
 * the indices to the vertices that remain. Input is validated before anything is written. A single
 * pass then looks each vertex up in a hash table of those already kept and packs new ones to the
 * front of the same arrays. The remap gives the new index of each old vertex and is complete even
 * when nothing merged.
 */
#include "Runtime/Misc/WeldVertexArray.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
// A uint16_t has 65536 values, so the last vertex allowed has index 65535.
constexpr size_t kMaxWeldVertices = 65536;
constexpr float kWeldWeightTolerance = 0.000001f;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The sign bit is dropped (masked to 31 bits) so that 0 and -0 share a bucket.
uint32_t WeldBucket(const Vector3f& v, uint32_t mask)
{
    // Unsigned arithmetic wraps, so a flipped sign bit in any component can change only bit 31 of
    // the sum, which the mask removes.
    uint32_t h = (FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z)) & 0x7FFFFFFFu;
    h = h ^ (h >> 12) ^ (h >> 22);
    return h & mask;
}

bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int k = 0; k < 4; ++k)
    {
        // The comparison is with the kept vertex, so small differences do not add up: after 0.5, a
        // weight of 0.5000008 merges, but 0.5000016 is too far from 0.5.
        if (std::fabs(a.weight[k] - b.weight[k]) > kWeldWeightTolerance || a.boneIndex[k] != b.boneIndex[k])
            return false;
    }
    return true;
}
} // namespace

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& influences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t count = vertices.size();
    const bool skinned = !influences.empty();
    if (count > kMaxWeldVertices || (skinned && influences.size() != count))
    {
        ErrorString(Format("WeldVertexArray: %u vertices with %u influences cannot be welded",
                           static_cast<unsigned>(count), static_cast<unsigned>(influences.size()))
                        .c_str());
        return false;
    }
    // Checking all indices first leaves every array untouched on refusal and keeps the remap
    // lookup at the end in range.
    for (uint16_t index : indices)
    {
        if (index >= count)
        {
            ErrorString(Format("WeldVertexArray: index %u is not below the vertex count %u", index,
                               static_cast<unsigned>(count))
                            .c_str());
            return false;
        }
    }

    remap.resize_uninitialized(count);
    // A power of two lets a mask pick the bucket: 5 vertices give 8 buckets and mask 7, none give
    // 1 bucket and mask 0.
    size_t bucketCount = 1;
    while (bucketCount < count)
        bucketCount <<= 1;
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    // One temporary block: the buckets, then one chain link per kept vertex.
    dynamic_array<int> table(kMemTempAlloc);
    table.resize_uninitialized(bucketCount + count);
    int* buckets = table.data();
    int* next = table.data() + bucketCount;
    // Only the buckets need a start value; a chain link is written before its bucket refers to it.
    std::fill(buckets, buckets + bucketCount, -1);

    Vector3f* v = vertices.data();
    BoneInfluence* w = influences.data();
    size_t kept = 0;
    for (size_t j = 0; j < count; ++j)
    {
        const Vector3f position = v[j];
        const uint32_t bucket = WeldBucket(position, mask);
        int match = -1;
        for (int o = buckets[bucket]; o != -1; o = next[o])
        {
            if (v[o].x == position.x && v[o].y == position.y && v[o].z == position.z &&
                (!skinned || SameInfluence(w[o], w[j])))
            {
                match = o;
                break;
            }
        }
        if (match != -1)
        {
            remap[j] = static_cast<uint16_t>(match);
            continue;
        }
        // kept never exceeds j, so packing in place overwrites no vertex that is still to be read.
        v[kept] = position;
        if (skinned)
            w[kept] = w[j];
        remap[j] = static_cast<uint16_t>(kept);
        next[kept] = buckets[bucket];
        buckets[bucket] = static_cast<int>(kept);
        ++kept;
    }
    // With no merge each vertex was written back to its own slot, so the arrays are unchanged and
    // the indices need no rewrite.
    if (kept == count)
        return false;
    vertices.resize_uninitialized(kept);
    if (skinned)
        influences.resize_uninitialized(kept);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    // An empty influence array selects the path that compares positions alone.
    dynamic_array<BoneInfluence> noInfluences(kMemDynamicArray);
    return WeldVertexArray(vertices, noInfluences, indices, remap);
}
