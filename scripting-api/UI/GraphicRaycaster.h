#pragma once
// GraphicRaycaster: the raycaster of a canvas. It finds the canvas's graphics under a pointer,
// front-most first, drops those facing away or lying behind 2D or 3D physics objects, and
// appends a result for each of the rest.
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/Vector2.h"

#include <vector>

namespace OrvaneEngine
{
class Canvas;
}

namespace OrvaneEngine::UI
{
class Graphic;

class GraphicRaycaster : public EventSystems::BaseRaycaster
{
public:
    enum BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    int get_sortOrderPriority() override;
    int get_renderOrderPriority() override;
    CameraRef get_eventCamera() override;
    void Raycast(EventSystems::PointerEventData& eventData,
                 std::vector<EventSystems::RaycastResult>& resultAppendList) override;

    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
    int get_blockingMask() const { return m_BlockingMask; }
    void set_blockingMask(int value) { m_BlockingMask = value; }

    // The canvas's graphics under the point that take raycasts, highest depth first.
    static void Raycast(Canvas* canvas, const CameraRef& eventCamera, const Vector2& pointerPosition,
                        std::vector<Graphic*>& results);

    static MonoClass* Register(MonoClass* baseRaycaster);

private:
    Canvas* canvas();

    ScriptRef<Canvas> m_Canvas;
    std::vector<Graphic*> m_RaycastResults;
    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = None;
    int m_BlockingMask = -1;
};
} // namespace OrvaneEngine::UI
