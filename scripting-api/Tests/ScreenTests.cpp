/*
 * Checks what scripts get from the screen, cursor, display and system information calls, using a
 * fake phone screen manager and a null graphics device. The fixture installs its own screen
 * manager globally; calls on Screen reach it, and the tests read back the requests it recorded.
 * Some tests take the other routes into the same code: natives looked up by name, the player
 * engine, and a method invoked through the runtime. The screen manager, display list, graphics
 * device and capabilities are shared by the whole process, so whatever a test changes has to be
 * put back.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Display.h"
#include "scripting-api/Screen.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Cursor;
using OrvaneEngine::Display;
using OrvaneEngine::Screen;
using OrvaneEngine::SystemInfo;

// The phone's screen manager as far as Screen reads it: the idle timer (-1 while disabled,
// else 15) and the requests recorded.
class FakePhoneScreenManager : public RecordingScreenManager
{
public:
    // Only one bit is kept, so the timeout that was set is not what reads back: after 30 the
    // answer is 15, and after -1 it is -1.
    int GetScreenTimeout() const override { return m_IdleTimerDisabled ? -1 : 15; }
    void SetScreenTimeout(int timeout) override { m_IdleTimerDisabled = timeout == -1; }
    void RequestResolution(int w, int h, bool fullScreen, int rate) override
    {
        // A request for 640 by 960 in full screen without a rate is recorded as "640x960 full 0".
        // The call then goes on to the base class, so its own handling of requests still takes
        // place.
        requests.push_back(std::to_string(w) + "x" + std::to_string(h) + (fullScreen ? " full " : " window ") +
                           std::to_string(rate));
        RecordingScreenManager::RequestResolution(w, h, fullScreen, rate);
    }
    std::vector<std::string> requests;

private:
    bool m_IdleTimerDisabled = false;
};

class ScreenTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Screen.width = 750;
        m_Screen.height = 1334;
        m_Screen.refreshRate = 30;
        // The global pointer refers to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        // Some tests replace the static display list, which would otherwise carry over into the
        // next test.
        Display::ResetForTests();
        ScriptingApiTest::TearDown();
    }
    FakePhoneScreenManager m_Screen;
};

TEST_F(ScreenTest, SizesAndResolutions)
{
    EXPECT_EQ(Screen::get_width(), 750);
    EXPECT_EQ(Screen::get_height(), 1334);
    const OrvaneEngine::Resolution current = Screen::get_currentResolution();
    EXPECT_EQ(current.get_width(), 750);
    // The screen manager was given a rate of 30, so the 60 reported here is not that field passed
    // through.
    EXPECT_EQ(current.get_refreshRate(), 60);
    EXPECT_EQ(current.ToString(), "750 x 1334 @ 60Hz");
    EXPECT_TRUE(Screen::get_resolutions().empty());
    Screen::SetResolution(640, 960, true);
    EXPECT_EQ(m_Screen.requests, std::vector<std::string>{"640x960 full 0"});
}

TEST_F(ScreenTest, SleepTimeout)
{
    struct Case
    {
        int set, read;
    };
    // The sequence starts and ends with -1 to show that the timer can be disabled again after it
    // was enabled. Both 0 and 30 merely enable it and read back as 15.
    for (const Case c : {Case{-1, -1}, Case{0, 15}, Case{30, 15}, Case{-1, -1}})
    {
        Screen::set_sleepTimeout(c.set);
        EXPECT_EQ(Screen::get_sleepTimeout(), c.read) << c.set;
    }
}

TEST_F(ScreenTest, FullScreenRequestsOnlyAChange)
{
    Screen::set_fullScreen(false);
    // Asking for the state already in force makes no request, which leaves the value at -1.
    EXPECT_EQ(m_Screen.GetRequestedFullscreen(), -1);
    Screen::set_fullScreen(true);
    EXPECT_EQ(m_Screen.GetRequestedFullscreen(), 1);
    // Measured against the pending request, not the current state.
    Screen::set_fullScreen(false);
    EXPECT_EQ(m_Screen.GetRequestedFullscreen(), 0);
}

TEST_F(ScreenTest, OrientationAndAutorotation)
{
    Screen::set_orientation(5);
    // The setter only places a request. The getter on the next line reports the orientation the
    // screen really has, so it still says portrait.
    EXPECT_EQ(m_Screen.GetRequestedOrientation(), kAutoRotation);
    EXPECT_EQ(Screen::get_orientation(), kPortrait);
    Screen::set_autorotateToLandscapeLeft(true);
    Screen::set_autorotateToPortraitUpsideDown(true);
    // Each setter changes its own bit, so the second call keeps what the first one enabled, and
    // clearing one direction below leaves the other set.
    EXPECT_EQ(m_Screen.GetEnabledOrientations(), kAutorotateToLandscapeLeft | kAutorotateToPortraitUpsideDown);
    EXPECT_TRUE(Screen::get_autorotateToLandscapeLeft());
    EXPECT_FALSE(Screen::get_autorotateToPortrait());
    Screen::set_autorotateToLandscapeLeft(false);
    EXPECT_FALSE(Screen::get_autorotateToLandscapeLeft());
    EXPECT_TRUE(Screen::get_autorotateToPortraitUpsideDown());
}

TEST_F(ScreenTest, TheCursorIsInertButLockCursorStillAsksInOrder)
{
    Screen::set_lockCursor(true);
    Screen::set_lockCursor(false);
    // The order matters: the cursor is hidden before it is locked, and unlocked before it is shown
    // again.
    const std::vector<std::string> expected = {"screen SetShowCursor 0", "screen SetLockCursor 1",
                                               "screen SetLockCursor 0", "screen SetShowCursor 1"};
    EXPECT_EQ(m_Screen.Calls(), expected);
    // The Cursor class does not follow these calls; it keeps answering visible and unlocked.
    EXPECT_TRUE(Cursor::get_visible());
    EXPECT_EQ(Cursor::get_lockState(), 0);
}

TEST_F(ScreenTest, TheOneDisplayIsTheScreen)
{
    ASSERT_EQ(Display::displays().size(), 1u);
    Display& main = Display::get_main();
    EXPECT_EQ(main.get_systemWidth(), 750);
    EXPECT_EQ(main.get_renderingWidth(), main.get_systemWidth());
    EXPECT_EQ(main.get_renderingHeight(), 1334);
    const OrvaneEngine::Vector3 at = Display::RelativeMouseAt(OrvaneEngine::Vector3(100.7f, 50.2f, 0.0f));
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);

    // A lambda without captures is passed as the callback, so the counter has to be static to be
    // reachable from it. It is zeroed by hand because a static keeps its value if the test is
    // repeated in one process.
    static int s_Fired = 0;
    s_Fired = 0;
    Display::add_onDisplaysUpdated([](void*) { ++s_Fired; }, nullptr);
    const intptr_t handles[] = {7, 9};
    Display::RecreateDisplayList(handles);
    Display::FireDisplaysUpdated();
    // Exactly one: replacing the list does not raise the event by itself, only the explicit call
    // does.
    EXPECT_EQ(s_Fired, 1);
    ASSERT_EQ(Display::displays().size(), 2u);
    // The first handle in the list becomes the main display. It is fetched anew because the
    // reference above was taken before the list was replaced.
    EXPECT_EQ(Display::get_main().m_NativeDisplay, 7);
}

TEST_F(ScreenTest, TheEngineReplacesTheDisplayListThroughTheScriptMethod)
{
    GetRealPlayerEngine().RecreateDisplayList({11, 13});
    ASSERT_EQ(Display::displays().size(), 2u);
    EXPECT_EQ(Display::get_main().m_NativeDisplay, 11);
    EXPECT_EQ(Display::displays()[1]->m_NativeDisplay, 13);

    // No screen at all still leaves a main display.
    GetRealPlayerEngine().RecreateDisplayList({});
    // An empty list from the engine becomes one display with handle 0, so get_main has something
    // to return.
    ASSERT_EQ(Display::displays().size(), 1u);
    EXPECT_EQ(Display::get_main().m_NativeDisplay, 0);

    // An array that does not hold handles is refused and the list stays.
    GetRealPlayerEngine().RecreateDisplayList({5});
    // Capturing starts after the valid replacement, so the two messages counted below belong to
    // the two refused arrays.
    CapturedLog log;
    Display::RecreateDisplayList(
        scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "Byte"), 1, 8));
    // The cast picks the overload that takes a script array; a bare nullptr would not say which
    // one is meant.
    Display::RecreateDisplayList(static_cast<MonoArray*>(nullptr));
    EXPECT_EQ(log.Count("expects an array of native display handles"), 2u);
    ASSERT_EQ(Display::displays().size(), 1u);
    // Handle 5 from the last accepted list is still there, so a refusal happens before the list is
    // touched.
    EXPECT_EQ(Display::get_main().m_NativeDisplay, 5);
}

TEST_F(ScreenTest, ScriptsReachTheDisplayCursorAndSystemCallsByName)
{
    for (const char* name :
         {"OrvaneEngine.Screen::set_autorotateToLandscapeRight", "OrvaneEngine.Cursor::INTERNAL_CALL_SetCursor",
          "OrvaneEngine.Cursor::get_lockState", "OrvaneEngine.Display::GetRenderingBuffersImpl",
          "OrvaneEngine.Display::SetParamsImpl", "OrvaneEngine.Display::RelativeMouseAtImpl",
          "OrvaneEngine.SystemInfo::get_supportsGyroscope", "OrvaneEngine.SystemInfo::get_maxTextureSize"})
        EXPECT_NE(mono_orvane_lookup_internal_call(name), nullptr) << name;
    using Extent = void (*)(intptr_t, int*, int*);
    // The lookup returns a pointer to const, and reinterpret_cast cannot remove const, hence the
    // inner cast.
    auto extent = reinterpret_cast<Extent>(
        const_cast<void*>(mono_orvane_lookup_internal_call("OrvaneEngine.Display::GetSystemExtImpl")));
    ASSERT_NE(extent, nullptr);
    int width = 0, height = 0;
    // The size comes back through the two out parameters, which start at 0 so that an untouched
    // value would fail the checks.
    extent(0, &width, &height);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
    // No display surfaces yet: both buffers are empty, and neither names a render texture.
    const OrvaneEngine::RenderBuffer color = Display::get_main().get_colorBuffer();
    const OrvaneEngine::RenderBuffer depth = Display::get_main().get_depthBuffer();
    EXPECT_TRUE(color.IsEmpty());
    EXPECT_TRUE(depth.IsEmpty());
    EXPECT_EQ(color.m_RenderTextureInstanceID, 0);

    // The engine raises the event through the class's method.
    static int s_Fired = 0;
    s_Fired = 0;
    Display::add_onDisplaysUpdated([](void*) { ++s_Fired; }, nullptr);
    MonoClass* display =
        mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "Display");
    ASSERT_NE(display, nullptr);
    MonoMethod* fire = nullptr;
    void* iterator = nullptr;
    // The iterator starts as null and is advanced by the runtime on each call, until a null method
    // ends the loop.
    while (MonoMethod* method = mono_class_get_methods(display, &iterator))
        if (std::string(mono_method_get_name(method)) == "FireDisplaysUpdated")
            fire = method;
    ASSERT_NE(fire, nullptr);
    MonoException* exception = nullptr;
    // The method is static and takes nothing, so both the instance and the arguments are null. An
    // exception thrown inside would be handed back through the last parameter, which is why it is
    // checked before the counter.
    mono_runtime_invoke(fire, nullptr, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(s_Fired, 1);
}

TEST_F(ScreenTest, SystemInfoOnTheNullDevice)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    // The capabilities are global and outlive a device change, so they are reset once the null
    // device is in place and before anything reads them.
    ResetGraphicsCapsForTests();
    EXPECT_EQ(SystemInfo::get_graphicsDeviceType(), kGfxRendererNull);
    EXPECT_EQ(SystemInfo::get_maxTextureSize(), GetGraphicsCaps().maxTextureSize);
    EXPECT_EQ(SystemInfo::get_graphicsShaderLevel(), 20);
    EXPECT_EQ(SystemInfo::get_graphicsMemorySize(), 16);
    EXPECT_FALSE(SystemInfo::get_supportsRenderTextures());
    EXPECT_EQ(SystemInfo::get_supportedRenderTargetCount(), 0);
    EXPECT_FALSE(SystemInfo::get_supportsShadows());
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(0)); // without render textures
    EXPECT_TRUE(SystemInfo::SupportsTextureFormat(1));
    EXPECT_EQ(SystemInfo::get_graphicsPixelFillrate(), -1);
    EXPECT_EQ(SystemInfo::get_deviceType(), 1);

    // Texts reach scripts as script strings.
    auto* deviceName = LookupInternalCall<MonoString*()>("OrvaneEngine.SystemInfo::get_graphicsDeviceName");
    auto* operatingSystem = LookupInternalCall<MonoString*()>("OrvaneEngine.SystemInfo::get_operatingSystem");
    ASSERT_TRUE(deviceName && operatingSystem);
    const ScriptRef<MonoString> name(deviceName());
    ASSERT_NE(name.Get(), nullptr);
    EXPECT_EQ(name->text, SystemInfo::get_graphicsDeviceName());
    const ScriptRef<MonoString> system(operatingSystem());
    ASSERT_NE(system.Get(), nullptr);
    EXPECT_EQ(system->text, SystemInfo::get_operatingSystem());
    EXPECT_FALSE(system->text.empty());

    // Switching on this one capability changes several answers from above: format 0 becomes
    // supported, shadows become available and the render target count goes from 0 to 1.
    GetGraphicsCaps().hasRenderToTexture = true;
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(0));
    EXPECT_TRUE(SystemInfo::get_supportsShadows());
    EXPECT_EQ(SystemInfo::get_supportedRenderTargetCount(), 1);

    const std::string renderFormat =
        "ArgumentException: Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    const std::string textureFormat =
        "ArgumentException: Failed SupportsTextureFormat; format is not a valid TextureFormat";
    // These calls probe the edges of the valid ranges. Render texture format 21 is still accepted,
    // shown by the empty exception text, and 22 is refused; for texture formats 0 and 62 are
    // refused, while 1 was accepted earlier.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { SystemInfo::SupportsRenderTextureFormat(22); }), renderFormat);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { SystemInfo::SupportsRenderTextureFormat(21); }), "");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { SystemInfo::SupportsTextureFormat(0); }), textureFormat);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { SystemInfo::SupportsTextureFormat(62); }), textureFormat);
    // Undoes the capability switched on by hand, then removes the device while the local object
    // still exists, so the global pointer does not outlast it.
    ResetGraphicsCapsForTests();
    SetGfxDevice(nullptr);
}
} // namespace
} // namespace ScriptingApiTesting
