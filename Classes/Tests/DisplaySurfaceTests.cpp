/*
 * Checks how the shell plans, builds, presents and reads back its display surfaces, first as rules
 * on plain structs, then with real OpenGL ES devices. The pixel tests configure the `engine` and
 * `screen` members before LaunchAndStart, since the device and the surfaces are made during the
 * launch. Frames then runs engine frames, and the system framebuffer is compared with one known
 * clear colour. Tests with several configurations tear the fixture down and set it up again
 * between them. Later tests cover video textures, secondary screens, context switching, the web
 * view and the device's framebuffer records.
 */
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/Orvane/GlesHelper.h"
#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrvaneView.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Platform/GLES/GlesContext.h"
#include "Platform/GLES/GlesLayer.h"
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ShellTesting
{
namespace
{
// ---- Change rules ----

struct RebuildCase
{
    const char* name;
    // The surface as it stands before planning. The default one has no size yet and stands for a
    // display that was never built.
    OrvaneDisplaySurfaceBase before;
    RenderingSurfaceParams params;
    CGSize screen;
    // Says that the system surface itself is gone although the sizes still match, so a comparison
    // of sizes alone could not detect it.
    bool systemMissing;
    bool msaa;
    // Four positional flags. The expected size and sample count below are those the surface must
    // hold after planning.
    SurfaceRebuild rebuild;
    uint32_t targetWidth, targetHeight;
    int32_t sampleCount;
};

// Makes a square surface that counts as already built. The fields not set here keep their
// defaults, so a case differs from its request only where the row says so.
OrvaneDisplaySurfaceBase Built(uint32_t target, uint32_t system, int samples = 0)
{
    OrvaneDisplaySurfaceBase s;
    s.targetWidth = target;
    s.targetHeight = target;
    s.systemWidth = system;
    s.systemHeight = system;
    s.sampleCount = samples;
    return s;
}

// A width or height of 0 or less asks for the system size, which is how the -1 rows below follow
// the screen.
RenderingSurfaceParams Params(int samples, int w, int h, int srgb = 0, int noDepth = 0)
{
    RenderingSurfaceParams p;
    p.sampleCount = samples;
    p.renderW = w;
    p.renderH = h;
    p.srgb = srgb;
    p.noDepthAndStencil = noDepth;
    return p;
}

TEST(DisplaySurfaceRules, RecreateRunsOnlyTheBuildersTheChangesNeed)
{
    // A new system size sets all four flags. When only the target or the sample count changes, the
    // first stays off, since the system surface can be kept.
    const SurfaceRebuild all{true, true, true, true};
    const SurfaceRebuild none{};
    const SurfaceRebuild buffers{false, true, true, true};
    // With a system of 200 and a request of 100, the target becomes 100 and the first flag stays
    // off. With a request of -1 and a screen grown from 200 to 300, the target follows to 300 and
    // all four flags are set. A request for 4 samples without multisampling support is planned as
    // 0 samples, so nothing is rebuilt.
    const RebuildCase cases[] = {
        {"first build", OrvaneDisplaySurfaceBase(), Params(0, -1, -1), {200, 200}, true, true, all, 200, 200, 0},
        {"nothing changed", Built(200, 200), Params(0, -1, -1), {200, 200}, false, true, none, 200, 200, 0},
        {"size 0 or less follows the system",
         Built(200, 200),
         Params(0, 0, -5),
         {200, 200},
         false,
         true,
         none,
         200,
         200,
         0},
        {"the system size changes under a following target",
         Built(200, 200),
         Params(0, -1, -1),
         {300, 300},
         false,
         true,
         all,
         300,
         300,
         0},
        {"a smaller target", Built(200, 200), Params(0, 100, 100), {200, 200}, false, true, buffers, 100, 100, 0},
        {"sample count 1", Built(200, 200), Params(1, -1, -1), {200, 200}, false, true, buffers, 200, 200, 1},
        {"no multisampling support", Built(200, 200), Params(4, -1, -1), {200, 200}, false, false, none, 200, 200, 0},
        {"sRGB only", Built(200, 200), Params(0, -1, -1, 1), {200, 200}, false, true, none, 200, 200, 0},
        {"depth off",
         Built(200, 200),
         Params(0, -1, -1, 0, 1),
         {200, 200},
         false,
         true,
         SurfaceRebuild{false, false, true, true},
         200,
         200,
         0},
        {"the system surface went missing",
         Built(200, 200),
         Params(0, -1, -1),
         {200, 200},
         true,
         true,
         SurfaceRebuild{true, false, false, true},
         200,
         200,
         0},
    };
    for (const auto& c : cases)
    {
        // Planning writes the new sizes and settings into the surface it is given, so it works on
        // a copy and the checks below read the result from there.
        OrvaneDisplaySurfaceBase s = c.before;
        EXPECT_EQ(PlanSurfaceRecreate(s, c.params, c.screen, c.systemMissing, c.msaa), c.rebuild) << c.name;
        EXPECT_EQ(s.targetWidth, c.targetWidth) << c.name;
        EXPECT_EQ(s.targetHeight, c.targetHeight) << c.name;
        EXPECT_EQ(s.sampleCount, c.sampleCount) << c.name;
        // The sRGB setting is stored even when no rebuild follows, as in the "sRGB only" row.
        EXPECT_EQ(s.useSRGB, c.params.srgb) << c.name;
    }
}

// The display manager lives until the process ends and takes its observers off the default
// notification center from its destructor. Made before anything else used the center, it is
// destroyed after the center would be: the exit must still end cleanly.
TEST(DisplayManagerExit, AManagerMadeBeforeTheCenterWasFirstUsedLeavesItCleanlyAtExit)
{
    // A fresh process, so that the manager is the center's first user.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the destructors of static objects. A crash in the manager's destructor would
    // end the child by a signal instead of with code 0.
    EXPECT_EXIT(
        {
            DisplayManager::Instance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ShellTest, ASecondaryDisplaysSizeRequestWaitsForItsNextPresent)
{
    LaunchAndStart();
    Screen* secondary = Screen::Connect({320, 240}, 1);
    ASSERT_EQ(OrvaneDisplayManager_DisplayCount(), 2u);
    int w = 0, h = 0;
    OrvaneDisplayManager_DisplayRenderingResolution(secondary, &w, &h);
    EXPECT_EQ(w, 320) << "the first query builds the surface at the system size";
    EXPECT_EQ(h, 240);
    OrvaneDisplayManager_SetRenderingResolution(secondary, 160, 120);
    DisplayConnection* display = DisplayManager::Instance().Display(secondary);
    // The request is only recorded at first: the surface keeps 320 until Present applies it.
    EXPECT_EQ(display->Surface()->targetWidth, 320u) << "not before the display presents";
    display->Present();
    EXPECT_EQ(display->Surface()->targetWidth, 160u);
    EXPECT_EQ(display->RequestedRenderingSize().width, 160.0f);
    // The present uses the request up. If the flag stayed set, the next present would rebuild the
    // surface again for no change.
    EXPECT_FALSE(display->NeedsRecreateSurface());
}

TEST_F(ShellTest, DisplayRecordsCarryEachConnectedScreensRenderingSize)
{
    LaunchAndStart();
    Screen* secondary = Screen::Connect({320, 240}, 1);
    // Index 0 is the main screen and the first connected screen follows at 1. A null means that no
    // screen stands at that index.
    OrvaneDisplayDevice* record = OrvaneDisplayManager_GetDisplayDeviceAt(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 320);
    EXPECT_EQ(record->renderingHeight, 240);
    OrvaneDisplayDevice* main = OrvaneDisplayManager_GetDisplayDeviceAt(0);
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main, record);
    int w = 0, h = 0;
    // The main screen's size is not written out here, so the record is compared with what the
    // resolution query reports.
    OrvaneDisplayManager_DisplayRenderingResolution(&Screen::Main(), &w, &h);
    EXPECT_EQ(main->renderingWidth, w);
    EXPECT_EQ(main->renderingHeight, h);
    EXPECT_EQ(OrvaneDisplayManager_GetDisplayDeviceAt(2), nullptr) << "beyond the connected screens";
    EXPECT_EQ(OrvaneDisplayManager_GetDisplayDeviceAt(8), nullptr) << "beyond the eight records";
    Screen::Disconnect(secondary);
    EXPECT_EQ(OrvaneDisplayManager_GetDisplayDeviceAt(1), nullptr);
}

TEST_F(ShellTest, ScreensConnectingAndDisconnectingRebuildTheDisplayList)
{
    LaunchAndStart();
    // Empties the log of calls made during the launch, so that the next Take holds only what the
    // connection caused.
    Take();
    Screen* secondary = Screen::Connect({320, 240}, 1);
    EXPECT_EQ(Take(), (Calls{"Display.RecreateDisplayList(2)"}));
    RenderSurfaceBase* color = nullptr;
    // The depth output is passed as null: a caller may ask for the colour buffer alone.
    OrvaneDisplayManager_DisplayRenderingBuffers(secondary, &color, nullptr);
    EXPECT_NE(color, nullptr);
    Screen::Disconnect(secondary);
    EXPECT_EQ(Take(), (Calls{"Display.RecreateDisplayList(1)"}));
    EXPECT_EQ(OrvaneDisplayManager_DisplayCount(), 1u);
    // The disconnected screen's pointer is still used as a key here, and the answer must be no
    // rather than a display left over from before.
    EXPECT_FALSE(OrvaneDisplayManager_DisplayAvailable(secondary));
}

// ---- Pixels ----

constexpr ColorRGBAf kClear(0.2f, 0.4f, 0.6f, 1.0f);
// kClear as bytes: 0.2 x 255 = 51, 0.4 x 255 = 102 and 0.6 x 255 = 153. The pixel checks allow a
// difference of 1 for rounding.
constexpr uint8_t kClearBytes[4] = {51, 102, 153, 255};

// The shell over a real OpenGL ES 3 device on Mesa: the engine's frame clears its colour buffer
// and presents; the test reads the system framebuffer back.
class DisplayPixelsTest : public ShellTest
{
protected:
    // The skip returns before a device is configured, yet TearDown still runs afterwards and must
    // cope with that. Tests that need another renderer or frame callback replace the ones set
    // here.
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!GlesContext::Create(3))
            GTEST_SKIP() << "no OpenGL ES 3 context on this host";
        SetRenderingProbeForTests(nullptr);
        Screen::ConfigureMain({60, 100}, 2); // 120 x 200 pixels
        UseDevice(11, kGfxRendererOpenGLES3x);
        engine.onFrame = []
        {
            GetGfxDevice().Clear(kGfxClearAll, kClear, 1.0f, 0);
            GetGfxDevice().PresentFrame();
        };
    }
    void TearDown() override
    {
        // There is no device after a skip, after a launch that never happened, or when the test
        // destroyed it itself. Otherwise both global pointers are cleared first, so neither is
        // left pointing at a destroyed device.
        if (device)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
        // The device filled in the process-wide capabilities; a later test without a device
        // would read this host's GL.
        ResetGraphicsCapsForTests();
        GlesLayer::EnableWindows(false);
        ShellTest::TearDown();
    }

    // The engine starts on a real device of this renderer, for the graphics API given.
    void UseDevice(int graphicsAPI, GfxDeviceRenderer renderer)
    {
        // Only stores what the launch will use, so it has to be called before LaunchAndStart. A
        // second call replaces the first, which lets a test move from the ES 3 default to ES 2.
        engine.graphicsAPIs = {graphicsAPI};
        engine.onInitializeGfxDevice = [this, renderer]
        {
            device = CreateGLESGfxDevice(renderer);
            // Returning false reports the failure to the engine and leaves the global device
            // pointers as they were.
            if (!device)
                return false;
            SetRealGfxDevice(device.get());
            SetGfxDevice(device.get());
            return true;
        };
    }

    // Null when the main display has no surface, so the tests assert on the result before reading
    // its fields.
    OrvaneDisplaySurfaceGLES* Main() { return DisplayManager::Instance().MainDisplay()->SurfaceGLES(); }

    // Pixels of the system framebuffer that differ from the clear colour by more than 1.
    int WrongPixels()
    {
        OrvaneDisplaySurfaceGLES* s = Main();
        std::vector<uint8_t> pixels(static_cast<size_t>(s->systemWidth) * s->systemHeight * 4);
        // A failed read gives -1, which a comparison with 0 rejects just as it rejects wrong
        // pixels.
        if (!ReadSystemFramebufferGLES(s, pixels.data()))
            return -1;
        int wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                if (std::abs(pixels[i + c] - kClearBytes[c]) > 1)
                {
                    ++wrong;
                    // A pixel counts once however many of its channels are off, so the result is a
                    // number of pixels, at most 120 x 200 = 24000.
                    break;
                }
        return wrong;
    }

    ScreenManagerIPhone screen;
    // The fixture owns the device. The global device pointers only borrow it, so they must be
    // cleared before it is reset.
    std::unique_ptr<GfxDeviceGLES> device;
};

// The flags say which extra buffers a path needs: an offscreen target when the rendering size
// differs from the system size, a multisampled framebuffer when samples are asked for, and a
// resolved target only when both hold.
struct PixelCase
{
    const char* name;
    int samples;
    int renderW, renderH;
    bool offscreen, multisampled, resolvedTarget;
};

TEST_F(DisplayPixelsTest, TheClearReachesTheSystemFramebufferOnEveryPath)
{
    const PixelCase cases[] = {
        {"rendering size = system size", 0, -1, -1, false, false, false},
        {"MSAA 4", 4, -1, -1, false, true, false},
        {"a smaller rendering size (blit)", 0, 60, 100, true, false, false},
        {"MSAA 4 and a smaller size", 4, 30, 50, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so a round begins by tearing that down.
        // The last round is torn down by the framework.
        TearDown();
        SetUp();
        // GTEST_SKIP inside SetUp returns from SetUp alone, so the loop has to look for the skip
        // itself before using a device that was never made.
        if (IsSkipped())
            return;
        // With 0 samples the quality setting is reported as missing, so the plain cases run
        // without any sample count being asked for.
        engine.qualityExists = c.samples > 0;
        engine.qualitySamples = c.samples;
        if (c.renderW > 0)
            screen.RequestResolution(c.renderW, c.renderH, true, -1);
        LaunchAndStart();
        ASSERT_NE(device, nullptr);
        OrvaneDisplaySurfaceGLES* s = Main();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->systemWidth, 120u);
        EXPECT_EQ(s->systemHeight, 200u);
        EXPECT_EQ(s->targetFramebuffer != 0, c.offscreen);
        EXPECT_EQ(s->msaaFramebuffer != 0, c.multisampled);
        // OpenGL ES cannot scale while it resolves multisampled pixels, so 30 x 50 at 4 samples is
        // first resolved at its own size and then stretched to 120 x 200. Either feature alone
        // does not need that extra step.
        EXPECT_EQ(s->resolvedTargetBuffer != nullptr, c.resolvedTarget);
        // The plain path draws straight into the system framebuffer and keeps no separate record
        // of its colour buffer. Both an offscreen target and multisampling need one as the place
        // to copy to.
        EXPECT_EQ(s->systemColorBuffer != nullptr, c.offscreen || c.multisampled);
        EXPECT_NE(s->depthRenderbuffer, 0u);
        if (c.renderW > 0)
        {
            // The engine must see the size it renders at, for example 60, and not the 120 pixels
            // of the screen.
            EXPECT_EQ(screen.GetWidth(), c.renderW) << "the engine renders at the target size";
            EXPECT_EQ(s->targetWidth, static_cast<uint32_t>(c.renderW));
        }
        Frames(1);
        EXPECT_EQ(WrongPixels(), 0);
    }
}

TEST_F(DisplayPixelsTest, WithoutDepthTheEngineDepthIsAPlaceholderOfTheTargetSize)
{
    engine.settings.disableDepthAndStencilBuffers = true;
    LaunchAndStart();
    OrvaneDisplaySurfaceGLES* s = Main();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depthRenderbuffer, 0u);
    // The engine still gets a depth object, only marked as a dummy, while no GL renderbuffer
    // exists. Its width is 60 points x 2 = 120.
    ASSERT_NE(s->engineDepthBuffer, nullptr);
    EXPECT_TRUE(s->engineDepthBuffer->dummy);
    EXPECT_EQ(s->engineDepthBuffer->width, 120);
    Frames(1);
    EXPECT_EQ(WrongPixels(), 0);
}

