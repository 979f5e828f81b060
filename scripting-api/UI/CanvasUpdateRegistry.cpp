/*
 * Collects the elements that need a layout or graphic rebuild and runs them all together just
 * before canvases render. The static calls forward to one registry, created on first use, whose
 * constructor subscribes PerformUpdate to the canvas event. Each update drops destroyed elements,
 * runs the layout phases with parents first, culls the clippers, then runs the graphic phases. A
 * flag per pass marks it as running, and the queue rules depend on those flags. Queue entries hold
 * a reference to the script object, so an element outlives the calls made on it.
 */
#include "scripting-api/UI/CanvasUpdateRegistry.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/CaughtException.h"
#include "scripting-api/UI/ClipperRegistry.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <functional>
#include <memory>

namespace OrvaneEngine::UI
{
namespace
{
std::unique_ptr<CanvasUpdateRegistry> s_UpdateRegistry;

// The event takes a plain function and a target, so the registry is passed as the target; adding
// and removing must use the same pair.
void PerformUpdateListener(void* target)
{
    static_cast<CanvasUpdateRegistry*>(target)->PerformUpdate();
}

CanvasUpdateRegistry::Queued QueuedEntry(ICanvasElement* element)
{
    return CanvasUpdateRegistry::Queued{element, ScriptRef<MonoObject>(&element->ScriptObject()),
                                        element->GetHashCode()};
}

// Clears a pass's flag and queue on every way out of it.
template<class Queue>
class PassScope
{
public:
    PassScope(bool& flag, Queue& queue) : m_Flag(flag), m_Queue(queue) { m_Flag = true; }
    ~PassScope()
    {
        // The queue is emptied while the flag is still set, so the pass counts as running until
        // its entries are gone.
        m_Queue.Clear();
        m_Flag = false;
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    bool& m_Flag;
    Queue& m_Queue;
};

// Runs one element callback; a script exception is logged with the element's transform.
template<class Call>
void GuardedElementCall(ICanvasElement* element, Call call)
{
    // A script exception in one element must not stop the others from rebuilding. Other exception
    // types pass through, and PassScope still cleans up.
    try
    {
        call();
    }
    catch (const MonoException& exception)
    {
        TransformRef context;
        // Fetching the transform can throw as well; the first exception is then logged with an
        // empty context.
        try
        {
            context = element->transform();
        }
        catch (const MonoException&)
        {
        }
        LogCaughtException(exception, context);
    }
}
} // namespace

int ICanvasElement::GetHashCode() const
{
    // Derived from the address and cut to int, so it is stable for the element's lifetime but two
    // elements may share a value.
    return static_cast<int>(std::hash<const void*>()(this));
}

std::string ICanvasElement::ToString() const
{
    TransformRef t = transform();
    return t ? t.ToString() : std::string("null");
}

CanvasUpdateRegistry::CanvasUpdateRegistry()
{
    Canvas::add_willRenderCanvases(&PerformUpdateListener, this);
}

CanvasUpdateRegistry::~CanvasUpdateRegistry()
{
    Canvas::remove_willRenderCanvases(&PerformUpdateListener, this);
}

CanvasUpdateRegistry& CanvasUpdateRegistry::instance()
{
    // Even the IsRebuilding queries create the registry and with it the subscription.
    if (!s_UpdateRegistry)
        s_UpdateRegistry = std::make_unique<CanvasUpdateRegistry>();
    return *s_UpdateRegistry;
}

void CanvasUpdateRegistry::ResetForTests()
{
    s_UpdateRegistry.reset();
}

bool CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterCanvasElementForLayoutRebuild(element);
}
bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterCanvasElementForLayoutRebuild(element);
}
bool CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterCanvasElementForGraphicRebuild(element);
}
bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    return instance().InternalRegisterCanvasElementForGraphicRebuild(element);
}
void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    // The two queues are handled separately: during a layout pass the layout removal is refused
    // while the graphic one still goes through.
    instance().InternalUnRegisterCanvasElementForLayoutRebuild(element);
    instance().InternalUnRegisterCanvasElementForGraphicRebuild(element);
}
bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return instance().m_InLayoutUpdate;
}
bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return instance().m_InGraphicUpdate;
}

bool CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    // Allowed even during the layout pass. An element queued during the graphic pass waits for the
    // next update, since this update's layout is already over.
    return m_LayoutQueue.AddUnique(QueuedEntry(element));
}

