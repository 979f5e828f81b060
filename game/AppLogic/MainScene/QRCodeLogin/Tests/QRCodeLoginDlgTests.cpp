// The QR-code login dialog: a camera fed with known pictures, the scan frame's cut-out and its
// decode at most twice a second, what is sent and when nothing is, the server's answers, the
// camera's failures and pauses, the scan line and the passport strip.
#include "game/AppLogic/MainScene/QRCodeLogin/Tests/QrLoginFixture.h"
#include "game/AppLogic/ScreenParts.h"
#include "scripting-api/Application.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"

#include <cmath>

namespace
{
using namespace QrLoginTesting;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

constexpr int kMouse0 = 323;

class QrScanTest : public QrLoginTest
{
protected:
    void SetUp() override
    {
        QrLoginTest::SetUp();
        SetScreen(640, 960);
        OrvaneEngine::PlayerPrefs::DeleteKey(GuiQRCodeLoginDlg::kSwipeTipKey);
        // The dialogs lie on a canvas: the preview's canvas scale places the cut-out.
        Build("Canvas: Canvas\n");
        SetPassports({QrPassport("alice01", 0, true)});
        FreshRig();
    }
    // A main scene on the canvas with the dialog's prefab; dialogs are made anew from it.
    void FreshRig()
    {
        cameras.camera = nullptr;
        rig.reset();
        // The dialog roots outlive a rig, and the scene finds them by name: the old ones go.
        for (const char* name :
             {AppLogic::AppMainScene::kSubDlgRootName, AppLogic::AppMainScene::kAppCommonDlgRootName})
            while (const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find(name))
                OrvaneEngine::ObjectRefBase::DestroyImmediate(root);
        rig = std::make_unique<DialogRig>(
            OrvaneEngine::TransformRef(OrvaneEngine::GameObjectRef::Find("Canvas").get_transform()));
        // The rig's shelf keeps the prefab: each rig gets one of its own.
        Build("GuiQRCodeLoginDlg: Image size=640x960\n"
              "  CameraArea: size=640x960\n"
              "  PreviewHolder: size=10x10\n"
              "    PreviewBorder: Image size=10x10\n"
              "    Preview: RawImage size=10x10\n"
              "  CutOut: RawImage size=400x400\n"
              "  ScanFrame: size=400x400\n"
              "    ScanLine: Image size=400x4\n"
              "  StripViewport: Image size=500x120\n"
              "    StripScroller: ScrollRect size=500x120\n"
              "      StripContent: size=500x120\n"
              "        PassportItem: LayoutElement size=500x120\n"
              "          NameText: Text\n"
              "  ArrowNext: Image\n"
              "  ArrowPrev: Image\n"
              "  RebindNotice: Image\n"
              "  BtnRebind: Image\n"
              "  ScanHint: Image\n"
              "  SwipeTip: Image\n"
              "  ScanPaused: Image\n"
              "  Extra1: Image\n"
              "  Extra2: Image\n");
        Rect("CameraArea").set_anchorMin(Vector2(0, 0));
        Rect("CameraArea").set_anchorMax(Vector2(1, 1));
        Attach(Object("PassportItem"),
               mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.QRCodeLogin", "GuiQrPassportItem"));
        Attach(Object("GuiQRCodeLoginDlg"), mono_class_from_name(GameScriptImage(), "", "GuiQRCodeLoginDlg"));
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GuiQRCodeLoginDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 OrvaneEngine::GameObjectRef::Find("GuiQRCodeLoginDlg"));
        StartScene();
    }
    void TearDown() override
    {
        OrvaneEngine::PlayerPrefs::DeleteKey(GuiQRCodeLoginDlg::kSwipeTipKey);
        QrLoginTest::TearDown();
    }
    // Opens the dialog from the main dialog, as its QR button does, with the scan frame at the
    // screen's centre and the strip near the bottom.
    GuiQRCodeLoginDlg& Open(bool isReturn = false)
    {
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
        rig->Log().clear();
        dialogs.lines.clear();
        events.lines.clear();
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::QRCodeLogin, nullptr, AppLogic::EnumSubDlg::AppMain,
                                        isReturn);
        rig->Log().clear();
        auto* shown =
            dynamic_cast<GuiQRCodeLoginDlg*>(AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::QRCodeLogin));
        EXPECT_NE(shown, nullptr);
        PartRect(shown, "ScanFrame").set_position(Vector3(320, 480, 0));
        PartRect(shown, "StripViewport").set_position(Vector3(320, 100, 0));
        return *shown;
    }
    static OrvaneEngine::RectTransformRef PartRect(GuiQRCodeLoginDlg* dialog, const char* part)
    {
        return OrvaneEngine::RectTransformRef(AppLogic::ScreenParts(dialog).Object(part).get_transform());
    }
    // One frame of the given length: the real and the game time move, the dialog updates.
    void Step(GuiQRCodeLoginDlg& dialog, float seconds)
    {
        realTime += seconds;
        gameTime += seconds;
        dialog.OnUpdate();
    }
    // The camera delivers its first sized frame (a white one); the dialog lays out the cut-out.
    void FirstFrame(GuiQRCodeLoginDlg& dialog)
    {
        ASSERT_NE(cameras.camera, nullptr);
        cameras.camera->Show(BlankTestImage(960, 640));
        Step(dialog, 0.05f);
        ASSERT_NE(dialog.CutOutTexture(), nullptr) << (LogLinesOfType(2).empty() ? "" : LogLinesOfType(2).back());
    }
    // The camera shows the image pasted into the cut-out's rectangle (plus an offset).
    void ShowInCutOut(GuiQRCodeLoginDlg& dialog, const TestImage& image, int dx = 0, int dy = 0)
    {
        const auto& layout = dialog.Layout();
        const int x = layout.cutOffsetX + (layout.cutWidth - image.width) / 2 + dx;
        const int y = layout.cutOffsetY + (layout.cutHeight - image.height) / 2 + dy;
        cameras.camera->Show(Paste(BlankTestImage(960, 640), image, x, y));
    }
    // Frames of 0.1 s until something was sent or the time is up; the seconds it took.
    float RunUntilSent(GuiQRCodeLoginDlg& dialog, float limit)
    {
        float passed = 0.0f;
        while (passed < limit && events.lines.empty())
        {
            Step(dialog, 0.1f);
            passed += 0.1f;
        }
        return passed;
    }
    bool LogMentions(const std::string& text)
    {
        for (int type = 0; type <= 4; ++type)
            for (const std::string& line : LogLinesOfType(type))
                if (line.find(text) != std::string::npos)
                    return true;
        return false;
    }
    void Touch(bool down, float x, float y, GuiQRCodeLoginDlg& dialog)
    {
        input->SetMousePosition(Vector2f(x, y));
        input->SetKeyState(kMouse0, down);
        dialog.HandleTouches();
        input->InputEndFrame();
    }
};

