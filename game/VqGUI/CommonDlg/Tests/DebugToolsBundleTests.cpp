// The testers' tools in the gui bundle of the default release, loaded as the app loads them:
// the server switch opens with its parts and writes the file, and the console's line reaches
// its output as typed.
#include "game/AppLogic/AppManager.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/DebugTools.h"
#include "game/VqGUI/GUIHelpers.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ResManagerTesting
{
namespace
{
// Loads the prefab at path and returns a fresh instance of it. A missing asset, or one whose class
// is not exactly GameObject, gives an empty reference, so callers assert on the result before
// using it. The instance carries "(Clone)" after the prefab's name, which is why the lookups below
// start from DlgChangeServer(Clone) and WndConsole(Clone).
OrvaneEngine::GameObjectRef CopyOf(const std::string& path)
{
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    if (!asset || mono_object_get_class(asset.GetWrapper()) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(OrvaneEngine::ObjectRefBase::Instantiate(asset).GetWrapper());
}

// Only SendTalk is overridden and counted; every other request would run the body it has in
// ConsoleRequests. The typed line must therefore be one that goes out as chat.
struct NoRequests : ConsoleRequests
{
    void SendTalk(uint16_t, const std::string&, const std::string&, const std::string&) override { ++sent; }
    int sent = 0;
};

TEST_F(ResManagerTest, TheGuiBundleHoldsTheServerSwitchAndTheConsoleWithTheirParts)
{
    RegisterGUIHelperClasses(GameScriptImage());
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    const OrvaneEngine::GameObjectRef server = CopyOf("group/gui/common/DlgChangeServer.prefab");
    ASSERT_TRUE(server);
    auto* dialog = server.GetComponent<VqGUI::CommonDlg::OkCancel_ChangeServer>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    Singleton<AppLogic::AppManager>::Instance()->SetIsDebug(true);
    // Shown without a callback, so the ok click below also covers a dialog that has nobody to
    // answer.
    dialog->ShowMsg(nullptr);
    EXPECT_TRUE(dialog->IsActive()) << "the prefab's parts are found";
    // The first pair spells out its type so that the braced list can be deduced; the second takes
    // the same type from it.
    for (auto& [part, text] : {std::pair<const char*, const char*>{"Address", "10.0.0.7"}, {"Port", "9001"}})
    {
        const OrvaneEngine::GameObjectRef field =
            OrvaneEngine::GameObjectRef::Find(std::string("DlgChangeServer(Clone)/Panel/") + part);
        ASSERT_TRUE(field) << part;
        field.GetComponent<OrvaneEngine::UI::InputField>().GetWrapper()->set_text(text);
    }
    dialog->OnBtnOkClick();
    // Read only after the ok click, which writes the file. A missing file reads as an empty string
    // and fails the comparison.
    std::ifstream in(Base::PahtUtils::PersistentDataPath() + "/appserver.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "10.0.0.7\n9001\nTrue\n");
    EXPECT_FALSE(dialog->IsActive());
    // Drops the instance that was put in debug mode, so the mode does not carry into later tests.
    Singleton<AppLogic::AppManager>::Release();

    const OrvaneEngine::GameObjectRef window = CopyOf("group/gui/common/WndConsole.prefab");
    ASSERT_TRUE(window);
    auto* console = window.GetComponent<WndConsole>().GetWrapper();
    ASSERT_NE(console, nullptr);
    NoRequests requests;
    WndConsole::SetRequestsForTests(&requests);
    // The output is static and outlives any one console, so it is emptied before the console shows
    // and again at the end.
    WndConsole::ClearOutputForTests();
    console->OnShow();
    ASSERT_TRUE(window.get_activeSelf());
    const OrvaneEngine::GameObjectRef input = OrvaneEngine::GameObjectRef::Find("WndConsole(Clone)/Bar/Input");
    ASSERT_TRUE(input);
    input.GetComponent<OrvaneEngine::UI::InputField>().GetWrapper()->set_text("hello <b>you</b>");
    console->OnBtnSender();
    const OrvaneEngine::GameObjectRef output = OrvaneEngine::GameObjectRef::Find("WndConsole(Clone)/Output");
    ASSERT_TRUE(output);
    auto* shown = output.GetComponent<OrvaneEngine::UI::Text>().GetWrapper();
    EXPECT_EQ(shown->get_text(), "hello <b>you</b>\n");
    EXPECT_FALSE(shown->get_supportRichText()) << "typed markup shows as typed";
    EXPECT_EQ(requests.sent, 1);
    // requests is a local, so the static pointer to it must be cleared before the test returns.
    WndConsole::SetRequestsForTests(nullptr);
    WndConsole::ClearOutputForTests();
    // Sending a line also writes the history file, which would otherwise be read by the next
    // console to start.
    std::filesystem::remove(WndConsole::GetPMCmdFilePath());
    // The copies go as a scene unload would take them: their parts call back into them.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(server);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(window);
}
} // namespace
} // namespace ResManagerTesting
