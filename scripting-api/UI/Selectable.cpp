/*
 * Keeps the selection, hover and press state of a control, shows it as a tint, a sprite or an
 * animation trigger, and finds the control that a directional move should go to. Event handlers
 * change three flags from which a selection state is worked out, and Disabled takes its place on
 * display while interaction is off. Enabled controls put themselves on one shared list and leave
 * it when disabled; the directional search scans that list. A derived class that overrides
 * OnEnable or OnDisable therefore has to call the base method, as it does the listing.
 */
#include "scripting-api/UI/Selectable.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Animation/RuntimeAnimatorController.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvaneEngine::UI
{
namespace
{
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

// Built on first use and kept in the order of enabling, which FindSelectable relies on to settle
// equal scores.
std::vector<Selectable*>& AllSelectables()
{
    static std::vector<Selectable*> s_All;
    return s_All;
}

// A script object can still be there after its native side has gone, so a null test alone is not
// enough before using a target.
bool SelectableTargetAlive(const MonoObject* object)
{
    return object != nullptr && NativeOf(object) != nullptr;
}

// The current event system while it lives.
EventSystem* LiveEventSystem()
{
    EventSystem* current = EventSystem::get_current();
    return current != nullptr && !current->IsDestroyed() ? current : nullptr;
}

bool IsLeftButton(const PointerEventData& eventData)
{
    return eventData.button == PointerEventData::InputButton::Left;
}

// Gives an empty reference when the component has no native transform; FindSelectable tests for
// that before using it.
TransformRef OwnTransform(const MonoObject* component)
{
    Transform* transform = TransformOf(component);
    if (transform == nullptr)
        return TransformRef();
    return TransformRef(ObjectRefBase(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(transform))));
}
} // namespace

Selectable::Selectable() : m_AnimationTriggers(new AnimationTriggers()) {}

Selectable::~Selectable() = default;

const std::vector<Selectable*>& Selectable::get_allSelectables()
{
    return AllSelectables();
}

void Selectable::ResetForTests()
{
    AllSelectables().clear();
}

// ---- Properties ----

void Selectable::set_navigation(const Navigation& value)
{
    // OnSetProperty runs only when the stored value really changes, so assigning an equal value
    // starts no transition. The setters below follow the same rule.
    if (SetPropertyUtility::SetEquatableStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_colors(const ColorBlock& value)
{
    if (SetPropertyUtility::SetEquatableStruct(m_Colors, value))
        OnSetProperty();
}

void Selectable::set_spriteState(const SpriteState& value)
{
    if (SetPropertyUtility::SetEquatableStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_animationTriggers(AnimationTriggers* value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, ScriptRef<AnimationTriggers>(value)))
        OnSetProperty();
}

void Selectable::set_targetGraphic(Graphic* value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, ScriptRef<Graphic>(value)))
        OnSetProperty();
}

// Becoming interactable again while selected drops the selection, so the next press or move
// selects it afresh.
void Selectable::set_interactable(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value))
        return;
    EventSystem* current = EventSystem::get_current();
    if (value && current != nullptr)
    {
        Orvane::GameObject* selected = EventSystems::NativeGameObject(current->get_currentSelectedGameObject());
        if (selected != nullptr && selected == GameObjectOf(this))
            current->SetSelectedGameObject(GameObjectRef());
    }
    OnSetProperty();
}

Image* Selectable::get_image() const
{
    // Null when the target graphic is of another kind, in which case DoSpriteSwap has nothing to
    // change.
    return dynamic_cast<Image*>(m_TargetGraphic.Get());
}

void Selectable::set_image(Image* value)
{
    m_TargetGraphic = value;
}

void Selectable::Select()
{
    EventSystem* current = LiveEventSystem();
    // A request made while the event system is already changing the selection is dropped, not
    // queued.
    if (current == nullptr || current->get_alreadySelecting())
        return;
    current->SetSelectedGameObject(EventSystems::GameObjectHandleOf(this));
}

// ---- Behaviour messages ----

void Selectable::Awake()
{
    // A living target that was stored or assigned earlier is kept; only a missing one is replaced
    // by a Graphic on the same game object.
    if (SelectableTargetAlive(m_TargetGraphic.Get()))
        return;
    Orvane::GameObject* go = GameObjectOf(this);
    m_TargetGraphic = go != nullptr ? GetComponent<Graphic>(*go) : nullptr;
}