TEST_F(QrScanTest, ACodeInTheScanFrameIsSentWithinHalfASecondAtEitherVideoAngle)
{
    for (const int angle : {0, 90})
    {
        SCOPED_TRACE(angle);
        FreshRig(); // a fresh dialog per angle: its camera is created once
        GuiQRCodeLoginDlg& dialog = Open();
        ASSERT_NE(cameras.camera, nullptr);
        EXPECT_EQ(cameras.opened.back(), "Back@960x640") << "the camera's width runs along the area's height";
        EXPECT_TRUE(dialog.IsCameraRunning());
        cameras.camera->angle = angle;
        FirstFrame(dialog);
        // The layout the formulas give for a full-screen area and a 400-unit frame at the centre.
        EXPECT_EQ(dialog.Layout().cutOffsetX, 280);
        EXPECT_EQ(dialog.Layout().cutOffsetY, 120);
        EXPECT_EQ(dialog.Layout().cutWidth, 400);
        EXPECT_EQ(dialog.Layout().cutHeight, 400);
        const OrvaneEngine::Quaternion turn =
            OrvaneEngine::TransformRef(AppLogic::ScreenParts(&dialog).Object("PreviewHolder").get_transform())
                .get_localRotation();
        EXPECT_NEAR(turn.z, -std::sin(static_cast<float>(angle) * 3.14159265f / 360.0f), 1e-4f);

        const std::string text = "pc-login:" + std::to_string(angle) + ":7f3a9c21";
        ShowInCutOut(dialog, QRTestImage(text, 4));
        const float took = RunUntilSent(dialog, 2.0f);
        EXPECT_LE(took, 0.55f);
        EXPECT_EQ(events.lines, Lines{"1100/7:login,alice01," + text});
        EXPECT_EQ(dialog.ScannedText(), text);
        EXPECT_EQ(dialogs.lines.back(), "wait:«10230»/«10012»/20.000000/1.000000");
        EXPECT_FALSE(dialog.IsCameraRunning()) << "the camera stops while the server answers";
        EXPECT_FALSE(LogMentions(text)) << "the scanned text is a credential";
        // The cut-out shows the frame's scan rectangle.
        ASSERT_NE(dialog.FrameTexture(), nullptr);
        EXPECT_EQ(dialog.FrameTexture()->get_width(), 960);
    }
}

