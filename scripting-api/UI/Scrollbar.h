#pragma once
// Scrollbar: a selectable whose handle moves inside its parent rectangle. value (0..1) places
// the handle, size (0..1) is its share of the container's length, and numberOfSteps can snap
// the value to even positions (the stored value stays unsnapped; the stepped one is raised).
// Dragging moves the handle under the pointer; holding beside the handle steps it by one
// handle size per frame towards the pointer. A NaN value or size is ignored with one warning.
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/Selectable.h"

namespace OrvaneEngine::UI
{
class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler,
                  public EventSystems::IInitializePotentialDragHandler,
                  public ICanvasElement
{
public:
    enum Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    class ScrollEvent : public Events::OrvaneEvent<float>
    {
    };

    Scrollbar();
    ~Scrollbar() override;

    RectTransformRef get_handleRect() const;
    void set_handleRect(const RectTransformRef& value);
    int32_t get_direction() const { return m_Direction; }
    void set_direction(int32_t value);
    // Snapped to a step when there are steps.
    float get_value() const;
    void set_value(float value) { Set(value); }
    float get_size() const { return m_Size; }
    void set_size(float value);
    int get_numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int value);
    ScrollEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() const;
    Axis get_axis() const;
    bool get_reverseValue() const;

    void SetDirection(int32_t direction, bool includeRectLayouts);

    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(EventSystems::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnMove(EventSystems::AxisEventData& eventData) override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    // Stored values from outside: a NaN takes its default, the rest clamps to 0..1.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { RepairStoredValues(); }

    // ---- ICanvasElement: nothing to rebuild ----
    void Rebuild(CanvasUpdate) override {}
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    float StoredValueForTests() const { return m_Value; }
    bool IsRepeatingForTests() const { return m_IsPointerDownAndNotDragging; }

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    ScriptRef<MonoObject> m_HandleRect;
    ScriptRef<ScrollEvent> m_OnValueChanged;
    int32_t m_Direction = LeftToRight;
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;

private:
    void Set(float input) { Set(input, true); }
    void Set(float input, bool sendCallback);
    void UpdateCachedReferences();
    void UpdateVisuals();
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    void UpdateDrag(const EventSystems::PointerEventData& eventData);
    System::Collections::EnumeratorRoutine ClickRepeat(ScriptRef<EventSystems::PointerEventData> eventData);
    void RepairStoredValues();

    ScriptRef<MonoObject> m_ContainerRect;
    ScriptRef<Coroutine> m_PointerDownRepeat;
    Vector2 m_Offset;
    bool m_IsPointerDownAndNotDragging = false;
    bool m_WarnedNaN = false;
};
} // namespace OrvaneEngine::UI
