// The animator's recorder: recording frames of its avatar and controller memories, and playing
// them back by time.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Serialize/BlobRead.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <algorithm>
#include <memory>
#include <new>

namespace animatorrecorder
{
// Reads an avatar memory blob over the memory (it holds no pointers: nothing is allocated).
bool ReadAvatarMemory(const void* blob, uint32_t size, torvik::animation::AvatarMemory& memory)
{
    torvik::memory::TorvikAllocator unused(kMemTempAlloc);
    BlobRead reader(static_cast<const uint8_t*>(blob), size, sizeof(void*) == 8, false, unused);
    return reader.ReadRoot(memory);
}
} // namespace animatorrecorder

void Animator::StartRecording(int frameCount)
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return;
    PrepareForPlayback();
    if (m_RecorderMode == 1)
        return;
    if (!m_Recorder)
        m_Recorder = std::make_unique<AvatarPlayback>(kMemAnimation);
    m_Recorder->Init(frameCount);
    m_RecorderMode = 2;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode == 2)
        return;
    m_RecorderMode = 1;
    if (GetRuntimeAnimatorController() != nullptr && m_ControllerPlayable != nullptr)
        if (torvik::animation::ControllerMemory* memory = m_ControllerPlayable->GetMemory().m_ControllerMemory)
            memory->m_InPlayback = true;
}

void Animator::StopPlayback()
{
    m_RecorderMode = 0;
    if (!(m_Speed > 0.0f))
        m_Speed = 0.0f;
    if (GetRuntimeAnimatorController() != nullptr && m_ControllerPlayable != nullptr)
        if (torvik::animation::ControllerMemory* memory = m_ControllerPlayable->GetMemory().m_ControllerMemory)
            memory->m_InPlayback = false;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == 1)
        SetPlaybackTimeInternal(time);
}

float Animator::GetRecorderStartTime() const
{
    return m_Recorder ? m_Recorder->StartTime() : -1.0f;
}

float Animator::GetRecorderStopTime() const
{
    return m_Recorder ? m_Recorder->StopTime() : -1.0f;
}

void Animator::Record(float dt)
{
    if (GetRuntimeAnimatorController() == nullptr || m_ControllerPlayable == nullptr || m_RecorderMode != 2 ||
        m_Speed < 0.0f || !m_Recorder || m_AvatarDataSet.m_AvatarMemory == nullptr)
        return;
    m_Recorder->RecordFrame(dt * m_Speed, *m_AvatarDataSet.m_AvatarMemory,
                            m_ControllerPlayable->GetMemory().m_ControllerMemory);
}

void Animator::PrepareForPlayback()
{
    if (GetRuntimeAnimatorController() == nullptr || m_ControllerPlayable == nullptr)
        return;
    torvik::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    if (memory != nullptr && m_AvatarDataSet.m_AvatarMemorySize == 0)
    {
        // One block holding the whole record: recorded frames are read over it in place.
        const uint32_t size = uint32_t(sizeof(torvik::animation::AvatarMemory));
        void* block = m_AvatarDataSet.m_Allocator.Allocate(size, 16);
        if (block != nullptr)
        {
            auto* copy = new (block) torvik::animation::AvatarMemory(*memory);
            torvik::animation::DestroyAvatarMemory(memory, m_AvatarDataSet.m_Allocator);
            m_AvatarDataSet.m_AvatarMemory = copy;
            m_AvatarDataSet.m_AvatarMemorySize = size;
        }
    }
    m_ControllerPlayable->PrepareForPlayback();
}

void Animator::SetPlaybackTimeInternal(float time)
{
    const void* avatarBlob = nullptr;
    const void* controllerBlob = nullptr;
    const float frameTime = m_Recorder ? m_Recorder->PlayFrame(time, avatarBlob, controllerBlob) : 0.0f;
    const AvatarFrame* frame = m_Recorder ? m_Recorder->CursorFrame() : nullptr;
    if (avatarBlob == nullptr || frame == nullptr)
    {
        m_PendingPlaybackDelta = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    PrepareForPlayback();
    m_PlaybackTime = time;
    if (m_AvatarDataSet.m_AvatarMemory == nullptr ||
        !animatorrecorder::ReadAvatarMemory(avatarBlob, frame->m_AvatarMemorySize, *m_AvatarDataSet.m_AvatarMemory))
    {
        m_PendingPlaybackDelta = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    m_PendingPlaybackDelta = time - frameTime;
    if (controllerBlob != nullptr && m_ControllerPlayable != nullptr)
    {
        // The recorded controller memory is read into blocks of its own for the copy.
        torvik::memory::ChainedAllocator blocks(uint32_t(std::max<uint32_t>(frame->m_ControllerMemorySize * 2, 256)));
        if (const torvik::animation::ControllerMemory* recorded = torvik::animation::ReadControllerMemoryBlob(
                static_cast<const uint8_t*>(controllerBlob), frame->m_ControllerMemorySize, sizeof(void*) == 8, false,
                blocks))
            m_ControllerPlayable->SetRecorderData(*recorded);
    }
}