TEST_F(QrScanTest, NothingIsSentForCodesOutsideTheFrameBarcodesLongCodesOrARebindPassport)
{
    struct Case
    {
        const char* name;
        TestImage image;
        int dx, dy;
        bool sent;
    };
    const std::string longText(1500, 'q');
    const Case cases[] = {
        {"outside the frame", QRTestImage("pc-login:outside", 4), 420, 0, false},
        {"a barcode", EAN13TestImage("4006381333931"), 0, 0, false},
        {"1500 bytes", QRTestImage(longText, 2), 0, 0, false},
        {"four bytes", QRTestImage("abcd", 4), 0, 0, true},
    };
    GuiQRCodeLoginDlg& dialog = Open();
    FirstFrame(dialog);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.image.width, 400) << "the picture fits the cut-out";
        events.lines.clear();
        dialog.InitCamera();
        ShowInCutOut(dialog, c.image, c.dx, c.dy);
        RunUntilSent(dialog, 1.6f);
        EXPECT_EQ(!events.lines.empty(), c.sent) << (events.lines.empty() ? "" : events.lines[0]);
    }
    EXPECT_EQ(events.lines, Lines{"1100/7:login,alice01,abcd"});
}

TEST_F(QrScanTest, APassportToRebindShowsTheNoticeAndStopsTheCameraUntilAValidOneIsSelected)
{
    SetPassports({QrPassport("stale", 1, true), QrPassport("bob", 0)});
    GuiQRCodeLoginDlg& dialog = Open();
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    EXPECT_TRUE(PartShown(&dialog, "RebindNotice"));
    EXPECT_TRUE(PartShown(&dialog, "BtnRebind"));
    EXPECT_FALSE(PartShown(&dialog, "ScanHint"));
    EXPECT_FALSE(dialog.IsCameraRunning());
    cameras.camera->playing = true; // even a running camera is not read for this passport
    cameras.camera->Show(Paste(BlankTestImage(960, 640), QRTestImage("pc-login:stale", 4), 380, 220));
    RunUntilSent(dialog, 1.0f);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(dialog.CutOutTexture(), nullptr);

    dialog.BtnLeftClick();
    EXPECT_EQ(dialog.SelectedIndex(), 1);
    EXPECT_FALSE(PartShown(&dialog, "RebindNotice"));
    EXPECT_TRUE(PartShown(&dialog, "ScanHint"));
    EXPECT_TRUE(dialog.IsCameraRunning());
}

TEST_F(QrScanTest, NoDecodeWhileTheStripSlidesOrIsTouched)
{
    SetPassports({QrPassport("alice01", 0, true), QrPassport("bob", 0)});
    GuiQRCodeLoginDlg& dialog = Open();
    FirstFrame(dialog);
    // Run the opening slide to its end first.
    for (int i = 0; i < 20 && dialog.IsStripMoving(); ++i)
        Step(dialog, 0.1f);
    ShowInCutOut(dialog, QRTestImage("pc-login:strip", 4));
    Touch(true, 300, 100, dialog);
    ASSERT_TRUE(dialog.IsTouchInStrip());
    RunUntilSent(dialog, 1.5f);
    EXPECT_TRUE(events.lines.empty()) << "a touch in the strip holds the scan";
    // The scroll view drags the content along; released, the strip slides on by one item.
    PartRect(&dialog, "StripContent").set_anchoredPosition(Vector2(-100, 0));
    Touch(false, 200, 100, dialog);
    EXPECT_FALSE(dialog.IsTouchInStrip());
    EXPECT_TRUE(dialog.IsStripMoving());
    // The slide of one 500-unit item takes 0.625 s at 800 units a second.
    Step(dialog, 0.3f);
    EXPECT_TRUE(events.lines.empty()) << "nothing while the strip slides";
    RunUntilSent(dialog, 1.5f);
    EXPECT_EQ(events.lines, Lines{"1100/7:login,bob,pc-login:strip"});
}

