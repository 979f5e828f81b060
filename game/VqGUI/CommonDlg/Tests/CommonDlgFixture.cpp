/*
 * Builds the world the dialog tests run in and takes it down again. SetUp resets the shared static
 * state, wakes a real holder on a canvas and puts one prefab per dialog into the rig under the
 * path the holder loads from. Tests then drive the dialogs through Tick and ReleaseBackKey and
 * read the result through RootOf, Active and TextOf. TearDown has to undo the hooks and the static
 * state, because they outlive the fixture object.
 */
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/UpdateWindows.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace CommonDlgTesting
{
using namespace VqGUI::CommonDlg;

namespace
{
OrvaneEngine::GameObjectRef RefOf(Orvane::GameObject& go)
{
    return OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
}

// A slash names a nested class, as in "GuiCommonDlg/Ok".
MonoClass* DialogClass(const char* name)
{
    return mono_class_from_name(GameScriptImage(), "VqGUI.CommonDlg", name);
}

// Indentation is the hierarchy: Panel sits two spaces in, so a caller must put the root's own line
// in front. Lines added behind it with four spaces become further children of Panel, as the labels
// of the points dialog do.
const char* const kMessageBox = "  Panel: Image size=600x420\n"
                                "    Title: Text size=540x60\n"
                                "    Msg: Text LayoutElement size=540x160\n"
                                "    BtnOk: Image Button size=240x80\n"
                                "      BtnOkText: Text\n"
                                "    BtnCancel: Image Button size=240x80\n"
                                "      BtnCancelText: Text\n";
} // namespace

void CommonDlgTest::SetUp()
{
    UIHostTest::SetUp();
    input = ObjectTransferTesting::Produce<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    GuiCommonDlg::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    LogModule::ResetForTests();
    GuiCommonDlg::SetRealTimeForTests([this] { return clock; });
    GUIBaseWindow::SetQuitForTests([this] { ++quits; });
    OrvaneEngine::Time::set_timeScale(1.0f);
    MonoImage* image = GameScriptImage();
    // The classes must be registered before any lookup by name below, both for the holder and for
    // DialogClass.
    GuiCommonDlg::Register(image);
    rig = std::make_unique<DialogRig>();
    Build("Canvas: Canvas\n  CommonDlg: size=750x1334\n");
    Attach(Object("CommonDlg"), mono_class_from_name(image, "VqGUI.CommonDlg", "GuiCommonDlg"));
    // The static instance is the holder that woke last, so this also proves that attaching the
    // component woke it.
    m_Holder = GuiCommonDlg::get_Instance();
    ASSERT_NE(m_Holder, nullptr);

    // DlgInputOkCancel is left out on purpose of the list: a test relies on that slot having no
    // prefab.
    Prefab("DlgOk", std::string("DlgOk\n") + kMessageBox, DialogClass("GuiCommonDlg/Ok"));
    Prefab("DlgOkCancel", std::string("DlgOkCancel\n") + kMessageBox, DialogClass("GuiCommonDlg/OkCancel"));
    Prefab("DlgIntegral",
           std::string("DlgIntegral\n") + kMessageBox + "    Label1: Text -inactive\n    Label2: Text -inactive\n",
           DialogClass("GuiCommonDlg/Integral"));
    // The three tips share one class and differ only in prefab name, which makes them separate
    // dialogs.
    for (const char* tip : {"DlgTip", "DlgTip2", "DlgTip3"})
        Prefab(tip, std::string(tip) + "\n  Bg: Image size=400x96\n    Msg: Text size=600x40\n",
               DialogClass("GuiCommonDlg/Tip"));
    Prefab("DlgWait", "DlgWait\n  Panel: Image size=400x160\n    Icon: Image size=64x64\n    Msg: Text size=600x40\n",
           DialogClass("GuiCommonDlg/Wait"));
    Prefab("GuiNotNetwork", "GuiNotNetwork: Image size=750x80\n", DialogClass("GuiNotNetwork"));
    Prefab("DlgAutoUpdate", "DlgAutoUpdate\n  Page: Image size=660x900\n    Notes: Text size=600x640\n",
           DialogClass("AutoUpdateWnd"));
    Prefab(
        "DlgAutoUpdateProcess",
        "DlgAutoUpdateProcess\n  Progress: Slider size=400x20\n  Percent: Text size=200x40\n  BtnStop: Image Button\n",
        DialogClass("AutoUpdateProcessWnd"));
    // The main scene starts (closing every common dialog) before a test shows any.
    Frame();
}

void CommonDlgTest::TearDown()
{
    // A test's reachability function may capture its local variables, and the quit function
    // captures this fixture; neither may stay installed after them.
    GuiNotNetwork::SetReachabilityForTests(nullptr);
    GUIBaseWindow::SetQuitForTests(nullptr);
    // A test that pauses the game leaves the scale at 0 if it stops early.
    OrvaneEngine::Time::set_timeScale(1.0f);
    rig.reset();
    GuiCommonDlg::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    UIHostTest::TearDown();
}

// The key is folder, slot name and suffix: "DlgOk" is stored as "group/gui/common/DlgOk.prefab". A
// null class fails the test here, before anything is built.
void CommonDlgTest::Prefab(const std::string& slotName, const std::string& description, MonoClass* klass)
{
    ASSERT_NE(klass, nullptr) << slotName;
    Orvane::GameObject& root = Build(description);
    Attach(root, klass);
    rig->Put(std::string(GuiCommonDlg::kDlgFolder) + slotName + GuiCommonDlg::kPrefabSuffix, RefOf(root));
}

OrvaneEngine::GameObjectRef CommonDlgTest::RootOf(MonoObject* component)
{
    return component != nullptr
               ? OrvaneEngine::MonoBehaviourRef(static_cast<OrvaneEngine::MonoBehaviour*>(component)).get_gameObject()
               : OrvaneEngine::GameObjectRef();
}

// Looks at the dialog's root only, so a wait dialog counts as active before its panel is revealed.
// Null, a dialog that did not load, is false.
bool CommonDlgTest::Active(MonoObject* component)
{
    return component != nullptr && RootOf(component).get_activeInHierarchy();
}

std::string CommonDlgTest::TextOf(const OrvaneEngine::GameObjectRef& root, const char* part)
{
    // Breadth-first over the dialog, as the dialogs find their parts.
    std::vector<OrvaneEngine::TransformRef> level{OrvaneEngine::TransformRef(root.get_transform())};
    // The first pass looks at the root's children, so eight passes reach eight levels down. The
    // root's own name is never compared, and inactive parts are found as well.
    for (int depth = 0; depth < 8 && !level.empty(); ++depth)
    {
        std::vector<OrvaneEngine::TransformRef> next;
        for (const auto& t : level)
            for (int i = 0; i < t.get_childCount(); ++i)
            {
                const OrvaneEngine::TransformRef child = t.GetChild(i);
                if (child.get_gameObject().get_name() == part)
                {
                    // The first part of that name decides, even without a Text on it; the two
                    // bracketed results tell a missing component from a missing part.
                    auto* text = child.get_gameObject().GetComponent<OrvaneEngine::UI::Text>().GetWrapper();
                    return text != nullptr ? text->get_text() : "<no text>";
                }
                next.push_back(child);
            }
        level = next;
    }
    return "<no part>";
}

void CommonDlgTest::ReleaseBackKey()
{
    // No frame runs between the two calls, so the next frame finds both the press and the release.
    input->SetKeyState(GUIBaseWindow::kBackKey, true);
    input->SetKeyState(GUIBaseWindow::kBackKey, false);
}

void CommonDlgTest::Tick(float seconds)
{
    // The clock moves first, so the dialogs updated in this frame already read the new time.
    // Scaled time does not follow it: a tip ages by one frame's step, however many seconds are
    // passed.
    clock += seconds;
    Frame();
}
} // namespace CommonDlgTesting