// The listener is a plain function that can capture nothing, so its log has to be reachable
// without an object.
std::vector<int>& DeviceEvents()
{
    static std::vector<int> s_Events;
    return s_Events;
}

void RecordDeviceEvent(int eventType)
{
    DeviceEvents().push_back(eventType);
}

// Plug-ins and the engine's listeners hear the device come up, with its renderer, and go away.
TEST_F(DisplayPixelsTest, TheDeviceTellsItsListenersWhenItStartsAndEnds)
{
    // The log outlives the test, so entries from an earlier run in the same process are dropped.
    // Registering before the launch matters too, as the first event is sent while the device
    // starts.
    DeviceEvents().clear();
    GlobalCallbacks::Get().gfxDeviceEvent.Register(&RecordDeviceEvent);
    LaunchAndStart();
    EXPECT_EQ(DeviceEvents(), std::vector<int>{kGfxDeviceEventInitialize});
    EXPECT_EQ(s_OrvaneGraphicsRenderer, static_cast<int>(kGfxRendererOpenGLES3x));
    // Takes the device down by hand to observe its shutdown event. TearDown then finds no device
    // and skips its own steps.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    device.reset();
    EXPECT_EQ(DeviceEvents(), (std::vector<int>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}));
    // The listener would otherwise go on recording the devices of later tests.
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&RecordDeviceEvent);
}

