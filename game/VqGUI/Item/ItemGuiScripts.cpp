/*
 * Registers the script classes of the item and creature windows with the managed runtime and looks
 * up the classes their stored fields are typed with. RegisterItemGuiClasses runs each class's
 * Register once per image. Those functions in turn call the lookups here for their field types.
 */
#include "game/VqGUI/Item/ItemGuiScripts.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/VqGUI/Item/BackPackage.h"
#include "game/VqGUI/Item/ItemMenu.h"
#include "game/VqGUI/Item/SampleTipsSetup.h"
#include "game/VqGUI/Item/VqItemPackage.h"
#include "game/VqGUI/Item/VqPetPackage.h"
#include "game/VqGUI/Item/VqText.h"
#include "game/VqGUI/Item/WndEquipGrid.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Monster/GameMonsterPackageMain.h"
#include "game/VqGUI/Monster/GameMonsterRepository.h"
#include "game/VqGUI/Monster/MonsterMergeDlg.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "game/VqGUI/Monster/WndMonsterMarks.h"
#include "game/VqGUI/Monster/WndMonsterTip.h"
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"

namespace VqGUI::ItemGui
{
// Registers ImageLoading on first demand, so a class with an icon field can be registered without
// caring whether ImageLoading came before it. Later calls find the existing class and do not
// register it twice.
MonoClass* ImageLoadingClass(MonoImage* image)
{
    if (MonoClass* known = mono_class_from_name(image, "GameLogic", "ImageLoading"))
        return known;
    return GameLogic::ImageLoading::Register(image);
}

// Looks in the loaded OrvaneEngine.UI.dll image, not in the game's own, so that library has to be
// loaded before any class with UI fields registers.
MonoClass* UIClass(const char* name)
{
    return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", name);
}

MonoClass* UITextClass()
{
    return UIClass("Text");
}

void RegisterItemGuiClasses(MonoImage* image)
{
    // WndItemGrid stands for the whole list: once it exists in the image, everything below is
    // taken as registered. Registering it alone elsewhere beforehand would therefore skip all the
    // others.
    if (mono_class_from_name(image, kItemGuiNamespace, "WndItemGrid") != nullptr)
        return;
    WndItemGrid::Register(image);
    WndEquipGrid::Register(image);
    VqText::Register(image);
    ItemMenu::Register(image);
    Monster::PetItemGrid::Register(image);
    VqItemPackage::Register(image);
    VqPetPackage::Register(image);
    WndEquipQuality::Register(image);
    WndItemTip::Register(image);
    WndEquipTip::Register(image);
    Monster::WndXiangxing::Register(image);
    Monster::WndMonsterIco::Register(image);
    Monster::WndMonsterTipInfo::Register(image);
    Monster::WndMonsterTipGodInfo::Register(image);
    Monster::WndMonsterTipInitInfo::Register(image);
    Monster::WndMonsterTipSkillInfo::Register(image);
    Monster::WndMonsterTip::Register(image);
    Monster::WndMonsterTipMini::Register(image);
    Monster::PetTip::Register(image);
    Monster::WndEggGrid::Register(image);
    Monster::WndBrooder::Register(image);
    Monster::GameMonsterRepository::Register(image);
    Monster::MonsterBackpack::Register(image);
    Monster::GameMonsterPackageMain::Register(image);
    Monster::LuckItem::Register(image);
    Monster::HelpTextBtn::Register(image);
    Monster::MonsterMergeDlg::Register(image);
    // ItemInfo and BackPackage do not depend on each other's order, since the window stores its
    // info panel as a plain Component.
    ItemInfo::Register(image);
    BackPackage::Register(image);
    SampleTipsSetup::Register(image);
}
} // namespace VqGUI::ItemGui
