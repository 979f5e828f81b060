/*
 * Records animator state frame by frame into memory blobs and finds a recorded frame again by
 * time. Init chooses between a fixed ring and an unbounded list, RecordFrame writes the memories
 * into m_Scratch and copies them into allocator blocks, and PlayFrame hands those blocks out
 * without copying. The start, stop and cursor indices step through Next, which wraps only in a
 * ring. Frames hold their blocks as raw pointers, so a frame has to pass through FreeBlobs before
 * it is dropped or overwritten.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <cstring>

namespace avatarplayback
{
// The blob writer's target for this host's pointer width.
constexpr int kBlobTarget = sizeof(void*) == 8 ? 19 : -2;

// A copy of the record's blob in a new 16-byte aligned block of the allocator; written first
// into the caller's scratch buffer, emptied here.
template<class T>
void* WriteBlob(T& record, torvik::memory::Allocator& allocator, BlobWrite::container& data, uint32_t& size)
{
    data.resize_uninitialized(0);
    BlobWrite blob(data, TransferInstructionFlags(0), kBlobTarget);
    blob.TransferRoot(record, BlobSize::CalculateSize(record, BlobWrite::IsBuildTarget64BitBlob(kBlobTarget)));
    void* block = allocator.Allocate(uint32_t(data.size()), 16);
    if (block != nullptr)
        std::memcpy(block, data.data(), data.size());
    // A failed allocation gives a null block with size 0, so the stored size never promises bytes
    // that are not there.
    size = block != nullptr ? uint32_t(data.size()) : 0;
    return block;
}
} // namespace avatarplayback

AvatarPlayback::AvatarPlayback(MemLabelIdentifier label, torvik::memory::Allocator* blocks)
    : m_OwnAllocator(label), m_Allocator(blocks != nullptr ? blocks : &m_OwnAllocator)
{
}

AvatarPlayback::~AvatarPlayback()
{
    // Has to run in the body, while m_OwnAllocator is still alive. An allocator passed in by the
    // caller must outlive the recorder for the same reason.
    Clear();
}

void AvatarPlayback::FreeBlobs(AvatarFrame& frame)
{
    if (frame.m_AvatarMemoryBlob != nullptr)
        m_Allocator->Deallocate(frame.m_AvatarMemoryBlob);
    if (frame.m_ControllerMemoryBlob != nullptr)
        m_Allocator->Deallocate(frame.m_ControllerMemoryBlob);
    // Back to null pointers and zero sizes, so a second call on the same frame frees nothing.
    frame = AvatarFrame();
}

void AvatarPlayback::Init(int32_t frameCount)
{
    Clear();
    if (frameCount >= 1)
    {
        if (frameCount > kMaxFrameCount)
        {
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                          "allocated.");
            frameCount = kMaxFrameCount;
        }
        m_Frames.resize(size_t(frameCount));
        m_FrameCount = int32_t(m_Frames.size());
    }
    else
        m_FrameCount = 0;
    // Next(-1) is 0 with or without a ring, so the first recorded frame lands in slot 0.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::RecordFrame(float dt, torvik::animation::AvatarMemory& avatarMemory,
                                 torvik::animation::ControllerMemory* controllerMemory)
{
    // A cleared ring has no slots left to write into: it records nothing until Init, as one
    // never initialised.
    if (m_FrameCount < 0 || (m_FrameCount >= 1 && m_Frames.size() != size_t(m_FrameCount)))
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    AvatarFrame frame;
    // The first frame is at time 0 and its dt is ignored; later ones add dt to the time at the
    // cursor. This must be read before the cursor advances below.
    frame.m_Time = m_StartIndex == -1 ? 0.0f : TimeAt(m_CursorIndex) + dt;
    frame.m_AvatarMemoryBlob =
        avatarplayback::WriteBlob(avatarMemory, *m_Allocator, m_Scratch, frame.m_AvatarMemorySize);
    if (controllerMemory != nullptr)
        frame.m_ControllerMemoryBlob =
            avatarplayback::WriteBlob(*controllerMemory, *m_Allocator, m_Scratch, frame.m_ControllerMemorySize);

    m_CursorIndex = Next(m_CursorIndex);
    // In a ring of 3, frames one to three fill slots 0 to 2 with the start at 0. The fourth puts
    // the cursor on 0, which equals the start, so the start moves to 1, now the oldest frame.
    if (m_StartIndex == -1 || m_StartIndex == m_CursorIndex)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_CursorIndex;
    if (m_FrameCount >= 1)
    {
        // The slot being reused still owns the blobs of the oldest frame once the ring is full.
        FreeBlobs(m_Frames[size_t(m_CursorIndex)]);
        m_Frames[size_t(m_CursorIndex)] = frame;
    }
    else
        m_Frames.push_back(frame);
}

float AvatarPlayback::PlayFrame(float time, const void*& avatarMemoryBlob, const void*& controllerMemoryBlob)
{
    if (m_StartIndex == -1 || m_Frames.empty())
        return 0.0f;
    int32_t chosen = m_StartIndex;
    int32_t index = m_StartIndex;
    // At most one pass over the frames, whatever the indices say.
    for (size_t steps = 0; steps < m_Frames.size(); ++steps)
    {
        // With times 0, 0.1 and 0.2, asking for 0.15 stops at the third frame and leaves the
        // second chosen. Stopping at m_StopIndex keeps the walk out of ring slots not yet written.
        if (m_Frames[size_t(index)].m_Time > time)
            break;
        chosen = index;
        if (index == m_StopIndex)
            break;
        index = Next(index);
        if (size_t(index) >= m_Frames.size())
            break;
    }
    m_CursorIndex = chosen;
    const AvatarFrame& frame = m_Frames[size_t(chosen)];
    // The recorder keeps ownership: these pointers hold only until the slot is overwritten or the
    // buffer is cleared.
    avatarMemoryBlob = frame.m_AvatarMemoryBlob;
    controllerMemoryBlob = frame.m_ControllerMemoryBlob;
    return frame.m_Time;
}

float AvatarPlayback::TimeAt(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Frames.size() ? m_Frames[size_t(index)].m_Time : -1.0f;
}

float AvatarPlayback::CursorTime() const
{
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_CursorIndex);
}

float AvatarPlayback::StartTime() const
{
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_StartIndex);
}

float AvatarPlayback::StopTime() const
{
    return m_CursorIndex == -1 ? -1.0f : TimeAt(m_StopIndex);
}

void AvatarPlayback::Clear()
{
    // m_FrameCount is left as it is, which is why an unbounded recorder can go on recording after
    // this while a ring is refused in RecordFrame.
    for (AvatarFrame& frame : m_Frames)
        FreeBlobs(frame);
    m_Frames.clear();
    m_Frames.shrink_to_fit();
    m_Scratch.clear_dealloc();
    // Indices into frames that are gone would make the next frame's time and slot wrong.
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}
