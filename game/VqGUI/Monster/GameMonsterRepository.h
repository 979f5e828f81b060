// The repository page of the pet dialog: the carried pets beside one of six pet storages (five
// ordinary ones and a VIP storage from VIP level 5), with check-in and check-out through the
// game server. A move waits for the server's list change (or the wait dialog's time-out)
// before the next one goes out.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "game/VqGUI/Monster/NoticeInfo.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
class ItemContainer;
} // namespace GameLogic

namespace VqGUI::Monster
{
class GameMonsterRepository : public GUIBaseWindow
{
public:
    static constexpr const char* kCellPrefab = "group/gui/item/PetItemGrid.prefab";
    static constexpr uint32_t kStorageIds[5] = {1970, 1502, 1058, 2007, 3012};
    static constexpr uint32_t kVipStorageId = 1830;
    static constexpr uint32_t kStorageKind = 50;
    static constexpr uint32_t kVipStorageKind = 110;
    static constexpr uint32_t kVipLevelNeeded = 5;

    void Awake();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void InitInfo();
    void ToggleStorage1(bool on);
    void ToggleStorage2(bool on);
    void ToggleStorage3(bool on);
    void ToggleStorage4(bool on);
    void ToggleStorage5(bool on);
    void ToggleStorageVIP(bool on);
    void ScrollViewRepoCallback(OrvaneEngine::Vector2 position);
    void ScrollRight();
    void CheckIn();
    void CheckOut();
    void checkTimeOutCallBack();
    void checkTimeOutCallBack(CommonDlg::EnumCommonDlgResult result);
    void FlushInfo();
    void FlushPackage();
    void FlushRepoPackage();
    void ChildCallBack(int index, PetItemGrid::ePetItemEvenType event);
    void RepoChildCallBack(int index, PetItemGrid::ePetItemEvenType event);
    void ShowCheckInButton();
    void ShowCheckOutButton();
    void SetButtonsInteractive();
    void ClearImg();
    void FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice);
    void Leave() override;
    void CloseTip() {}
    void OnScrollViewRepoDrag() {}
    void OnUpdate() override {}

    static MonoClass* Register(MonoImage* image);

    // ---- Parts ----
    ScriptRef<MonoObject> packageView, packageGrid, packageScroll;
    ScriptRef<MonoObject> storageView, storageGrid, storageScroll;
    ScriptRef<MonoObject> storageToggle1, storageToggle2, storageToggle3, storageToggle4, storageToggle5;
    ScriptRef<MonoObject> vipToggle, vipLabel;
    ScriptRef<MonoObject> tabStrip, tabContent, rightArrow;
    ScriptRef<MonoObject> checkInButton, checkInLabel, checkOutButton, checkOutLabel;
    ScriptRef<MonoObject> packageCountText, storageCountText;
    ScriptRef<MonoObject> miniTip;

    uint32_t storageId = kStorageIds[0];
    uint32_t storageKind = kStorageKind;
    std::shared_ptr<GameLogic::Item> selectedItem;
    ScriptRef<MonoObject> selectedCell;
    bool waiting = false;
    bool packageEmpty = true;
    bool storageEmpty = true;
    float tabLimit = 0.0f;
    float tabWidth = 0.0f;
    std::vector<ScriptRef<MonoObject>> packageCells, storageCells;
    OrvaneEngine::ObjectRef<> cellPrefab;

private:
    void ToggleStorage(bool on, uint32_t id, uint32_t kind);
    // Fills one grid; returns whether it held a pet (the first one is then selected).
    bool FillGrid(GameLogic::ItemContainer* container, std::vector<ScriptRef<MonoObject>>& cells,
                  const ScriptRef<MonoObject>& grid, const ScriptRef<MonoObject>& view,
                  const ScriptRef<MonoObject>& countText, int countTextId, bool storage);
    void Select(PetItemGrid* cell, const std::shared_ptr<GameLogic::Item>& pet, bool storage);
    void CellEvent(int index, PetItemGrid::ePetItemEvenType event, bool storage);
    std::vector<ScriptRef<MonoObject>*> Tabs();
};
} // namespace VqGUI::Monster
