/*
 * Surrounds each window test with a fresh set of fakes on top of the UI host. SetUp clears the
 * event bus and the common dialogs before it creates the fakes, which tests reach through the
 * fixture's pointers.
 */
#include "game/VqGUI/Testing/GameWindowHost.h"

#include "game/GameLogic/TextureManager.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Testing/EventBusRecorder.h"

namespace GameWindowTesting
{
void GameWindowHost::SetUp()
{
    UIHostTest::SetUp();
    ResetEventBusForTests();
    VqGUI::CommonDlg::GuiCommonDlg::ResetForTests();
    table = std::make_unique<GameItemTable>();
    strings = std::make_unique<StringTableFake>();
    clock = std::make_unique<TestClock>();
    prefabs = std::make_unique<TestPrefabs>();
    dialogs = std::make_unique<CommonDlgRecorder>();
    VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
    // Pictures not in the bundles wait for the picture cache, which comes on first use.
    if (mono_class_from_name(GameScriptImage(), "GameLogic", "TextureManager") == nullptr)
        GameLogic::TextureManager::Register(GameScriptImage());
}

// The fakes go in the reverse of their creation order while the UI host is still up; the dialogs
// and the bus are then cleared, so no listener carries over to the next test.
void GameWindowHost::TearDown()
{
    dialogs.reset();
    prefabs.reset();
    clock.reset();
    strings.reset();
    table.reset();
    VqGUI::CommonDlg::GuiCommonDlg::ResetForTests();
    ResetEventBusForTests();
    UIHostTest::TearDown();
}
} // namespace GameWindowTesting
