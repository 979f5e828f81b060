// The reader's page drawn on Mesa through the GLES device: the theme colour behind the page, the
// chapter's first words in the font colour in the page area, and the position text below it.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/GUICtrl/BatteryStat.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ReaderPixel = RealGfxDeviceGLES::Pixel;
// Draws the novel reader into a small off-screen target and judges it by the pixels read back. The
// fixture lays out a hand-written canvas, fixes the colours and font size, and stores one chapter
// on disk, so that opening the novel has text to show. Each test opens the reader with an
// "id,type" string, switches the behaviour off, and takes its pictures through Draw. Settings,
// novel data, natives and the string table are process-wide, so what SetUp installs TearDown has
// to take back, and pointers are cleared before their owners go.
constexpr int kReaderWidth = UITesting::UIGlesTest::kGlesWidth;
constexpr int kReaderHeight = UITesting::UIGlesTest::kGlesHeight;
// The stored chapter and the "9,2" string given to Init are both built from these two, so the
// reader asks for exactly the novel that SetUp saved.
constexpr uint32_t kPixelNovel = 9;
constexpr uint16_t kPixelType = 2;

// Owns the temporary home folder, the novel data and the canvas for one test. The battery gauge is
// laid out for both tests but comes alive only where a test calls AddBattery.
class NovelReaderPixelTest : public UITesting::UIGlesTest
{
protected:
    void SetUp() override
    {
        UIGlesTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that call, so it has to be
        // asked for here. Leaving early keeps m_Started false, and TearDown then skips the resets.
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        // The account is set before any chapter is saved, because chapter texts are kept on the
        // device for an account.
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
        // Drops an instance left by an earlier test, so the colours and size below are applied to
        // a new one.
        Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
        AppLogic::Novel::NovelSettingMgr& settings = *Singleton<AppLogic::Novel::NovelSettingMgr>::Get();
        // In bytes this is 0.93 x 255 = 237, 0.87 x 255 = 222 and 0.73 x 255 = 186, the values the
        // corner pixel is compared with.
        settings.set_ThemeColor(OrvaneEngine::Color(0.93f, 0.87f, 0.73f, 1.0f));
        settings.set_FontColor(OrvaneEngine::Color(0.25f, 0.12f, 0.05f, 1.0f));
        settings.set_FontSize(20);
        GameContent::Config::StrDefConfig::SetStr(10324, "{0}-{1} {2:F1}%");
        // A fixed answer replaces the device's network state, so the result does not depend on the
        // machine running the test.
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
        data = std::make_unique<AppLogic::Novel::NovelData>();
        // Only a raw pointer is handed over. The fixture stays the owner and must clear the
        // pointer before it frees the data.
        AppLogic::Novel::SetNovelDataForTests(data.get());
        auto volume = std::make_shared<AppLogic::Novel::NovelContent>();
        volume->contentId = 1;
        // The key and the pair of volume 1 and chapter 5 must match the ones used in the save
        // below, or the saved text would not belong to this chapter.
        volume->chapters.push_back({"One", AppLogic::Novel::NovelData::GetChapterKey(1, 5), 1, 0, 5});
        data->UpdateNovelContentItem(volume, kPixelNovel, kPixelType);
        ASSERT_TRUE(data->SaveNovelContextToFile(
            kPixelNovel, kPixelType, 1, 5,
            "The mill stood by the river and nobody had lived in it for years, yet the wheel still turned.",
            AppLogic::Novel::NovelData::GetChapterKey(1, 5)));

        AppLogic::MainScene::Novel::GUINovelReaderDlg::Register(GameScriptImage());
        // The page text, 96 high in the middle of a reader 128 high, leaves 16 rows free above and
        // below. The fill is 2 units smaller than the battery on every side.
        Build("Canvas: Canvas\n  Reader: size=256x128\n    Background: CanvasRenderer Image size=256x128\n"
              "    PageText: CanvasRenderer Text size=236x96\n    ProgressText: CanvasRenderer Text size=236x20\n"
              "    Battery: CanvasRenderer Image size=24x12\n      Fill: CanvasRenderer Image size=20x8\n");
        // Half the reader's height is 64, so a text 20 high centred at -54 reaches from the bottom
        // edge at -64 up to -44.
        Rect("ProgressText").set_anchoredPosition(OrvaneEngine::Vector2(0, -54));
        // The battery above the page at the left, clear of both texts.
        Rect("Battery").set_anchoredPosition(OrvaneEngine::Vector2(-100, 56));
        auto& fill = Get<OrvaneEngine::UI::Image>("Fill");
        fill.set_type(OrvaneEngine::UI::Image::Fill);
        fill.set_fillMethod(OrvaneEngine::UI::Image::FillHorizontal);
        // A filled image draws only with a sprite: a white one, so its colour is the graphic's.
        OrvaneEngine::Texture2D* white = OrvaneEngine::Texture2D::get_whiteTexture();
        // The sprite covers the whole texture, whatever its size. The member keeps a reference to
        // it for as long as the fixture lives.
        m_BarSprite = OrvaneEngine::Sprite::Create(
            white, OrvaneEngine::Rect(0, 0, float(white->get_width()), float(white->get_height())),
            OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f);
        fill.set_sprite(m_BarSprite.Get());
        VqGUI::GUICtrl::BatteryStat::Register(GameScriptImage());
        for (const char* text : {"PageText", "ProgressText"})
            Get<OrvaneEngine::UI::Text>(text).set_font(m_Font);
        Get<OrvaneEngine::UI::Text>("ProgressText").set_fontSize(14);
        // Attached last, when the parts, fonts, settings and stored chapter are all in place for
        // whatever the behaviour looks up.
        Attach(Object("Reader"), mono_orvane_class_for_cpp_type(typeid(AppLogic::MainScene::Novel::GUINovelReaderDlg)));
        // Set only once everything is installed; this is what lets TearDown run its resets.
        m_Started = true;
    }
    // The battery gauge of the reader's status line, over the platform's level.
    void AddBattery()
    {
        PlatFormFunc::Natives natives;
        // The level is read from the member at each call, so a test can change it between frames.
        // The capture of this is why TearDown has to clear the natives.
        natives.getBatteryQuantity = [this] { return batteryLevel; };
        PlatFormFunc::SetNatives(natives);
        Attach(Object("Battery"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::BatteryStat)));
        auto& battery = Get<VqGUI::GUICtrl::BatteryStat>("Battery");
        battery.SetGraphics(&Get<OrvaneEngine::UI::Image>("Battery"), &Get<OrvaneEngine::UI::Image>("Fill"));
        // Awake is called by hand after the natives and graphics are set, so the first reading
        // finds both the level and a bar to show it on.
        battery.Awake();
    }
    // Takes the global hooks away first, then frees what they pointed to, and leaves the base
    // class's device and canvas for last.
    void TearDown() override
    {
        if (m_Started)
        {
            AppLogic::Novel::SetNovelDataForTests(nullptr);
            PlatFormFunc::SetNatives({});
            VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
            OrvaneEngine::PlayerPrefs::DeleteAll();
            GameContent::Config::StrDefConfig::ResetForTests();
            Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
            LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("");
            // The global pointer was cleared above, so nothing reaches the data through it any
            // more. The folder scope goes after the data.
            data.reset();
            m_Scope.reset();
        }
        UIGlesTest::TearDown();
    }
    // Runs one frame, then renders the overlay canvases on a cleared target. Every call therefore
    // also moves frame-counted behaviour on by one, which the battery test has to reckon with.
    std::vector<ReaderPixel> Draw()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kReaderWidth, kReaderHeight));
        // Cleared to opaque black, so a background that is not drawn reads as 0 and cannot pass
        // for the sepia theme.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read(kReaderWidth, kReaderHeight);
    }

    // Declared first and so destroyed last: the scope and the data that use the folder are gone
    // before it is.
    TemporaryFolder m_Folder;
    std::unique_ptr<GameFolderScope> m_Scope;
    std::unique_ptr<AppLogic::Novel::NovelData> data;
    CommonDlgRecorder dialogs;
    bool m_Started = false;
    float batteryLevel = 0.5f;
    ScriptRef<OrvaneEngine::Sprite> m_BarSprite;
};