// The width and height a PNG file's header gives, or {-1, -1} when the file is none; the file
// is removed.
std::pair<int, int> TakePNGSize(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {-1, -1};
    // A PNG begins with an 8-byte signature, then a 4-byte length and the 4-byte type of the first
    // chunk. The width therefore starts at byte 16 and the height at 20, and 24 bytes hold both.
    uint8_t header[24] = {};
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // Removed before the content is judged, so a broken file cannot remain and be taken for a
    // later test's output.
    std::remove(path.c_str());
    // The comparison starts at the second byte because the first one of the signature is not a
    // letter.
    if (read != sizeof header || std::memcmp(header + 1, "PNG", 3) != 0)
        return {-1, -1};
    // PNG stores numbers with the highest byte first: 0, 0, 0, 120 gives 120, and 0, 0, 1, 44
    // gives 256 + 44 = 300.
    const auto be32 = [&](int at)
    { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
    return {be32(16), be32(20)};
}

TEST_F(DisplayPixelsTest, TheScreenshotIsAPNGOfTheSystemSize)
{
    LaunchAndStart();
    Frames(1);
    const std::string path = ::testing::TempDir() + "display-shot.png";
    ASSERT_TRUE(controller->WriteMainDisplayScreenshot(path));
    EXPECT_EQ(TakePNGSize(path), std::make_pair(120, 200));
}

// A run whose scripts quit ends without the terminate event: its last frame's screenshot is
// taken at the quit, while the engine's pixels are still there.
TEST_F(DisplayPixelsTest, AScriptQuitTakesTheLastFramesScreenshot)
{
    const std::string path = ::testing::TempDir() + "quit-shot.png";
    // A file left by an earlier run would satisfy the size check even if no screenshot were taken.
    std::remove(path.c_str());
    controller->SetScreenshotPath(path);
    LaunchAndStart();
    // Replaced after the launch, so no frame run during the launch can ask to quit. The request
    // comes after the present, when the frame's pixels are complete.
    engine.onFrame = [this]
    {
        GetGfxDevice().Clear(kGfxClearAll, kClear, 1.0f, 0);
        GetGfxDevice().PresentFrame();
        engine.quitRequested = true;
    };
    Frames(1);
    ASSERT_TRUE(RunLoop::Main().IsStopped());
    // No failure and nothing left untaken together mean that the screenshot was handled at the
    // quit and is not still waiting for a later event.
    EXPECT_FALSE(controller->ScreenshotFailed());
    EXPECT_TRUE(controller->UntakenScreenshots().empty());
    EXPECT_EQ(TakePNGSize(path), std::make_pair(120, 200));
}

// The window pass (a private X server): the frames also reach an SDL window.
TEST_F(DisplayPixelsTest, WindowShowsThePresentedFrames)
{
    // With the value 1, a missing window is a failure. Otherwise the test skips, and the offscreen
    // driver is chosen only if the environment names none, because setenv is told not to
    // overwrite.
    const char* required = std::getenv("ORVANE_REQUIRE_WINDOW");
    // Outside the window pass SDL's offscreen driver stands in for a display.
    if (!(required && *required == '1'))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const struct
    {
        const char* name;
        int samples, renderW, renderH;
    } cases[] = {{"system size", 0, -1, -1}, {"MSAA 4", 4, -1, -1}, {"a smaller size", 0, 60, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (IsSkipped())
            return;
        // TearDown turns windows off, so they are enabled again in each round, after SetUp and
        // before the launch that makes the layer.
        GlesLayer::EnableWindows(true);
        engine.qualityExists = c.samples > 0;
        engine.qualitySamples = c.samples;
        if (c.renderW > 0)
            screen.RequestResolution(c.renderW, c.renderH, true, -1);
        LaunchAndStart();
        GlesLayer* layer = DisplayManager::Instance().MainDisplay()->Layer();
        ASSERT_NE(layer, nullptr);
        if (!layer->HasWindow())
        {
            if (required && *required == '1')
                FAIL() << "no window under the window pass";
            GTEST_SKIP() << "no window here";
        }
        Frames(2);
        EXPECT_GE(layer->PresentCount(), 2);
        // Two points near opposite corners of the 120 x 200 window, so a picture that fills only
        // part of it is noticed. Alpha is not compared.
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{110, 190}})
        {
            uint8_t pixel[4] = {};
            ASSERT_TRUE(layer->ReadWindowPixel(x, y, pixel));
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(pixel[channel], kClearBytes[channel], 1) << x << "," << y << " channel " << channel;
        }
        EXPECT_EQ(WrongPixels(), 0);
    }
}
} // namespace
} // namespace ShellTesting

