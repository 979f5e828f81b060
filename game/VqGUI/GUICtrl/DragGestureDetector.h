// Follows a drag that starts inside an area and reports its steps once it is seen to be
// horizontal (a sideways move of more than a fiftieth of the screen width), so a panel can
// follow the finger; a drag first seen vertical (more than a seventieth of the height) is left
// to the scroll views. Sideways wins when both are crossed in the same frame.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <functional>

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class DragGestureDetector : public OrvaneEngine::MonoBehaviour
{
public:
    void OnEnable() { m_Tracking = false; }
    void Update();

    void SetArea(const OrvaneEngine::RectTransformRef& area);
    // Presses are ignored while false.
    void SetGestureEnabled(bool enabled) { m_Enabled = enabled; }
    std::function<void()> onBegin;
    std::function<void(const OrvaneEngine::Vector2& delta)> onDrag;
    std::function<void()> onEnd;

    bool IsTracking() const { return m_Tracking; }
    bool IsHorizontal() const { return m_Horizontal; }
    bool IsVertical() const { return m_Vertical; }

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Area;
    bool m_Enabled = true;
    bool m_Tracking = false;
    bool m_Horizontal = false;
    bool m_Vertical = false;
    OrvaneEngine::Vector2 m_Start;
    OrvaneEngine::Vector2 m_Current;
    OrvaneEngine::Vector2 m_Previous;
};

// Whether a screen point lies in a live area (no camera: screen-space canvases).
bool PointInArea(const ScriptRef<MonoObject>& area, const OrvaneEngine::Vector2& point);
} // namespace VqGUI::GUICtrl
