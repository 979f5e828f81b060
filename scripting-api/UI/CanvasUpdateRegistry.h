#pragma once
// CanvasUpdateRegistry: where UI elements queue themselves for rebuilding. Once per rendered
// frame, before the canvases draw, it runs the layout queue through the layout phases (parents
// before children), then the clippers, then the graphic queue through the graphic phases.
// Queued elements are held by their script objects and checked for destruction before use.
#include "scripting-api/UI/Collections/IndexedSet.h"
#include "scripting-api/UI/ICanvasElement.h"

#include "Platform/ManagedRuntime/MonoObject.h"

namespace OrvaneEngine::UI
{
class CanvasUpdateRegistry
{
public:
    static CanvasUpdateRegistry& instance();

    static bool RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static bool RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static bool TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // 0 for a null or destroyed transform, else the number of its ancestors.
    static int ParentCount(const TransformRef& transform);
    static bool ObjectValidForUpdate(ICanvasElement* element);

    // Subscribed to Canvas.willRenderCanvases.
    void PerformUpdate();

    // Drops the registry (and its subscription); the next use makes a fresh one.
    static void ResetForTests();
    int LayoutQueueCountForTests() const { return m_LayoutQueue.Count(); }
    int GraphicQueueCountForTests() const { return m_GraphicQueue.Count(); }

    CanvasUpdateRegistry();
    ~CanvasUpdateRegistry();
    CanvasUpdateRegistry(const CanvasUpdateRegistry&) = delete;
    CanvasUpdateRegistry& operator=(const CanvasUpdateRegistry&) = delete;

    // A queue entry: the element, its script object (kept while queued) and its hash when it
    // was queued, which stays its key even if the element's own hash changes meanwhile.
    struct Queued
    {
        ICanvasElement* element = nullptr;
        ScriptRef<MonoObject> owner;
        int hash = 0;
        bool operator==(const Queued& other) const
        {
            return element == other.element || (hash == other.hash && element->Equals(*other.element));
        }
    };
    struct QueuedHash
    {
        size_t operator()(const Queued& q) const { return static_cast<size_t>(q.hash); }
    };

private:
    bool InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    bool InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void CleanInvalidItems();

    using Queue = Collections::IndexedSet<Queued, QueuedHash>;
    Queue m_LayoutQueue;
    Queue m_GraphicQueue;
    bool m_InLayoutUpdate = false;
    bool m_InGraphicUpdate = false;
};
} // namespace OrvaneEngine::UI
