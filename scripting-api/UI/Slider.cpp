/*
 * Keeps one bounded number and two rectangles in step: the number becomes anchors, and pointer
 * positions become the number. Presses and drags go through UpdateDrag and set_normalizedValue to
 * Set, which clamps, stores, redraws and then tells the listeners. UpdateVisuals draws only the
 * parts whose container UpdateCachedReferences has found, so a new rectangle is cached first and
 * drawn after. Loading and animation write the fields directly, without Set, and have their own
 * paths to bring the value back into range.
 */
#include "scripting-api/UI/Slider.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/AxisWidget.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>

namespace OrvaneEngine::UI
{
namespace
{
using EventSystems::PointerEventData;

// Null when the rectangle has no game object and also when that object has no Image, so one
// pointer test covers both.
Image* ImageOn(const RectTransformRef& rect)
{
    Orvane::GameObject* go = GameObjectOf(rect.GetWrapper());
    return go != nullptr ? GetComponent<Image>(*go) : nullptr;
}
} // namespace

// The event exists before the selectable's defaults are set.
Slider::Slider()
{
    m_OnValueChanged = new SliderEvent();
}

Slider::~Slider() = default;

TransformRef Slider::transform() const
{
    return OwnRectTransform(this);
}

// ---- Properties ----

RectTransformRef Slider::get_fillRect() const
{
    return StoredRect(m_FillRect);
}

void Slider::set_fillRect(const RectTransformRef& value)
{
    if (m_FillRect.Get() == value.GetWrapper())
        return;
    // The container must be looked up again before drawing, since the anchors are fractions of the
    // new rectangle's parent.
    m_FillRect = StoreRect(value);
    UpdateCachedReferences();
    UpdateVisuals();
}

RectTransformRef Slider::get_handleRect() const
{
    return StoredRect(m_HandleRect);
}

void Slider::set_handleRect(const RectTransformRef& value)
{
    if (m_HandleRect.Get() == value.GetWrapper())
        return;
    m_HandleRect = StoreRect(value);
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(int32_t value)
{
    // The direction changes only where the value is drawn, not the value, so this redraws without
    // Set and raises no event.
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    // Refused before the field is touched: a NaN bound would spread through the clamp and the
    // normalized value into the anchors.
    if (RefuseNaN(value, "minimum", this, m_WarnedNaN))
        return;
    if (SetPropertyUtility::SetStruct(m_MinValue, ClampInfinity(value)))
    {
        // Fits the value to the new bound and raises the event if it moves: with the minimum
        // raised from 0 to 5, a value of 2 becomes 5.
        Set(m_Value);
        UpdateVisuals();
    }
}

void Slider::set_maxValue(float value)
{
    if (RefuseNaN(value, "maximum", this, m_WarnedNaN))
        return;
    if (SetPropertyUtility::SetStruct(m_MaxValue, ClampInfinity(value)))
    {
        Set(m_Value);
        // Needed although Set draws: Set returns early when the value still fits, yet its position
        // has moved. A value of 5 sits at 0.5 in 0 to 10 and at 0.25 once the maximum is 20.
        UpdateVisuals();
    }
}

void Slider::set_wholeNumbers(bool value)
{
    if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
    {
        // Switching on rounds the stored value, 2.6 to 3, and raises the event; switching off
        // leaves the 3.
        Set(m_Value);
        UpdateVisuals();
    }
}

float Slider::get_value() const
{
    // Set already stores a rounded number, but m_Value can also be written directly, so reading
    // rounds again.
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_normalizedValue() const
{
    // A range without width has no positions inside it; it counts as 0, which draws the value at
    // its start.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    // Uses the rounded value, so the handle rests on whole steps: 2.6 in 0 to 4 reads as 3 and
    // gives 0.75.
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::get_stepSize() const
{
    // A tenth of the range when fractions are allowed: 0 to 5 steps by 0.5.
    return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f;
}

Slider::Axis Slider::get_axis() const
{
    // The result also picks the vector component in AxisPart. A direction outside the enum counts
    // as vertical and, in get_reverseValue, as not reversed.
    return m_Direction == LeftToRight || m_Direction == RightToLeft ? Horizontal : Vertical;
}

bool Slider::get_reverseValue() const
{
    return m_Direction == RightToLeft || m_Direction == TopToBottom;
}

// ---- Value ----

float Slider::ClampValue(float input) const
{
    // With whole numbers in 0 to 10, 12.7 clamps to 10 and 3.6 rounds to 4.
    float newValue = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    if (m_WholeNumbers)
        newValue = Mathf::Round(newValue);
    return newValue;
}

void Slider::Set(float input, bool sendCallback)
{
    if (RefuseNaN(input, "value", this, m_WarnedNaN))
        return;
    const float newValue = ClampValue(input);
    // Compared after clamping and rounding, so a drag from 3.2 to 3.4 with whole numbers stays at
    // 3 and raises nothing. It also ends the recursion when a listener sets the same value again.
    if (m_Value == newValue)
        return;
    // Stored and drawn before the event, so a listener that reads the slider finds the new state.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(newValue);
}

// Writes the fields directly and raises no event, which suits values that were loaded and not
// changed by a user.
void Slider::RepairStoredValues()
{
    bool repaired = false;
    auto repair = [&repaired](float& value, float fallback)
    {
        if (std::isnan(value))
            value = fallback, repaired = true;
        else if (std::isinf(value))
            value = ClampInfinity(value), repaired = true;
    };
    // The bounds come first because the value falls back to the minimum: if both are NaN, the
    // minimum becomes 0 and then so does the value.
    repair(m_MinValue, 0.0f);
    repair(m_MaxValue, 1.0f);
    repair(m_Value, m_MinValue);
    // The NaN is passed only to raise the shared warning, once for however many fields were
    // mended; the result is not needed.
    if (repaired)
        RefuseNaN(NAN, "stored value", this, m_WarnedNaN);
    // Runs even when nothing was mended: a stored 15 in a range of 0 to 10 becomes 10.
    m_Value = ClampValue(m_Value);
}

void Slider::OnAfterDeserialize()
{
    // Mends the numbers only; the rectangles are looked up and drawn in OnEnable.
    RepairStoredValues();
}

// ---- Visuals ----

void Slider::UpdateCachedReferences()
{
    const RectTransformRef fill = get_fillRect();
    if (fill)
    {
        m_FillTransform = fill.GetWrapper();
        m_FillImage = ImageOn(fill);
        if (const RectTransformRef parent = ParentRect(fill))
            m_FillContainerRect = StoreRect(parent);
    }
    else
    {
        // Without a container, UpdateVisuals skips the fill, and UpdateDrag has only the handle's
        // container to measure against.
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    const RectTransformRef handle = get_handleRect();
    if (handle)
    {
        m_HandleTransform = handle.GetWrapper();
        if (const RectTransformRef parent = ParentRect(handle))
            m_HandleContainerRect = StoreRect(parent);
    }
    else
        m_HandleContainerRect = nullptr;
}

void Slider::UpdateVisuals()
{
    const float n = get_normalizedValue();
    const int a = get_axis();
    if (StoredRect(m_FillContainerRect))
    {
        // Starts as a full stretch over the parent, and only the slider's own axis is narrowed
        // below. At 0.3, left to right spans 0 to 0.3 and right to left spans 0.7 to 1. A filled
        // image keeps the full stretch and shows 0.3 as its fill amount.
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        Image* image = m_FillImage.Get();
        if (AliveScript(image) && image->get_type() == Image::Fill)
            image->set_fillAmount(n);
        else if (get_reverseValue())
            AxisPart(anchorMin, a) = 1.0f - n;
        else
            AxisPart(anchorMax, a) = n;
        const RectTransformRef fill = get_fillRect();
        if (fill)
        {
            fill.set_anchorMin(anchorMin);
            fill.set_anchorMax(anchorMax);
        }
    }
    if (StoredRect(m_HandleContainerRect))
    {
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        // Equal anchors on the axis pin the handle to one point, 0.3 or, reversed, 0.7; across the
        // axis it still stretches from 0 to 1.
        AxisPart(anchorMin, a) = AxisPart(anchorMax, a) = get_reverseValue() ? 1.0f - n : n;
        const RectTransformRef handle = get_handleRect();
        if (handle)
        {
            handle.set_anchorMin(anchorMin);
            handle.set_anchorMax(anchorMax);
        }
    }
}

// ---- Pointer ----

bool Slider::MayDrag(const PointerEventData& eventData) const
{
    // Tested on the press and again on each drag event, so a slider that is disabled halfway stops
    // following the pointer.
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Slider::OnPointerDown(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each accepted press, so a grab point from an earlier drag cannot shift this one.
    m_Offset = Vector2(0.0f, 0.0f);
    const RectTransformRef handle = get_handleRect();
    if (StoredRect(m_HandleContainerRect) && handle &&
        RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position,
                                                           eventData.get_enterEventCamera().GetWrapper()))
    {
        Vector2 localMousePos;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                handle, eventData.position, eventData.get_pressEventCamera().GetWrapper(), localMousePos))
            m_Offset = localMousePos;
        // A press on the handle only records where it was grabbed and leaves the value alone.
        // UpdateDrag subtracts that offset, so the handle does not jump to centre itself under the
        // pointer.
        return;
    }
    // A press outside the handle moves the value to the pointer at once.
    UpdateDrag(eventData, eventData.get_pressEventCamera().GetWrapper());
}

void Slider::OnDrag(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData, eventData.get_pressEventCamera().GetWrapper());
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData)
{
    // Lets the drag begin with the first movement instead of after a minimum distance.
    eventData.useDragThreshold = false;
}

void Slider::UpdateDrag(const PointerEventData& eventData, const MonoObject* cam)
{
    // A plain reference test: a destroyed handle container is still chosen, and ignores the drag.
    const ScriptRef<MonoObject>& container =
        m_HandleContainerRect.Get() != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    const RectTransformRef clickRect = StoredRect(container);
    const int a = get_axis();
    // The size is the divisor below; written as a negated comparison, the test turns away NaN as
    // well as zero.
    if (!clickRect || !(AxisPart(clickRect.get_rect().get_size(), a) > 0.0f))
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData.position, cam, localCursor))
        return;
    // The local point is measured from the pivot; subtracting the rectangle's corner measures it
    // from the edge. With a width of 200 and a centred pivot the corner is at -100, so a cursor at
    // 50 becomes 150 and gives 0.75, or 0.25 when reversed.
    localCursor = localCursor - clickRect.get_rect().get_position();
    const float t = Mathf::Clamp01(AxisPart(localCursor - m_Offset, a) / AxisPart(clickRect.get_rect().get_size(), a));
    set_normalizedValue(get_reverseValue() ? 1.0f - t : t);
}

