/*
 * Resolves prefab-wired parts into live components and reads or changes them for the pet and item
 * windows. Each call looks its part up afresh and keeps nothing, so a part that does not resolve
 * makes a setter do nothing and a query answer false or null. Behaviours and graphics must be
 * wired as the component itself, while buttons and toggles go through OnPart, which also accepts
 * another part of the same object. HideCells leaves its list as it is, and Confirm hands its
 * callback on to the common dialog.
 */
#include "game/VqGUI/Monster/PetWindowParts.h"

#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Toggle.h"

namespace VqGUI::Monster
{
GameLogic::HeroData& PetHero()
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
}

void SetPartEnabled(const ScriptRef<MonoObject>& part, bool enabled)
{
    if (auto* behaviour = ItemGui::LivePart<OrvaneEngine::MonoBehaviour>(part))
        OrvaneEngine::MonoBehaviourRef(behaviour).set_enabled(enabled);
}

bool IsPartEnabled(const ScriptRef<MonoObject>& part)
{
    auto* behaviour = ItemGui::LivePart<OrvaneEngine::MonoBehaviour>(part);
    return behaviour != nullptr && OrvaneEngine::MonoBehaviourRef(behaviour).get_enabled();
}

namespace
{
// The part itself, or the component of its object: buttons and toggles are wired by their
// rectangles, since their calls already hold the window.
template<class T>
T* OnPart(const ScriptRef<MonoObject>& part)
{
    // The direct cast comes first, so a wired component of type T is returned as it is, even when
    // its object carries a second one.
    if (auto* own = ItemGui::LivePart<T>(part))
        return own;
    const OrvaneEngine::GameObjectRef go = ItemGui::PartObject(part);
    return go ? go.GetComponent<T>().GetWrapper() : nullptr;
}
} // namespace

OrvaneEngine::UI::Toggle* ToggleOf(const ScriptRef<MonoObject>& part)
{
    return OnPart<OrvaneEngine::UI::Toggle>(part);
}

void SetInteractable(const ScriptRef<MonoObject>& part, bool interactable)
{
    if (auto* selectable = OnPart<OrvaneEngine::UI::Selectable>(part))
        selectable->set_interactable(interactable);
}

bool IsInteractable(const ScriptRef<MonoObject>& part)
{
    const auto* selectable = OnPart<OrvaneEngine::UI::Selectable>(part);
    return selectable != nullptr && selectable->get_interactable();
}

void SetToggleOn(const ScriptRef<MonoObject>& part, bool on)
{
    if (auto* toggle = ToggleOf(part))
        toggle->set_isOn(on);
}

void SetPartColor(const ScriptRef<MonoObject>& part, const OrvaneEngine::Color& color)
{
    if (auto* graphic = ItemGui::LivePart<OrvaneEngine::UI::Graphic>(part))
        graphic->set_color(color);
}

bool IsActiveWindow(OrvaneEngine::MonoBehaviour* self)
{
    const OrvaneEngine::GameObjectRef go = ItemGui::OwnObject(self);
    return go && go.get_activeInHierarchy();
}

void HideCells(const std::vector<ScriptRef<MonoObject>>& cells)
{
    // Hidden cells stay in the list, so CellAt can show the same objects again at their old
    // positions.
    for (const auto& cell : cells)
        if (auto* behaviour = ItemGui::LivePart<OrvaneEngine::MonoBehaviour>(cell))
            ItemGui::SetOwnShown(behaviour, false);
}

void Confirm(const std::string& message, const CommonDlg::CommonDlgCallBack& callback)
{
    CommonDlg::GuiCommonDlg::ShowOkCancel(message, callback, ZQ::GET_STR(kConfirmTitle), ZQ::GET_STR(kConfirmOk),
                                          ZQ::GET_STR(kConfirmCancel));
}
} // namespace VqGUI::Monster