#include "Classes/Orvane/CVTextureCache.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace ShellTesting
{
namespace
{
// Pixel i holds blue v, green v + 1 and red v + 2, with v = seed + 7i cut to a byte. With seed 10
// pixel 1 is 17, 18, 19, 255. The channels differ within a pixel and neighbours differ too, so
// swapped channels or rows show up.
CVPixelBuffer Frame(int width, int height, uint8_t seed)
{
    CVPixelBuffer frame;
    frame.width = width;
    frame.height = height;
    for (int i = 0; i < width * height; ++i)
    {
        const uint8_t v = static_cast<uint8_t>(seed + i * 7);
        frame.bgra.insert(frame.bgra.end(), {v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2), 255});
    }
    return frame;
}

// The texture's level 0 as RGBA, row 0 first.
std::vector<uint8_t> ReadTexture(ApiGLES& gl, uint32_t texture, int width, int height)
{
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Rows are then packed without padding, whatever alignment was set before, to match the size
    // of the vector.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // The calls above changed the framebuffer binding and the pack alignment without going through
    // the device, so it is told that the state it knew may no longer hold.
    OrvaneGLESStateChangedOutside();
    return pixels;
}

TEST_F(DisplayPixelsTest, VideoFramesBecomeBGRATexturesWithoutAFlip)
{
    LaunchAndStart();
    ApiGLES& gl = device->GetApi();
    // A texture that stands for the caller's own. It stays bound across the sampling, so the check
    // below can tell whether the sampler restored it.
    GLuint bound = 0;
    gl.glGenTextures(1, &bound);
    gl.glBindTexture(GL_TEXTURE_2D, bound);

    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    const CVPixelBuffer first = Frame(4, 2, 10);
    int w = 0, h = 0;
    const uint32_t texture = CMVideoSampling_SampleBuffer(&sampling, &first, &w, &h);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(CVTextureCacheFlushCount(sampling.cvTextureCache), 0) << "the first frame releases nothing";
    // Rows go in top-down: texel row 0 is the picture's top, which the cache reports as flipped.
    EXPECT_TRUE(IsCVTextureFlipped(sampling.cvTextureCacheTexture));
    GLint binding = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), bound) << "the caller's 2D texture is bound again";

    gl.glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    // Put back after the parameter queries, which needed the video texture bound.
    gl.glBindTexture(GL_TEXTURE_2D, bound);

    // The frame stores blue first and the texture is read as RGBA, so red comes from byte 2 and
    // blue from byte 0: pixel 1, stored as 17, 18, 19, must read 19, 18, 17. Matching index for
    // index also shows that the rows kept their order.
    const std::vector<uint8_t> rgba = ReadTexture(gl, texture, 4, 2);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(rgba[i * 4 + 0], first.bgra[i * 4 + 2]) << "red of pixel " << i;
        EXPECT_EQ(rgba[i * 4 + 1], first.bgra[i * 4 + 1]) << "green of pixel " << i;
        EXPECT_EQ(rgba[i * 4 + 2], first.bgra[i * 4 + 0]) << "blue of pixel " << i;
    }

    // A frame of another size: the previous texture goes, the cache is flushed once.
    const CVPixelBuffer second = Frame(2, 3, 90);
    const uint32_t next = CMVideoSampling_SampleBuffer(&sampling, &second, &w, &h);
    ASSERT_NE(next, 0u);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(CVTextureCacheFlushCount(sampling.cvTextureCache), 1);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), next);
    // The first byte read is the red of pixel 0, here 90 + 2 = 92.
    EXPECT_EQ(ReadTexture(gl, next, 2, 3)[0], second.bgra[2]);

    // The same size again: the frame goes into the same texture, nothing is released.
    const CVPixelBuffer third = Frame(2, 3, 150);
    // Getting the same texture name back is not enough, as it could still hold the old picture.
    // The red value has to move from 92 to 152.
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &third, &w, &h), next);
    EXPECT_EQ(CVTextureCacheFlushCount(sampling.cvTextureCache), 1);
    EXPECT_EQ(ReadTexture(gl, next, 2, 3)[0], third.bgra[2]);

    // A readable render target is rendered into the usual way up: not flipped.
    CVPixelBuffer* pixels = nullptr;
    CVTextureCacheTexture* target = CreateReadableRTFromCVTextureCache(sampling.cvTextureCache, 4, 4, &pixels);
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(IsCVTextureFlipped(target));
    // The texture and the pixel buffer come from one call but are released separately, the texture
    // first.
    ReleaseCVTextureCacheTexture(target);
    ReleasePixelBuffer(pixels);

    // Both fields must be null afterwards, so that the sampler keeps no pointer to what was
    // released.
    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    gl.glDeleteTextures(1, &bound);
}

