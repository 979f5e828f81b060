#pragma once
// Slider: a selectable holding a number between a minimum and a maximum, optionally whole. It
// shows the value by stretching a fill rectangle (or the fill amount of a filled image) and by
// placing a handle, both through anchors inside their parents, in one of four directions. The
// value follows drags and presses, moves along its axis and code; each change raises
// onValueChanged. A NaN value or bound is ignored with one warning; infinities clamp.
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/Selectable.h"

namespace OrvaneEngine::UI
{
class Image;

class Slider : public Selectable,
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
    class SliderEvent : public Events::OrvaneEvent<float>
    {
    };

    Slider();
    ~Slider() override;

    RectTransformRef get_fillRect() const;
    void set_fillRect(const RectTransformRef& value);
    RectTransformRef get_handleRect() const;
    void set_handleRect(const RectTransformRef& value);
    int32_t get_direction() const { return m_Direction; }
    void set_direction(int32_t value);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    // Rounded when whole numbers are on.
    virtual float get_value() const;
    virtual void set_value(float value) { Set(value); }
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    SliderEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() const;
    Axis get_axis() const;
    bool get_reverseValue() const;

    void SetDirection(int32_t direction, bool includeRectLayouts);

    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnMove(EventSystems::AxisEventData& eventData) override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnRectTransformDimensionsChange() override;
    // Stored values from outside: a NaN takes its default, infinities clamp, the value its
    // range.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    // ---- ICanvasElement: nothing to rebuild ----
    void Rebuild(CanvasUpdate) override {}
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    Vector2 OffsetForTests() const { return m_Offset; }

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    ScriptRef<MonoObject> m_FillRect;
    ScriptRef<MonoObject> m_HandleRect;
    ScriptRef<SliderEvent> m_OnValueChanged;
    int32_t m_Direction = LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;

protected:
    void Set(float input) { Set(input, true); }
    virtual void Set(float input, bool sendCallback);

private:
    float ClampValue(float input) const;
    void UpdateCachedReferences();
    void UpdateVisuals();
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    void UpdateDrag(const EventSystems::PointerEventData& eventData, const MonoObject* cam);
    void RepairStoredValues();

    ScriptRef<Image> m_FillImage;
    ScriptRef<MonoObject> m_FillTransform;
    ScriptRef<MonoObject> m_FillContainerRect;
    ScriptRef<MonoObject> m_HandleTransform;
    ScriptRef<MonoObject> m_HandleContainerRect;
    Vector2 m_Offset;
    bool m_WarnedNaN = false;
};
} // namespace OrvaneEngine::UI