TEST_F(QrScanTest, TheServersAnswerOpensTheConfirmationOrTellsWhatWentWrong)
{
    struct Case
    {
        Lines answer;
        std::string dialog;
        bool confirm; // answers the question with ok
        Lines shown;
        bool scansAgain;
    };
    const Case cases[] = {
        {{"success", "PC-ROOM", "10.0.0.8", "1"}, "", false, {"9:alice01,PC-ROOM,10.0.0.8,1->8"}, false},
        {{"success", "PC-ROOM", "10.0.0.8"}, "", false, {}, false},
        {{"13"}, "okcancel:«10231:«10234»»//«10329»/«10330»", true, {"3:alice01->8"}, false},
        {{"18"}, "okcancel:«10231:«10273»»//«10331»/«10332»", true, {"11:alice01->8"}, false},
        {{"12"}, "ok:«10231:«10233»»", true, {}, true},
        {{"19"}, "ok:«10231:«10013»19»", true, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer[0] + std::to_string(c.answer.size()));
        GuiQRCodeLoginDlg& dialog = Open();
        dialog.StopCamera();
        dialog.OnQrCodeLoginFinish(Answer(c.answer));
        ASSERT_FALSE(dialogs.lines.empty());
        EXPECT_EQ(dialogs.lines[0], "closewait");
        EXPECT_EQ(dialogs.lines.size() > 1 ? dialogs.lines[1] : std::string(), c.dialog);
        if (c.confirm)
        {
            if (c.dialog.rfind("okcancel:", 0) == 0)
                dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
            else
                dialogs.okCallback();
        }
        EXPECT_EQ(rig->Log(), c.shown);
        EXPECT_EQ(dialog.IsCameraRunning(), c.scansAgain);
    }
}

TEST_F(QrScanTest, WithoutAnAnswerTheWaitsTimeOutScansAgainAndAHiddenDialogIgnoresTheAnswer)
{
    GuiQRCodeLoginDlg& dialog = Open();
    FirstFrame(dialog);
    ShowInCutOut(dialog, QRTestImage("pc-login:late", 4));
    RunUntilSent(dialog, 1.0f);
    ASSERT_EQ(dialogs.lines.back(), "wait:«10230»/«10012»/20.000000/1.000000");
    ASSERT_FALSE(dialog.IsCameraRunning());
    dialogs.waitCallback(VqGUI::CommonDlg::EnumCommonDlgResult::TimeOut);
    EXPECT_TRUE(dialog.IsCameraRunning());

    OrvaneEngine::MonoBehaviourRef(&dialog).get_gameObject().SetActive(false);
    dialogs.lines.clear();
    dialog.OnQrCodeLoginFinish(Answer({"success", "PC", "10.0.0.8", "1"}));
    EXPECT_TRUE(dialogs.lines.empty()) << "the wait stays up until its own time-out";
    EXPECT_TRUE(rig->Log().empty());
}

