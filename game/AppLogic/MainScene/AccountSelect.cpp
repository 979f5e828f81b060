/*
 * Slides a panel between two anchored positions that Awake measures once. A click flips the open
 * flag, changes the arrow's text and starts a tween through SlideTo; the tween calls
 * ChangeAccountPanelFraction by name, which blends m_SlideFrom and m_SlideTo and hands the point
 * to ChangeAccountPanelHeightCallback. Awake has to run first: without m_Panel the flag and the
 * arrow still change, but nothing moves.
 */
#include "game/AppLogic/MainScene/AccountSelect.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene
{
void AccountSelect::Awake()
{
    const OrvaneEngine::GameObjectRef panel = AppLogic::ScreenParts(this).Object("Panel");
    m_Panel = panel ? OrvaneEngine::RectTransformRef::From(panel.get_transform()) : OrvaneEngine::RectTransformRef();
    if (!m_Panel)
        return;
    m_Upper = m_Panel.get_anchoredPosition();
    // Y grows upwards, so the height is taken away: a panel at (0, 100) that is 300 high gets the
    // lower position (0, -200).
    m_Lower = m_Upper + OrvaneEngine::Vector2(0.0f, -1.0f) * m_Panel.get_rect().get_height();
}

void AccountSelect::SetArrow(const char* text)
{
    if (OrvaneEngine::UI::Text* arrow = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("ArrowText"))
        arrow->set_text(text);
}

void AccountSelect::ArrowClicked()
{
    if (m_ListOpen)
        HideAccountList();
    else
        ShowAccountList();
}

void AccountSelect::ShowAccountList()
{
    m_ListOpen = true;
    SetArrow(kOpenArrow);
    MoveDownAccountPanel();
}

void AccountSelect::HideAccountList()
{
    m_ListOpen = false;
    SetArrow(kClosedArrow);
    MoveUpAccountPanel();
}

void AccountSelect::MoveDownAccountPanel()
{
    SlideTo(m_Lower);
}

void AccountSelect::MoveUpAccountPanel()
{
    SlideTo(m_Upper);
}

void AccountSelect::SlideTo(const OrvaneEngine::Vector2& target)
{
    if (!m_Panel)
        return;
    // The tween library moves one number: the eased fraction between where the panel is and
    // where it goes. A new slide replaces one under way.
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    VqGUI::Tween::StopByName(self, kTweenName);
    // Read from the panel and not from m_Upper or m_Lower, so a click in mid-slide turns the panel
    // round without a jump. The slide takes kSlideSeconds however short the way left is.
    m_SlideFrom = m_Panel.get_anchoredPosition();
    m_SlideTo = target;
    VqGUI::Tween::TweenArgs args;
    args.name = kTweenName;
    args.from = 0.0f;
    args.to = 1.0f;
    args.time = kSlideSeconds;
    args.easeType = VqGUI::Tween::kEaseOutSine;
    // Looked up as text, so it must match the name bound in Register.
    args.onUpdate = "ChangeAccountPanelFraction";
    VqGUI::Tween::ValueTo(self, args);
}

void AccountSelect::ChangeAccountPanelFraction(float fraction)
{
    // From (0, 100) to (0, -200), a fraction of 0.5 puts the panel at (0, -50).
    ChangeAccountPanelHeightCallback(m_SlideFrom + (m_SlideTo - m_SlideFrom) * fraction);
}

void AccountSelect::ChangeAccountPanelHeightCallback(OrvaneEngine::Vector2 position)
{
    if (m_Panel)
        m_Panel.set_anchoredPosition(position);
}

MonoClass* AccountSelect::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene", "AccountSelect")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AccountSelect>()
        .Method<&AccountSelect::Awake>("Awake")
        .Method<&AccountSelect::ArrowClicked>("ArrowClicked")
        .Method<&AccountSelect::ChangeAccountPanelFraction>("ChangeAccountPanelFraction");
}
} // namespace AppLogic::MainScene