void Selectable::OnEnable()
{
    AllSelectables().push_back(this);
    // OnSelect records the selection even while the control is inactive, without evaluating a
    // state, so it is picked up here. The first display is instant and does not fade in from an
    // old look.
    m_CurrentSelectionState = m_HasSelection ? Highlighted : Normal;
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable()
{
    std::vector<Selectable*>& all = AllSelectables();
    // The list holds raw pointers, so a disabled control must not stay on it. Every entry for this
    // control is removed and the order of the others is kept.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    InstantClearState();
}

// A group that forbids interaction anywhere up to the first group that ignores its parents
// makes the control non-interactable; every group of one level counts before the walk stops.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    PooledList<MonoObject*> scripts;
    for (Transform* t = TransformOf(this); t != nullptr; t = ParentOf(*t))
    {
        // Emptied for each level, so that only the groups of the current object are judged
        // together.
        m_CanvasGroupCache.clear();
        ScriptComponentsOf(t->GetGameObject(), *scripts);
        for (MonoObject* script : *scripts)
            if (auto* group = dynamic_cast<CanvasGroup*>(script))
                m_CanvasGroupCache.push_back(group);
        bool stop = false;
        for (CanvasGroup* group : m_CanvasGroupCache)
        {
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            // An interactable group that ignores its parents ends the walk with allow still true,
            // even if a group higher up forbids interaction.
            if (group->get_ignoreParentGroups())
                stop = true;
        }
        if (stop)
            break;
    }
    m_CanvasGroupCache.clear();
    // Nothing is refreshed unless the combined answer changed, which keeps repeated hierarchy
    // messages from restarting transitions.
    if (allow == m_GroupsAllowInteraction)
        return;
    m_GroupsAllowInteraction = allow;
    OnSetProperty();
}

// ---- Event handlers ----

