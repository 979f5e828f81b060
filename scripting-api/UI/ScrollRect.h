#pragma once
// ScrollRect: the scroll view. Dragging or the wheel moves the content rectangle inside the
// view; the content is kept in bounds by a hard limit or an elastic spring, glides on with
// decaying velocity after a release, and its position reads as a normalised value per axis.
// Two optional scrollbars follow the position and move it, hide when scrolling is not needed
// and, in the expanding mode, give their room back to the view. Moving the content changes
// only its position: nothing inside it is laid out or rebuilt again.
#include "scripting-api/Bounds.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
class RectTransformRef;
}

namespace OrvaneEngine::UI
{
class Scrollbar;
class ScrollbarRelay;

class ScrollRect : public EventSystems::UIBehaviour,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroupController
{
public:
    enum MovementType : int32_t
    {
        Unbounded = 0,
        SpringBack = 1,
        Bounded = 2,
    };
    enum ScrollbarVisibility : int32_t
    {
        AlwaysShown = 0,
        HideWhenUnneeded = 1,
        // Hidden when unneeded, and the view takes the room of a hidden scrollbar.
        HideAndExpandView = 2,
    };
    class ScrollRectEvent : public Events::OrvaneEvent<Vector2>
    {
    };

    ScrollRect();
    ~ScrollRect() override;

    // ---- Settings ----
    RectTransformRef get_content() const;
    void set_content(const RectTransformRef& value);
    bool get_horizontal() const { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() const { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    int32_t get_movementType() const { return m_MovementType; }
    void set_movementType(int32_t value) { m_MovementType = value; }
    float get_elasticity() const { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() const { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    RectTransformRef get_viewport() const;
    void set_viewport(const RectTransformRef& value);
    Scrollbar* get_horizontalScrollbar() const { return m_HorizontalScrollbar.Get(); }
    void set_horizontalScrollbar(Scrollbar* value);
    Scrollbar* get_verticalScrollbar() const { return m_VerticalScrollbar.Get(); }
    void set_verticalScrollbar(Scrollbar* value);
    int32_t get_horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(int32_t value);
    int32_t get_verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(int32_t value);
    float get_horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    ScrollRectEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(ScrollRectEvent* value) { m_OnValueChanged = value; }

    // The viewport, or the scroll rect's own rectangle; InvalidCastException naming the object
    // when neither is a rectangle.
    RectTransformRef get_viewRect();
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(const Vector2& value) { m_Velocity = value; }

    // ---- Position ----
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(const Vector2& value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    virtual void SetContentAnchoredPosition(const Vector2& position);

    bool IsActive() const override;
    void StopMovement() { m_Velocity = Vector2(0.0f, 0.0f); }

    // ---- Input ----
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(EventSystems::PointerEventData& eventData) override;
    void OnScroll(EventSystems::PointerEventData& eventData) override;

    // The frame's motion over the unscaled delta time.
    virtual void LateUpdate();
    void StepMotion(float deltaTime);
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    // Stored numbers from outside that are not finite take their defaults, with a warning.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    // ---- ICanvasElement ----
    void Rebuild(CanvasUpdate executing) override;
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    // ---- Layout: the scroll rect never asks for a size ----
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return -1.0f; }
    float get_preferredWidth() const override { return -1.0f; }
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return -1.0f; }
    float get_preferredHeight() const override { return -1.0f; }
    float get_flexibleHeight() const override { return -1.0f; }
    int get_layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    bool get_hScrollingNeeded() const;
    bool get_vScrollingNeeded() const;
    static float RubberDelta(float overStretching, float viewSize);

    static MonoClass* Register(MonoClass* uiBehaviour);

    // ---- Stored ----
    ScriptRef<MonoObject> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    int32_t m_MovementType = SpringBack;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    ScriptRef<MonoObject> m_Viewport;
    ScriptRef<Scrollbar> m_HorizontalScrollbar;
    ScriptRef<Scrollbar> m_VerticalScrollbar;
    int32_t m_HorizontalScrollbarVisibility = AlwaysShown;
    int32_t m_VerticalScrollbarVisibility = AlwaysShown;
    float m_HorizontalScrollbarSpacing = 0.0f;
    float m_VerticalScrollbarSpacing = 0.0f;
    ScriptRef<ScrollRectEvent> m_OnValueChanged;

private:
    // The content as a rectangle; InvalidCastException naming it when it is another object.
    RectTransformRef ContentRect() const;
    RectTransformRef OwnRect() const;
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetNormalizedPosition(float value, int axis);
    float NormalizedPosition(int axis);
    void EnsureLayoutHasRebuilt();
    void UpdateScrollbars(const Vector2& offset);
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    void UpdateCachedData();
    void UpdatePrevData();
    void SetDirty();
    void SetDirtyCaching();
    void ListenToScrollbars(bool listen);

    // The scrollbars' listener: it points back here without holding this view, since the view
    // holds its scrollbars.
    ScriptRef<ScrollbarRelay> m_Relay;
    ScriptRef<MonoObject> m_ViewRect;
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0.0f;
    float m_VSliderWidth = 0.0f;
    ScriptRef<MonoObject> m_HorizontalScrollbarRect;
    ScriptRef<MonoObject> m_VerticalScrollbarRect;
    Vector3 m_Corners[4];
};
} // namespace OrvaneEngine::UI
