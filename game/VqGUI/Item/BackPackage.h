// The backpack and storage window: every slot of the chosen container as an item cell, an
// info panel with the chosen item, the capacity, the hero's money on the backpack tab, and the
// buttons that suit the chosen item (use, store, take out, merge into another stack). The
// window never changes the containers itself: it asks the game server and redraws when the
// containers change.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "scripting-api/ObjectRef.h"

#include <memory>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
class ItemContainer;
} // namespace GameLogic

namespace VqGUI::ItemGui
{
class ItemInfo : public OrvaneEngine::MonoBehaviour
{
public:
    // The text of the panel for an item (its name line and its description).
    static std::string Compose(const GameLogic::Item& item);
    void Flush(const std::shared_ptr<GameLogic::Item>& item);

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> placeholder, frame, icon, text; // text: a VqText
};

class BackPackage : public GUIBaseWindow
{
public:
    static constexpr const char* kCellPrefab = "group/gui/item/WndItemGrid.prefab";
    // Shown when the tip button is pressed with nothing chosen.
    static constexpr const char* kNoSelectionText = "Choose an item first.";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void Flush() override;
    void FlushTop();
    void FlushMoney();
    void FlushPackage();
    void FlushBtnState();
    void SelectCallBack(int index, WndItemGrid* cell);
    GameLogic::ItemContainer* GetItemContainer() const;
    void FlushNetwork(int kind);
    void OnBtnBgPackage();
    void OnBtnStorgePackage();
    void UseItem();
    void CheckIn();
    void CheckOut();
    void BtnComItem();
    void OpenTips();
    // The first other backpack stack the selected one can merge into; null when none.
    static std::shared_ptr<GameLogic::Item> MergePartner(const GameLogic::ItemContainer& backpack,
                                                         const GameLogic::Item& selected);

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> popup, itemInfo;
    ScriptRef<MonoObject> bagTabMark, storageTabMark, tabLabel1, tabLabel2;
    ScriptRef<MonoObject> grid, capacityText, moneyText, eMoneyText, tokenMoneyText;
    ScriptRef<MonoObject> moneyRow1, moneyRow2, moneyRow3;
    ScriptRef<MonoObject> viewport;
    ScriptRef<MonoObject> btnCheckIn, btnUse, btnCheckOut, btnCompose;
    std::shared_ptr<GameLogic::Item> selectedItem;
    std::vector<ScriptRef<MonoObject>> cells;
    OrvaneEngine::ObjectRef<> cellPrefab;
    ScriptRef<MonoObject> selectedCell;
    uint32_t mode = 0; // 0 backpack, 1 storage

private:
    bool m_Listening = false;
};
} // namespace VqGUI::ItemGui
