// The version page over frames: its wait, the directory's download and the version buttons it
// fills (the frames' windows read the input manager).
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "game/VqGUI/ServerChoice/ServerDialogSteps.h"
#include "scripting-api/GameObjectRef.h"

#include <gtest/gtest.h>

namespace
{
using namespace VqGUI::ServerChoice;

// Unlike the plain page tests, this one lets frames run, so an input manager has to be in the
// context before the first of them.
class VersionPageTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        if (VqGUI::Scroller::ScrollerCellView::ScriptClass() == nullptr)
            VqGUI::Scroller::ScrollerCellView::Register(GameScriptImage());
        RegisterServerChoicePages(GameScriptImage());
        Data::VqXmlData::Instance().ResetForTests();
        // Only the versions are read here. No server list is given, as the buttons need just the
        // versions' names and keys.
        ASSERT_EQ(Singleton<GameLogic::GameManager>::Instance()->ServerLoads().LoadVersionConfig(
                      "<VersionConfig><Version><Key>1</Key><Name>Classic</Name></Version>"
                      "<Version><Key>2</Key><Name>New age</Name></Version></VersionConfig>"),
                  2);
    }
    void TearDown() override
    {
        // The context lets go of the input manager before the base takes the scene down.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        Data::VqXmlData::Instance().ResetForTests();
        Singleton<GameLogic::GameManager>::Release();
        AccountScreenTest::TearDown();
    }
    InputManager* input = nullptr;
};

TEST_F(VersionPageTest, TheVersionPageFillsItsButtonsOnceTheDirectoryIsIn)
{
    const OrvaneEngine::GameObjectRef root =
        Window("Canvas: Canvas\n  Page: size=750x1334\n    Version0: size=10x10\n    Version1: size=10x10\n"
               "    Version2: size=10x10\n    Version3: size=10x10\n",
               "Page", mono_class_from_name(GameScriptImage(), "", "ServerDialogStep1b"));
    ServerDialogStep1b& page = *root.GetComponent<ServerDialogStep1b>().GetWrapper();
    for (const char* name : {"Version0", "Version1", "Version2", "Version3"})
        Attach(Object(name), mono_class_from_name(GameScriptImage(), "", "ChooseVersionButton"));
    // One frame lets the fresh scene settle, then the dialog lines are cleared so that the first
    // line checked below is the page's own.
    Frame();
    dialogs.lines.clear();
    page.Init(nullptr, false);
    // Init only starts the wait, and the buttons are filled in a later frame. The loop ends as
    // soon as the wait box closes, or after 30 frames, when the checks below fail instead of the
    // test hanging.
    for (int i = 0; i < 30 && (dialogs.lines.empty() || dialogs.lines.back() != "closewait"); ++i)
        Frame();
    EXPECT_EQ(page.ButtonsFilled(), 2);
    const auto button = [](const char* name)
    { return OrvaneEngine::GameObjectRef::Find(name).GetComponent<ChooseVersionButton>().GetWrapper(); };
    EXPECT_EQ(button("Version1")->Data().name, "New age");
    EXPECT_EQ(button("Version1")->Data().versionKey, 2);
    // Two versions for four buttons: the third stays without data.
    EXPECT_FALSE(button("Version2")->HasData());
    ASSERT_FALSE(dialogs.lines.empty());
    // Finding the prefix at position 0 means the line starts with it. The text after it is left
    // open.
    EXPECT_EQ(dialogs.lines.front().rfind("wait:", 0), 0u);
    EXPECT_EQ(dialogs.lines.back(), "closewait");
}
} // namespace
