// The tips sample's stage hand. Its scene holds only a canvas with the common-dialog holder and
// an empty place for the backpack: the bundles, the tables and the string table come through
// the resource update. Once they are current it loads the tables, gives the hero a level below
// one sword's requirement and two swords in the backpack, shows the backpack from the gui
// bundle's prefab in its place and long-presses the second sword's cell, so the equipment tip
// opens with that requirement marked.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class SampleTipsSetup : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPackageRootName = "PackageRoot";
    static constexpr const char* kPackagePrefab = "group/gui/item/VqItemPackage.prefab";
    static constexpr const char* kReadyLog =
        "SampleTipsSetup: the backpack shows {0} items, the tip of cell {1} is open";
    static constexpr uint32_t kHeroLevel = 5;
    // Two swords of the default item table: the plain one asks level 1, the other level 10.
    static constexpr uint32_t kMetSword = 410000;
    static constexpr uint32_t kUnmetSword = 410003;
    static constexpr int32_t kBackpackSlots = 10;
    // The plain sword sorts first, so the unmet one is in the second cell.
    static constexpr int kPressedCell = 1;

    void Start();
    void Update();

    static MonoClass* Register(MonoImage* image);

private:
    void Stage();
    bool m_Staged = false;
};
} // namespace VqGUI::ItemGui
