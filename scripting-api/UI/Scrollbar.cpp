/*
 * Turns a value and a size between 0 and 1 into the anchors of a handle, and turns pointer and
 * move input back into that value. Drags and held presses end in Set, which clamps and stores the
 * value, redraws through UpdateVisuals and raises the event with the stepped value. Drawing and
 * dragging both depend on the cached container, the handle's parent, so that cache is refreshed
 * when the handle changes and on enable. A press starts a repeating routine that runs while a
 * shared flag is set; a release or the start of a drag clears the flag.
 */
#include "scripting-api/UI/Scrollbar.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/AxisWidget.h"
#include "scripting-api/UI/EventSystems/EventData.h"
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

} // namespace

// The event exists before the selectable's defaults are set.
Scrollbar::Scrollbar()
{
    m_OnValueChanged = new ScrollEvent();
}

Scrollbar::~Scrollbar() = default;

TransformRef Scrollbar::transform() const
{
    return OwnRectTransform(this);
}

// ---- Properties ----

RectTransformRef Scrollbar::get_handleRect() const
{
    return StoredRect(m_HandleRect);
}

void Scrollbar::set_handleRect(const RectTransformRef& value)
{
    if (m_HandleRect.Get() == value.GetWrapper())
        return;
    m_HandleRect = StoreRect(value);
    // The container cache must follow the new handle before anything is drawn: UpdateVisuals does
    // nothing while the cache is empty.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

float Scrollbar::get_value() const
{
    // One step or none means no snapping, which also keeps the divisor above zero. With 5 steps a
    // stored 0.3 gives Round(1.2) / 4 = 0.25.
    if (m_NumberOfSteps > 1)
        return Mathf::Round(m_Value * static_cast<float>(m_NumberOfSteps - 1)) /
               static_cast<float>(m_NumberOfSteps - 1);
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    // A NaN is turned away before the clamp, since the size feeds both handle anchors and the drag
    // range.
    if (RefuseNaN(value, "size", this, m_WarnedNaN))
        return;
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int value)
{
    if (SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
    {
        // Applies the new step count to the stored value and raises the event if the snapped
        // result differs from it.
        Set(m_Value);
        // Set returns early when the snapped value equals the stored one, yet the handle may still
        // have to move: a stored 0.75 is drawn at 1 with 3 steps and at 0.75 with 5.
        UpdateVisuals();
    }
}

float Scrollbar::get_stepSize() const
{
    // The distance between two neighbouring positions, 0.25 for 5 steps; without steps a fixed 0.1
    // is used.
    return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f;
}

Scrollbar::Axis Scrollbar::get_axis() const
{
    // A stored direction outside the four named ones counts as vertical and not reversed, and
    // UpdateDrag then leaves the value alone.
    return m_Direction == LeftToRight || m_Direction == RightToLeft ? Horizontal : Vertical;
}

bool Scrollbar::get_reverseValue() const
{
    return m_Direction == RightToLeft || m_Direction == TopToBottom;
}

// ---- Value ----

// The previous stored value is compared with the new stepped one: with steps, a call landing
// between two positions updates and raises even when the stepped value did not change.
void Scrollbar::Set(float input, bool sendCallback)
{
    if (RefuseNaN(input, "value", this, m_WarnedNaN))
        return;
    const float currentValue = m_Value;
    // The unsnapped input is stored even when the early return below follows. With 5 steps and a
    // stored 0.25, an input of 0.3 is kept as 0.3, but get_value is still 0.25, so nothing is
    // drawn or raised.
    m_Value = Mathf::Clamp01(input);
    if (currentValue == get_value())
        return;
    UpdateVisuals();
    if (sendCallback && m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::RepairStoredValues()
{
    bool repaired = false;
    // The comma keeps both assignments under the one condition. NaN becomes the default, while an
    // infinity clamps to the nearer end: plus infinity gives 1, minus infinity gives 0.
    if (!std::isfinite(m_Value))
        m_Value = std::isnan(m_Value) ? 0.0f : Mathf::Clamp01(m_Value), repaired = true;
    if (!std::isfinite(m_Size))
        m_Size = std::isnan(m_Size) ? 0.2f : Mathf::Clamp01(m_Size), repaired = true;
    m_Size = Mathf::Clamp01(m_Size);
    m_Value = Mathf::Clamp01(m_Value);
    // Passing NAN on purpose reaches the same warning path as the setters, with the same
    // m_WarnedNaN flag.
    if (repaired)
        RefuseNaN(NAN, "stored value", this, m_WarnedNaN);
}

// ---- Visuals ----

void Scrollbar::UpdateCachedReferences()
{
    const RectTransformRef handle = get_handleRect();
    const RectTransformRef parent = handle ? ParentRect(handle) : RectTransformRef();
    // Without a handle, or with a handle that has no parent rectangle, the container becomes
    // empty, and drawing and dragging both stop at their first checks.
    m_ContainerRect = parent ? StoreRect(parent) : ScriptRef<MonoObject>();
}

void Scrollbar::UpdateVisuals()
{
    if (!StoredRect(m_ContainerRect))
        return;
    const RectTransformRef handle = get_handleRect();
    if (!handle)
        return;
    const int a = get_axis();
    Vector2 anchorMin(0.0f, 0.0f);
    Vector2 anchorMax(1.0f, 1.0f);
    // The handle fills m_Size of the container, so only the remaining 1 - m_Size is left to
    // travel. Value 0.25 with size 0.2 gives movement 0.2: anchors 0.2 to 0.4 forwards, or 0.6 to
    // 0.8 when reversed. The other axis keeps 0 to 1 and fills the container.
    const float movement = get_value() * (1.0f - m_Size);
    if (get_reverseValue())
    {
        AxisPart(anchorMin, a) = 1.0f - movement - m_Size;
        AxisPart(anchorMax, a) = 1.0f - movement;
    }
    else
    {
        AxisPart(anchorMin, a) = movement;
        AxisPart(anchorMax, a) = movement + m_Size;
    }
    handle.set_anchorMin(anchorMin);
    handle.set_anchorMax(anchorMax);
}

// ---- Dragging ----

bool Scrollbar::MayDrag(const PointerEventData& eventData) const
{
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData)
{
    // Cleared before any check, so that a press turning into a drag ends the ClickRepeat loop and
    // the two do not both move the handle.
    m_IsPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !StoredRect(m_ContainerRect))
        return;
    // Stays zero when the drag starts beside the handle, which then centres itself on the pointer.
    // When it starts on the handle, the grab point's distance from the centre is kept, so the
    // handle does not jump.
    m_Offset = Vector2(0.0f, 0.0f);
    const RectTransformRef handle = get_handleRect();
    Vector2 localMousePos;
    if (handle &&
        RectTransformUtility::RectangleContainsScreenPoint(handle, eventData.position,
                                                           eventData.get_enterEventCamera().GetWrapper()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(
            handle, eventData.position, eventData.get_pressEventCamera().GetWrapper(), localMousePos))
        m_Offset = localMousePos - handle.get_rect().get_center();
}

void Scrollbar::OnDrag(PointerEventData& eventData)
{
    if (!MayDrag(eventData) || !StoredRect(m_ContainerRect))
        return;
    UpdateDrag(eventData);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData)
{
    eventData.useDragThreshold = false;
}

void Scrollbar::UpdateDrag(const PointerEventData& eventData)
{
    const RectTransformRef container = StoredRect(m_ContainerRect);
    const RectTransformRef handle = get_handleRect();
    if (eventData.button != PointerEventData::InputButton::Left || !container || !handle)
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            container, eventData.position, eventData.get_pressEventCamera().GetWrapper(), localCursor))
        return;
    const Rect containerRect = container.get_rect();
    // The pointer measured from the container's lower corner, with the grab offset taken out, is
    // where the handle's centre should be.
    const Vector2 handleCenterRelativeToContainerCorner = localCursor - m_Offset - containerRect.get_position();
    // Rectangle size minus sizeDelta is the span between the anchors, so half of it leads from the
    // centre to the corner of that span. In a 200 wide container with size 0.2 the span is 40: a
    // centre at 100 puts the corner at 80, and 80 / 160 gives a value of 0.5.
    const Vector2 handleCorner =
        handleCenterRelativeToContainerCorner - (handle.get_rect().get_size() - handle.get_sizeDelta()) * 0.5f;
    const float parentSize = get_axis() == Horizontal ? containerRect.get_width() : containerRect.get_height();
    const float remainingSize = parentSize * (1.0f - m_Size);
    // A handle as long as its container has nowhere to go, and the divisions below need a positive
    // length.
    if (!(remainingSize > 0.0f))
        return;
    switch (m_Direction)
    {
    case LeftToRight:
        Set(handleCorner.x / remainingSize);
        break;
    case RightToLeft:
        Set(1.0f - handleCorner.x / remainingSize);
        break;
    case BottomToTop:
        Set(handleCorner.y / remainingSize);
        break;
    case TopToBottom:
        Set(1.0f - handleCorner.y / remainingSize);
        break;
    default:
        break;
    }
}

// ---- Press and click repeat ----

void Scrollbar::OnPointerDown(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before the routine starts, because its loop tests the flag on entry.
    m_IsPointerDownAndNotDragging = true;
    m_PointerDownRepeat = MonoBehaviourRef(this).StartCoroutine(ClickRepeat(ScriptRef<PointerEventData>(&eventData)));
}

void Scrollbar::OnPointerUp(PointerEventData& eventData)
{
    Selectable::OnPointerUp(eventData);
    m_IsPointerDownAndNotDragging = false;
}

// One pass a frame: a step of one handle size towards the pointer while it is held beside the
// handle. The step follows the local coordinate along the axis, whatever the direction.
System::Collections::EnumeratorRoutine Scrollbar::ClickRepeat(ScriptRef<PointerEventData> eventData)
{
    while (m_IsPointerDownAndNotDragging)
    {
        const RectTransformRef handle = get_handleRect();
        Vector2 localMousePos;
        // The event data is read again on every pass, so the handle follows a pointer that moves
        // while held and stops stepping once it lies underneath.
        if (handle &&
            !RectTransformUtility::RectangleContainsScreenPoint(handle, eventData->position,
                                                                eventData->get_enterEventCamera().GetWrapper()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(
                handle, eventData->position, eventData->get_pressEventCamera().GetWrapper(), localMousePos))
        {
            const float axisCoordinate = AxisPart(localMousePos, get_axis());
            // Set clamps the result, so a step past an end stops there: 0.9 plus a size of 0.2
            // gives 1.
            if (axisCoordinate < 0.0f)
                set_value(get_value() - m_Size);
            else
                set_value(get_value() + m_Size);
        }
        co_yield nullptr;
    }
    // Stopping the routine from its own last step is allowed: the scheduler ends it either way.
    if (m_PointerDownRepeat.Get() != nullptr)
        MonoBehaviourRef(this).StopCoroutine(m_PointerDownRepeat);
}

// ---- Moves ----

void Scrollbar::OnMove(EventSystems::AxisEventData& eventData)
{
    // StepValueOnMove is tried last, so an inactive or non-interactable scrollbar keeps its value.
    // When it reports false, the move goes on to ordinary navigation.
    if (!IsActive() || !IsInteractable() || !StepValueOnMove(*this, eventData.moveDir))
        Selectable::OnMove(eventData);
}

Selectable* Scrollbar::FindSelectableOnLeft()
{
    // The flag is true for the left and right searches and false for up and down. A null result
    // makes Navigate leave the selection where it is.
    return KeepsNavigationOnAxis(*this, true) ? nullptr : Selectable::FindSelectableOnLeft();
}

Selectable* Scrollbar::FindSelectableOnRight()
{
    return KeepsNavigationOnAxis(*this, true) ? nullptr : Selectable::FindSelectableOnRight();
}

Selectable* Scrollbar::FindSelectableOnUp()
{
    return KeepsNavigationOnAxis(*this, false) ? nullptr : Selectable::FindSelectableOnUp();
}

Selectable* Scrollbar::FindSelectableOnDown()
{
    return KeepsNavigationOnAxis(*this, false) ? nullptr : Selectable::FindSelectableOnDown();
}

void Scrollbar::SetDirection(int32_t direction, bool includeRectLayouts)
{
    SetDirectionAndLayout(*this, direction, includeRectLayouts);
}

// ---- Life cycle ----

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // Repair and the container lookup come before the first draw, which needs finite numbers and a
    // parent.
    RepairStoredValues();
    UpdateCachedReferences();
    // Enabling does not raise the event. Set may return early when the value is unchanged, hence
    // the separate UpdateVisuals after it.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    // A change that arrives while inactive can be skipped, as OnEnable draws again.
    if (IsActive())
        UpdateVisuals();
}

MonoClass* Scrollbar::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // The event class is registered first because the m_OnValueChanged field below is declared
    // with it. The container, the drag offset and the press flag are working state and are not
    // registered as fields.
    MonoClass* scrollEvent = Events::RegisterEventClass<ScrollEvent>(image, "OrvaneEngine.UI", "Scrollbar/ScrollEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Scrollbar");
    builder.Parent(selectable)
        .Implements(StoredFields::SerializationReceiverInterface())
        .CppType<Scrollbar>()
        .Method<&Scrollbar::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&Scrollbar::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder);
    fields.Engine("m_HandleRect", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_HandleRect));
    fields.Class("m_OnValueChanged", scrollEvent, ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_OnValueChanged));
    fields.Int("m_Direction", ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_Direction));
    fields.Float("m_Value", ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_Value));
    fields.Float("m_Size", ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_Size));
    fields.Int("m_NumberOfSteps", ORVANE_SCRIPT_FIELD_OFFSET(Scrollbar, m_NumberOfSteps));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
