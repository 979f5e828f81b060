// Which of the three item tips an item opens, and closing them all.
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Monster/WndMonsterTip.h"
#include "game/VqGUI/Testing/GameItemBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace ItemTipRoutingTests
{
using namespace CommonDlgTesting;
using GameWindowTesting::ItemBuilder;
using VqGUI::CommonDlg::GuiCommonDlg;

// Base set-up runs first and base tear-down last, so the item table and the tip prefabs exist only
// inside the base fixture's lifetime.
class ItemTipRoutingTest : public CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        table = std::make_unique<GameWindowTesting::GameItemTable>();
        // The classes are registered before the prefabs are built, because TipPrefab looks up each
        // script class by its C++ type.
        VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
        TipPrefab("WndItemTip", typeid(VqGUI::ItemGui::WndItemTip));
        TipPrefab("WndEquipTip", typeid(VqGUI::ItemGui::WndEquipTip));
        TipPrefab("WndMonsterTip", typeid(VqGUI::Monster::WndMonsterTip));
    }
    void TearDown() override
    {
        table.reset();
        CommonDlgTest::TearDown();
    }
    // Builds a bare root object, attaches the script class and stores the object under the path
    // its name gives: "WndEquipTip" ends up at "group/gui/tips/WndEquipTip.prefab".
    void TipPrefab(const std::string& name, const std::type_info& type)
    {
        Orvane::GameObject& root = Build(name + ": size=600x800\n");
        Attach(root, mono_orvane_class_for_cpp_type(type));
        rig->Put("group/gui/tips/" + name + ".prefab", OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(
                                                           Scripting::ScriptingWrapperFor(&root))));
    }
    // Which tips are loaded and shown: "I" item, "E" equipment, "M" creature.
    std::string OpenTips() const
    {
        std::string open;
        // The letters come out in this fixed slot order, whatever order the tips were opened in. A
        // slot with no loaded tip adds nothing, and asking for it loads nothing.
        for (const auto& [slot, letter] :
             {std::pair{GuiCommonDlg::Slot::ItemTip, 'I'}, std::pair{GuiCommonDlg::Slot::EquipTip, 'E'},
              std::pair{GuiCommonDlg::Slot::MonsterTip, 'M'}})
            if (Active(Holder().Loaded(slot)))
                open += letter;
        return open;
    }
    std::unique_ptr<GameWindowTesting::GameItemTable> table;
};

TEST_F(ItemTipRoutingTest, EachItemOpensTheTipOfItsKind)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        const char* open;
    };
    for (const Case& c : {Case{"a creature", 1074561, "M"}, Case{"a sword", 410005, "E"},
                          Case{"a new mount", 1500000, "E"}, Case{"a potion", 1000001, "I"}})
    {
        // Tips stay open side by side, so without this the sword would read "EM", with the
        // creature's tip still showing from the case before.
        ZQ::CloseTips();
        ZQ::OpenTip(ItemBuilder(c.type).Make());
        EXPECT_EQ(OpenTips(), c.open) << c.name;
    }
    // The potion was the last case, so its "I" is what a null item has to leave standing.
    ZQ::OpenTip(nullptr);
    EXPECT_EQ(OpenTips(), "I") << "no item changes nothing";
}

TEST_F(ItemTipRoutingTest, CloseTipsClosesAllThreeAndLoadsNone)
{
    // Closing before anything was opened must not load a prefab merely to hide it.
    ZQ::CloseTips();
    EXPECT_EQ(Holder().Loaded(GuiCommonDlg::Slot::ItemTip), nullptr);
    EXPECT_EQ(Holder().Loaded(GuiCommonDlg::Slot::MonsterTip), nullptr);
    // Opened as creature, equipment, item; the expected "IEM" is slot order.
    ZQ::OpenTip(ItemBuilder(1074561).Make());
    ZQ::OpenTip(ItemBuilder(410005).Make());
    ZQ::OpenTip(ItemBuilder(1000001).Make());
    EXPECT_EQ(OpenTips(), "IEM");
    ZQ::CloseTips();
    EXPECT_EQ(OpenTips(), "");
}

TEST_F(ItemTipRoutingTest, TheRecorderStillSeesEveryTipCall)
{
    // While the recorder lives it receives the call. Its line reads "itemtip" even for an
    // equipment item, so it does not tell the kinds apart.
    CommonDlgRecorder recorder;
    ZQ::OpenTip(ItemBuilder(410005).Make());
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"itemtip"}));
    EXPECT_EQ(OpenTips(), "") << "the view takes the call instead of the holder";
}
} // namespace ItemTipRoutingTests
