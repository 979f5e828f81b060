// The pet dialog: a top bar between the backpack page (the carried pets, with a brooder tab)
// and the repository page. The pet-package notices of the event bus reach both pages; each
// page refreshes only while its own object is active.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/Monster/NoticeInfo.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "scripting-api/ObjectRef.h"

#include <memory>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class MonsterBackpack : public GUIBaseWindow
{
public:
    static constexpr const char* kCellPrefab = "group/gui/item/PetItemGrid.prefab";

    void Awake();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void InitInfo();
    void CheckMain(bool on);
    void CheckGod(bool on);
    void FlushPackage();
    void FlushMainInfo();
    void ChildCallBack(int index, PetItemGrid::ePetItemEvenType event);
    void ShowTip(const std::shared_ptr<GameLogic::Item>& pet);
    void CloseTip();
    void ClearImg();
    void FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice);
    void Leave() override;
    void DoWhenStart() {}
    void FlushInfo() {}
    void OnUpdate() override {}

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> petsToggle, brooderToggle;
    ScriptRef<MonoObject> petPanel, brooder; // brooder: a WndBrooder
    ScriptRef<MonoObject> grid, view;
    ScriptRef<MonoObject> miniTip, countText, petTip;
    int tab = 0; // 0 pets, 1 brooder
    std::vector<ScriptRef<MonoObject>> cells;
    ScriptRef<MonoObject> selectedCell;
    OrvaneEngine::ObjectRef<> cellPrefab;
    int flushState = 0;
};

class GameMonsterPackageMain : public GUIBaseWindow
{
public:
    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnBtnBgPackage();
    void OnBtnStorgePackage();
    void FlushTop();
    void Flush() override;
    void SwitchToBackpack(const CppMsg::CppMsgStrInfo* info, bool isReturn);
    void SwitchToRepository();
    void FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice);
    void Leave() override;
    void Start() {}
    void OnUpdate() override {}

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> backpack, repository; // MonsterBackpack, GameMonsterRepository
    ScriptRef<MonoObject> bagTab, storageTab;   // behaviours enabled for the current page
    ScriptRef<MonoObject> topText1, topText2;
    int page = 0; // 0 backpack, 1 repository

private:
    bool m_Listening = false;
};
} // namespace VqGUI::Monster