// ---- Moves ----

void Slider::OnMove(EventSystems::AxisEventData& eventData)
{
    // A move the slider does not use for a step falls through to the base class, as does one that
    // comes while it is inactive or not interactable.
    if (!IsActive() || !IsInteractable() || !StepValueOnMove(*this, eventData.moveDir))
        Selectable::OnMove(eventData);
}

Selectable* Slider::FindSelectableOnLeft()
{
    // Null reports no neighbour on this side, so the direction is left to the slider. The flag is
    // true for left and right, false for up and down.
    return KeepsNavigationOnAxis(*this, true) ? nullptr : Selectable::FindSelectableOnLeft();
}

Selectable* Slider::FindSelectableOnRight()
{
    return KeepsNavigationOnAxis(*this, true) ? nullptr : Selectable::FindSelectableOnRight();
}

Selectable* Slider::FindSelectableOnUp()
{
    return KeepsNavigationOnAxis(*this, false) ? nullptr : Selectable::FindSelectableOnUp();
}

Selectable* Slider::FindSelectableOnDown()
{
    return KeepsNavigationOnAxis(*this, false) ? nullptr : Selectable::FindSelectableOnDown();
}

void Slider::SetDirection(int32_t direction, bool includeRectLayouts)
{
    SetDirectionAndLayout(*this, direction, includeRectLayouts);
}

