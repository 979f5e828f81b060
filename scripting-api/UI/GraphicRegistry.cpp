/*
 * Keeps one table, made on first use, from a canvas's instance ID to the set of graphics on that
 * canvas. Graphics enter and leave it through the static calls, and GraphicRaycaster reads a
 * canvas's list for each pointer test. That list is a reference into the live set, so a caller
 * that runs scripts while walking it has to copy it first, as the raycaster does.
 */
#include "scripting-api/UI/GraphicRegistry.h"

#include "scripting-api/Canvas.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <memory>

namespace OrvaneEngine::UI
{
namespace
{
std::unique_ptr<GraphicRegistry>& Instance()
{
    static std::unique_ptr<GraphicRegistry> s_Instance;
    return s_Instance;
}

bool Alive(const Canvas* canvas)
{
    return canvas != nullptr && NativeOf(canvas) != nullptr;
}
} // namespace

GraphicRegistry& GraphicRegistry::instance()
{
    if (!Instance())
        Instance() = std::make_unique<GraphicRegistry>();
    return *Instance();
}

void GraphicRegistry::ResetForTests()
{
    // Lists handed out earlier from canvas entries dangle after this; the shared empty list is a
    // separate static and stays valid.
    Instance().reset();
}

const std::vector<Graphic*>& GraphicRegistry::emptyGraphicList()
{
    static const std::vector<Graphic*> s_Empty;
    return s_Empty;
}

void GraphicRegistry::DropDestroyedCanvases()
{
    std::erase_if(m_GraphicsByCanvas, [](const auto& entry) { return !Alive(entry.second.canvas.Get()); });
}

void GraphicRegistry::RegisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!Alive(c))
        return;
    GraphicRegistry& registry = instance();
    const int id = c->m_InstanceID.load(std::memory_order_relaxed);
    auto found = registry.m_GraphicsByCanvas.find(id);
    if (found == registry.m_GraphicsByCanvas.end())
    {
        // The sweep has to run before the new entry goes in: an entry whose canvas is not set yet
        // counts as dead and would be erased, leaving found dangling.
        registry.DropDestroyedCanvases();
        found = registry.m_GraphicsByCanvas.emplace(id, Entry{}).first;
        found->second.canvas = c;
    }
    found->second.graphics.AddUnique(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!Alive(c))
        return;
    GraphicRegistry& registry = instance();
    auto found = registry.m_GraphicsByCanvas.find(c->m_InstanceID.load(std::memory_order_relaxed));
    if (found != registry.m_GraphicsByCanvas.end())
        found->second.graphics.Remove(graphic);
}

const std::vector<Graphic*>& GraphicRegistry::GetGraphicsForCanvas(const Canvas* canvas)
{
    if (canvas == nullptr)
        return emptyGraphicList();
    GraphicRegistry& registry = instance();
    auto found = registry.m_GraphicsByCanvas.find(canvas->m_InstanceID.load(std::memory_order_relaxed));
    return found == registry.m_GraphicsByCanvas.end() ? emptyGraphicList() : found->second.graphics.AsList();
}
} // namespace OrvaneEngine::UI
