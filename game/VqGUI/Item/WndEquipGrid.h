// One equipment slot of the player window: the worn item's icon and refinement level, or the
// slot's name when nothing is worn there. A tap opens the worn item's tip.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <cstdint>
#include <memory>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::ItemGui
{
class WndEquipGrid : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    void Flush(const std::shared_ptr<GameLogic::Item>& worn, uint32_t position);
    void Clearn();
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    // The string id of a slot's name; 0 for the slots that have none.
    static int SlotNameId(uint32_t position);

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> icon;
    ScriptRef<MonoObject> slotName;
    ScriptRef<MonoObject> levelText;
    ScriptRef<MonoObject> emptyImage;
    ScriptRef<MonoObject> frame;
    std::shared_ptr<GameLogic::Item> item;
};
} // namespace VqGUI::ItemGui
