// What the pet and item windows share beyond the cells: enabling behaviours, interactable
// buttons and toggles, coloured texts, whether a window's own object is active, growing a list
// of cells made from one prefab, and the confirmations they ask with the game's own captions.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "scripting-api/Color.h"
#include "scripting-api/ObjectRef.h"

#include <string>
#include <vector>

namespace GameLogic
{
class HeroData;
}

namespace OrvaneEngine::UI
{
class Toggle;
}

namespace VqGUI::Monster
{
// The game manager's hero.
GameLogic::HeroData& PetHero();

// Count texts: white while there is room, red once full.
inline constexpr OrvaneEngine::Color kCountRoomColor = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr OrvaneEngine::Color kCountFullColor = OrvaneEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
// Button labels: green when the button can be used, grey when not.
inline constexpr OrvaneEngine::Color kLabelUsableColor = OrvaneEngine::Color(0.0f, 1.0f, 0.0f, 1.0f);
inline constexpr OrvaneEngine::Color kLabelGreyColor = OrvaneEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);

// The captions of every confirmation of these windows.
inline constexpr int kConfirmTitle = 10077;
inline constexpr int kConfirmOk = 30066;
inline constexpr int kConfirmCancel = 30067;

// A behaviour part (a tab mark, a toggle) switched on or off; nothing for a missing part.
void SetPartEnabled(const ScriptRef<MonoObject>& part, bool enabled);
bool IsPartEnabled(const ScriptRef<MonoObject>& part);
// The toggle of a part (the toggle itself or its object's); null when there is none.
OrvaneEngine::UI::Toggle* ToggleOf(const ScriptRef<MonoObject>& part);
// A selectable (button, toggle), or a part whose object has one, made usable or not; nothing
// for a missing part.
void SetInteractable(const ScriptRef<MonoObject>& part, bool interactable);
// False for a missing part.
bool IsInteractable(const ScriptRef<MonoObject>& part);
// A toggle switched on or off, raising its change event; nothing for a missing part.
void SetToggleOn(const ScriptRef<MonoObject>& part, bool on);
// The colour of a graphic part (a text, a label).
void SetPartColor(const ScriptRef<MonoObject>& part, const OrvaneEngine::Color& color);
// Whether the behaviour's object is active in the scene (a hidden parent hides it too).
bool IsActiveWindow(OrvaneEngine::MonoBehaviour* self);

// The cell of position i, reused or made from the prefab under the parent, and shown; null when
// there is no prefab or the prefab has no component T.
template<class T>
T* CellAt(std::vector<ScriptRef<MonoObject>>& cells, size_t i, const OrvaneEngine::ObjectRef<>& prefab,
          const ScriptRef<MonoObject>& parent);
void HideCells(const std::vector<ScriptRef<MonoObject>>& cells);

// The ok/cancel confirmation with the captions above.
void Confirm(const std::string& message, const CommonDlg::CommonDlgCallBack& callback);
} // namespace VqGUI::Monster

#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/PackageCells.h"
#include "scripting-api/ComponentRef.h"

template<class T>
T* VqGUI::Monster::CellAt(std::vector<ScriptRef<MonoObject>>& cells, size_t i, const OrvaneEngine::ObjectRef<>& prefab,
                          const ScriptRef<MonoObject>& parent)
{
    T* cell = i < cells.size() ? ItemGui::LivePart<T>(cells[i]) : nullptr;
    if (cell == nullptr)
    {
        const OrvaneEngine::GameObjectRef made = ItemGui::MakeCellObject(prefab, parent);
        cell = made ? made.template GetComponent<T>().GetWrapper() : nullptr;
        if (cell == nullptr)
            return nullptr;
        if (i < cells.size())
            cells[i] = cell;
        else
        {
            // Cells are kept in position order; a gap cannot arise as positions are filled in turn.
            cells.resize(i);
            cells.emplace_back(cell);
        }
    }
    ItemGui::SetOwnShown(cell, true);
    return cell;
}
