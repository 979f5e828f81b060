#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

RenderEventsContext::RenderEventsContext(int eventCount) : m_Events(static_cast<size_t>(std::max(eventCount, 0))) {}

RenderEventsContext::RenderEventsContext(const RenderEventsContext& other) : m_Events(other.m_Events.size())
{
    for (size_t e = 0; e < other.m_Events.size(); ++e)
        for (RenderingCommandBuffer* buffer : other.m_Events[e])
            m_Events[e].push_back(ORVANE_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kMemLabel)(*buffer));
}

RenderEventsContext::~RenderEventsContext()
{
    if (m_DestroyedWhileRunning != nullptr)
        *m_DestroyedWhileRunning = true;
    RemoveAllCommandBuffers();
}

void RenderEventsContext::AddCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    if (!buffer)
    {
        ErrorString("A null command buffer was passed to Camera.AddCommandBuffer");
        return;
    }
    if (!IsValidEvent(event))
        return;
    buffer->AddRef();
    m_Events[static_cast<size_t>(event)].push_back(buffer);
}

void RenderEventsContext::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    if (!IsValidEvent(event) || !buffer)
        return;
    std::vector<RenderingCommandBuffer*>& list = m_Events[static_cast<size_t>(event)];
    const auto removed = static_cast<int32_t>(std::count(list.begin(), list.end(), buffer));
    if (removed == 0)
        return;
    list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
    buffer->ReleaseRefs(RenderingCommandBuffer::kMemLabel, removed);
}

void RenderEventsContext::RemoveCommandBuffers(int event)
{
    if (!IsValidEvent(event))
        return;
    std::vector<RenderingCommandBuffer*>& list = m_Events[static_cast<size_t>(event)];
    for (RenderingCommandBuffer* buffer : list)
        buffer->Release(RenderingCommandBuffer::kMemLabel);
    list.clear();
}

void RenderEventsContext::RemoveAllCommandBuffers()
{
    for (int e = 0; e < GetEventCount(); ++e)
        RemoveCommandBuffers(e);
}

const std::vector<RenderingCommandBuffer*>& RenderEventsContext::GetCommandBuffers(int event) const
{
    static const std::vector<RenderingCommandBuffer*> s_None;
    return IsValidEvent(event) ? m_Events[static_cast<size_t>(event)] : s_None;
}

size_t RenderEventsContext::GetCommandBufferCount() const
{
    size_t count = 0;
    for (const auto& list : m_Events)
        count += list.size();
    return count;
}

bool RenderEventsContext::ExecuteCommandBuffers(int event, ShaderPassContext& passContext)
{
    if (!IsValidEvent(event))
        return true;
    // A buffer may be removed by what it runs (a plug-in event's callback), the running one
    // included: the list is copied and each buffer held until the event ends. One no longer
    // listed gives its temporaries back here, as the release after rendering will not reach it.
    // The callback may also destroy the owner, and this context with it: the flag tells, and
    // nothing of the context is read again.
    const std::vector<RenderingCommandBuffer*> buffers = m_Events[static_cast<size_t>(event)];
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->AddRef();
    bool destroyed = false;
    bool* const enclosing = m_DestroyedWhileRunning;
    m_DestroyedWhileRunning = &destroyed;
    for (size_t i = 0; i < buffers.size() && !destroyed; ++i)
        buffers[i]->ExecuteCommandBuffer(passContext);
    if (destroyed)
    {
        // A run of the same context further out ends too.
        if (enclosing != nullptr)
            *enclosing = true;
    }
    else
    {
        m_DestroyedWhileRunning = enclosing;
    }
    for (RenderingCommandBuffer* buffer : buffers)
    {
        if (destroyed)
        {
            buffer->ReleaseTempRTs();
        }
        else
        {
            const std::vector<RenderingCommandBuffer*>& listed = m_Events[static_cast<size_t>(event)];
            if (std::find(listed.begin(), listed.end(), buffer) == listed.end())
                buffer->ReleaseTempRTs();
        }
        buffer->Release(RenderingCommandBuffer::kMemLabel);
    }
    return !destroyed;
}

void RenderEventsContext::ReleaseTempRTs()
{
    for (const auto& list : m_Events)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTempRTs();
}
