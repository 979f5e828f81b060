/*
 * Measures a sideways move from one of two sources and reports it when the drag or press ends. The
 * drag handlers add up event deltas, while Update, which works only with excluded areas set,
 * compares the pointer with the press point. Both paths share m_Dx, m_Dy, m_StartTime and
 * m_Tracking, and both end in ReportIfFarEnough. Losing m_Tracking on the way silences the gesture
 * until the next start.
 */
#include "game/VqGUI/GUICtrl/HorizontalSwipeEventDetector.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/DragGestureDetector.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/EventSystems/EventData.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
// Replaces the whole list; passing an empty one turns the polling in Update off.
void HorizontalSwipeEventDetector::SetExcludedAreas(const std::vector<OrvaneEngine::RectTransformRef>& areas)
{
    m_ExcludedAreas.clear();
    for (const OrvaneEngine::RectTransformRef& area : areas)
        m_ExcludedAreas.push_back(OrvaneEngine::UI::StoreRect(area));
}

// The distance must be exceeded: with the default limit a move of 100 reports nothing, while -130
// calls onSwipe(false).
void HorizontalSwipeEventDetector::ReportIfFarEnough()
{
    if (m_Tracking && std::fabs(m_Dx) > m_MinDistance && onSwipe)
        onSwipe(m_Dx >= 0.0f);
}

// ---- From the UI's drag events ----

void HorizontalSwipeEventDetector::OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData&)
{
    m_StartTime = Clock().RealTimeSinceStartup();
    m_Dx = m_Dy = 0.0f;
    m_Tracking = true;
}

void HorizontalSwipeEventDetector::OnDrag(OrvaneEngine::EventSystems::PointerEventData& eventData)
{
    const float now = Clock().RealTimeSinceStartup();
    m_LastTime = now;
    if (!m_Tracking)
        return;
    // Only the drift gathered before this event cancels: the event that crosses the limit
    // still adds its own.
    if (now - m_StartTime > m_MaxDuration || std::fabs(m_Dy) > m_MaxVerticalDrift)
    {
        m_Tracking = false;
        return;
    }
    m_Dx += eventData.delta.x;
    m_Dy += eventData.delta.y;
}

void HorizontalSwipeEventDetector::OnEndDrag(OrvaneEngine::EventSystems::PointerEventData&)
{
    // Tracking stays as it is; the next begin starts over.
    ReportIfFarEnough();
}

// ---- Polling, only with excluded areas ----

void HorizontalSwipeEventDetector::Update()
{
    if (m_ExcludedAreas.empty())
        return;
    const PointerInput& pointer = Pointer();
    const OrvaneEngine::Vector2 position = pointer.Position();
    const float now = Clock().RealTimeSinceStartup();
    for (const ScriptRef<MonoObject>& area : m_ExcludedAreas)
    {
        const OrvaneEngine::GameObjectRef areaObject = PartObject(area);
        const bool touchEnded = pointer.Touch0Ended() && areaObject && areaObject.get_activeInHierarchy();
        // Checked before the press and release handling below. A press here never starts a swipe,
        // and a touch that ends here drops one begun elsewhere before it can be reported.
        if ((pointer.MouseDown() || touchEnded) && PointInArea(area, position))
        {
            m_Pressed = false;
            m_Tracking = false;
            return;
        }
    }
    if (pointer.Pressed())
    {
        m_Pressed = true;
        m_StartPosition = position;
        m_StartTime = now;
        m_Dx = m_Dy = 0.0f;
        m_Tracking = true;
    }
    else if (pointer.Released())
    {
        m_Pressed = false;
        // Runs before m_Dx is updated for this frame, so the distance reported is the one from the
        // last tracked frame.
        ReportIfFarEnough();
    }
    // m_Pressed was cleared on release, so a finished gesture stops here even though m_Tracking
    // may still be set.
    if (!m_Tracking || !m_Pressed)
        return;
    m_CurrentPosition = position;
    m_LastTime = now;
    // Tests the drift gathered up to the previous frame. A pointer held 6 pixels off the press
    // height builds up 6, 12, 18, and the frame after that finds 18 above 15 and stops tracking.
    if (now - m_StartTime > m_MaxDuration || std::fabs(m_Dy) > kPolledVerticalDrift)
    {
        m_Tracking = false;
        return;
    }
    m_Dx = m_CurrentPosition.x - m_StartPosition.x;
    // The offset from the press point is added every frame: a running sum, unlike dx.
    m_Dy += m_CurrentPosition.y - m_StartPosition.y;
}

MonoClass* HorizontalSwipeEventDetector::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "HorizontalSwipeEventDetector")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<HorizontalSwipeEventDetector>()
        .Method<&HorizontalSwipeEventDetector::Update>("Update");
}
} // namespace VqGUI::GUICtrl
