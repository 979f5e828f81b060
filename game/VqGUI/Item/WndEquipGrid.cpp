/*
 * Draws one equipment slot either as a worn item or as a named empty place. Flush stores the item,
 * clears the slot through Clearn and then turns on the parts for one of the two states. The stored
 * item is also what a later click opens, so picture and tip come from the same Flush.
 */
#include "game/VqGUI/Item/WndEquipGrid.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <utility>

namespace VqGUI::ItemGui
{
// Positions missing from the table, such as 5 or 10, give 0, which Flush shows as an empty label.
int WndEquipGrid::SlotNameId(uint32_t position)
{
    static constexpr std::pair<uint32_t, int> kNames[] = {
        {1, 30435}, {2, 30436},  {3, 30439},  {4, 30438},  {7, 30437},  {8, 30440},
        {9, 30441}, {12, 30442}, {13, 30444}, {14, 30445}, {15, 30446}, {26, 30443},
    };
    for (const auto& [slot, id] : kNames)
        if (slot == position)
            return id;
    return 0;
}

void WndEquipGrid::Flush(const std::shared_ptr<GameLogic::Item>& worn, uint32_t position)
{
    item = worn;
    // The code below only switches parts on, so without this a slot that changes from worn to
    // empty would keep its icon, frame and level.
    Clearn();
    if (item)
    {
        SetShown(icon, true);
        SetShown(frame, true);
        if (GameLogic::ImageLoading* loader = PartIcon(icon))
            loader->SetItemImage(item->TypeId());
        const uint32_t level = item->GetAddition();
        // A level of 0 shows no text at all.
        SetPartText(levelText,
                    level != 0 ? ZQ::Format(ZQ::GET_STR(30434), {OrvaneEngine::FormatArgument(level)}) : std::string());
        return;
    }
    // Reached only with no item, because the worn branch returns before it.
    SetShown(emptyImage, true);
    const int nameId = SlotNameId(position);
    SetPartText(slotName, nameId != 0 ? ZQ::GET_STR(nameId) : std::string());
}

void WndEquipGrid::Clearn()
{
    SetShown(icon, false);
    SetShown(emptyImage, false);
    SetShown(frame, false);
    SetPartText(slotName, std::string());
    SetPartText(levelText, std::string());
}

void WndEquipGrid::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    // An empty slot ignores the click.
    if (item)
        ZQ::OpenTip(item);
}

MonoClass* WndEquipGrid::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "WndEquipGrid");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<WndEquipGrid>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("icon", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipGrid, icon));
    fields.Class("slotName", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipGrid, slotName));
    fields.Class("levelText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipGrid, levelText));
    fields.Engine("emptyImage", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEquipGrid, emptyImage));
    fields.Engine("frame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEquipGrid, frame));
    return builder;
}
} // namespace VqGUI::ItemGui
