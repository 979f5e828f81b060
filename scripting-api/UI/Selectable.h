#pragma once
// Selectable: the base of every interactive UI control. It records whether the pointer is
// inside, whether it is pressed and whether it holds the event system's selection, derives one
// of three stored states from them (disabled is shown, never stored), and shows the state by a
// colour tint of its target graphic, a sprite swap on its image or animation triggers. Enabled
// selectables sit in one shared list, which automatic navigation searches for the best
// neighbour ahead. The animation transition sets the state's trigger on the animator beside the
// control (the others reset first); the sprite state's sprites have no stored form while the
// script sprite is no engine object.
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/SelectableTypes.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <vector>

namespace OrvaneEngine
{
class CanvasGroup;
class RectTransformRef;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{
class Graphic;
class Image;

class Selectable : public EventSystems::UIBehaviour,
                   public EventSystems::IMoveHandler,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler
{
public:
    enum Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };
    enum SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };

    Selectable();
    ~Selectable() override;

    // Every enabled selectable, in the order they were enabled.
    static const std::vector<Selectable*>& get_allSelectables();

    // ---- Configuration: each setter shows the state again only on a change ----
    Navigation get_navigation() const { return m_Navigation; }
    void set_navigation(const Navigation& value);
    int32_t get_transition() const { return m_Transition; }
    void set_transition(int32_t value);
    ColorBlock get_colors() const { return m_Colors; }
    void set_colors(const ColorBlock& value);
    SpriteState get_spriteState() const { return m_SpriteState; }
    void set_spriteState(const SpriteState& value);
    AnimationTriggers* get_animationTriggers() const { return m_AnimationTriggers.Get(); }
    void set_animationTriggers(AnimationTriggers* value);
    Graphic* get_targetGraphic() const { return m_TargetGraphic.Get(); }
    void set_targetGraphic(Graphic* value);
    bool get_interactable() const { return m_Interactable; }
    void set_interactable(bool value);
    // The target graphic when it is an image; the setter stores without showing the state.
    Image* get_image() const;
    void set_image(Image* value);
    // The animator beside the control (null when it has none).
    AnimatorRef get_animator() const;

    bool get_isPointerInside() const { return m_IsPointerInside; }
    void set_isPointerInside(bool value) { m_IsPointerInside = value; }
    bool get_isPointerDown() const { return m_IsPointerDown; }
    void set_isPointerDown(bool value) { m_IsPointerDown = value; }
    bool get_hasSelection() const { return m_HasSelection; }
    void set_hasSelection(bool value) { m_HasSelection = value; }
    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    bool get_groupsAllowInteraction() const { return m_GroupsAllowInteraction; }

    virtual bool IsInteractable() const { return m_GroupsAllowInteraction && m_Interactable; }
    // Selects this object in the current event system, unless it is changing its selection.
    void Select();

    // ---- Navigation ----
    // The best interactable, navigable selectable ahead in the world direction, or null.
    Selectable* FindSelectable(Vector3 dir);
    virtual Selectable* FindSelectableOnLeft();
    virtual Selectable* FindSelectableOnRight();
    virtual Selectable* FindSelectableOnUp();
    virtual Selectable* FindSelectableOnDown();

    // ---- Event handlers ----
    void OnMove(EventSystems::AxisEventData& eventData) override;
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(EventSystems::PointerEventData& eventData) override;
    void OnSelect(EventSystems::BaseEventData& eventData) override;
    void OnDeselect(EventSystems::BaseEventData& eventData) override;

    // ---- Behaviour messages ----
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }

    bool IsPressed() const;
    bool IsHighlighted(EventSystems::BaseEventData& eventData) const;

    static MonoClass* Register(MonoClass* uiBehaviour);
    static MonoClass* Class();
    static void ResetForTests();

protected:
    void Navigate(EventSystems::AxisEventData& eventData, Selectable* sel);
    virtual void DoStateTransition(SelectionState state, bool instant);
    virtual void InstantClearState();
    bool IsPressed(EventSystems::BaseEventData&) const { return IsPressed(); }
    void UpdateSelectionState(EventSystems::BaseEventData& eventData);
    void EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData& eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }

    SelectionState m_CurrentSelectionState = Normal;

private:
    void StartColorTween(const Color& targetColor, bool instant);
    void DoSpriteSwap(Sprite* newSprite);
    void TriggerAnimation(const std::string& triggerName);
    static Vector3 GetPointOnRectEdge(const RectTransformRef& rect, Vector2 dir);

public:
    // ---- Stored ----
    Navigation m_Navigation;
    int32_t m_Transition = ColorTint;
    ColorBlock m_Colors = ColorBlock::defaultColorBlock();
    SpriteState m_SpriteState;
    ScriptRef<AnimationTriggers> m_AnimationTriggers;
    bool m_Interactable = true;
    ScriptRef<Graphic> m_TargetGraphic;

private:
    bool m_GroupsAllowInteraction = true;
    bool m_IsPointerInside = false;
    bool m_IsPointerDown = false;
    bool m_HasSelection = false;
    // Refilled at each level of the canvas-group walk.
    std::vector<CanvasGroup*> m_CanvasGroupCache;
};
} // namespace OrvaneEngine::UI
