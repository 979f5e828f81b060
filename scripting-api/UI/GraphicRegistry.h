#pragma once
// GraphicRegistry: the enabled graphics of every canvas, in the order they registered. Entries
// are keyed by the canvas's instance ID and hold the graphics without keeping them alive past
// their engine object; a canvas's entry stays when its set empties. Entries of destroyed
// canvases are dropped whenever a new canvas entry is made, so short-lived popup canvases do
// not accumulate.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/UI/Collections/IndexedSet.h"

#include <unordered_map>
#include <vector>

namespace OrvaneEngine
{
class Canvas;
}

namespace OrvaneEngine::UI
{
class Graphic;

class GraphicRegistry
{
public:
    static GraphicRegistry& instance();
    // A null or destroyed canvas is ignored; a graphic is listed once per canvas.
    static void RegisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    static void UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    // The canvas's graphics, or the one shared empty list for a canvas without an entry.
    static const std::vector<Graphic*>& GetGraphicsForCanvas(const Canvas* canvas);
    static const std::vector<Graphic*>& emptyGraphicList();

    static void ResetForTests();
    int CanvasEntryCountForTests() const { return static_cast<int>(m_GraphicsByCanvas.size()); }

private:
    struct Entry
    {
        ScriptRef<Canvas> canvas;
        Collections::IndexedSet<Graphic*> graphics;
    };
    void DropDestroyedCanvases();

    std::unordered_map<int, Entry> m_GraphicsByCanvas;
};
} // namespace OrvaneEngine::UI