TEST_F(DisplayPixelsTest, AFrameOfTheWrongSizeGivesNoTexture)
{
    LaunchAndStart();
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    CVPixelBuffer frame = Frame(4, 4, 0);
    // A 4 x 4 picture needs 4 x 4 x 4 = 64 bytes, so 20 do not even fill two rows of 16.
    frame.bgra.resize(20); // shorter than 4 x 4 pixels
    int w = 0, h = 0;
    // The error is expected: capturing the output keeps it out of the test log and lets its text
    // be checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &frame, &w, &h), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error at CVOpenGLESTextureCacheCreateTextureFromImage"),
              std::string::npos);
    // Views of a source's pixels whose rows do not hold the claimed picture are refused too.
    const std::vector<uint8_t> bytes(4 * 20, 0x40);
    struct Case
    {
        int rowBytes;
        size_t available;
    };
    // A row of 4 pixels takes 16 bytes. A stride of 18 is long enough but is no multiple of the
    // 4-byte pixel, and 12 is too short. A stride of 20 fits, but the last row needs 3 x 20 + 16 =
    // 76 bytes and only 75 are offered.
    for (const Case& c : {Case{18, bytes.size()}, Case{12, bytes.size()}, Case{20, 20 * 3 + 15}})
    {
        CVPixelBuffer view;
        view.width = 4;
        view.height = 4;
        view.external = bytes.data();
        view.externalBytes = c.available;
        view.bytesPerRow = c.rowBytes;
        testing::internal::CaptureStdout();
        EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &view, &w, &h), 0u) << c.rowBytes << " " << c.available;
        testing::internal::GetCapturedStdout();
    }
    CMVideoSampling_Uninitialize(&sampling);
}

