// The QR-code login dialog drawn on Mesa through the GLES device: while it scans, the screen
// shows the camera frame in the preview (its known colours where the formulas put it) and the
// scan line in the scan frame, and the cut-out image, drawn pixel for pixel, holds exactly the
// camera frame's scan rectangle.
#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasManager.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/Tests/QrTestCamera.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
constexpr int kWidth = UITesting::UIGlesTest::kGlesWidth;   // 256
constexpr int kHeight = UITesting::UIGlesTest::kGlesHeight; // 128

class QrLoginPixelTest : public UITesting::UIGlesTest
{
protected:
    void SetUp() override
    {
        UIGlesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        GuiQRCodeLoginDlg::Register(GameScriptImage());
        auto row = std::make_shared<DataConfig::CommonConfig>();
        row->ConfigKey = GameContent::Config::CommonConfig::kMaxPassportKey;
        row->nValue = 5;
        table.items.push_back(row);
        Singleton<GameContents>::Get()->common = std::make_unique<GameContent::Config::CommonConfig>();
        Singleton<GameContents>::Get()->common->Load(
            std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &table));
        auto passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
        passport->passportName = "alice01";
        passport->state = CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID;
        passport->bIsCurrPassport = true;
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(passport);
        CppInterface::CppGuiEventHandler::SetSinkForTests([this](int32_t ctrl, int32_t, const std::vector<std::string>&)
                                                          { sent.push_back(ctrl); });
        GuiQRCodeLoginDlg::SetCameraSourceForTests(&cameras);
        VqGUI::SetClockForTests(&clock);
    }
    void TearDown() override
    {
        // The dialog is destroyed as the engine destroys objects, so that it takes its handlers
        // off the bridge: the world's end deletes objects without running their destruction.
        if (!IsSkipped())
            if (auto* dialog = FindScript<GuiQRCodeLoginDlg>("GuiQRCodeLoginDlg"))
                OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(dialog));
        VqGUI::SetClockForTests(nullptr);
        GuiQRCodeLoginDlg::SetCameraSourceForTests(nullptr);
        CppInterface::CppGuiEventHandler::SetSinkForTests(nullptr);
        Singleton<AppLogic::PassportInfoMgr>::Release();
        Singleton<GameContents>::Release();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        UIGlesTest::TearDown();
    }
    std::vector<Pixel> Draw()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kWidth, kHeight));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read(kWidth, kHeight);
    }
    void Save(const std::vector<Pixel>& pixels, const std::string& name)
    {
        ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        const std::string path = ::testing::TempDir() + name;
        ConvertImageToPNGFile(image, path);
        std::printf("picture: %s\n", path.c_str());
    }
    // Screen pixel (x, y from the bottom), as the GLES read-back gives rows bottom-up.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x]; }

    DataConfig::CommonConfigArray table;
    QrLoginTesting::TestCameras cameras;
    VqGUI::ManualGuiClock clock;
    std::vector<int> sent;
};