TEST_F(QrScanTest, CameraFailuresTellThePlayerAndLeadAway)
{
    struct Case
    {
        const char* name;
        std::vector<OrvaneEngine::WebCamDevice> devices;
        int permission;
        const char* dialog; // nullptr: none
        bool playing;
        Lines afterOk;
    };
    const Case cases[] = {
        {"no device", {}, 3, "ok:«10248»", false, {"1:->33 (return)"}},
        {"front only", {{"Front", 1}}, 3, "ok:«10237»", false, {"1:->33 (return)"}},
        {"denied", {{"Front", 1}, {"Back", 0}}, 2, "ok:«10268»", false, {"1:->33 (return)"}},
        {"restricted", {{"Back", 0}}, 1, nullptr, false, {}},
        {"not yet asked", {{"Back", 0}}, 0, nullptr, false, {}},
        {"authorised", {{"Back", 0}}, 3, nullptr, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh dialog: the camera is opened once per dialog.
        FreshRig();
        cameras.devices = c.devices;
        CameraPermission() = c.permission;
        GuiQRCodeLoginDlg& dialog = Open();
        (void)dialog;
        // Opening asked twice (the first passport selected again): the dialogs recorded then.
        dialogs.lines.clear();
        dialog.InitCamera();
        if (c.dialog != nullptr)
        {
            ASSERT_FALSE(dialogs.lines.empty());
            EXPECT_EQ(dialogs.lines.back(), c.dialog);
        }
        else
            EXPECT_TRUE(dialogs.lines.empty());
        EXPECT_EQ(dialog.IsCameraRunning(), c.playing);
        if (c.dialog != nullptr)
        {
            dialogs.okCallback();
            EXPECT_EQ(rig->Log(), c.afterOk);
        }
    }
}

TEST_F(QrScanTest, ThePlatformsPermissionAnswerStartsTheCameraOrRefuses)
{
    CameraPermission() = 0;
    GuiQRCodeLoginDlg& dialog = Open();
    EXPECT_FALSE(dialog.IsCameraRunning());
    CameraPermission() = 3;
    // The platform's answer arrives as an engine message sent by name to the dialog's object.
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::MonoBehaviourRef(&dialog).get_gameObject();
    object.SendMessage("OpenCamera", std::string("success"));
    EXPECT_TRUE(dialog.IsCameraRunning());
    dialogs.lines.clear();
    object.SendMessage("OpenCamera", std::string("error"));
    EXPECT_EQ(dialogs.lines, Lines{"ok:«10268»"});
}

TEST_F(QrScanTest, TheCameraPausesAfterItsTimeOutAndATouchRestartsIt)
{
    GuiQRCodeLoginDlg& dialog = Open();
    FirstFrame(dialog);
    EXPECT_FALSE(PartShown(&dialog, "ScanPaused"));
    Step(dialog, 59.0f);
    EXPECT_TRUE(dialog.IsCameraRunning());
    Step(dialog, 1.0f);
    EXPECT_FALSE(dialog.IsCameraRunning());
    EXPECT_TRUE(PartShown(&dialog, "ScanPaused"));
    ShowInCutOut(dialog, QRTestImage("pc-login:paused", 4));
    RunUntilSent(dialog, 1.0f);
    EXPECT_TRUE(events.lines.empty());
    dialog.OnTouchStopScanTipPanel();
    EXPECT_FALSE(PartShown(&dialog, "ScanPaused"));
    EXPECT_TRUE(dialog.IsCameraRunning());
    RunUntilSent(dialog, 1.0f);
    EXPECT_EQ(events.lines, Lines{"1100/7:login,alice01,pc-login:paused"});
}

TEST_F(QrScanTest, AnUnsizedCameraIsReadAtOnceThenAtMostEveryHalfSecond)
{
    GuiQRCodeLoginDlg& dialog = Open();
    ASSERT_EQ(cameras.camera->Width(), 16);
    const int before = cameras.camera->reads;
    for (int i = 0; i < 7; ++i)
        Step(dialog, 0.25f); // reads at 0.25, 1.0, 1.75 (more than 0.5 s apart)
    EXPECT_EQ(cameras.camera->reads - before, 3);
    EXPECT_EQ(dialog.FrameTexture(), nullptr);
    // Frames the camera did not update are not read.
    cameras.camera->updated = false;
    Step(dialog, 1.0f);
    EXPECT_EQ(cameras.camera->reads - before, 3);
}

TEST_F(QrScanTest, TheScanLineSweepsDownTheFrameThenFadesAndStartsAgain)
{
    GuiQRCodeLoginDlg& dialog = Open();
    FirstFrame(dialog);
    Step(dialog, 0.5f);
    ASSERT_TRUE(PartShown(&dialog, "ScanLine"));
    const float start = gameTime;
    struct Sample
    {
        float at;
        float y;
        float alpha;
    };
    // 400 units in 4 s, then 1 s of fading at the bottom.
    const Sample samples[] = {
        {1.0f, -100.0f, 1.0f}, {3.9f, -390.0f, 1.0f}, {4.5f, -400.0f, 0.5f}, {4.9f, -400.0f, 0.1f}, {5.2f, 0.0f, 1.0f}};
    for (const Sample& s : samples)
    {
        gameTime = start + s.at;
        dialog.FixedUpdate();
        EXPECT_NEAR(dialog.ScanLineY(), s.y, 0.01f) << s.at;
        EXPECT_NEAR(dialog.ScanLineAlpha(), s.alpha, 0.001f) << s.at;
    }
    dialog.StopCamera();
    EXPECT_FALSE(PartShown(&dialog, "ScanLine"));
}

TEST_F(QrScanTest, TheStripHoldsTheMaximumAndSwipesStopAtItsEnds)
{
    std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>> many;
    for (int i = 0; i < 7; ++i)
        many.push_back(QrPassport("p" + std::to_string(i), 0, i == 2));
    SetPassports(many);
    GuiQRCodeLoginDlg& dialog = Open();
    EXPECT_EQ(dialog.ItemCount(), 5) << "the common table's maximum";
    EXPECT_EQ(dialog.SelectedIndex(), 2) << "a fresh opening selects the current passport";
    EXPECT_FLOAT_EQ(dialog.StripTarget(), -1000.0f);
    EXPECT_TRUE(PartShown(&dialog, "ArrowNext"));
    EXPECT_TRUE(PartShown(&dialog, "ArrowPrev"));
    for (int i = 0; i < 5; ++i)
        dialog.BtnLeftClick();
    EXPECT_EQ(dialog.SelectedIndex(), 4);
    EXPECT_FALSE(PartShown(&dialog, "ArrowNext"));

    // Dragged past the right end (content at or right of 0): index 0 without a slide.
    PartRect(&dialog, "StripContent").set_anchoredPosition(Vector2(30, 0));
    Touch(true, 300, 100, dialog);
    Touch(false, 200, 100, dialog);
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    EXPECT_FALSE(dialog.IsStripMoving());
    // Past the left end: the last index.
    PartRect(&dialog, "StripContent").set_anchoredPosition(Vector2(-2600, 0));
    Touch(true, 300, 100, dialog);
    Touch(false, 400, 100, dialog);
    EXPECT_EQ(dialog.SelectedIndex(), 4);
    // Within: a swipe to the left moves on, one to the right back.
    PartRect(&dialog, "StripContent").set_anchoredPosition(Vector2(-1000, 0));
    Touch(true, 300, 100, dialog);
    Touch(false, 100, 100, dialog);
    EXPECT_EQ(dialog.SelectedIndex(), 5 - 1) << "clamped to the last";
    PartRect(&dialog, "StripContent").set_anchoredPosition(Vector2(-1000, 0));
    Touch(true, 300, 100, dialog);
    Touch(false, 450, 100, dialog);
    EXPECT_EQ(dialog.SelectedIndex(), 3);
    // A touch outside the strip does nothing.
    Touch(true, 300, 600, dialog);
    EXPECT_FALSE(dialog.IsTouchInStrip());
    Touch(false, 100, 600, dialog);
    EXPECT_EQ(dialog.SelectedIndex(), 3);

    // A return keeps the index; a fresh opening selects the current passport again.
    Open(true);
    EXPECT_EQ(dialog.SelectedIndex(), 3);
    Open(false);
    EXPECT_EQ(dialog.SelectedIndex(), 2);
}

TEST_F(QrScanTest, TheSwipeTipShowsOncePerDeviceAndOnlyForSeveralPassports)
{
    GuiQRCodeLoginDlg& one = Open();
    EXPECT_FALSE(PartShown(&one, "SwipeTip"));
    SetPassports({QrPassport("alice01", 0, true), QrPassport("bob", 0)});
    GuiQRCodeLoginDlg& two = Open();
    EXPECT_TRUE(PartShown(&two, "SwipeTip"));
    two.BtnHideScroolTip();
    EXPECT_FALSE(PartShown(&two, "SwipeTip"));
    EXPECT_TRUE(OrvaneEngine::PlayerPrefs::HasKey(GuiQRCodeLoginDlg::kSwipeTipKey));
    GuiQRCodeLoginDlg& again = Open();
    EXPECT_FALSE(PartShown(&again, "SwipeTip"));
}

TEST_F(QrScanTest, WithoutPassportsTheDialogSaysSoAndReturns)
{
    SetPassports({});
    GuiQRCodeLoginDlg& dialog = Open();
    (void)dialog;
    ASSERT_FALSE(dialogs.lines.empty());
    EXPECT_EQ(dialogs.lines.back(), "ok:«10180»");
}

TEST_F(QrScanTest, LeavingStopsTheCameraAndRestoresTheFrameRate)
{
    OrvaneEngine::Application::set_targetFrameRate(15);
    GuiQRCodeLoginDlg& dialog = Open();
    EXPECT_EQ(OrvaneEngine::Application::get_targetFrameRate(), 30);
    EXPECT_TRUE(dialog.IsCameraRunning());
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
    EXPECT_FALSE(dialog.IsCameraRunning());
    EXPECT_EQ(OrvaneEngine::Application::get_targetFrameRate(), 15);
    // The logout reset reaches the dialog in the scene.
    dialog.InitCamera();
    GuiQRCodeLoginDlg::DoWhenLogout();
    EXPECT_FALSE(dialog.IsCameraRunning());
}
} // namespace