TEST_F(ShellTest, WithoutAGLESDeviceTheSamplerHasNoCache)
{
    CMVideoSampling sampling;
    testing::internal::CaptureStdout();
    CMVideoSampling_Initialize(&sampling);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error at CVOpenGLESTextureCacheCreate:"), std::string::npos);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    const CVPixelBuffer frame = Frame(2, 2, 0);
    int w = 0, h = 0;
    // Sampling without a cache must give texture 0 instead of failing, so a caller has only the
    // texture name to check.
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &frame, &w, &h), 0u);
    CMVideoSampling_Uninitialize(&sampling); // a sampler that never sampled releases only the cache
}
} // namespace
} // namespace ShellTesting

namespace ShellTesting
{
namespace
{
TEST_F(DisplayPixelsTest, ASecondaryScreenRendersInItsOwnContextAndLeavesTheMainOneCurrent)
{
    LaunchAndStart();
    GlesContext* mainContext = DisplayManager::Instance().MainDisplay()->Context();
    ASSERT_NE(mainContext, nullptr);
    Screen* secondary = Screen::Connect({64, 48}, 1);
    int w = 0, h = 0;
    OrvaneDisplayManager_DisplaySystemResolution(secondary, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // The system resolution was queried above, and from here on the secondary display is expected
    // to have a surface and a context of its own.
    DisplayConnection* display = DisplayManager::Instance().Display(secondary);
    ASSERT_NE(display->SurfaceGLES(), nullptr);
    EXPECT_NE(display->SurfaceGLES()->systemFramebuffer, 0u);
    ASSERT_NE(display->Context(), nullptr);
    EXPECT_NE(display->Context(), mainContext);
    // Contexts in one share group see the same textures, though each keeps its own current state.
    EXPECT_TRUE(display->Context()->SharesGroupWith(*mainContext));
    // Building the second surface must not leave its context current, or the engine's next GL
    // calls would go to the wrong display.
    EXPECT_EQ(GlesContext::Current(), mainContext);
    // Both displays present each frame; the main one's pixels stay right.
    Frames(2);
    EXPECT_EQ(display->PresentCount(), 2);
    EXPECT_EQ(GlesContext::Current(), mainContext);
    EXPECT_EQ(WrongPixels(), 0);
    Screen::Disconnect(secondary);
    // Removing the display must neither leave its context current nor disturb the main one, so one
    // more frame is drawn and compared.
    EXPECT_EQ(OrvaneDisplayManager_DisplayCount(), 1u);
    EXPECT_EQ(GlesContext::Current(), mainContext);
    Frames(1);
    EXPECT_EQ(WrongPixels(), 0);
}

TEST_F(DisplayPixelsTest, AnIncompleteFramebufferLeavesTheDisplayWithoutASurface)
{
    // Beyond any texture size GL takes: the offscreen target gets no storage.
    screen.RequestResolution(100000, 100, true, -1);
    // Capturing starts before the launch because the surface, and with it the error message, is
    // made during it.
    testing::internal::CaptureStdout();
    LaunchAndStart();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("incomplete"), std::string::npos) << output;
    EXPECT_EQ(DisplayManager::Instance().MainDisplay()->Surface(), nullptr);
    // The engine-side back buffer must be null as well, so that nothing refers to a surface that
    // was given up.
    EXPECT_EQ(OrvaneBackbufferColor(), nullptr);
    Frames(2); // frames go on without a surface
    EXPECT_EQ(DisplayManager::Instance().MainDisplay()->Surface(), nullptr) << "not rebuilt at every tick";
}
} // namespace
} // namespace ShellTesting

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"

