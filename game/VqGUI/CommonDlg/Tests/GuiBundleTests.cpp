// The gui bundle of the default release, loaded as the app loads it: every prefab the dialog
// manager and the common dialogs' holder ask for is there under its path, a game object whose
// root holds its dialog behaviour and whose parts the behaviour looks for by name.
#include "game/AppLogic/MainScene/Login/GuiAppLoginDlg2.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
// Works on the loaded prefabs themselves and makes no instances, so there is nothing to destroy at
// the end.
TEST_F(ResManagerTest, TheGuiBundleHoldsEveryDialogPrefabWithItsBehaviourAndParts)
{
    MonoImage* image = GameScriptImage();
    // The behaviours are registered before any prefab is loaded, and the class lookup below needs
    // them in the same image.
    GuiAppLoginDlg2::Register(image);
    VqGUI::CommonDlg::GuiCommonDlg::Register(image);
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    const struct
    {
        const char* path;
        // The class name as the image knows it, with a slash between an outer class and a nested
        // one.
        const char* behaviour;
        // Paths from the prefab's root, one slash for each level; a name may hold a space, as in
        // "Progress/Fill Area/Fill". An empty list, as for GuiNotNetwork, leaves only the prefab
        // and its behaviour to check.
        std::vector<const char*> parts;
    } cases[] = {
        {"group/gui/dlg/GuiAppLoginDlg2.prefab", "GuiAppLoginDlg2", {"Panel", "Title", "BtnLogin"}},
        {"group/gui/common/DlgOk.prefab", "GuiCommonDlg/Ok", {"Panel", "Panel/Msg", "Panel/BtnOk/BtnOkText"}},
        {"group/gui/common/DlgOkCancel.prefab",
         "GuiCommonDlg/OkCancel",
         {"Panel/Title", "Panel/Msg", "Panel/BtnOk/BtnOkText", "Panel/BtnCancel/BtnCancelText"}},
        {"group/gui/common/DlgIntegral.prefab", "GuiCommonDlg/Integral", {"Panel/Label1", "Panel/Label2", "Panel/Msg"}},
        {"group/gui/common/DlgInputOkCancel.prefab",
         "GuiCommonDlg/Input_OkCancel",
         {"Panel/Title", "Panel/Msg", "Panel/Input", "Panel/BtnCancel/BtnCancelText"}},
        {"group/gui/common/DlgTip.prefab", "GuiCommonDlg/Tip", {"Bg", "Bg/Msg"}},
        {"group/gui/common/DlgTip2.prefab", "GuiCommonDlg/Tip", {"Bg", "Bg/Msg"}},
        {"group/gui/common/DlgTip3.prefab", "GuiCommonDlg/Tip", {"Bg", "Bg/Msg"}},
        {"group/gui/common/DlgWait.prefab", "GuiCommonDlg/Wait", {"Panel", "Panel/Icon", "Panel/Msg"}},
        {"group/gui/common/GuiNotNetwork.prefab", "GuiNotNetwork", {}},
        {"group/gui/common/DlgAutoUpdate.prefab", "AutoUpdateWnd", {"Page/Notes", "Page/BtnUpdate", "Page/BtnClose"}},
        {"group/gui/common/DlgAutoUpdateProcess.prefab",
         "AutoUpdateProcessWnd",
         {"Progress", "Progress/Fill Area/Fill", "Percent", "BtnStop/BtnStopText"}},
    };
    for (const auto& c : cases)
    {
        // The asserts in this loop end the whole test at the first prefab that cannot be examined
        // further. A missing behaviour or part is only an expectation, so one run reports all of
        // those up to that point.
        const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(c.path);
        ASSERT_TRUE(asset) << c.path;
        // The class is checked before the wrapper is treated as a game object in the next step,
        // because an asset of another type would also load as an Object.
        ASSERT_EQ(mono_object_get_class(asset.GetWrapper()), OrvaneEngine::EngineClass("GameObject")) << c.path;
        const OrvaneEngine::GameObjectRef prefab(asset.GetWrapper());
        // By class: nested names ("GuiCommonDlg/Ok") are no plain class names.
        const bool screen = std::string(c.behaviour) == "GuiAppLoginDlg2";
        // The login screen's class has no namespace, while every other behaviour in the table
        // lives in VqGUI.CommonDlg.
        MonoClass* klass = mono_class_from_name(image, screen ? "" : "VqGUI.CommonDlg", c.behaviour);
        ASSERT_NE(klass, nullptr) << c.behaviour;
        EXPECT_TRUE(prefab.GetComponent(TypeObjectOfClass(klass))) << c.path << " holds no " << c.behaviour;
        // The search starts at the prefab's own root, so a part with the same name in another
        // prefab cannot satisfy it.
        const OrvaneEngine::TransformRef root(prefab.get_transform());
        for (const char* part : c.parts)
            EXPECT_TRUE(root.Find(part)) << c.path << ": " << part;
    }
}
} // namespace
} // namespace ResManagerTesting
