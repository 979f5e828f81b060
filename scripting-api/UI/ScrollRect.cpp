/*
 * Moves a content rectangle behind a view in answer to drags, wheel input, scrollbars and leftover
 * speed, and keeps the scrollbars in step. The work rests on two boxes in the view's local space,
 * m_ViewBounds and m_ContentBounds, which must be refreshed before the offset, scrollbar and
 * visibility code reads them. Input handlers place the content; StepMotion then applies spring or
 * inertia and reports a change against the state UpdatePrevData saved. In a canvas rebuild the
 * order matters: scrollbar facts are cached before layout, the horizontal pass sizes the view, the
 * vertical pass fits the bars, and the step after layout saves the result.
 */
#include "scripting-api/UI/ScrollRect.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/Application.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>
#include <limits>

namespace OrvaneEngine::UI
{
namespace
{
using EventSystems::PointerEventData;

// Axis 0 is x and any other index is y, so per-axis loops can share one body. The reference lets
// them write in place.
float& AxisOf(Vector3& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float AxisOf(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

bool IsPrimary(const PointerEventData& eventData)
{
    return eventData.button == PointerEventData::InputButton::Left;
}

// One NaN or infinite component rejects the whole pair; once added to a position it would stay
// there.
bool Finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector3 ToVector3(const Vector2& v)
{
    return Vector3(v.x, v.y, 0.0f);
}
} // namespace

// Forwards scrollbar values to its view while the view lives.
class ScrollbarRelay : public MonoObject
{
public:
    // A null owner means the view is gone, and the bar's value is dropped.
    void Horizontal(float value)
    {
        if (owner != nullptr)
            owner->SetHorizontalNormalizedPosition(value);
    }
    void Vertical(float value)
    {
        if (owner != nullptr)
            owner->SetVerticalNormalizedPosition(value);
    }
    // A plain back pointer that does not keep the view alive; the view's constructor sets it and
    // its destructor clears it.
    ScrollRect* owner = nullptr;
};

namespace
{
// Adding and removing each build a fresh action, so removal relies on two actions with the same
// relay and method counting as equal.
OrvaneAction<float> HorizontalListener(ScrollbarRelay* relay)
{
    return OrvaneAction<float>::Bind<&ScrollbarRelay::Horizontal>(relay);
}

OrvaneAction<float> VerticalListener(ScrollbarRelay* relay)
{
    return OrvaneAction<float>::Bind<&ScrollbarRelay::Vertical>(relay);
}
} // namespace

// The event exists before anything can listen.
ScrollRect::ScrollRect() : m_Relay(new ScrollbarRelay())
{
    m_Relay->owner = this;
    m_OnValueChanged = new ScrollRectEvent();
}

ScrollRect::~ScrollRect()
{
    // A bar's event may still hold the relay after the view is gone. Without this line a late
    // value would call into a destroyed object.
    m_Relay->owner = nullptr;
}

TransformRef ScrollRect::transform() const
{
    return OwnRectTransform(this);
}

// ---- Settings ----

RectTransformRef ScrollRect::ContentRect() const
{
    // No content, or a destroyed one, gives an empty reference that callers test for. A live
    // object that is not a RectTransform throws instead, so a wrong assignment is not mistaken for
    // an empty one.
    if (!AliveScript(m_Content.Get()))
        return RectTransformRef();
    const RectTransformRef rect = StoredRect(m_Content);
    if (!rect)
        throw System::InvalidCastException("The content " + DescribeObject(m_Content.Get()) + " of the scroll view " +
                                           DescribeObject(this) + " is not a RectTransform.");
    return rect;
}

RectTransformRef ScrollRect::get_content() const
{
    return ContentRect();
}

void ScrollRect::set_content(const RectTransformRef& value)
{
    // Requests no layout rebuild; the next UpdateBounds measures the new content.
    m_Content = StoreRect(value);
}

RectTransformRef ScrollRect::get_viewport() const
{
    return StoredRect(m_Viewport);
}

void ScrollRect::set_viewport(const RectTransformRef& value)
{
    m_Viewport = StoreRect(value);
    SetDirtyCaching();
}

RectTransformRef ScrollRect::OwnRect() const
{
    return OwnRectTransform(this);
}

RectTransformRef ScrollRect::get_viewRect()
{
    // The view is resolved once, to the viewport or else to this object's own rectangle, and the
    // stored answer is reused while it still resolves.
    if (const RectTransformRef live = StoredRect(m_ViewRect))
        return live;
    RectTransformRef view = get_viewport();
    if (!view)
        view = OwnRect();
    if (!view)
        throw System::InvalidCastException("The scroll view " + DescribeObject(this) +
                                           " has no viewport and its transform is not a RectTransform.");
    m_ViewRect = StoreRect(view);
    return view;
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    // The old bar must lose the listener before the field is overwritten, or it would go on moving
    // the content.
    if (Scrollbar* old = m_HorizontalScrollbar.Get(); old != nullptr && old->get_onValueChanged() != nullptr)
        old->get_onValueChanged()->RemoveListener(HorizontalListener(m_Relay.Get()));
    m_HorizontalScrollbar = value;
    if (value != nullptr && value->get_onValueChanged() != nullptr)
        value->get_onValueChanged()->AddListener(HorizontalListener(m_Relay.Get()));
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    if (Scrollbar* old = m_VerticalScrollbar.Get(); old != nullptr && old->get_onValueChanged() != nullptr)
        old->get_onValueChanged()->RemoveListener(VerticalListener(m_Relay.Get()));
    m_VerticalScrollbar = value;
    if (value != nullptr && value->get_onValueChanged() != nullptr)
        value->get_onValueChanged()->AddListener(VerticalListener(m_Relay.Get()));
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarVisibility(int32_t value)
{
    m_HorizontalScrollbarVisibility = value;
    // Visibility feeds the expand flags that UpdateCachedData computes, so the cache has to be
    // refreshed as well as the layout.
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(int32_t value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // The layout passes read the spacing straight from the field, so a plain layout rebuild is
    // enough and the cache can stay.
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

void ScrollRect::ListenToScrollbars(bool listen)
{
    const std::pair<Scrollbar*, OrvaneAction<float>> bindings[] = {
        {m_HorizontalScrollbar.Get(), HorizontalListener(m_Relay.Get())},
        {m_VerticalScrollbar.Get(), VerticalListener(m_Relay.Get())},
    };
    for (const auto& [bar, action] : bindings)
    {
        // A missing bar, or one without an event, is skipped, so one unset bar does not stop the
        // other from being bound.
        if (bar == nullptr || bar->get_onValueChanged() == nullptr)
            continue;
        if (listen)
            bar->get_onValueChanged()->AddListener(action);
        else
            bar->get_onValueChanged()->RemoveListener(action);
    }
}

bool ScrollRect::IsActive() const
{
    // Live content is part of being active. The drag and wheel handlers test this first and can
    // then use ContentRect without checking for an empty result.
    return UIBehaviour::IsActive() && AliveScript(m_Content.Get());
}

// ---- Geometry ----

Bounds ScrollRect::GetBounds()
{
    const RectTransformRef content = ContentRect();
    if (!content)
        return Bounds();
    content.GetWorldCorners(m_Corners);
    // Taking the corners from world space into the view's space gives an axis-aligned box there,
    // even when the content is scaled or rotated relative to the view.
    const Matrix4x4 viewWorldToLocal = get_viewRect().get_worldToLocalMatrix();
    // The limits start inverted, so the first corner replaces both of them.
    constexpr float kBig = std::numeric_limits<float>::max();
    Vector3 vMin(kBig, kBig, kBig);
    Vector3 vMax(-kBig, -kBig, -kBig);
    for (const Vector3& corner : m_Corners)
    {
        const Vector3 v = viewWorldToLocal.MultiplyPoint3x4(corner);
        vMin = Vector3::Min(v, vMin);
        vMax = Vector3::Max(v, vMax);
    }
    // Starts as a point at the minimum and grows to the maximum. Corners from (-50, -200) to (50,
    // 100) give centre (0, -50) and size (100, 300).
    Bounds bounds(vMin, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(vMax);
    return bounds;
}

// Content smaller than the view counts as large as the view, grown away from its pivot.
void ScrollRect::UpdateBounds()
{
    // Both boxes are refreshed together because the code that reads them compares one with the
    // other. Without content the content box stays the default one.
    const Rect viewRect = get_viewRect().get_rect();
    m_ViewBounds = Bounds(ToVector3(viewRect.get_center()), ToVector3(viewRect.get_size()));
    m_ContentBounds = GetBounds();
    const RectTransformRef content = ContentRect();
    if (!content)
        return;
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentPos = m_ContentBounds.get_center();
    const Vector3 excess = m_ViewBounds.get_size() - contentSize;
    const Vector2 pivot = content.get_pivot();
    for (int a = 0; a < 2; ++a)
    {
        // No excess means the content already fills the view on this axis and keeps its measured
        // box.
        if (AxisOf(excess, a) <= 0.0f)
            continue;
        // Shifting the centre keeps the pivot's edge in place while the size grows. With pivot 1,
        // view height 100 and content height 60, the excess is 40: the centre drops by 20, the
        // height becomes 100, and the top edge stays where it was.
        AxisOf(contentPos, a) -= AxisOf(excess, a) * (AxisPart(pivot, a) - 0.5f);
        AxisOf(contentSize, a) = AxisOf(m_ViewBounds.get_size(), a);
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentPos);
}

// Returns the correction to add to a move of delta so that the content covers the view again; zero
// when it already does or when movement is unbounded. An axis that is switched off gets no
// correction.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const
{
    Vector2 offset(0.0f, 0.0f);
    if (m_MovementType == Unbounded)
        return offset;
    Vector2 min(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 max(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        // After UpdateBounds the content is at least as large as the view, so a gap can open on
        // one side only and the two branches do not compete. View -50 to 50 with content -30 to
        // 170 leaves 20 free on the left and gives -20.
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

// Resistance past an edge: the result grows ever more slowly towards the view size and keeps the
// sign of the input. For a view of 100, a pull of 100 gives about 35.5 and a pull of 1000 about
// 84.6. The view size must not be zero, as it divides.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// ---- Input ----

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData)
{
    if (!IsPrimary(eventData))
        return;
    // Ends coasting at the press, before a drag begins. A spring-back still runs, because
    // StepMotion also starts from a non-zero offset.
    m_Velocity = Vector2(0.0f, 0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    if (!IsPrimary(eventData) || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData.position, eventData.get_pressEventCamera().GetWrapper(), m_PointerStartLocalCursor);
    // Cursor and content positions are kept from the start of the drag. OnDrag works from them
    // instead of adding up steps, so content held at an edge picks up the pointer again without
    // drift.
    m_ContentStartPosition = ContentRect().get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    // Does not ask for IsActive, so a drag also ends on a view that became inactive meanwhile. The
    // speed is kept for StepMotion to coast on.
    if (!IsPrimary(eventData))
        return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    if (!IsPrimary(eventData) || !IsActive())
        return;
    Vector2 localCursor;
    // When the pointer cannot be mapped onto the view's plane, the content stays where it is.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            get_viewRect(), eventData.position, eventData.get_pressEventCamera().GetWrapper(), localCursor))
        return;
    UpdateBounds();
    const RectTransformRef content = ContentRect();
    const Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
    Vector2 position = m_ContentStartPosition + pointerDelta;
    // m_ContentBounds describes the content where it stands now, so the offset needs the move from
    // the current position, not from the start of the drag.
    const Vector2 offset = CalculateOffset(position - content.get_anchoredPosition());
    position = position + offset;
    // The position now sits at the edge; taking away the damped offset lets it pass the edge by a
    // reduced amount. An offset of -100 in a view of 100 ends about 35.5 beyond the edge instead
    // of 100.
    if (m_MovementType == SpringBack)
    {
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, m_ViewBounds.get_size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData)
{
    if (!IsActive() || !Finite(eventData.scrollDelta))
        return;
    // A wheel event can arrive before the first layout, when the sizes measured below would not be
    // settled.
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Down is positive for the wheel and negative for the content.
    delta.y *= -1.0f;
    if (m_Vertical && !m_Horizontal)
    {
        // With one axis enabled the stronger wheel component drives it, so a sideways wheel
        // scrolls a vertical list. After the sign change, (3, -1) becomes (0, 3).
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const RectTransformRef content = ContentRect();
    Vector2 position = content.get_anchoredPosition();
    position = position + delta * m_ScrollSensitivity;
    // Only this mode is held at the edge at once. In SpringBack the content may overshoot here,
    // and StepMotion pulls it back.
    if (m_MovementType == Bounded)
        position = position + CalculateOffset(position - content.get_anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::SetContentAnchoredPosition(const Vector2& requested)
{
    const RectTransformRef content = ContentRect();
    if (!content || !Finite(requested))
        return;
    Vector2 position = requested;
    const Vector2 current = content.get_anchoredPosition();
    // A locked axis keeps its current value whatever was requested, so callers may compute both
    // axes freely.
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    // The transform is written only on a real change, and the bounds must then follow it, since
    // callers go on to read them.
    if (position != current)
    {
        content.set_anchoredPosition(position);
        UpdateBounds();
    }
}

// ---- Motion ----

void ScrollRect::LateUpdate()
{
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    StepMotion(Time::get_unscaledDeltaTime());
}

void ScrollRect::StepMotion(float deltaTime)
{
    const RectTransformRef content = ContentRect();
    if (!content)
        return;
    EnsureLayoutHasRebuilt();
    // This test uses the bounds as last computed. They are measured afresh right after it, so the
    // motion below starts from the current state.
    UpdateScrollbarVisibility();
    UpdateBounds();
    // How far the content stands past an edge before this step moves it; the scrollbar sizes below
    // use the same value.
    const Vector2 offset = CalculateOffset(Vector2(0.0f, 0.0f));
    // While dragging, the pointer owns the position. With no offset and no speed there is nothing
    // to do.
    if (!m_Dragging && (offset != Vector2(0.0f, 0.0f) || m_Velocity != Vector2(0.0f, 0.0f)))
    {
        Vector2 position = content.get_anchoredPosition();
        // A negative rate would make the power undefined; it stops the content like 0.
        const float rate = std::max(m_DecelerationRate, 0.0f);
        for (int axis = 0; axis < 2; ++axis)
        {
            float& velocity = AxisPart(m_Velocity, axis);
            // On an axis past its edge the spring takes precedence over inertia; the other axis
            // may coast in the same step.
            if (m_MovementType == SpringBack && AxisPart(offset, axis) != 0.0f)
            {
                const float current = AxisPart(content.get_anchoredPosition(), axis);
                float speed = velocity;
                // The target is the edge itself, current plus offset. SmoothDamp updates the speed
                // it is given, and that must go back into m_Velocity for the next step to continue
                // smoothly.
                AxisPart(position, axis) =
                    Mathf::SmoothDamp(current, current + AxisPart(offset, axis), speed, m_Elasticity,
                                      std::numeric_limits<float>::infinity(), deltaTime);
                velocity = speed;
            }
            else if (m_Inertia)
            {
                // The rate is the share of speed left after one second, independent of the frame
                // rate. At 0.135 a speed of 100 falls to 13.5 in one second, whether in one step
                // or in two of half a second.
                velocity *= std::pow(rate, deltaTime);
                // The decay alone would not reach zero for a long time, so below 1 unit per second
                // the content is brought to rest.
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                AxisPart(position, axis) += velocity * deltaTime;
            }
            else
                velocity = 0.0f;
        }
        if (m_Velocity != Vector2(0.0f, 0.0f))
        {
            // Coasting content is cut back to the edge in this mode, as it has no spring to return
            // it.
            if (m_MovementType == Bounded)
                position = position + CalculateOffset(position - content.get_anchoredPosition());
            SetContentAnchoredPosition(position);
        }
    }
    // No speed can be measured over a frame that took no time.
    if (m_Dragging && m_Inertia && deltaTime > 0.0f)
    {
        // m_PrevPosition holds the position at the end of the previous step, so the difference is
        // what the drag moved since then.
        const Vector2 measured = (content.get_anchoredPosition() - m_PrevPosition) / deltaTime;
        // Blending keeps one uneven frame from deciding the release speed. At 1/60 s about a sixth
        // of the new measurement is taken; from 0.1 s upwards all of it.
        const float t = Mathf::Clamp01(deltaTime * 10.0f);
        m_Velocity = m_Velocity + (measured - m_Velocity) * t;
    }
    // The boxes are compared as well as the position, so a resize of view or content is reported
    // even when nothing moved.
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        content.get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        if (m_OnValueChanged.Get() != nullptr)
            m_OnValueChanged->Invoke(get_normalizedPosition());
        // Saved after the listeners ran, so a move one of them makes through this view's setters
        // becomes part of the saved state and is not reported again on the next step.
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    const RectTransformRef content = ContentRect();
    m_PrevPosition = content ? content.get_anchoredPosition() : Vector2(0.0f, 0.0f);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// ---- Normalised position ----

Vector2 ScrollRect::get_normalizedPosition()
{
    return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(const Vector2& value)
{
    // The axes are set one after the other, and each call refreshes the bounds, so the second
    // starts from the result of the first.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    return NormalizedPosition(0);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    return NormalizedPosition(1);
}

float ScrollRect::NormalizedPosition(int axis)
{
    UpdateBounds();
    const float contentSize = AxisOf(m_ContentBounds.get_size(), axis);
    const float viewSize = AxisOf(m_ViewBounds.get_size(), axis);
    const float contentMin = AxisOf(m_ContentBounds.get_min(), axis);
    const float viewMin = AxisOf(m_ViewBounds.get_min(), axis);
    // With nothing hidden there is no range to divide by, so the answer is one end or the other.
    if (contentSize <= viewSize)
        return viewMin > contentMin ? 1.0f : 0.0f;
    // 0 means the minimum edges meet and 1 the maximum edges; overstretched content gives values
    // outside that range. View minimum -50 and size 100 with content minimum -110 and size 300
    // gives 60 / 200 = 0.3.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

// A position that is not a finite number is ignored: it would carry the content away.
void ScrollRect::SetNormalizedPosition(float value, int axis)
{
    if (!std::isfinite(value))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const RectTransformRef content = ContentRect();
    if (!content)
        return;
    const float hiddenLength = AxisOf(m_ContentBounds.get_size(), axis) - AxisOf(m_ViewBounds.get_size(), axis);
    // The inverse of NormalizedPosition: where the content's minimum edge has to be. View minimum
    // -50, hidden length 200 and value 0.3 give -110.
    const float contentBoundsMinPosition = AxisOf(m_ViewBounds.get_min(), axis) - value * hiddenLength;
    Vector3 localPosition = content.get_localPosition();
    const float newLocalPosition =
        AxisOf(localPosition, axis) + contentBoundsMinPosition - AxisOf(m_ContentBounds.get_min(), axis);
    // Differences up to 0.01 count as rounding. Acting on them would move the content and cancel
    // its speed for nothing.
    if (std::fabs(AxisOf(localPosition, axis) - newLocalPosition) > 0.01f)
    {
        AxisOf(localPosition, axis) = newLocalPosition;
        content.set_localPosition(localPosition);
        // Leftover speed would carry the content away from the position just set.
        AxisPart(m_Velocity, axis) = 0.0f;
        UpdateBounds();
    }
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // Forces a first layout when none has completed since enabling. It must not do so during a
    // layout rebuild, which would start a second one inside the first.
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

// ---- Scrollbars ----

bool ScrollRect::get_hScrollingNeeded() const
{
    // The 0.01 margin keeps rounding from switching a bar on and off when content and view are
    // equally large. Outside play mode the bar counts as needed.
    if (Application::get_isPlaying())
        return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
    return true;
}

bool ScrollRect::get_vScrollingNeeded() const
{
    if (Application::get_isPlaying())
        return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
    return true;
}

void ScrollRect::UpdateScrollbars(const Vector2& offset)
{
    if (Scrollbar* bar = m_HorizontalScrollbar.Get())
    {
        const float contentWidth = m_ContentBounds.get_size().x;
        // The handle shows the visible share of the content and shrinks while overstretched: view
        // 100, content 400 and offset 20 give 80 / 400 = 0.2 instead of 0.25. Content without
        // width gets a full handle and avoids the division.
        bar->set_size(contentWidth > 0.0f
                          ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::fabs(offset.x)) / contentWidth)
                          : 1.0f);
        bar->set_value(get_horizontalNormalizedPosition());
    }
    if (Scrollbar* bar = m_VerticalScrollbar.Get())
    {
        const float contentHeight = m_ContentBounds.get_size().y;
        bar->set_size(contentHeight > 0.0f
                          ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::fabs(offset.y)) / contentHeight)
                          : 1.0f);
        bar->set_value(get_verticalNormalizedPosition());
    }
}

void ScrollRect::UpdateScrollbarVisibility()
{
    // Both needs are evaluated before either bar is switched, so activating one cannot alter the
    // answer for the other.
    const std::tuple<Scrollbar*, int32_t, bool> bars[] = {
        {m_VerticalScrollbar.Get(), m_VerticalScrollbarVisibility, get_vScrollingNeeded()},
        {m_HorizontalScrollbar.Get(), m_HorizontalScrollbarVisibility, get_hScrollingNeeded()},
    };
    for (const auto& [bar, visibility, needed] : bars)
    {
        if (!AliveScript(bar) || visibility == AlwaysShown)
            continue;
        Orvane::GameObject* go = GameObjectOf(bar);
        // StepMotion comes here on each step, so the object is switched only when its state
        // differs.
        if (go != nullptr && go->IsSelfActive() != needed)
            go->SetSelfActive(needed);
    }
}

void ScrollRect::UpdateCachedData()
{
    const RectTransformRef own = OwnRect();
    const RectTransformRef hRect =
        AliveScript(m_HorizontalScrollbar.Get()) ? OwnRectTransform(m_HorizontalScrollbar.Get()) : RectTransformRef();
    const RectTransformRef vRect =
        AliveScript(m_VerticalScrollbar.Get()) ? OwnRectTransform(m_VerticalScrollbar.Get()) : RectTransformRef();
    m_HorizontalScrollbarRect = StoreRect(hRect);
    m_VerticalScrollbarRect = StoreRect(vRect);
    // Expanding places the view and bars by anchors relative to their parent, which works together
    // only when they are all direct children of this object.
    auto isChild = [&own](const RectTransformRef& rect) { return rect.get_parent() == own; };
    const bool viewIsChild = isChild(get_viewRect());
    // An absent bar counts as a child, so it does not prevent the other one from expanding the
    // view.
    const bool hScrollbarIsChild = !hRect || isChild(hRect);
    const bool vScrollbarIsChild = !vRect || isChild(vRect);
    const bool allAreChildren = viewIsChild && hScrollbarIsChild && vScrollbarIsChild;
    m_HSliderExpand = allAreChildren && hRect && m_HorizontalScrollbarVisibility == HideAndExpandView;
    m_VSliderExpand = allAreChildren && vRect && m_VerticalScrollbarVisibility == HideAndExpandView;
    // Sizes are cached for the layout passes; a missing bar takes no room.
    m_HSliderHeight = hRect ? hRect.get_rect().get_height() : 0.0f;
    m_VSliderWidth = vRect ? vRect.get_rect().get_width() : 0.0f;
}

void ScrollRect::SetLayoutHorizontal()
{
    const RectTransformRef view = get_viewRect();
    // The scrolling tests read the stored boxes, so this has to follow a change to the view's size
    // before the next test.
    auto recompute = [this, &view]
    {
        const Rect r = view.get_rect();
        m_ViewBounds = Bounds(ToVector3(r.get_center()), ToVector3(r.get_size()));
        m_ContentBounds = GetBounds();
    };
    const RectTransformRef content = ContentRect();
    const float verticalRoom = m_VSliderWidth + m_VerticalScrollbarSpacing;
    const float horizontalRoom = m_HSliderHeight + m_HorizontalScrollbarSpacing;
    // The view is first stretched over its whole parent, as if no bar were needed, and the content
    // laid out for that size. The tests below then take room away only where a bar is required.
    if (m_HSliderExpand || m_VSliderExpand)
    {
        view.set_anchorMin(Vector2(0.0f, 0.0f));
        view.set_anchorMax(Vector2(1.0f, 1.0f));
        view.set_sizeDelta(Vector2(0.0f, 0.0f));
        view.set_anchoredPosition(Vector2(0.0f, 0.0f));
        if (content)
            LayoutRebuilder::ForceRebuildLayoutImmediate(content);
        recompute();
    }
    if (m_VSliderExpand && get_vScrollingNeeded())
    {
        // With stretched anchors a negative size delta narrows the view: a bar 20 wide with
        // spacing -3 takes 17 units.
        view.set_sizeDelta(Vector2(-verticalRoom, view.get_sizeDelta().y));
        // The narrower view may re-flow the content and make it taller.
        if (content)
            LayoutRebuilder::ForceRebuildLayoutImmediate(content);
        recompute();
    }
    // Tested after the vertical bar took its room, because the narrower view can make content
    // overflow sideways that fitted before.
    if (m_HSliderExpand && get_hScrollingNeeded())
    {
        view.set_sizeDelta(Vector2(view.get_sizeDelta().x, -horizontalRoom));
        recompute();
    }
    // The horizontal bar appeared after the vertical test failed.
    if (m_VSliderExpand && get_vScrollingNeeded() && view.get_sizeDelta().x == 0.0f && view.get_sizeDelta().y < 0.0f)
        view.set_sizeDelta(Vector2(-verticalRoom, view.get_sizeDelta().y));
}

void ScrollRect::SetLayoutVertical()
{
    // Uses the scrolling answers from the boxes the horizontal pass left, so it must come before
    // they are measured again.
    UpdateScrollbarLayout();
    const Rect r = get_viewRect().get_rect();
    m_ViewBounds = Bounds(ToVector3(r.get_center()), ToVector3(r.get_size()));
    m_ContentBounds = GetBounds();
}

void ScrollRect::UpdateScrollbarLayout()
{
    const RectTransformRef hRect = StoredRect(m_HorizontalScrollbarRect);
    const RectTransformRef vRect = StoredRect(m_VerticalScrollbarRect);
    // The test is on the other bar: when the vertical one can expand the view, the horizontal one
    // is stretched across the parent and gives up the corner while the vertical one is needed.
    if (m_VSliderExpand && hRect)
    {
        hRect.set_anchorMin(Vector2(0.0f, hRect.get_anchorMin().y));
        hRect.set_anchorMax(Vector2(1.0f, hRect.get_anchorMax().y));
        hRect.set_anchoredPosition(Vector2(0.0f, hRect.get_anchoredPosition().y));
        const float width = get_vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f;
        hRect.set_sizeDelta(Vector2(width, hRect.get_sizeDelta().y));
    }
    // The same for the vertical bar, which leaves the corner to the horizontal one at its far end.
    if (m_HSliderExpand && vRect)
    {
        vRect.set_anchorMin(Vector2(vRect.get_anchorMin().x, 0.0f));
        vRect.set_anchorMax(Vector2(vRect.get_anchorMax().x, 1.0f));
        vRect.set_anchoredPosition(Vector2(vRect.get_anchoredPosition().x, 0.0f));
        const float height = get_hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f;
        vRect.set_sizeDelta(Vector2(vRect.get_sizeDelta().x, height));
    }
}

// ---- Rebuild and life cycle ----

void ScrollRect::Rebuild(CanvasUpdate executing)
{
    // The cached facts must be ready before SetLayoutHorizontal and SetLayoutVertical read them.
    if (executing == CanvasUpdate::BeforeLayout)
        UpdateCachedData();
    if (executing == CanvasUpdate::AfterLayout)
    {
        UpdateBounds();
        UpdateScrollbars(Vector2(0.0f, 0.0f));
        // Taking the new layout as the saved state keeps StepMotion from reporting the rebuild
        // itself as a scroll.
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

void ScrollRect::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    // Registering this element is what brings Rebuild, and with it UpdateCachedData; marking the
    // layout alone does not ask for that.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

void ScrollRect::OnEnable()
{
    ListenToScrollbars(true);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

// The dragging flag is left as it is.
void ScrollRect::OnDisable()
{
    // Leaves the rebuild queue first, so a pending rebuild does not reach a disabled view.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    ListenToScrollbars(false);
    // Makes the next use after enabling force a fresh layout, as sizes may have changed meanwhile.
    m_HasRebuiltLayout = false;
    m_Velocity = Vector2(0.0f, 0.0f);
    // Called directly because SetDirty does nothing once IsActive answers false.
    LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

void ScrollRect::OnAfterDeserialize()
{
    bool repaired = false;
    // Each number is paired with the value that replaces it when the stored one is NaN or
    // infinite; finite values pass unchanged, negative ones included.
    const std::pair<float*, float> numbers[] = {
        {&m_Elasticity, 0.1f},
        {&m_DecelerationRate, 0.135f},
        {&m_ScrollSensitivity, 1.0f},
        {&m_HorizontalScrollbarSpacing, 0.0f},
        {&m_VerticalScrollbarSpacing, 0.0f},
    };
    for (const auto& [number, fallback] : numbers)
        if (!std::isfinite(*number))
            *number = fallback, repaired = true;
    bool warned = false;
    // One call covers the whole object, however many numbers were replaced.
    if (repaired)
        RefuseNaN(NAN, "stored number (or an infinite one)", this, warned);
}

MonoClass* ScrollRect::Register(MonoClass* uiBehaviour)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // Registered ahead of the view's own class because the m_OnValueChanged field below needs the
    // event's class.
    MonoClass* rectEvent =
        Events::RegisterEventClass<ScrollRectEvent>(image, "OrvaneEngine.UI", "ScrollRect/ScrollRectEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "ScrollRect");
    builder.Parent(uiBehaviour)
        .Implements(StoredFields::SerializationReceiverInterface())
        .CppType<ScrollRect>()
        .Method<&ScrollRect::LateUpdate>("LateUpdate")
        .Method<&ScrollRect::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&ScrollRect::OnAfterDeserialize>("OnAfterDeserialize");
    // Found by name in the same image, so Scrollbar has to be registered before this runs for the
    // lookup to succeed.
    MonoClass* scrollbar = mono_class_from_name(image, "OrvaneEngine.UI", "Scrollbar");
    StoredFields fields(builder);
    // Each entry ties a field name to the offset of a C++ member, so the kind registered must
    // match the member's type. The movement and visibility modes go in as plain integers.
    fields.Engine("m_Content", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Content));
    fields.Bool("m_Horizontal", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Horizontal));
    fields.Bool("m_Vertical", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Vertical));
    fields.Int("m_MovementType", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_MovementType));
    fields.Float("m_Elasticity", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Elasticity));
    fields.Bool("m_Inertia", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Inertia));
    fields.Float("m_DecelerationRate", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_DecelerationRate));
    fields.Float("m_ScrollSensitivity", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_ScrollSensitivity));
    fields.Engine("m_Viewport", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_Viewport));
    fields.Class("m_HorizontalScrollbar", scrollbar, ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_HorizontalScrollbar));
    fields.Class("m_VerticalScrollbar", scrollbar, ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_VerticalScrollbar));
    fields.Int("m_HorizontalScrollbarVisibility",
               ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_HorizontalScrollbarVisibility));
    fields.Int("m_VerticalScrollbarVisibility", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_VerticalScrollbarVisibility));
    fields.Float("m_HorizontalScrollbarSpacing", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_HorizontalScrollbarSpacing));
    fields.Float("m_VerticalScrollbarSpacing", ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_VerticalScrollbarSpacing));
    fields.Class("m_OnValueChanged", rectEvent, ORVANE_SCRIPT_FIELD_OFFSET(ScrollRect, m_OnValueChanged));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