namespace ShellTesting
{
namespace
{
TEST_F(DisplayPixelsTest, TheBackBufferBlitSamplesTheOffscreenTextureThroughTheBlitTexture)
{
    // Makes the fixture's own screen manager the global one for this test. It is a member that
    // ends with the test, so the pointer has to be cleared again at the end.
    SetScreenManager(&screen);
    screen.RequestResolution(60, 100, true, -1);
    LaunchAndStart();
    Frames(1);
    const OrvaneDisplaySurfaceGLES* s = Main();
    ASSERT_NE(s, nullptr);
    LowerResBlitTexture* blit = screen.GetBlitTexture();
    // The blit texture describes the 60 x 100 offscreen target, not the 120 x 200 screen it is
    // stretched over.
    EXPECT_EQ(blit->GetDataWidth(), 60);
    EXPECT_EQ(blit->GetDataHeight(), 100);
    // The map hands back the native record behind the engine's texture ID. It must name the
    // surface's own colour texture, which shows that the blit samples the target directly and not
    // a copy.
    const auto* record = reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(blit->GetTextureID()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, s->targetColorRT);
    EXPECT_EQ(WrongPixels(), 0);
    SetScreenManager(nullptr);
}
} // namespace
} // namespace ShellTesting

namespace
{
TEST(EAGLContextScope, SetsOnlyADifferentContextAndRestoresOnlyThen)
{
    std::unique_ptr<GlesContext> a = GlesContext::Create(3);
    if (!a)
        GTEST_SKIP() << "no OpenGL ES 3 context on this host";
    // Made with the first context as its share partner, to have a second one that can really be
    // made current.
    std::unique_ptr<GlesContext> b = GlesContext::Create(3, a.get());
    ASSERT_NE(b, nullptr);
    GlesContext::SetCurrent(a.get());
    {
        // This context is already current, so the scope changes nothing and has nothing to undo.
        // The switch inside it therefore survives its end.
        EAGLContextSetCurrentAutoRestore same(a.get());
        EXPECT_EQ(GlesContext::Current(), a.get());
        // Switched inside the scope by someone else: an equal scope does not put `a` back.
        GlesContext::SetCurrent(b.get());
    }
    EXPECT_EQ(GlesContext::Current(), b.get());
    GlesContext::SetCurrent(a.get());
    {
        // Here the scope does switch, so its destructor brings back the context that was current
        // when it began.
        EAGLContextSetCurrentAutoRestore other(b.get());
        EXPECT_EQ(GlesContext::Current(), b.get());
    }
    EXPECT_EQ(GlesContext::Current(), a.get());
    // The surface carries a context that differs from the current one, so only its API value can
    // be what makes the scope do nothing.
    OrvaneDisplaySurfaceGLES metal;
    metal.api = apiMetal;
    metal.context = b.get();
    {
        EAGLContextSetCurrentAutoRestore none(&metal);
        EXPECT_EQ(GlesContext::Current(), a.get()) << "a Metal surface changes nothing";
    }
    EXPECT_EQ(GlesContext::Current(), a.get());
    // Both contexts are destroyed when the test returns, so neither may still be current by then.
    GlesContext::SetCurrent(nullptr);
}
} // namespace

