#pragma once
// Streamed curves: cubic segments written as one stream of frames in ascending time (time, key
// count, then per key the curve index and four coefficients). Sampling walks the stream forward
// and keeps the current segment of every curve in a cache, so playback forward costs only the
// keys crossed.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>

namespace torvik
{
namespace animation
{
struct StreamedClip
{
    uint32_t dataSize; // in 32-bit words
    OffsetPtr<uint32_t> data;
    uint32_t curveCount;
};

// A frame is its time and key count, then keyCount keys.
struct StreamedFrameHeader
{
    float time;
    uint32_t keyCount;
};
struct StreamedKey
{
    uint32_t curveIndex;
    float coeff[4]; // of dt^3, dt^2, dt and 1
};
static_assert(sizeof(StreamedFrameHeader) == 8 && sizeof(StreamedKey) == 20, "the stored frame layout");

// The segment a curve is in: the time of the frame that keyed it, and the key's coefficients.
struct StreamedCacheEntry
{
    float time;
    float coeff[4];
};

struct StreamedClipMemory
{
    StreamedCacheEntry* caches;
    uint32_t cacheCount;
    float time;              // of the last seek; -infinity when fresh or reset
    uint32_t readByteOffset; // of the first frame not yet applied
};

void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);

// Brings the cache to time: forward from the last seek, or replayed from the start when time
// goes backwards. The end of the stream counts as a frame later than any time.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
// Seeks, then writes the clip's curveCount values.
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time);

// The first fault of a stored stream (a frame past the end of the data, times that are not a
// number or go back, a key of a curve the clip does not have), or null.
const char* FindStreamedClipFault(const StreamedClip& clip);
} // namespace animation
} // namespace torvik
