#include "Runtime/torvik/animation/streamedclip.h"

#include "Runtime/Math/Simd/float4.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace torvik
{
namespace animation
{
namespace
{
// Frames are read by copy: the stream is 32-bit words, not records.
StreamedFrameHeader ReadHeader(const uint8_t* bytes, uint64_t offset)
{
    StreamedFrameHeader h;
    std::memcpy(&h, bytes + offset, sizeof(h));
    return h;
}

inline float Evaluate(const StreamedCacheEntry& e, float time)
{
    const float dt = time - e.time;
    return ((e.coeff[0] * dt + e.coeff[1]) * dt + e.coeff[2]) * dt + e.coeff[3];
}
} // namespace

void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
{
    memory.caches = nullptr;
    if (clip.curveCount != 0)
    {
        const uint32_t bytes = clip.curveCount * uint32_t(sizeof(StreamedCacheEntry));
        memory.caches = static_cast<StreamedCacheEntry*>(allocator.Allocate(bytes, 4));
        std::memset(memory.caches, 0, bytes);
    }
    memory.cacheCount = clip.curveCount;
    memory.time = -std::numeric_limits<float>::infinity();
    memory.readByteOffset = 0;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory.caches);
    memory.caches = nullptr;
}

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    if (memory.time == time)
        return;
    if (memory.time > time)
    {
        memory.time = -std::numeric_limits<float>::infinity();
        memory.readByteOffset = 0;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(clip.data.Get());
    // A size without data (a clip built in code; loading refuses it) is an empty stream.
    const uint64_t end = bytes == nullptr ? 0 : uint64_t(clip.dataSize) * 4;
    uint64_t offset = memory.readByteOffset;
    // Held locally: the copies below may alias anything, the memory record included.
    StreamedCacheEntry* caches = memory.caches;
    while (offset + sizeof(StreamedFrameHeader) <= end)
    {
        const StreamedFrameHeader h = ReadHeader(bytes, offset);
        const uint64_t next = offset + sizeof(StreamedFrameHeader) + uint64_t(h.keyCount) * sizeof(StreamedKey);
        if (!(h.time <= time) || next > end)
            break;
        const uint8_t* key = bytes + offset + sizeof(StreamedFrameHeader);
        for (uint32_t k = 0; k < h.keyCount; ++k, key += sizeof(StreamedKey))
        {
            StreamedKey sk;
            std::memcpy(&sk, key, sizeof(sk));
            if (sk.curveIndex >= memory.cacheCount)
                continue; // only in a clip built in code: loading refuses keys of curves it lacks
            caches[sk.curveIndex] = {h.time, {sk.coeff[0], sk.coeff[1], sk.coeff[2], sk.coeff[3]}};
        }
        offset = next;
    }
    memory.time = time;
    memory.readByteOffset = uint32_t(offset);
}

namespace
{
// Entries ahead of the one being evaluated whose lines are asked for: the cache is read once
// per sample from start to end, so its lines are wanted in order, a few groups in advance.
constexpr uint32_t kStreamedPrefetchAhead = 16;
static_assert(sizeof(StreamedCacheEntry) == 5 * sizeof(float), "four entries are twenty floats in a row");

// The cubics of four consecutive entries at once. Their twenty floats are read as four rows
// that start at each entry's coeff[0] (the last row ends at the group's last float) and turned
// into one vector per coefficient; the four times are gathered into a vector of their own. The
// lanes do the scalar form's operations in its order, so each value equals Evaluate's.
inline void EvaluateStreamedGroup(const StreamedCacheEntry* e, math::float1 time, float* output)
{
    simde__m128 c0 = simde_mm_loadu_ps(e[0].coeff);
    simde__m128 c1 = simde_mm_loadu_ps(e[1].coeff);
    simde__m128 c2 = simde_mm_loadu_ps(e[2].coeff);
    simde__m128 c3 = simde_mm_loadu_ps(e[3].coeff);
    SIMDE_MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const math::float4 keyTime(e[0].time, e[1].time, e[2].time, e[3].time);
    const math::float4 dt = time - keyTime;
    const math::float4 value =
        ((math::float4(c0) * dt + math::float4(c1)) * dt + math::float4(c2)) * dt + math::float4(c3);
    value.store(output);
}

inline void PrefetchStreamedGroup(const StreamedCacheEntry* group)
{
    // A group of four entries is 80 bytes: two lines cover it wherever it starts.
    const char* bytes = reinterpret_cast<const char*>(group);
    simde_mm_prefetch(bytes, SIMDE_MM_HINT_T0);
    simde_mm_prefetch(bytes + 64, SIMDE_MM_HINT_T0);
}
} // namespace

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    const StreamedCacheEntry* e = memory.caches;
    const uint32_t count = clip.curveCount;
    const math::float1 t(time);
    uint32_t i = 0;
    // While the group kStreamedPrefetchAhead entries on is still inside the cache, ask for it; the last
    // groups are already on their way.
    for (; count >= kStreamedPrefetchAhead + 4 && i <= count - kStreamedPrefetchAhead - 4; i += 4)
    {
        PrefetchStreamedGroup(e + i + kStreamedPrefetchAhead);
        EvaluateStreamedGroup(e + i, t, output + i);
    }
    for (; i + 4 <= count; i += 4)
        EvaluateStreamedGroup(e + i, t, output + i);
    for (; i < count; ++i)
        output[i] = Evaluate(e[i], time);
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time)
{
    SeekClip(clip, memory, time);
    return Evaluate(memory.caches[index], time);
}

const char* FindStreamedClipFault(const StreamedClip& clip)
{
    const uint64_t end = uint64_t(clip.dataSize) * 4;
    // The cache's size and the read offset are 32-bit byte counts.
    if (clip.curveCount > UINT32_MAX / sizeof(StreamedCacheEntry))
        return "the streamed curve count is too large";
    if (end > UINT32_MAX)
        return "the streamed data is too large";
    if (end != 0 && clip.data.IsNull())
        return "the streamed curves have a size but no data";
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(clip.data.Get());
    float previous = -std::numeric_limits<float>::infinity();
    for (uint64_t offset = 0; offset < end;)
    {
        if (end - offset < sizeof(StreamedFrameHeader))
            return "a streamed frame runs past the end of the data";
        const StreamedFrameHeader h = ReadHeader(bytes, offset);
        if (std::isnan(h.time))
            return "a streamed frame's time is not a number";
        if (h.time < previous)
            return "the streamed frames' times do not ascend";
        previous = h.time;
        offset += sizeof(StreamedFrameHeader);
        if (h.keyCount > (end - offset) / sizeof(StreamedKey))
            return "a streamed frame's keys run past the end of the data";
        for (uint32_t k = 0; k < h.keyCount; ++k, offset += sizeof(StreamedKey))
        {
            uint32_t curve;
            std::memcpy(&curve, bytes + offset, sizeof(curve));
            if (curve >= clip.curveCount)
                return "a streamed key names a curve the clip does not have";
        }
    }
    return nullptr;
}
} // namespace animation
} // namespace torvik
