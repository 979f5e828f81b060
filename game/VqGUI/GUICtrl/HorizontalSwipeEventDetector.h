// Recognises a quick sideways swipe: more than 100 pixels across within 2 seconds, before the
// vertical drift passes its limit. Fed by the UI's drag events, or, when it has areas whose
// presses must not count, by reading the pointer itself each frame.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/Vector2.h"

#include <functional>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class HorizontalSwipeEventDetector : public OrvaneEngine::MonoBehaviour,
                                     public OrvaneEngine::EventSystems::IBeginDragHandler,
                                     public OrvaneEngine::EventSystems::IDragHandler,
                                     public OrvaneEngine::EventSystems::IEndDragHandler
{
public:
    static constexpr float kPolledVerticalDrift = 15.0f;

    void OnBeginDrag(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void Update();

    // True for a swipe to the right (positive x).
    std::function<void(bool toRight)> onSwipe;
    void SetExcludedAreas(const std::vector<OrvaneEngine::RectTransformRef>& areas);

    float GetDx() const { return m_Dx; }
    float GetDy() const { return m_Dy; }
    bool IsTracking() const { return m_Tracking; }

    static MonoClass* Register(MonoImage* image);

private:
    void ReportIfFarEnough();

    std::vector<ScriptRef<MonoObject>> m_ExcludedAreas;
    float m_MinDistance = 100.0f;
    float m_MaxVerticalDrift = 20.0f;
    float m_MaxDuration = 2.0f;
    float m_StartTime = 0.0f;
    float m_LastTime = 0.0f;
    float m_Dx = 0.0f;
    float m_Dy = 0.0f;
    bool m_Tracking = false;
    bool m_Pressed = false;
    OrvaneEngine::Vector2 m_StartPosition;
    OrvaneEngine::Vector2 m_CurrentPosition;
};
} // namespace VqGUI::GUICtrl