namespace ShellTesting
{
namespace
{
TEST_F(DisplayPixelsTest, OpenGLES2RendersStraightAndThroughTheBlit)
{
    // A width of -1 draws straight into the system framebuffer, and 60 goes through the offscreen
    // target.
    for (int renderW : {-1, 60})
    {
        SCOPED_TRACE(renderW);
        TearDown();
        SetUp();
        if (IsSkipped())
            return;
        // SetUp has just chosen the ES 3 device, so the ES 2 one has to replace it before the
        // launch.
        UseDevice(8, kGfxRendererOpenGLES20);
        if (renderW > 0)
            screen.RequestResolution(renderW, 100, true, -1);
        LaunchAndStart();
        ASSERT_NE(Main(), nullptr);
        EXPECT_EQ(Main()->api, 2);
        EXPECT_EQ(Main()->targetFramebuffer != 0, renderW > 0);
        Frames(1);
        EXPECT_EQ(WrongPixels(), 0);
    }
}

// A shown web view is painted over the presented frame, under its insets and the right way up
// (the framebuffer counts rows from the bottom), so the screenshot holds it too; hidden, the
// frame is the engine's alone. OpenGL ES 2 cannot blit between framebuffers: its frame stays.
TEST_F(DisplayPixelsTest, AShownWebViewIsPaintedOverTheFrameUnderItsInsets)
{
    struct Case
    {
        const char* name;
        int api;
        GfxDeviceRenderer renderer;
        int renderW;
        // False for the renderer whose frame must stay the engine's even while the view is shown.
        bool painted;
    };
    const Case cases[] = {
        {"OpenGL ES 3", 11, kGfxRendererOpenGLES3x, -1, true},
        {"OpenGL ES 3 through the offscreen target", 11, kGfxRendererOpenGLES3x, 60, true},
        {"OpenGL ES 2", 8, kGfxRendererOpenGLES20, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (IsSkipped())
            return;
        // The overlay's state lies outside the fixture and TearDown does not reset it, so it is
        // cleared in each round.
        WebView::ResetOverlayForTests();
        UseDevice(c.api, c.renderer);
        if (c.renderW > 0)
            screen.RequestResolution(c.renderW, 100, true, -1);
        LaunchAndStart();
        OrvaneDisplaySurfaceGLES* s = Main();
        ASSERT_NE(s, nullptr);
        // Lives for one round and is gone before the next round's TearDown. Its events do not
        // matter here, so the listener is empty.
        WebView::WebViewStandIn view([](const WebView::WebViewEvent&) {});
        view.SetInsets({10, 5, 0, 0}); // points: 20 and 10 pixels at scale 2
        view.Show();
        Frames(1);
        const std::string shot = ::testing::TempDir() + "webview-over-frame.png";
        ASSERT_TRUE(controller->WriteMainDisplayScreenshot(shot));
        // Pixels that are not the page below and right of the insets, or the clear elsewhere.
        const auto misplaced = [&](int insetTop, int insetLeft)
        {
            std::vector<uint8_t> pixels(size_t(s->systemWidth) * s->systemHeight * 4);
            if (!ReadSystemFramebufferGLES(s, pixels.data()))
                return -1;
            int wrong = 0;
            for (int top = 0; top < int(s->systemHeight); ++top)
                for (int x = 0; x < int(s->systemWidth); ++x)
                {
                    // `top` counts from the top of the picture, while the framebuffer's rows start
                    // at the bottom: top 0 is row 199 and top 199 is row 0.
                    const uint8_t* p = &pixels[(size_t(s->systemHeight - 1 - top) * s->systemWidth + size_t(x)) * 4];
                    // With insets of 20 and 10 the pixel at top 20, x 10 must be white, while
                    // those at top 19 or x 9 must show the clear colour. When nothing is painted
                    // the clear colour is wanted everywhere, so one count serves all three cases.
                    const bool page = c.painted && top >= insetTop && x >= insetLeft;
                    const uint8_t white[4] = {255, 255, 255, 255};
                    const uint8_t* want = page ? white : kClearBytes;
                    for (int k = 0; k < 3; ++k)
                        if (std::abs(p[k] - want[k]) > 1)
                        {
                            ++wrong;
                            break;
                        }
                }
            return wrong;
        };
        EXPECT_EQ(misplaced(20, 10), 0);
        // A new frame for the view is a new painting: the kept picture is not shown again.
        view.SetInsets({30, 0, 0, 0});
        Frames(1);
        // The top inset is now 30 points, or 60 pixels. Rows 20 to 59, white before, must show the
        // clear colour again, and the ten columns at the left now belong to the page.
        EXPECT_EQ(misplaced(60, 0), 0);
        view.Hide();
        Frames(1);
        EXPECT_EQ(WrongPixels(), 0) << "hidden, the frame is the engine's";
    }
    WebView::ResetOverlayForTests();
}
} // namespace
} // namespace ShellTesting

namespace ShellTesting
{
namespace
{
TEST_F(DisplayPixelsTest, RegisteredFramebuffersFollowTheirSurfaces)
{
    LaunchAndStart();
    // The first two values are the width and the height, which the update in place below changes
    // to 32 and 4.
    const RenderSurfaceDesc desc{16, 8, 1, 1, 1};
    RenderSurfaceBase* color = device->CreateExternalSurface(nullptr, true, 0, 0, 0, desc);
    RenderSurfaceBase* depth = device->CreateDummySurface(nullptr, false, desc);
    EXPECT_TRUE(color->dummy);
    // 0 means that no framebuffer is registered for the pair.
    EXPECT_EQ(device->FramebufferFor(color, depth), 0u);
    device->RegisterExternalFBO(color, depth, 5);
    device->RegisterExternalFBO(color, depth, 7);
    // The second registration replaces the first instead of standing beside it, so the lookup
    // gives 7 and not 5.
    EXPECT_EQ(device->FramebufferFor(color, depth), 7u) << "a pair has one framebuffer";
    // The colour and the depth surface form the key together, so the same colour without a depth
    // surface finds nothing.
    EXPECT_EQ(device->FramebufferFor(color, nullptr), 0u);
    // Updated in place: the same record, a new size.
    EXPECT_EQ(device->CreateDummySurface(color, true, {32, 4, 1, 1, 1}), color);
    EXPECT_EQ(color->width, 32);
    // Marks the colour surface as the back buffer, so that releasing it below also covers a
    // surface the device still uses as its default.
    device->UpdateDefaultFramebuffer(color, depth, 7);
    EXPECT_TRUE(color->backBuffer);
    // Keeps the address for comparison only. After the release it must not be followed.
    const RenderSurfaceBase* forgotten = color;
    device->DeallocRenderSurface(color);
    // The entry must go with its surface, or a new surface at the same address would inherit
    // framebuffer 7.
    EXPECT_EQ(device->FramebufferFor(forgotten, depth), 0u);
    // The back buffer kept a description only; the context's own default takes over.
    EXPECT_NE(device->GetDefaultColorSurface(), forgotten);
    EXPECT_NE(device->GetDefaultColorSurface()->width, 32);
    device->DeallocRenderSurface(depth);
}
} // namespace
} // namespace ShellTesting
