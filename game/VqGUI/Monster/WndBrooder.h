// The brooder page of the pet backpack: six brood cells (held eggs, open places, locked
// places beyond the hero's opened brood size) beside six egg cells, a detail of the chosen
// egg with its hatch countdown, and the moves of eggs into the brood and of hatched pets (or
// eggs taken back early) out of it, one at a time or all at once.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "game/VqGUI/Monster/NoticeInfo.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class WndBrooder;

class WndEggGrid : public OrvaneEngine::MonoBehaviour, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    void ClearImg();
    void FlushNone();
    void FlushLock();
    // owner may be null (the detail cell): its clicks then do nothing.
    void FlushItem(const std::shared_ptr<GameLogic::Item>& shown, WndBrooder* owner, bool hatched);
    void SetSelect();
    void SetNoneSelect();
    void Hatch(bool hatched);
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> selectedFrame, emptyFrame, itemFrame, picture, lockPicture, hatchedMarker;
    WndBrooder* ownerWindow = nullptr;
    std::shared_ptr<GameLogic::Item> item;
};

class WndBrooder : public GUIBaseWindow
{
public:
    static constexpr const char* kCellPrefab = "group/gui/monster/WndEggGrid.prefab";
    static constexpr int kCells = 6;
    static constexpr uint32_t kBroodKind = 70;

    void Awake();
    void LoadGrid();
    void OpenDialog();
    void Flush() override;
    void FlushPackage();
    void FlushBroodPackage();
    void FlushEggPackage();
    void FlushSelectItem();
    void FlushTime();
    void FlushBtnState();
    // The countdown: once a second, not every frame.
    void OnUpdate() override;
    void AdpterSize();
    void ChildCallBack(const std::shared_ptr<GameLogic::Item>& chosen, WndEggGrid* cell);
    void CheckInTvrItem();
    void CheckOutTvrItem();
    void CheckInTvrItemAll();
    void CheckOutTvrItemAll();
    void OnCheckOut(CommonDlg::EnumCommonDlgResult result);
    void FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice);

    // "H:MM:SS"-style text of the remaining seconds, as text 30400 formats it.
    static std::string TimeText(uint32_t seconds);

    static MonoClass* Register(MonoImage* image);

    // ---- Parts ----
    ScriptRef<MonoObject> panel; // its width sizes the cells
    ScriptRef<MonoObject> broodGrid, eggGrid;
    ScriptRef<MonoObject> detailCell; // a WndEggGrid
    ScriptRef<MonoObject> nameText, statusText, timeText, broodCountText, eggCountText;
    ScriptRef<MonoObject> checkInButton, checkOutButton;

    std::vector<ScriptRef<MonoObject>> broodCells, eggCells;
    OrvaneEngine::ObjectRef<> cellPrefab;
    std::shared_ptr<GameLogic::Item> selectedItem;
    int selectedSide = 0; // 0 brood, 1 egg package
    float elapsed = 0.0f;

private:
    WndEggGrid* Cell(const std::vector<ScriptRef<MonoObject>>& list, size_t i) const;
    void MakeCells(std::vector<ScriptRef<MonoObject>>& list, const ScriptRef<MonoObject>& grid);
    void DeselectAll();
};
} // namespace VqGUI::Monster
