// The small pet summary of the backpack and repository pages: picture, name, level, life,
// species, fidelity, card and quality, the element and status marks, and the current
// attributes for evolved or reborn pets. After a fill it fits its backdrop to its content
// once, in the next update.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/GameLogic/PetMgr.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/Vector3.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class WndMonsterTipMini : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    void Start() {}
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet);
    void FlushDefault(const std::shared_ptr<GameLogic::Item>& pet);
    static bool CheckIsRebornOrEvolve(const std::shared_ptr<GameLogic::Item>& pet);
    void FlushSize();
    void ShowDetail();
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnClose();
    void Update();

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> info, element, marks;
    ScriptRef<MonoObject> picture;
    ScriptRef<MonoObject> petPanel, petObject;
    ScriptRef<MonoObject> nameText, levelText, lifeText, typeNameText, fidelityText, cardText, qualityText;
    ScriptRef<MonoObject> content, background;
    std::shared_ptr<GameLogic::Item> item;
    bool sizeDirty = false;
};

// The merge dialog's own tip: one text with the merge hints of a pet, placed beside the cell.
class PetTip : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Flush(const std::shared_ptr<GameLogic::Item>& pet, bool isMain, GameLogic::MonsterMergeDlg::eCheckState state,
               const std::shared_ptr<GameLogic::Item>& other);
    void OnShow(const OrvaneEngine::Vector3& position, bool toLeft);
    float GetWidth();
    void OnClose();

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> text;
    ScriptRef<MonoObject> panel;
    ScriptRef<MonoObject> layout;
};
} // namespace VqGUI::Monster
