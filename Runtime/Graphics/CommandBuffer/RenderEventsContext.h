#pragma once
// RenderEventsContext: for one camera (23 events) or one light (4 events), the command buffers
// attached to each event, run in the order they were added when the render loop reaches it.
// Each attachment holds a reference on its buffer.
#include <cstddef>
#include <vector>

class RenderingCommandBuffer;
struct ShaderPassContext;

enum
{
    kCameraRenderEventCount = 23,
    kLightRenderEventCount = 4,
};

class RenderEventsContext
{
public:
    explicit RenderEventsContext(int eventCount);
    // Deep: every attached buffer is copied into a new buffer.
    RenderEventsContext(const RenderEventsContext& other);
    RenderEventsContext& operator=(const RenderEventsContext&) = delete;
    // Owners drop the attachments first (RemoveAllCommandBuffers); whatever is left is released.
    ~RenderEventsContext();

    // Null logs "A null command buffer was passed to Camera.AddCommandBuffer"; an event out of
    // range is ignored.
    void AddCommandBuffer(int event, RenderingCommandBuffer* buffer);
    // Every attachment of the buffer to the event goes, the others keep their order.
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int event);
    void RemoveAllCommandBuffers();
    const std::vector<RenderingCommandBuffer*>& GetCommandBuffers(int event) const;
    size_t GetCommandBufferCount() const;
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // False when what a buffer ran (a plug-in event's callback) destroyed this context with its
    // owner: the buffers after it do not run, and the caller must touch neither again.
    bool ExecuteCommandBuffers(int event, ShaderPassContext& passContext);
    // The render loops hand the temporary textures back after rendering.
    void ReleaseTempRTs();

private:
    bool IsValidEvent(int event) const { return event >= 0 && event < static_cast<int>(m_Events.size()); }
    std::vector<std::vector<RenderingCommandBuffer*>> m_Events;
    // While an event runs, the running call's flag: the destructor sets it.
    bool* m_DestroyedWhileRunning = nullptr;
};