// A 128 x 256 camera picture (top row first): red on the left half, blue on the right, and a
// pattern of distinct colours over the rows and columns the scan frame's cut-out takes.
TestImage CameraPicture()
{
    TestImage picture;
    picture.width = 128;
    picture.height = 256;
    picture.pixels.resize(size_t(128) * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
        {
            uint8_t* p = &picture.pixels[(size_t(y) * 128 + x) * 4];
            // Bytes in the camera's order: blue, green, red, alpha.
            const bool left = x < 64;
            p[0] = left ? 0 : 255;
            p[1] = static_cast<uint8_t>((x * 7 + y * 3) & 0x3F);
            p[2] = left ? 255 : 0;
            p[3] = 255;
        }
    return picture;
}

TEST_F(QrLoginPixelTest, ThePreviewShowsTheFrameTheScanLineSweepsAndTheCutOutIsTheScanRectangle)
{
    // The camera area fills the screen; the 48-unit scan frame sits at (128, 64); the cut-out
    // image is drawn at its own place on the right, one screen pixel per camera pixel.
    Build("Canvas: Canvas\n"
          "  GuiQRCodeLoginDlg: size=256x128\n"
          "    CameraArea: size=256x128\n"
          "    PreviewHolder: size=10x10\n"
          "      Preview: CanvasRenderer RawImage size=10x10\n"
          "    ScanFrame: size=48x48\n"
          "      ScanLine: CanvasRenderer Image size=48x2\n"
          "    CutOut: CanvasRenderer RawImage size=48x48\n"
          "    StripViewport: size=10x10\n"
          "      StripContent: size=10x10\n"
          "        PassportItem: LayoutElement size=10x10\n");
    Rect("CameraArea").set_anchorMin(Vector2(0, 0));
    Rect("CameraArea").set_anchorMax(Vector2(1, 1));
    Rect("ScanLine").set_anchorMin(Vector2(0.5f, 1));
    Rect("ScanLine").set_anchorMax(Vector2(0.5f, 1));
    Frame();
    Rect("ScanFrame").set_position(Vector3(128, 64, 0));
    Rect("CutOut").set_position(Vector3(224, 88, 0));
    Attach(Object("PassportItem"),
           mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.QRCodeLogin", "GuiQrPassportItem"));
    Attach(Object("GuiQRCodeLoginDlg"), mono_class_from_name(GameScriptImage(), "", "GuiQRCodeLoginDlg"));
    GuiQRCodeLoginDlg& dialog = Get<GuiQRCodeLoginDlg>("GuiQRCodeLoginDlg");
    dialog.Init(nullptr, false);
    ASSERT_NE(cameras.camera, nullptr);
    if (!cameras.camera->IsPlaying())
        cameras.camera->Play();
    const TestImage picture = CameraPicture();
    cameras.camera->Show(picture);
    clock.Advance(0.1f);
    dialog.OnUpdate();
    ASSERT_NE(dialog.CutOutTexture(), nullptr);
    // The formulas for this layout: scale 1, the cut-out at (40, 104) of the camera, 48 square.
    ASSERT_EQ(dialog.Layout().cutOffsetX, 40);
    ASSERT_EQ(dialog.Layout().cutOffsetY, 104);
    ASSERT_EQ(dialog.Layout().cutWidth, 48);
    clock.Advance(0.5f);
    dialog.OnUpdate(); // the first decode attempt starts the scan line
    clock.Advance(1.0f);
    dialog.FixedUpdate(); // a quarter down the frame
    ASSERT_NEAR(dialog.ScanLineY(), -12.0f, 0.01f);
    // The screenshot keeps the cut-out image where the test put it.
    Rect("CutOut").set_position(Vector3(224, 88, 0));
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "qr-login-scanning.png");

    // The preview: 128 wide from x 64, the camera's red half left of x 128 and its blue half right.
    const Pixel left = At(pixels, 80, 20);
    const Pixel right = At(pixels, 176, 20);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
    EXPECT_LT(At(pixels, 30, 20)[0], 20) << "left of the preview: the cleared screen";
    // The scan line: white across the frame, 12 units below its top (88 - 12 = 76).
    int whiteRows = 0;
    for (int y = 70; y <= 82; ++y)
    {
        const Pixel p = At(pixels, 128, y);
        whiteRows += p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
    EXPECT_GE(whiteRows, 1);
    EXPECT_LE(whiteRows, 3);

    // The cut-out image, drawn 1:1 at x 200..247, y 64..111, is the frame's rectangle: camera rows
    // 104..151 from the top, columns 40..87, its top row at the top.
    int differing = 0;
    for (int row = 0; row < 48; ++row)
        for (int col = 0; col < 48; ++col)
        {
            const uint8_t* camera = &picture.pixels[(size_t(104 + row) * 128 + 40 + col) * 4];
            const Pixel shown = At(pixels, 200 + col, 111 - row);
            differing += shown[0] != camera[2] || shown[1] != camera[1] || shown[2] != camera[0];
        }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(sent.empty()) << "no code in the picture";
}

// A camera turned a quarter, its frame above the screen's centre: the preview's holder carries
// the preview round itself, and the cut-out image in the frame lies exactly over the preview's
// own picture of the same camera pixels: drawn with and without it, the frame looks the same.
TEST_F(QrLoginPixelTest, TheCutOutLiesOverThePreviewsOwnPictureOfItsPixels)
{
    Build("Canvas: Canvas\n"
          "  GuiQRCodeLoginDlg: size=256x128\n"
          "    CameraArea: size=256x128\n"
          "    PreviewHolder: size=10x10\n"
          "      Preview: CanvasRenderer RawImage size=10x10\n"
          "    ScanFrame: size=48x48\n"
          "      ScanLine: CanvasRenderer Image size=48x2\n"
          "      CutOut: CanvasRenderer RawImage size=48x48\n"
          "    StripViewport: size=10x10\n"
          "      StripContent: size=10x10\n"
          "        PassportItem: LayoutElement size=10x10\n");
    Rect("CameraArea").set_anchorMin(Vector2(0, 0));
    Rect("CameraArea").set_anchorMax(Vector2(1, 1));
    Frame();
    Rect("ScanFrame").set_position(Vector3(128, 80, 0));
    Attach(Object("PassportItem"),
           mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.QRCodeLogin", "GuiQrPassportItem"));
    Attach(Object("GuiQRCodeLoginDlg"), mono_class_from_name(GameScriptImage(), "", "GuiQRCodeLoginDlg"));
    GuiQRCodeLoginDlg& dialog = Get<GuiQRCodeLoginDlg>("GuiQRCodeLoginDlg");
    dialog.Init(nullptr, false);
    ASSERT_NE(cameras.camera, nullptr);
    if (!cameras.camera->IsPlaying())
        cameras.camera->Play();
    cameras.camera->angle = 90;
    cameras.camera->Show(CameraPicture());
    clock.Advance(0.1f);
    dialog.OnUpdate();
    ASSERT_NE(dialog.CutOutTexture(), nullptr);
    // Placed at (144, 80), the preview is carried to (144, 48); the frame (104..152, 56..104)
    // shows camera columns 8..55 and rows 88..135 from the bottom.
    EXPECT_EQ(dialog.Layout().cutOffsetX, 8);
    EXPECT_EQ(dialog.Layout().cutOffsetY, 120);
    const std::vector<Pixel> with = Draw();
    Save(with, "qr-login-turned.png");
    OrvaneEngine::GameObjectRef::Find("CutOut").SetActive(false);
    const std::vector<Pixel> without = Draw();
    int differing = 0, area = 0;
    for (int y = 58; y < 102; ++y)
        for (int x = 106; x < 150; ++x)
        {
            const Pixel a = At(with, x, y), b = At(without, x, y);
            ++area;
            differing += std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8;
        }
    EXPECT_EQ(differing, 0) << "of " << area << " pixels in the frame";
    // Under the frame the preview shows the camera's left, red half (columns 8..55).
    EXPECT_GT(At(without, 128, 80)[0], 200);
    EXPECT_LT(At(without, 128, 80)[2], 50);
}
} // namespace
