/*
 * Turns pointer readings into begin, drag and end callbacks for one area. A press inside the area
 * starts tracking, later frames compare the position with the press point until a direction is
 * chosen, and that choice holds until the next accepted press. Only a horizontal choice leads to
 * onDrag.
 */
#include "game/VqGUI/GUICtrl/DragGestureDetector.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
// An area that is gone counts as not containing the point, so a detector without one never starts
// tracking.
bool PointInArea(const ScriptRef<MonoObject>& area, const OrvaneEngine::Vector2& point)
{
    const OrvaneEngine::RectTransformRef rect = OrvaneEngine::UI::StoredRect(area);
    return rect && OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, point, nullptr);
}

void DragGestureDetector::SetArea(const OrvaneEngine::RectTransformRef& area)
{
    m_Area = OrvaneEngine::UI::StoreRect(area);
}

void DragGestureDetector::Update()
{
    const PointerInput& pointer = Pointer();
    const OrvaneEngine::Vector2 position = pointer.Position();
    if (pointer.Pressed())
    {
        if (!m_Enabled || !PointInArea(m_Area, position))
            return;
        m_Tracking = true;
        m_Horizontal = m_Vertical = false;
        m_Start = m_Current = position;
        m_Previous = m_Start;
        if (onBegin)
            onBegin();
        return;
    }
    if (pointer.Released())
    {
        // Every tracked press ends with onEnd, even one that never moved or went vertical.
        // Tracking is cleared afterwards, so the callback still sees IsTracking as true.
        if (onEnd && m_Tracking)
            onEnd();
        m_Tracking = false;
        return;
    }
    if (!m_Tracking || m_Vertical)
        return;
    if (m_Horizontal)
    {
        // m_Previous stays at the press point until now, so the first step includes the move that
        // decided the direction: pressed at x 100, decided at 125, now at 130 gives 30.
        m_Current = position;
        if (onDrag)
            onDrag(m_Current - m_Previous);
        m_Previous = m_Current;
        return;
    }
    // Integer divisions of the screen size, compared in float.
    if (std::fabs(position.y - m_Start.y) > static_cast<float>(pointer.ScreenHeight() / 70))
    {
        m_Vertical = true;
        m_Horizontal = false;
    }
    // On a 1080 by 1920 screen the limits are 21 pixels across and 27 down, and a move must exceed
    // them.
    if (std::fabs(position.x - m_Start.x) > static_cast<float>(pointer.ScreenWidth() / 50))
    {
        m_Horizontal = true;
        m_Vertical = false;
    }
}

MonoClass* DragGestureDetector::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "DragGestureDetector")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<DragGestureDetector>()
        .Method<&DragGestureDetector::OnEnable>("OnEnable")
        .Method<&DragGestureDetector::Update>("Update");
}
} // namespace VqGUI::GUICtrl
