// The companion-creature tip: picture, name, level, life, loyalty, card, quality, the element
// and status marks, and its four sections; the backdrop follows the laid-out content. A tap
// closes it.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class WndMonsterTip : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet);
    void OnClose();
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    static bool CheckIsRebornOrEvolve(const std::shared_ptr<GameLogic::Item>& pet);
    void FlushDefault(const std::shared_ptr<GameLogic::Item>& pet);
    void FlushSize();
    bool IsOpen() const;

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> info, godInfo, initInfo, skillInfo, element, marks;
    ScriptRef<MonoObject> nameText, levelText, speciesText, lifeText, loyaltyText, cardText, qualityLevelText,
        qualityText;
    ScriptRef<MonoObject> picture;
    ScriptRef<MonoObject> content, background, anchor;
};
} // namespace VqGUI::Monster
