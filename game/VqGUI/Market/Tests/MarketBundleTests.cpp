// The market and player windows as the gui bundle holds them: each prefab carries its behaviour
// with every part wired (a part left unwired would leave the window silently empty).
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/WndEquipGrid.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/MainView/AvatarCullCtrler.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/Market/BoothPage.h"
#include "game/VqGUI/Market/GUIBoothDlg.h"
#include "game/VqGUI/Player/WndPlayer.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include <gtest/gtest.h>

namespace MarketBundleTests
{
using namespace ResManagerTesting;

// Loads the market and player prefabs from the gui bundle of the default release and checks that
// each root carries its script and that the listed part references lead to objects. RootOf finds
// the script on a prefab's root, Wired tests one reference, and the test goes from each window
// down to the cells it copies. The script classes are registered and the release is updated before
// the first load. Each script pointer is asserted before its fields are read, since a null one
// would crash the run instead of failing a check.
template<class T>
T* RootOf(const char* path)
{
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    // ASSERT_ macros return without a value, so they cannot stand in a function that returns a
    // pointer. The failure is recorded here with its path, and the null result stops the test at
    // the caller's ASSERT_NE.
    EXPECT_TRUE(asset) << path;
    if (!asset)
        return nullptr;
    return OrvaneEngine::GameObjectRef(asset.GetWrapper()).GetComponent<T>().GetWrapper();
}

// Tells only that the reference leads to some object, not which script it holds; where the type
// matters the test asks again through LivePart.
bool Wired(const ScriptRef<MonoObject>& part)
{
    return VqGUI::ItemGui::PartObject(part) ? true : false;
}

TEST_F(ResManagerTest, TheMarketAndPlayerWindowsAreInTheGuiBundleWithTheirParts)
{
    RegisterGameScriptClasses();
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    auto* dialog = RootOf<GameLogic::Market::GUIBoothDlg>("group/gui/dlg/GUIMarketDlg.prefab");
    ASSERT_NE(dialog, nullptr);
    GameLogic::Market::GUIBoothPanel* panel = dialog->Panel();
    ASSERT_NE(panel, nullptr);
    // The list is kept by hand: a part added to the panel is not checked until its field is added
    // here too.
    for (const ScriptRef<MonoObject>* part :
         {&panel->favoriteStrip, &panel->favoriteScroller, &panel->favoriteCellTemplate, &panel->boothPanel,
          &panel->changePanel, &panel->numberInput, &panel->pageArea, &panel->dragDetector})
        EXPECT_TRUE(Wired(*part));
    // The favourites strip's row: a recycling list and the cell it copies, whose number is wired.
    EXPECT_NE(VqGUI::ItemGui::LivePart<VqGUI::Scroller::RecyclingScroller>(panel->favoriteScroller), nullptr);
    auto* favourite =
        VqGUI::ItemGui::LivePart<GameLogic::Market::MarketBoothStandItemCellView>(panel->favoriteCellTemplate);
    ASSERT_NE(favourite, nullptr);
    EXPECT_TRUE(Wired(favourite->numberLabel));

    // The path is the panel's own constant, so the test follows a change of it; the dialog's path
    // above is a literal and has to be edited here.
    auto* page =
        RootOf<GameLogic::Market::GUIMarketBoothResultPanelCellView>(GameLogic::Market::GUIBoothPanel::kPagePrefab);
    ASSERT_NE(page, nullptr);
    for (const ScriptRef<MonoObject>* part :
         {&page->ownerMenu, &page->content, &page->placeholder, &page->numberLabel, &page->itemGrid, &page->viewport,
          &page->ownerLabel, &page->notFavorite1, &page->notFavorite2, &page->favorite1, &page->favorite2,
          &page->notFound, &page->notFoundLabel})
        EXPECT_TRUE(Wired(*part));

    auto* cell = RootOf<GameLogic::Market::MarketPlayerSellItemCellView>(
        GameLogic::Market::GUIMarketBoothResultPanelCellView::kItemCellPrefab);
    ASSERT_NE(cell, nullptr);
    for (const ScriptRef<MonoObject>* part :
         {&cell->firstPart, &cell->nameLabel, &cell->emoneyIcon, &cell->moneyIcon, &cell->priceLabel, &cell->itemGrid})
        EXPECT_TRUE(Wired(*part));
    // The cell draws its item through an item cell of its own, which takes the item's taps.
    EXPECT_NE(VqGUI::ItemGui::LivePart<VqGUI::ItemGui::WndItemGrid>(cell->itemGrid), nullptr);

    auto* player = RootOf<VqGUI::Player::WndPlayer>("group/gui/dlg/WndPlayer.prefab");
    ASSERT_NE(player, nullptr);
    for (const ScriptRef<MonoObject>* part :
         {&player->firstGrid,   &player->secondGrid,      &player->firstContainer,   &player->secondContainer,
          &player->playerPanel, &player->characterImage,  &player->titleText,        &player->rankText,
          &player->battleText,  &player->legionText,      &player->memberTitleText,  &player->mateText,
          &player->familyText,  &player->lifeText,        &player->manaText,         &player->attackText,
          &player->defenceText, &player->magicAttackText, &player->magicDefenceText, &player->elementText})
        EXPECT_TRUE(Wired(*part));
    // The sheet's panel shows the character's head through its avatar.
    auto* sheetPanel = VqGUI::ItemGui::LivePart<VqGUI::MainView::PlayerPanelCtrler>(player->playerPanel);
    ASSERT_NE(sheetPanel, nullptr);
    // The avatar is looked up by the child's name instead of a wired field, so renaming that child
    // in the prefab fails here.
    EXPECT_NE(AppLogic::ScreenParts(sheetPanel).Get<VqGUI::MainView::AvatarCullCtrler>("Avatar"), nullptr);
    auto* slot = RootOf<VqGUI::ItemGui::WndEquipGrid>(VqGUI::Player::WndPlayer::kCellPrefab);
    ASSERT_NE(slot, nullptr);
    for (const ScriptRef<MonoObject>* part :
         {&slot->icon, &slot->slotName, &slot->levelText, &slot->emptyImage, &slot->frame})
        EXPECT_TRUE(Wired(*part));
}
} // namespace MarketBundleTests