TEST_F(NovelReaderPixelTest, ThePageIsInkedInTheFontColourOverTheTheme)
{
    CppMsg::CppMsgStrInfo info;
    // Gives "9,2", the id and the type separated by a comma.
    info.infos = {std::to_string(kPixelNovel) + "," + std::to_string(kPixelType)};
    auto& reader = Get<AppLogic::MainScene::Novel::GUINovelReaderDlg>("Reader");
    reader.Init(&info, false);
    // The frame only draws here: the dialog's own update (the back key) stays out.
    OrvaneEngine::BehaviourRef(&reader).set_enabled(false);
    // rfind with position 0 is a starts-with test. It stops the test before drawing if the stored
    // chapter was not the one opened.
    ASSERT_EQ(Get<OrvaneEngine::UI::Text>("PageText").get_text().rfind("The mill stood", 0), 0u);
    const std::vector<ReaderPixel> pixels = Draw();

    // Four bytes a pixel give the row length. The image refers to the vector's own memory, so the
    // vector must outlive it.
    ImageReference image(kReaderWidth, kReaderHeight, kReaderWidth * 4, kTexFormatRGBA32,
                         const_cast<ReaderPixel*>(pixels.data()));
    const std::string path = ::testing::TempDir() + "novel_reader_page.png";
    ConvertImageToPNGFile(image, path);
    std::printf("picture: %s\n", path.c_str());

    // A corner lies outside both texts.
    const ReaderPixel corner = pixels[size_t(kReaderHeight - 2) * kReaderWidth + 1];
    EXPECT_NEAR(corner[0], 237, 2);
    EXPECT_NEAR(corner[1], 222, 2);
    EXPECT_NEAR(corner[2], 186, 2);
    int inkPage = 0;
    int inkProgress = 0;
    // Starts at the background colour, with a sum of 645, so any darker pixel replaces it. The
    // full font colour sums to only 108.
    ReaderPixel darkest = corner;
    for (int y = 0; y < kReaderHeight; ++y)
        for (int x = 0; x < kReaderWidth; ++x)
        {
            const ReaderPixel& p = pixels[size_t(y) * kReaderWidth + x];
            // The page's words in dark brown over the middle rows; the position text in the band
            // below the page (the first or last rows, as the read runs) in the same brown at
            // alpha 0.588 over the sepia, (135, 110, 84) at its fullest.
            const bool band = y < 14 || y >= kReaderHeight - 14;
            // Solid ink (64, 31, 13) passes easily, while an edge pixel half covered by a glyph,
            // about (150, 126, 100), does not. The count is thus of well-covered pixels.
            if (!band && p[0] < 140 && p[1] < 100 && p[2] < 80)
                ++inkPage;
            if (!band && p[0] + p[1] + p[2] < darkest[0] + darkest[1] + darkest[2])
                darkest = p;
            if (band && p[0] < 200 && p[1] < 180 && p[2] < 150)
                ++inkProgress;
        }
    EXPECT_GT(inkPage, 400) << "the page's words are drawn";
    // A glyph's solid stem is the font colour itself (0.25, 0.12, 0.05), not black.
    EXPECT_NEAR(darkest[0], 64, 12);
    EXPECT_NEAR(darkest[1], 31, 12);
    EXPECT_NEAR(darkest[2], 13, 12);
    EXPECT_GT(inkProgress, 0) << "the position text at the bottom";
}
// The gauge's box and bar take the progress text's colour (the font colour at alpha 0.588): over
// the sepia the box reads (135, 110, 84), the bar over it darker again, (93, 64, 42). The bar
// covers the share of the inner width the level gives, and follows the level 30 frames later.
TEST_F(NovelReaderPixelTest, TheBatteryIsDrawnInTheStatusColourAndItsBarFollowsTheLevel)
{
    // Added before Init, so the gauge is already there when the reader opens and applies its
    // colours.
    AddBattery();
    CppMsg::CppMsgStrInfo info;
    info.infos = {std::to_string(kPixelNovel) + "," + std::to_string(kPixelType)};
    auto& reader = Get<AppLogic::MainScene::Novel::GUINovelReaderDlg>("Reader");
    reader.Init(&info, false);
    OrvaneEngine::BehaviourRef(&reader).set_enabled(false);

    struct Extent
    {
        int box = 0;
        int bar = 0;
        // The limits start inverted so that the first bar pixel sets all four. With no bar pixel
        // the computed width comes out negative and cannot match an expected one.
        int barLeft = kReaderWidth, barRight = -1, barTop = kReaderHeight, barBottom = -1;
    };
    const auto measure = [](const std::vector<ReaderPixel>& pixels)
    {
        Extent e;
        // Box and bar differ by 42 in red, so a tolerance of 4 absorbs rounding without letting
        // one colour count as the other.
        const auto near = [](const ReaderPixel& p, int r, int g, int b)
        { return std::abs(p[0] - r) <= 4 && std::abs(p[1] - g) <= 4 && std::abs(p[2] - b) <= 4; };
        // The battery's place: columns 128 - 100 - 12 .. 128 - 100 + 12, and the rows above the
        // page (the read's last rows: it runs bottom up), clear of the page's words.
        for (int y = kReaderHeight - 15; y < kReaderHeight; ++y)
            for (int x = 10; x < 46; ++x)
            {
                const ReaderPixel& p = pixels[size_t(y) * kReaderWidth + x];
                if (near(p, 135, 110, 84))
                    ++e.box;
                if (near(p, 93, 64, 42))
                {
                    ++e.bar;
                    e.barLeft = std::min(e.barLeft, x);
                    e.barRight = std::max(e.barRight, x);
                    e.barTop = std::min(e.barTop, y);
                    e.barBottom = std::max(e.barBottom, y);
                }
            }
        return e;
    };

    std::vector<ReaderPixel> pixels = Draw();
    ImageReference image(kReaderWidth, kReaderHeight, kReaderWidth * 4, kTexFormatRGBA32,
                         const_cast<ReaderPixel*>(pixels.data()));
    const std::string path = ::testing::TempDir() + "novel_reader_battery.png";
    ConvertImageToPNGFile(image, path);
    std::printf("picture: %s\n", path.c_str());

    // A level of 0.5 fills 10 of 20 columns over 8 rows, 80 pixels. The left edge is the box's
    // column 16 plus the 2-unit border, 18, and the box keeps 288 - 80 = 208 pixels.
    const Extent half = measure(pixels);
    EXPECT_EQ(half.bar, 10 * 8) << "half of the 20 x 8 bar";
    EXPECT_EQ(half.barLeft, 18) << "the bar fills from the inner box's left edge";
    EXPECT_EQ(half.barRight - half.barLeft + 1, 10);
    EXPECT_EQ(half.barBottom - half.barTop + 1, 8);
    EXPECT_EQ(half.box, 24 * 12 - 10 * 8) << "the rest of the box in the plain status colour";

    batteryLevel = 0.75f;
    pixels = Draw();
    EXPECT_EQ(measure(pixels).bar, 10 * 8) << "the level is read again only every 30 frames";
    // With the draw above and the one below, 31 frames pass after the level changes, enough to
    // include a reading made every 30 frames. The bar is then 0.75 x 20 = 15 columns wide.
    for (int frame = 0; frame < 29; ++frame)
        Frame();
    const Extent more = measure(Draw());
    EXPECT_EQ(more.barLeft, 18);
    EXPECT_EQ(more.barRight - more.barLeft + 1, 15);
    EXPECT_EQ(more.bar, 15 * 8);
}
} // namespace
