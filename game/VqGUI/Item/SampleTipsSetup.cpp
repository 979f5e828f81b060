/*
 * Polls the resource manager each frame until it is ready, then builds a small hero state once and
 * drives the backpack through a long press. Stage depends on its order: the tables load before
 * items are created from them, the backpack is stocked before the package fills, and the cells
 * exist before one is pressed. A step that fails ends the stage where it stands, with what was
 * already set up left in place.
 */
#include "game/VqGUI/Item/SampleTipsSetup.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppStart.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/VqItemPackage.h"
#include "scripting-api/Application.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"

#include <memory>

namespace VqGUI::ItemGui
{
void SampleTipsSetup::Start()
{
    // The sample's scene is the first one: nobody else sets the game's frame rate or starts
    // the update.
    OrvaneEngine::Application::set_targetFrameRate(AppLogic::AppStart::kTargetFrameRate);
    ResManager::Init();
}

void SampleTipsSetup::Update()
{
    if (m_Staged)
        return;
    const ResManager* resources = ResManager::InstanceIfExists();
    if (resources == nullptr || !resources->IsReady())
        return;
    // Set before staging, so a Stage that returns early is not run again on the next frame, which
    // would add the swords a second time.
    m_Staged = true;
    Stage();
}

void SampleTipsSetup::Stage()
{
    Singleton<GameContents>::Instance()->Initialize();
    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    // The level below is written through this pointer, so a hero without user info gets an empty
    // record first; an existing one is kept.
    if (!hero.HeroUserInfo)
        hero.HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    hero.HeroUserInfo->ucLevel = kHeroLevel;
    hero.HeroName = "Hero";
    GameLogic::ItemContainer* backpack = hero.GetItemContainer(GameLogic::ItemContainer::Package);
    if (backpack == nullptr)
        return;
    backpack->ContainerSize = kBackpackSlots;
    uint32_t id = 1;
    // The unmet sword is added first and gets id 1, the plain one id 2. The cell that kPressedCell
    // names therefore depends on the container's sorting, not on the order of adding.
    for (const uint32_t type : {kUnmetSword, kMetSword})
    {
        auto sword = std::make_shared<GameLogic::Item>();
        if (sword->Create(id++, type))
            backpack->AddItem(sword);
        else
            LogModule::Error("SampleTipsSetup: the item table has no type {0}", type);
    }

    const OrvaneEngine::TransformRef place =
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()).Find(kPackageRootName);
    if (!place)
    {
        LogModule::Error("SampleTipsSetup: the scene has no {0}", kPackageRootName);
        return;
    }
    const OrvaneEngine::GameObjectRef shown =
        AppLogic::InstantiateDialogPrefab(kPackagePrefab, place, "SampleTipsSetup");
    VqItemPackage* package = shown ? shown.GetComponent<VqItemPackage>().GetWrapper() : nullptr;
    if (package == nullptr)
        return;
    // The dialog road hands it over hidden; a package fills only while shown.
    shown.SetActive(true);
    package->Flush();
    // What a long press on the cell reports to its package.
    const auto& cells = package->Cells();
    // The bounds test comes first, so a package without cells gives null and ends in the error
    // below instead of a read past the vector.
    WndItemGrid* cell = static_cast<size_t>(kPressedCell) < cells.size()
                            ? LivePart<WndItemGrid>(cells[static_cast<size_t>(kPressedCell)])
                            : nullptr;
    if (cell == nullptr)
    {
        LogModule::Error("SampleTipsSetup: the backpack made no cell {0}", kPressedCell);
        return;
    }
    package->SelectCallBack(kPressedCell, cell, WndItemGrid::eItemEvenType::LongPress);
    LogModule::Info(kReadyLog, backpack->GetItemAmount(), kPressedCell);
}

MonoClass* SampleTipsSetup::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "Samples", "SampleTipsSetup")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SampleTipsSetup>()
        .Method<&SampleTipsSetup::Start>("Start")
        .Method<&SampleTipsSetup::Update>("Update");
}
} // namespace VqGUI::ItemGui