// ---- Life cycle ----

void Slider::OnEnable()
{
    Selectable::OnEnable();
    RepairStoredValues();
    UpdateCachedReferences();
    // Silent, so enabling a slider does not look like a change of value to the listeners.
    Set(m_Value, false);
    // Drawn explicitly because the repaired value usually equals the stored one, and Set then
    // returns before drawing.
    UpdateVisuals();
}

void Slider::OnDisable()
{
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    // An inactive slider can wait: OnEnable draws it.
    if (IsActive())
        UpdateVisuals();
}

// Does not re-evaluate the transition state: an animation drives the value only.
void Slider::OnDidApplyAnimationProperties()
{
    // The animation has already overwritten m_Value, so the previous value is gone; it is read
    // back below from what is still drawn.
    m_Value = ClampValue(m_Value);
    // The starting guess equals the current position, so a slider with neither fill nor handle to
    // read from raises no event here.
    float oldNormalizedValue = get_normalizedValue();
    const int a = get_axis();
    if (const RectTransformRef fill = StoredRect(m_FillContainerRect) ? get_fillRect() : RectTransformRef())
    {
        Image* image = m_FillImage.Get();
        if (AliveScript(image) && image->get_type() == Image::Fill)
            oldNormalizedValue = image->get_fillAmount();
        else
            oldNormalizedValue =
                get_reverseValue() ? 1.0f - AxisPart(fill.get_anchorMin(), a) : AxisPart(fill.get_anchorMax(), a);
    }
    else if (const RectTransformRef handle = StoredRect(m_HandleContainerRect) ? get_handleRect() : RectTransformRef())
        oldNormalizedValue =
            get_reverseValue() ? 1.0f - AxisPart(handle.get_anchorMin(), a) : AxisPart(handle.get_anchorMin(), a);
    // Must follow the reads above, since it overwrites the old anchors. If the fill ended at 0.3
    // and the animation wrote 5 in 0 to 10, then 0.3 differs from 0.5 and the event carries 5.
    UpdateVisuals();
    if (oldNormalizedValue != get_normalizedValue() && m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(m_Value);
}

MonoClass* Slider::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // Registered before the slider because the m_OnValueChanged field below is declared with this
    // class.
    MonoClass* sliderEvent = Events::RegisterEventClass<SliderEvent>(image, "OrvaneEngine.UI", "Slider/SliderEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Slider");
    builder.Parent(selectable)
        .Implements(StoredFields::SerializationReceiverInterface())
        .CppType<Slider>()
        .Method<&Slider::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&Slider::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder);
    // Only the settings and the value are listed; the containers, the fill image and the grab
    // offset are found again at run time.
    fields.Engine("m_FillRect", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_FillRect));
    fields.Engine("m_HandleRect", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_HandleRect));
    fields.Class("m_OnValueChanged", sliderEvent, ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_OnValueChanged));
    fields.Int("m_Direction", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_Direction));
    fields.Float("m_MinValue", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_MinValue));
    fields.Float("m_MaxValue", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_MaxValue));
    fields.Bool("m_WholeNumbers", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_WholeNumbers));
    fields.Float("m_Value", ORVANE_SCRIPT_FIELD_OFFSET(Slider, m_Value));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