void Selectable::OnMove(EventSystems::AxisEventData& eventData)
{
    // The searches are virtual, so a derived control can keep a direction for itself by returning
    // null, as Scrollbar does along an axis it handles.
    switch (eventData.moveDir)
    {
    case EventSystems::MoveDirection::Left:
        Navigate(eventData, FindSelectableOnLeft());
        break;
    case EventSystems::MoveDirection::Up:
        Navigate(eventData, FindSelectableOnUp());
        break;
    case EventSystems::MoveDirection::Right:
        Navigate(eventData, FindSelectableOnRight());
        break;
    case EventSystems::MoveDirection::Down:
        Navigate(eventData, FindSelectableOnDown());
        break;
    default:
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData)
{
    if (!IsLeftButton(eventData))
        return;
    EventSystem* current = LiveEventSystem();
    // Mode None keeps a press from selecting the control, but the press is still shown. Selection
    // comes before the press flag is set, so the evaluation at the end sees both and settles on
    // Pressed when the pointer is inside.
    if (IsInteractable() && m_Navigation.mode != Navigation::None && current != nullptr)
        current->SetSelectedGameObject(EventSystems::GameObjectHandleOf(this), &eventData);
    m_IsPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUp(PointerEventData& eventData)
{
    if (!IsLeftButton(eventData))
        return;
    m_IsPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnter(PointerEventData& eventData)
{
    m_IsPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(PointerEventData& eventData)
{
    m_IsPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelect(EventSystems::BaseEventData& eventData)
{
    m_HasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(EventSystems::BaseEventData& eventData)
{
    m_HasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::Navigate(EventSystems::AxisEventData& eventData, Selectable* sel)
{
    // A missing or inactive target leaves the current selection untouched. This check also covers
    // explicitly assigned neighbours, which the searches return unchecked.
    if (sel != nullptr && sel->IsActive())
        eventData.set_selectedObject(EventSystems::GameObjectHandleOf(sel));
}

// ---- State evaluation ----

bool Selectable::IsPressed() const
{
    // Both flags are needed: dragging off a held control ends Pressed without a release, and
    // coming back while still holding restores it.
    return IsActive() && m_IsPointerInside && m_IsPointerDown;
}

bool Selectable::IsHighlighted(EventSystems::BaseEventData& eventData) const
{
    // Pressed takes precedence, so the two states are never true together.
    if (!IsActive() || IsPressed())
        return false;
    bool selected = m_HasSelection;
    if (auto* pointer = dynamic_cast<PointerEventData*>(&eventData))
    {
        Orvane::GameObject* press = EventSystems::NativeGameObject(pointer->get_pointerPress());
        Orvane::GameObject* self = GameObjectOf(this);
        // Without a selection, a pointer event highlights in three cases: the press began here and
        // was dragged off, it began here and was released inside, or the pointer hovers with no
        // press in progress. A pointer that enters while pressing another object does not
        // highlight this one.
        selected = selected || (m_IsPointerDown && !m_IsPointerInside && press == self) ||
                   (!m_IsPointerDown && m_IsPointerInside && press == self) ||
                   (!m_IsPointerDown && m_IsPointerInside && press == nullptr);
    }
    else
    {
        // Other events carry no press to compare with, so being inside is enough.
        selected = selected || m_IsPointerInside;
    }
    return selected;
}

void Selectable::UpdateSelectionState(EventSystems::BaseEventData& eventData)
{
    if (IsPressed(eventData))
        m_CurrentSelectionState = Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = Highlighted;
    else
        m_CurrentSelectionState = Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData& eventData)
{
    // The flags have already been updated by the handler; only the state and its display wait, and
    // OnEnable works out a state again.
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    // Disabled goes into a local copy only. The stored state survives, so the control can return
    // to Highlighted or Pressed once interaction is allowed again.
    SelectionState state = m_CurrentSelectionState;
    if (IsActive() && !IsInteractable())
        state = Disabled;
    DoStateTransition(state, instant);
}

// ---- Transitions ----

void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    // All three kinds of look are chosen from the state first, and m_Transition then decides which
    // one is applied. Normal leaves the sprite null, which takes the override off the image.
    Color tintColor = Color::get_black();
    Sprite* transitionSprite = nullptr;
    std::string triggerName;
    const AnimationTriggers* triggers = m_AnimationTriggers.Get();
    switch (state)
    {
    case Normal:
        tintColor = m_Colors.normalColor;
        triggerName = triggers != nullptr ? triggers->get_normalTrigger() : std::string();
        break;
    case Highlighted:
        tintColor = m_Colors.highlightedColor;
        transitionSprite = m_SpriteState.highlightedSprite.Get();
        triggerName = triggers != nullptr ? triggers->get_highlightedTrigger() : std::string();
        break;
    case Pressed:
        tintColor = m_Colors.pressedColor;
        transitionSprite = m_SpriteState.pressedSprite.Get();
        triggerName = triggers != nullptr ? triggers->get_pressedTrigger() : std::string();
        break;
    case Disabled:
        tintColor = m_Colors.disabledColor;
        transitionSprite = m_SpriteState.disabledSprite.Get();
        triggerName = triggers != nullptr ? triggers->get_disabledTrigger() : std::string();
        break;
    }
    Orvane::GameObject* go = GameObjectOf(this);
    // Nothing is shown on an inactive game object. InstantClearState makes no such test, since it
    // runs while the control is being disabled.
    if (go == nullptr || !go->IsActive())
        return;
    switch (m_Transition)
    {
    case ColorTint:
        StartColorTween(tintColor * m_Colors.colorMultiplier, instant);
        break;
    case SpriteSwap:
        DoSpriteSwap(transitionSprite);
        break;
    case Animation:
        TriggerAnimation(triggerName);
        break;
    default:
        break;
    }
}

// White rather than the normal colour, and without the multiplier.
void Selectable::InstantClearState()
{
    const std::string normalTrigger =
        m_AnimationTriggers.Get() != nullptr ? m_AnimationTriggers->get_normalTrigger() : std::string();
    // Without this reset, a control disabled while hovered or held would come back with a stale
    // flag, as the matching exit or release may never reach it. m_CurrentSelectionState is not
    // reset here because OnEnable assigns it.
    m_IsPointerInside = false;
    m_IsPointerDown = false;
    m_HasSelection = false;
    switch (m_Transition)
    {
    case ColorTint:
        StartColorTween(Color::get_white(), true);
        break;
    case SpriteSwap:
        DoSpriteSwap(nullptr);
        break;
    case Animation:
        TriggerAnimation(normalTrigger);
        break;
    default:
        break;
    }
}

void Selectable::StartColorTween(const Color& targetColor, bool instant)
{
    Graphic* target = m_TargetGraphic.Get();
    if (!SelectableTargetAlive(target))
        return;
    // An instant change uses the same call with a duration of zero.
    target->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.fadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Sprite* newSprite)
{
    Image* image = get_image();
    if (!SelectableTargetAlive(image))
        return;
    image->set_overrideSprite(newSprite);
}

AnimatorRef Selectable::get_animator() const
{
    Transform* transform = TransformOf(this);
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return AnimatorRef();
    return FaceOf<AnimatorRef>(transform->GetGameObject().QueryComponent<::Animator>());
}

void Selectable::TriggerAnimation(const std::string& triggerName)
{
    // Without a usable animator, a controller or a trigger name there is nothing to play. Missing
    // animation triggers also end here, since DoStateTransition and InstantClearState then pass an
    // empty name.
    const AnimatorRef animator = get_animator();
    if (!animator || !animator.get_isActiveAndEnabled() || animator.get_runtimeAnimatorController() == nullptr ||
        triggerName.empty())
        return;
    AnimationTriggers* triggers = m_AnimationTriggers.Get();
    if (triggers != nullptr)
    {
        // A trigger stays set until the animator consumes it. Clearing all four first keeps a
        // quick run of states, such as Highlighted then Pressed, from playing a leftover one
        // later.
        animator.ResetTrigger(triggers->get_normalTrigger());
        animator.ResetTrigger(triggers->get_pressedTrigger());
        animator.ResetTrigger(triggers->get_highlightedTrigger());
        animator.ResetTrigger(triggers->get_disabledTrigger());
    }
    animator.SetTrigger(triggerName);
}

// ---- Navigation ----

Selectable* Selectable::FindSelectableOnLeft()
{
    // Explicit is compared as a whole value before the bit test, and its neighbour is returned
    // even when null: there is no fallback to the search.
    if (m_Navigation.mode == Navigation::Explicit)
        return m_Navigation.selectOnLeft.Get();
    if ((m_Navigation.mode & Navigation::Horizontal) == 0)
        return nullptr;
    // The direction is the control's own left, not the screen's. For a control turned 90 degrees
    // counterclockwise, the search goes down.
    return FindSelectable(OwnTransform(this).get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
}

Selectable* Selectable::FindSelectableOnRight()
{
    if (m_Navigation.mode == Navigation::Explicit)
        return m_Navigation.selectOnRight.Get();
    if ((m_Navigation.mode & Navigation::Horizontal) == 0)
        return nullptr;
    return FindSelectable(OwnTransform(this).get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
}

Selectable* Selectable::FindSelectableOnUp()
{
    if (m_Navigation.mode == Navigation::Explicit)
        return m_Navigation.selectOnUp.Get();
    // Up and down depend on the Vertical bit, so a mode can allow one axis and refuse the other.
    if ((m_Navigation.mode & Navigation::Vertical) == 0)
        return nullptr;
    return FindSelectable(OwnTransform(this).get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
}

Selectable* Selectable::FindSelectableOnDown()
{
    if (m_Navigation.mode == Navigation::Explicit)
        return m_Navigation.selectOnDown.Get();
    if ((m_Navigation.mode & Navigation::Vertical) == 0)
        return nullptr;
    return FindSelectable(OwnTransform(this).get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
}

// Scores cos(angle) / distance from the edge point in the search direction: near the
// direction and close by wins; on equal scores the one enabled first.
Selectable* Selectable::FindSelectable(Vector3 dir)
{
    // Unit length makes the dot product below the distance travelled along the direction.
    dir = dir.get_normalized();
    const TransformRef own = OwnTransform(this);
    if (!own)
        return nullptr;
    // The world direction is turned back into local space, because the edge point is worked out on
    // the unrotated rectangle.
    const Vector3 localDir = Quaternion::Inverse(own.get_rotation()) * dir;
    // Measuring starts at the edge facing the search, not at the pivot, so a large control does
    // not distort the distances to its neighbours.
    const Vector3 pos = own.TransformPoint(GetPointOnRectEdge(OwnRectTransform(this), Vector2(localDir.x, localDir.y)));
    Selectable* best = nullptr;
    float maxScore = -std::numeric_limits<float>::infinity();
    for (Selectable* candidate : AllSelectables())
    {
        // Controls that refuse interaction or have navigation mode None cannot be reached by a
        // move, just as this control cannot find itself.
        if (candidate == this || candidate == nullptr || candidate->IsDestroyed() || !candidate->IsInteractable() ||
            candidate->m_Navigation.mode == Navigation::None)
            continue;
        const TransformRef candidateTransform = OwnTransform(candidate);
        if (!candidateTransform)
            continue;
        const RectTransformRef candidateRect = OwnRectTransform(candidate);
        Vector3 center(0.0f, 0.0f, 0.0f);
        if (candidateRect)
        {
            // The rectangle's centre is used because the pivot may lie elsewhere; a candidate
            // without a rectangle is measured from its origin.
            const Vector2 c = candidateRect.get_rect().get_center();
            center = Vector3(c.x, c.y, 0.0f);
        }
        const Vector3 v = candidateTransform.TransformPoint(center) - pos;
        const float dot = Vector3::Dot(dir, v);
        // Skips candidates behind or exactly sideways. One lying on the start point has a dot
        // product of 0 and is skipped too, which keeps the division below from dividing by zero.
        if (dot <= 0.0f)
            continue;
        // A candidate 100 straight ahead scores 100 / 10000 = 0.01. One 100 ahead and 100 to the
        // side scores 100 / 20000 = 0.005 and loses, while one 50 ahead and 50 to the side scores
        // 50 / 5000 = 0.01 and ties.
        const float score = dot / v.get_sqrMagnitude();
        if (score > maxScore)
        {
            maxScore = score;
            best = candidate;
        }
    }
    return best;
}

Vector3 Selectable::GetPointOnRectEdge(const RectTransformRef& rect, Vector2 dir)
{
    if (!rect)
        return Vector3(0.0f, 0.0f, 0.0f);
    // Dividing by the larger part stretches the direction until it touches the edge of a square:
    // (0.6, 0.8) becomes (0.75, 1). A 200 by 100 rectangle then gives an offset of (75, 50) from
    // the centre, a point on the top edge. A zero direction is left alone, avoiding a division by
    // zero, and gives the centre.
    if (dir != Vector2(0.0f, 0.0f))
        dir = dir / std::max(std::fabs(dir.x), std::fabs(dir.y));
    const Rect r = rect.get_rect();
    const Vector2 point = r.get_center() + Vector2::Scale(r.get_size(), dir * 0.5f);
    return Vector3(point.x, point.y, 0.0f);
}

// ---- Registration ----

namespace
{
// Holds the class between Register and later calls to Class, which returns null until registration
// has run.
MonoClass*& SelectableClass()
{
    static MonoClass* s_Class = nullptr;
    return s_Class;
}
} // namespace

MonoClass* Selectable::Register(MonoClass* uiBehaviour)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Selectable");
    builder.Parent(uiBehaviour).CppType<Selectable>();
    std::vector<MonoCustomAttribute> stored;
    // The attribute is attached only if its class can be found; otherwise the fields are
    // registered with an empty attribute list.
    if (MonoClass* serializeField =
            mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    MonoClass* boolean = mono_class_from_name(mono_get_corlib(), "System", "Boolean");
    // The value types refer back to the selectable, so the class exists before its fields.
    RegisterSelectableTypes(image, builder.Get());
    // Adds a public field with the shared attributes. The type code has to match the class given:
    // VALUETYPE for data stored inline, CLASS for a reference. The offset ties the managed field
    // to the C++ member, so it must name that same member.
    auto stores = [&](const char* name, int code, MonoClass* klass, int offset) {
        builder.AddField({name, code, klass, offset, FIELD_ATTRIBUTE_PUBLIC, stored});
    };
    stores("m_Navigation", MONO_TYPE_VALUETYPE, NavigationClass(),
           ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_Navigation));
    builder.AddField({"m_Transition", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_Transition),
                      FIELD_ATTRIBUTE_PUBLIC, stored});
    stores("m_Colors", MONO_TYPE_VALUETYPE, ColorBlockClass(), ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_Colors));
    stores("m_SpriteState", MONO_TYPE_VALUETYPE, SpriteStateClass(),
           ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_SpriteState));
    stores("m_AnimationTriggers", MONO_TYPE_CLASS, AnimationTriggersClass(),
           ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_AnimationTriggers));
    builder.AddField({"m_Interactable", MONO_TYPE_BOOLEAN, boolean,
                      ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_Interactable), FIELD_ATTRIBUTE_PUBLIC, stored});
    builder.AddField({"m_TargetGraphic", MONO_TYPE_CLASS, Graphic::Class(),
                      ORVANE_SCRIPT_FIELD_OFFSET(Selectable, m_TargetGraphic), FIELD_ATTRIBUTE_PUBLIC, stored});
    SelectableClass() = builder.Get();
    return SelectableClass();
}

MonoClass* Selectable::Class()
{
    return SelectableClass();
}
} // namespace OrvaneEngine::UI
