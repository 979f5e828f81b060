#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include "Runtime/Threads/Thread.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> s_DynamicVBOFrameIndex{0};
// Handles are taken from any thread on the main-thread side, so the counter is atomic; the
// render thread's counter has a single user.
std::atomic<uint32_t> s_DynamicVBOChunkId{0};
uint32_t s_DynamicVBORenderThreadChunkId = 0;
} // namespace

DynamicVBO::DynamicVBO() : m_RenderThread(!Thread::CurrentThreadIsMainThread()) {}

DynamicVBOChunkHandle DynamicVBO::AllocateHandle()
{
    DynamicVBOChunkHandle handle;
    if (m_RenderThread)
    {
        handle.id = s_DynamicVBORenderThreadChunkId++;
        handle.frame = DynamicVBOChunkHandle::kRenderThreadFrame;
        return handle;
    }
    handle.id = s_DynamicVBOChunkId.fetch_add(1);
    handle.frame = s_DynamicVBOFrameIndex.load() & ~DynamicVBOChunkHandle::kRenderThreadFrame;
    return handle;
}

uint32_t DynamicVBO::NextFrame()
{
    s_DynamicVBOChunkId.store(0);
    return s_DynamicVBOFrameIndex.fetch_add(1);
}

uint32_t DynamicVBO::GetFrameIndex()
{
    return s_DynamicVBOFrameIndex.load();
}

void DynamicVBO::ResetRenderThreadChunkIds()
{
    s_DynamicVBORenderThreadChunkId = 0;
}

void DynamicVBO::ResetForTests()
{
    s_DynamicVBOFrameIndex.store(0);
    s_DynamicVBOChunkId.store(0);
    s_DynamicVBORenderThreadChunkId = 0;
}
