#pragma once
// AvatarPlayback: the animator's recorder. Each recorded frame keeps the avatar memory (root,
// feet, pivot, first-evaluation flags) and the controller memory (states, layer weights,
// parameters) as relocatable blobs of the recorder's allocator, with the frame's time since the
// first recorded frame. Frames are appended without a bound, or kept in a ring of the last n;
// playback finds the frame at or before a time.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvik
{
namespace animation
{
struct AvatarMemory;
struct ControllerMemory;
} // namespace animation
} // namespace torvik

struct AvatarFrame
{
    void* m_AvatarMemoryBlob = nullptr;     // 16-byte aligned
    void* m_ControllerMemoryBlob = nullptr; // null when recorded without a controller memory
    uint32_t m_AvatarMemorySize = 0;
    uint32_t m_ControllerMemorySize = 0;
    float m_Time = 0.0f;
};

class AvatarPlayback
{
public:
    static constexpr int32_t kMaxFrameCount = 10000;

    // Blobs come from the allocator when one is given (a test's counting one), else from the label.
    explicit AvatarPlayback(MemLabelIdentifier label, torvik::memory::Allocator* blocks = nullptr);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Empties the buffer; a count of 1 or more keeps a ring of that many frames (at most
    // kMaxFrameCount, with a warning), anything less records without a bound.
    void Init(int32_t frameCount);
    // Appends (or overwrites the oldest) a frame dt after the newest; warns and records nothing
    // when the buffer was never initialised.
    void RecordFrame(float dt, torvik::animation::AvatarMemory& avatarMemory,
                     torvik::animation::ControllerMemory* controllerMemory);
    // The last frame not after time (the first when all are later) becomes the cursor; its blobs
    // and its time. 0 with the outputs untouched when nothing was recorded.
    float PlayFrame(float time, const void*& avatarMemoryBlob, const void*& controllerMemoryBlob);
    // -1.0 while no frame was written or played.
    float CursorTime() const;
    float StartTime() const;
    float StopTime() const;
    // Frees every frame's blobs and empties the buffer (no cursor is left); a ring records again
    // only after Init.
    void Clear();

    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetStartIndex() const { return m_StartIndex; }
    int32_t GetStopIndex() const { return m_StopIndex; }
    int32_t GetCursorIndex() const { return m_CursorIndex; }
    size_t GetFrameSlots() const { return m_Frames.size(); }
    // The frame last written or played (its blob sizes); null while there is none.
    const AvatarFrame* CursorFrame() const
    {
        return m_CursorIndex >= 0 && size_t(m_CursorIndex) < m_Frames.size() ? &m_Frames[size_t(m_CursorIndex)]
                                                                             : nullptr;
    }

private:
    int32_t Next(int32_t index) const { return m_FrameCount >= 1 ? (index + 1) % m_FrameCount : index + 1; }
    float TimeAt(int32_t index) const;
    void FreeBlobs(AvatarFrame& frame);

    std::vector<AvatarFrame> m_Frames;
    int32_t m_FrameCount = -1; // -1 never initialised, 0 unbounded, n a ring of n
    int32_t m_StartIndex = -1;
    int32_t m_StopIndex = -1;
    int32_t m_CursorIndex = -1;
    torvik::memory::TorvikAllocator m_OwnAllocator;
    torvik::memory::Allocator* m_Allocator;
    // Where each blob is written before its block is made: kept between frames, so a frame's
    // writes do not grow a new buffer.
    dynamic_array<uint8_t, 16> m_Scratch;
};
