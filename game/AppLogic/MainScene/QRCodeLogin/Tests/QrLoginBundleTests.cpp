// The QR-code login's prefabs in the gui bundle of the default release: each dialog under its
// path with its behaviour and every part it looks up, the strip item with its head, and a
// confirmation copy whose countdown writes its own text.
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginConfirmDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQrPassportItem.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
// The asset is loaded as a plain Object and its managed class is compared before it is wrapped, so
// a path that holds another kind of asset gives the same empty reference as a path that holds
// nothing. Callers need to test only the returned reference.
OrvaneEngine::GameObjectRef QrPrefabAt(const std::string& path)
{
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    // The null test comes first because the class is read from the wrapper. The comparison is of
    // the class itself, so an asset of a derived class would be refused too.
    if (!asset || mono_object_get_class(asset.GetWrapper()) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(asset.GetWrapper());
}

TEST_F(ResManagerTest, TheQrLoginDialogsAreInTheGuiBundleWithEveryPartTheyLookUp)
{
    // The script classes are registered before the release is brought in and any prefab is loaded,
    // so the typed component lookups below have classes to match. The kit goes ahead of the
    // dialogs, since the confirmation dialog's countdown is one of its controls.
    MonoImage* image = GameScriptImage();
    RegisterGUIKitClasses(image);
    GUIBaseWindow::ClassIn(image);
    RegisterFrameClasses(image);
    GuiQRCodeLoginDlg::Register(image);
    GuiQRCodeLoginConfirmDlg::Register(image);
    std::string error;
    // An assertion, as each load below needs the release; the error text goes into the failure
    // message.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    const OrvaneEngine::GameObjectRef scan = QrPrefabAt("group/gui/dlg/GuiQRCodeLoginDlg.prefab");
    ASSERT_TRUE(scan);
    // The checks run on an instantiated copy, not on the loaded asset, so nothing done here
    // changes the prefab itself. The copy belongs to the test, which destroys it at the end.
    const OrvaneEngine::GameObjectRef copy(OrvaneEngine::ObjectRefBase::Instantiate(scan).GetWrapper());
    ASSERT_TRUE(copy);
    GuiQRCodeLoginDlg* dialog = copy.GetComponent<GuiQRCodeLoginDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    // These parts are needed only as objects, whatever components they carry. An expectation
    // instead of an assertion lets one run name every part that is absent.
    for (const char* part :
         {GuiQRCodeLoginDlg::kCameraAreaPart, GuiQRCodeLoginDlg::kScanFramePart, GuiQRCodeLoginDlg::kPreviewHolderPart,
          GuiQRCodeLoginDlg::kPreviewBorderPart, GuiQRCodeLoginDlg::kScanLinePart,
          GuiQRCodeLoginDlg::kStripViewportPart, GuiQRCodeLoginDlg::kStripContentPart,
          GuiQRCodeLoginDlg::kItemTemplatePart, GuiQRCodeLoginDlg::kNextArrowPart, GuiQRCodeLoginDlg::kPrevArrowPart,
          GuiQRCodeLoginDlg::kRebindNoticePart, GuiQRCodeLoginDlg::kRebindButtonPart, GuiQRCodeLoginDlg::kScanHintPart,
          GuiQRCodeLoginDlg::kSwipeTipPart, GuiQRCodeLoginDlg::kScanPausedPart})
        EXPECT_TRUE(AppLogic::ScreenParts(dialog).Object(part)) << part;
    // The parts from here on are looked up by component type: an object of the right name without
    // the component fails as well.
    EXPECT_NE(AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::RawImage>(GuiQRCodeLoginDlg::kPreviewPart), nullptr);
    EXPECT_NE(AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::RawImage>(GuiQRCodeLoginDlg::kCutOutPart), nullptr);
    EXPECT_NE(AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::ScrollRect>(GuiQRCodeLoginDlg::kStripScrollerPart),
              nullptr);
    // The loop above showed only that the template object exists; this asks for the item script on
    // it. The script then serves as the root for its own lookups, so Head and NameText are sought
    // from the item and not from the dialog.
    auto* item = AppLogic::ScreenParts(dialog).Get<AppLogic::MainScene::QRCodeLogin::GuiQrPassportItem>(
        GuiQRCodeLoginDlg::kItemTemplatePart);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(AppLogic::ScreenParts(item).Object("Head"));
    EXPECT_NE(AppLogic::ScreenParts(item).Get<OrvaneEngine::UI::Text>("NameText"), nullptr);

    const OrvaneEngine::GameObjectRef confirm = QrPrefabAt("group/gui/dlg/GuiQRCodeLoginConfirmDlg.prefab");
    ASSERT_TRUE(confirm);
    const OrvaneEngine::GameObjectRef confirmCopy(OrvaneEngine::ObjectRefBase::Instantiate(confirm).GetWrapper());
    auto* confirmDialog = confirmCopy.GetComponent<GuiQRCodeLoginConfirmDlg>().GetWrapper();
    ASSERT_NE(confirmDialog, nullptr);
    for (const char* part : {GuiQRCodeLoginConfirmDlg::kPassportPart, GuiQRCodeLoginConfirmDlg::kLinePart,
                             GuiQRCodeLoginConfirmDlg::kRegionPart})
        EXPECT_NE(AppLogic::ScreenParts(confirmDialog).Get<OrvaneEngine::UI::Text>(part), nullptr) << part;
    auto* countDown = AppLogic::ScreenParts(confirmDialog)
                          .Get<VqGUI::GUICtrl::CtrlShowCountDown>(GuiQRCodeLoginConfirmDlg::kCountDownPart);
    ASSERT_NE(countDown, nullptr);
    // 10240 and 10239 are string ids: in QrLoginFixture.h the first is a format with {0} and the
    // second a plain text. The 30 equals the confirm seconds that fixture sets.
    countDown->StartCountdown(10240, 10239, 30, nullptr);
    // The Text is fetched by the countdown's own part name, so both components must sit on one
    // object. Only emptiness is tested, which leaves the wording to the release's string table.
    EXPECT_FALSE(AppLogic::ScreenParts(confirmDialog)
                     .Get<OrvaneEngine::UI::Text>(GuiQRCodeLoginConfirmDlg::kCountDownPart)
                     ->get_text()
                     .empty());
    // The copies woke and registered for bridge messages: they leave as a closed scene's would.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(confirmCopy);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(copy);
}
} // namespace
} // namespace ResManagerTesting