bool CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    // The running pass clears this queue when it ends, so a late entry could be lost. Requests
    // made during layout or culling are accepted and served in the same update.
    if (m_InGraphicUpdate)
    {
        Debug::LogError(element->ToString() +
                        " cannot be queued for a graphic rebuild while the graphic rebuild runs; it is refused.");
        return false;
    }
    return m_GraphicQueue.AddUnique(QueuedEntry(element));
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    if (element == nullptr)
        return;
    // Removing an entry now would disturb the queue while PerformUpdate walks it by index.
    if (m_InLayoutUpdate)
    {
        Debug::LogError(element->ToString() + " cannot leave the layout queue while the layout rebuild runs.");
        return;
    }
    Queued entry = QueuedEntry(element); // keeps the element alive through its completion call
    // Called without checking that the element was queued, so implementations must cope with a
    // completion that had no rebuild before it.
    element->LayoutComplete();
    m_LayoutQueue.Remove(entry);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (element == nullptr)
        return;
    if (m_InGraphicUpdate)
    {
        Debug::LogError(element->ToString() + " cannot leave the graphic queue while the graphic rebuild runs.");
        return;
    }
    Queued entry = QueuedEntry(element);
    element->GraphicUpdateComplete();
    m_GraphicQueue.Remove(entry);
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    MonoObject& script = element->ScriptObject();
    // An engine object's script side can outlive its native side, so that is what gets tested.
    // Other script objects have no native side and count as valid.
    if (dynamic_cast<OrvaneEngine::Object*>(&script) != nullptr)
        return NativeOf(&script) != nullptr;
    return true;
}

// Depth in the hierarchy, used as the sort key: a root gives 0, its grandchild 2. A missing native
// transform also gives 0.
int CanvasUpdateRegistry::ParentCount(const TransformRef& transform)
{
    Transform* t = NativeTransform(transform);
    if (t == nullptr)
        return 0;
    int count = 0;
    for (Transform* up = t->GetParent(); up != nullptr; up = up->GetParent())
        ++count;
    return count;
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    // Walking from the end means a removal cannot make the loop skip an entry.
    for (int i = m_LayoutQueue.Count() - 1; i >= 0; --i)
    {
        // A copy, so the element is still held after RemoveAt drops the queue's own entry.
        Queued entry = m_LayoutQueue[i];
        if (entry.element->IsDestroyed())
        {
            m_LayoutQueue.RemoveAt(i);
            GuardedElementCall(entry.element, [&] { entry.element->LayoutComplete(); });
        }
    }
    for (int i = m_GraphicQueue.Count() - 1; i >= 0; --i)
    {
        Queued entry = m_GraphicQueue[i];
        if (entry.element->IsDestroyed())
        {
            m_GraphicQueue.RemoveAt(i);
            GuardedElementCall(entry.element, [&] { entry.element->GraphicUpdateComplete(); });
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    CleanInvalidItems();
    {
        PassScope layoutPass(m_InLayoutUpdate, m_LayoutQueue);
        // Shallow elements sort first, so a parent's layout is rebuilt before that of its
        // children.
        m_LayoutQueue.Sort([](const Queued& a, const Queued& b)
                           { return ParentCount(a.element->transform()) - ParentCount(b.element->transform()); });
        // The phase is the outer loop: every element finishes one phase before any starts the
        // next. Count is read again at each step because callbacks may queue more layout work.
        for (int phase = 0; phase <= static_cast<int>(CanvasUpdate::AfterLayout); ++phase)
            for (int i = 0; i < m_LayoutQueue.Count(); ++i)
            {
                Queued entry = m_LayoutQueue[i];
                if (ObjectValidForUpdate(entry.element))
                    GuardedElementCall(entry.element,
                                       [&] { entry.element->Rebuild(static_cast<CanvasUpdate>(phase)); });
            }
        for (int i = 0; i < m_LayoutQueue.Count(); ++i)
        {
            Queued entry = m_LayoutQueue[i];
            // Completion has no validity check, unlike Rebuild, so elements destroyed during the
            // pass are told as well.
            GuardedElementCall(entry.element, [&] { entry.element->LayoutComplete(); });
        }
    }

    // Culling needs the final layout and comes before the graphic pass, so graphics it dirties can
    // still be rebuilt in this update. The layout scope has closed by now, leaving its queue empty
    // and its flag off.
    ClipperRegistry::instance().Cull();

    {
        PassScope graphicPass(m_InGraphicUpdate, m_GraphicQueue);
        // Continues with the phases after layout. This queue is not sorted, so graphics must not
        // rely on parents being rebuilt first.
        for (int phase = static_cast<int>(CanvasUpdate::BeforeRender); phase < kCanvasUpdatePhaseCount; ++phase)
            for (int i = 0; i < m_GraphicQueue.Count(); ++i)
            {
                Queued entry = m_GraphicQueue[i];
                if (ObjectValidForUpdate(entry.element))
                    GuardedElementCall(entry.element,
                                       [&] { entry.element->Rebuild(static_cast<CanvasUpdate>(phase)); });
            }
        for (int i = 0; i < m_GraphicQueue.Count(); ++i)
        {
            Queued entry = m_GraphicQueue[i];
            GuardedElementCall(entry.element, [&] { entry.element->GraphicUpdateComplete(); });
        }
    }
}
} // namespace OrvaneEngine::UI
