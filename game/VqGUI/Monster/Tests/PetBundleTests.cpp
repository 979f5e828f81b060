// The gui bundle's prefabs of the pet and item windows, loaded as the app loads them: each
// window holds its behaviour with its parts wired to parts of its own hierarchy.
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/Item/BackPackage.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Monster/GameMonsterPackageMain.h"
#include "game/VqGUI/Monster/GameMonsterRepository.h"
#include "game/VqGUI/Monster/MonsterMergeDlg.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "game/VqGUI/Testing/BundlePrefabs.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

namespace PetBundleTests
{
using namespace GameWindowTesting;
using namespace ResManagerTesting;

// One root variable serves all the windows. A load fills it with the instance it made, so the
// parts of one window have to be checked before the next prefab is loaded, or PartWithin would
// compare them with the wrong hierarchy.
TEST_F(ResManagerTest, ThePetAndItemWindowsAreInTheGuiBundleWired)
{
    // The item classes go into the script image before the first prefab is loaded, because the
    // last block needs BackPackage and ItemInfo behaviours.
    VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
    std::string error;
    // Without an updated release there is no bundle to load from, so a failure ends the test here
    // and prints the updater's error.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    OrvaneEngine::GameObjectRef root;
    // The prefab path comes from WndBrooder's own constant, so this also checks that the path the
    // brooder uses for its cells leads to a WndEggGrid.
    if (auto* cell = LoadedPrefab<VqGUI::Monster::WndEggGrid>(VqGUI::Monster::WndBrooder::kCellPrefab, root))
        for (const ScriptRef<MonoObject>* part : {&cell->selectedFrame, &cell->emptyFrame, &cell->itemFrame,
                                                  &cell->picture, &cell->lockPicture, &cell->hatchedMarker})
            EXPECT_TRUE(PartWithin(*part, root)) << "egg cell part";
    // The parts are read only when the dialog's behaviour was found. A null result skips the block
    // and the test goes on to the next window.
    if (auto* dialog = LoadedPrefab<VqGUI::Monster::GameMonsterPackageMain>("group/gui/dlg/GUIPetPackDlg.prefab", root))
    {
        for (const ScriptRef<MonoObject>* part :
             {&dialog->backpack, &dialog->repository, &dialog->bagTab, &dialog->storageTab, &dialog->topText1})
            EXPECT_TRUE(PartWithin(*part, root)) << "pet dialog part";
        // The dialog holds its pages as plain MonoObject references, so the cast proves that the
        // wired part is of the expected class. ASSERT_NE leaves the whole test on failure, because
        // the lines below dereference the pointer.
        auto* bag = dynamic_cast<VqGUI::Monster::MonsterBackpack*>(dialog->backpack.Get());
        ASSERT_NE(bag, nullptr);
        for (const ScriptRef<MonoObject>* part : {&bag->petsToggle, &bag->brooderToggle, &bag->petPanel, &bag->brooder,
                                                  &bag->grid, &bag->countText, &bag->miniTip})
            EXPECT_TRUE(PartWithin(*part, root)) << "backpack part";
        // The summary is reached through the backpack, yet its parts are still compared with the
        // dialog's root, as it lies in the same prefab.
        auto* tip = dynamic_cast<VqGUI::Monster::WndMonsterTipMini*>(bag->miniTip.Get());
        ASSERT_NE(tip, nullptr) << "the backpack's pet summary";
        for (const ScriptRef<MonoObject>* part : {&tip->info, &tip->element, &tip->marks, &tip->picture, &tip->petPanel,
                                                  &tip->nameText, &tip->qualityText, &tip->content, &tip->background})
            EXPECT_TRUE(PartWithin(*part, root)) << "pet summary part";
        auto* brooder = dynamic_cast<VqGUI::Monster::WndBrooder*>(bag->brooder.Get());
        ASSERT_NE(brooder, nullptr);
        for (const ScriptRef<MonoObject>* part : {&brooder->broodGrid, &brooder->eggGrid, &brooder->detailCell,
                                                  &brooder->timeText, &brooder->checkInButton})
            EXPECT_TRUE(PartWithin(*part, root)) << "brooder part";
        // The repository hangs directly on the dialog, beside the backpack, and not below it.
        auto* repo = dynamic_cast<VqGUI::Monster::GameMonsterRepository*>(dialog->repository.Get());
        ASSERT_NE(repo, nullptr);
        for (const ScriptRef<MonoObject>* part :
             {&repo->packageGrid, &repo->storageGrid, &repo->storageToggle1, &repo->vipToggle, &repo->checkInButton,
              &repo->storageCountText, &repo->packageScroll, &repo->storageScroll})
            EXPECT_TRUE(PartWithin(*part, root)) << "repository part";
    }
    // From here root belongs to the merge dialog, and the pet dialog's pointers are no longer
    // used.
    if (auto* merge = LoadedPrefab<VqGUI::Monster::MonsterMergeDlg>("group/gui/dlg/GUIPetMergeDlg.prefab", root))
        for (const ScriptRef<MonoObject>* part : {&merge->mainToggle, &merge->mainPicture, &merge->grid,
                                                  &merge->luckItem, &merge->mergeButton, &merge->resultText})
            EXPECT_TRUE(PartWithin(*part, root)) << "merge part";
    if (auto* window = LoadedPrefab<VqGUI::ItemGui::BackPackage>("group/gui/dlg/GUIItemPackDlg.prefab", root))
    {
        for (const ScriptRef<MonoObject>* part :
             {&window->itemInfo, &window->grid, &window->viewport, &window->capacityText, &window->btnUse,
              &window->btnCompose, &window->moneyRow1})
            EXPECT_TRUE(PartWithin(*part, root)) << "backpack window part";
        // Same pattern as in the pet dialog: the reference is untyped, so the class is proved
        // before its text is read.
        auto* info = dynamic_cast<VqGUI::ItemGui::ItemInfo*>(window->itemInfo.Get());
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(PartWithin(info->text, root));
    }
}
} // namespace PetBundleTests
