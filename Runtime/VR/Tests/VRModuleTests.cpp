/*
 * Exercises the VR module from the outside: which device the settings ask for, what the devices
 * answer, how focus loss, device requests and scene loads act on the current device, and the
 * stereo matrices. The fixture resets the module's global state around a test and initializes it
 * again. Tests that steer focus or count hooks install a scripted device, while others let the
 * module create one. No player loop runs; the tests call VREarlyUpdate, VRLoadScene or the
 * registered callbacks directly and then look at the device and the pending requests.
 */
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VR/VRModule.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A stereo device whose focus the test steers and whose hooks it counts.
class ScriptedDevice : public VRDeviceStereo
{
public:
    // Read again at every query, so a test can flip it between two calls of VREarlyUpdate to lose
    // or regain focus.
    bool hasVRFocus = true;
    int focusLoops = 0;
    int renderScaleUpdates = 0;
    int posesInitialized = 0;
    int enteredPlayMode = 0;
    int exitedPlayMode = 0;
    bool GetApplicationHasVRFocus() override { return hasVRFocus; }
    // Goes back to the base's m_Enabled flag. The stereo device would ask the screen instead, and
    // SetEnabled(false) would then have no effect on GetActive.
    bool GetEnabled() override { return VRDevice::GetEnabled(); }
    // Counts instead of sleeping, so the focus tests do not wait 0.1 s per call.
    void VRFocusLoop() override { ++focusLoops; }
    // Counts and then forwards, because the base call sets m_InPlayMode, which the scene load
    // tests depend on.
    void EnterPlayMode() override
    {
        ++enteredPlayMode;
        VRDeviceStereo::EnterPlayMode();
    }
    void ExitPlayMode() override
    {
        ++exitedPlayMode;
        VRDeviceStereo::ExitPlayMode();
    }
    // Counts calls from outside only: entering and leaving play mode reset the poses through
    // OnInitializePoses and do not pass here.
    void InitializePoses() override { ++posesInitialized; }

protected:
    // Reached only when SetRenderScale accepts a change, so the count tells ignored changes from
    // applied ones.
    void OnRenderScaleUpdated() override { ++renderScaleUpdates; }
};

// Global because the pause callback is a plain function without a user pointer; SetUp zeroes it
// for the next test.
int s_Resumes = 0;
void CountResumes(bool paused)
{
    // The callback also reports pauses, with true; those are not counted.
    if (!paused)
        ++s_Resumes;
}

class VRModuleTest : public PlayerTesting::PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Keeps the stored preferences under the test's temporary folder, since a test here
        // deletes them all.
        UserDefaults::SetStandardPathForTests(m_Root.Path("prefs.plist"));
        // The settings test ends with -runNativeTests still set, and with that switch the
        // requested device is none whatever the settings say. Each test therefore starts with an
        // empty argument list.
        SetupArgv(0, nullptr);
        SetIVRDevice(nullptr);
        ResetVRModuleForTests();
        InitializeVRModule();
        s_Resumes = 0;
        // Registered last, after the counter is zeroed, so nothing that setup triggers is counted.
        GlobalCallbacks::Get().playerPause.Register(&CountResumes);
    }
    void TearDown() override
    {
        // Taken off before the rest is torn down, so resumes outside the test do not reach the
        // counter.
        GlobalCallbacks::Get().playerPause.Unregister(&CountResumes);
        ResetVRModuleForTests();
        PlayerFixture::TearDown();
    }
    // Makes a scripted device the current one and returns it for steering. The module owns it, so
    // the reference is valid only until the device is replaced or the module is reset.
    ScriptedDevice& InstallScripted()
    {
        auto device = std::make_unique<ScriptedDevice>();
        // Taken before the move, which leaves the local pointer empty.
        ScriptedDevice& made = *device;
        InstallVRDeviceForTests(std::move(device));
        return made;
    }
    TemporaryFolder m_Root;
};

TEST_F(VRModuleTest, TheRequestedDeviceFollowsTheSettings)
{
    struct Case
    {
        bool vrSupported;
        bool stereo3D;
        int stereoPreference; // -1: not set
        VRDeviceType expected;
    };
    // Stereo wins over VR support when both are on: {true, true, 1} starts as "oculus" and is then
    // overwritten with "stereo". A preference of 0 switches stereo off again, so {true, true, 0}
    // stays with Oculus and {false, true, 0} ends at none.
    const Case cases[] = {
        {false, false, -1, kVRDeviceNone}, {true, false, -1, kVRDeviceOculus}, {false, true, -1, kVRDeviceStereo},
        {true, true, 1, kVRDeviceStereo},  {false, true, 0, kVRDeviceNone},    {true, true, 0, kVRDeviceOculus},
    };
    for (const Case& c : cases)
    {
        playerSettings->SetVirtualRealitySupported(c.vrSupported);
        playerSettings->SetStereoscopic3D(c.stereo3D);
        // Clears what the previous case stored; otherwise a case with -1 could see an old value
        // instead of the default.
        PlayerPrefs::DeleteAll();
        // With -1 the key stays absent and the lookup falls back to 1, so stereo counts as wanted.
        if (c.stereoPreference >= 0)
            PlayerPrefs::SetInt("Screenmanager Stereo 3D", c.stereoPreference);
        EXPECT_EQ(VRDevice::DetermineWhichVRDeviceIsRequested(), c.expected)
            << c.vrSupported << c.stereo3D << c.stereoPreference;
    }
    // Unit-test runs never get a device.
    const char* args[] = {"app", "-runNativeTests"};
    // The settings are still those of the last case, which gave Oculus, so the answer none below
    // comes from the command line alone.
    SetupArgv(2, args);
    EXPECT_EQ(VRDevice::DetermineWhichVRDeviceIsRequested(), kVRDeviceNone);
}

TEST_F(VRModuleTest, DevicesOfEachTypeAndTheirNames)
{
    // Pairs of the type asked for and the type made. Oculus, Morpheus and HoloLens have names but
    // no device class here, so asking for them gives the null device.
    const std::pair<VRDeviceType, VRDeviceType> created[] = {
        {kVRDeviceNone, kVRDeviceNone},   {kVRDeviceStereo, kVRDeviceStereo}, {kVRDeviceSplit, kVRDeviceSplit},
        {kVRDeviceOculus, kVRDeviceNone}, {kVRDeviceMorpheus, kVRDeviceNone}, {kVRDeviceHoloLens, kVRDeviceNone},
    };
    for (const auto& [asked, made] : created)
    {
        CreateVRModule(asked);
        ASSERT_NE(GetVRDevice(), nullptr);
        EXPECT_EQ(GetVRDevice()->GetDeviceType(), made) << asked;
        EXPECT_EQ(GetIVRDevice(), GetVRDevice());
        // The frame callbacks are set only for a real device; with the null device the pointer
        // must be null again, also right after a real one.
        EXPECT_EQ(gPlayerLoopCallbacks.VRBeginFrame != nullptr, made != kVRDeviceNone) << asked;
    }
    EXPECT_STREQ(VRDevice::GetDeviceName(3), "oculus");
    // 6 equals kVRDeviceTypeCount, the first index past the name table.
    EXPECT_STREQ(VRDevice::GetDeviceName(6), "unknown");
}

// What each device of this build answers to the entries it does not override.
TEST_F(VRModuleTest, EveryDeviceAnswersTheEntriesItLeavesToTheBase)
{
    struct Answers
    {
        // The type serves both to create the device and to check that no other type was made in
        // its place.
        VRDeviceType type;
        bool present;
        bool parallel;
    };
    const Answers devices[] = {
        {kVRDeviceNone, false, true}, {kVRDeviceStereo, true, false}, {kVRDeviceSplit, true, false}};
    for (const Answers& expected : devices)
    {
        SCOPED_TRACE(expected.type);
        // Replaces the device of the previous round, so the pointer has to be fetched again after
        // it.
        CreateVRModule(expected.type);
        VRDevice* device = GetVRDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetDeviceType(), expected.type);
        EXPECT_EQ(device->GetDevicePresent(), expected.present);
        // True is the base's answer, which the null device keeps; the stereo device overrides it
        // and the split device inherits that.
        EXPECT_EQ(device->GetIsParallelProjection(), expected.parallel);
        EXPECT_EQ(device->GetAdapterId(), 0);
        EXPECT_FALSE(device->CreateSwapChain());
        EXPECT_FALSE(device->CreateEyeTexture(1, nullptr, 0, 0));
        EXPECT_FALSE(device->ReleaseEyeTexture(1));
        EXPECT_FALSE(device->GetDisableVSync());
        EXPECT_FALSE(device->GetDisableBackBufferMSAA());
        EXPECT_FALSE(device->GetOverrideFieldOfView());
        EXPECT_FALSE(device->GetOverrideAspect());
        EXPECT_FALSE(device->GetOverrideStereoSeparation());
        EXPECT_FALSE(device->ShouldQuit());
        EXPECT_TRUE(device->GetApplicationHasVRFocus());
        EXPECT_EQ(device->GetPluginName(), "");
        EXPECT_EQ(device->GetDeviceModel(), "");
        // Compares text, not pointers: the member returns a std::string built from the table's
        // entry.
        EXPECT_EQ(device->GetDeviceName(), VRDevice::GetDeviceName(expected.type));
        EXPECT_EQ(device->GetNativePtr(), nullptr);
        // These three are the base's constants, not a camera's values; the override answers above
        // are all false.
        EXPECT_FLOAT_EQ(device->GetFieldOfView(), 60.0f);
        EXPECT_FLOAT_EQ(device->GetAspect(), 1.0f);
        EXPECT_FLOAT_EQ(device->GetStereoSeparation(), 0.064f);
        EXPECT_TRUE(device->Initialize());
        EXPECT_TRUE(device->RecreateEyeTextures());
        // The graphics-thread hooks and the occlusion mesh change nothing a script sees.
        device->BeginFrameGfxThread();
        device->EndEyeGfxThread(kStereoscopicEyeLeft);
        device->EndFrameGfxThread();
        device->RenderOcclusionMesh();
        EXPECT_EQ(GetVRDevice(), device);
        // Still unset, because it is turning the device view off that asks for a clear, and
        // nothing here does so.
        EXPECT_FALSE(device->GetClearNextFrame());
    }
}

TEST_F(VRModuleTest, WithoutVRTheNullDeviceHasOnlyTheEarlyUpdate)
{
    // Creation hangs on this callback: the test never calls CreateVRModule, yet a device must
    // exist after it.
    GlobalCallbacks::Get().beforeInitializeEngineGraphics.Invoke();
    VRDevice* device = GetVRDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceType(), kVRDeviceNone);
    // Active means enabled and present; the null device answers false to both.
    EXPECT_FALSE(device->GetActive());
    EXPECT_FALSE(device->GetShowVRSplashScreen());
    EXPECT_EQ(gPlayerLoopCallbacks.VRFixedUpdate, nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.VRBeginFrame, nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.VRUpdate, nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.VREndFrame, nullptr);
    // The early update is registered even without VR, so it must also cope with the null device
    // being current.
    ASSERT_NE(gPlayerLoopCallbacks.VREarlyUpdate, nullptr);
    gPlayerLoopCallbacks.VREarlyUpdate();

    // Cleaning up keeps the early update.
    CleanupVRModule();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.VREarlyUpdate, nullptr);
}

TEST_F(VRModuleTest, LosingFocusPausesOnceAndRegainingItResumesOnce)
{
    // Selects the path on which losing focus pauses the player.
    playerSettings->SetRunInBackground(false);
    ScriptedDevice& device = InstallScripted();
    device.hasVRFocus = false;
    // Three frames with the same focus state: only the change may act, not every frame that finds
    // focus missing.
    for (int frame = 0; frame < 3; ++frame)
        VREarlyUpdate();
    EXPECT_TRUE(device.GetHasLostFocus());
    // The pause request is the one call that waited in the device's focus loop.
    EXPECT_EQ(device.focusLoops, 1);
    // Only VREarlyUpdate is driven here, so the pause is requested but has not reached
    // kPlayerPaused.
    EXPECT_EQ(GetPlayerPause(), kPlayerPausing);

    device.hasVRFocus = true;
    for (int frame = 0; frame < 3; ++frame)
        VREarlyUpdate();
    EXPECT_FALSE(device.GetHasLostFocus());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // Three frames with focus back still give a single resume callback.
    EXPECT_EQ(s_Resumes, 1);
}

TEST_F(VRModuleTest, RunningInBackgroundLosingFocusDisablesTheCamerasInstead)
{
    // With this set, lost focus is still recorded on the device, but the player keeps running.
    playerSettings->SetRunInBackground(true);
    ScriptedDevice& device = InstallScripted();
    device.hasVRFocus = false;
    VREarlyUpdate();
    VREarlyUpdate();
    EXPECT_TRUE(device.GetHasLostFocus());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    device.hasVRFocus = true;
    VREarlyUpdate();
    EXPECT_FALSE(device.GetHasLostFocus());
    // The player was never paused, so regaining focus has no resume to announce.
    EXPECT_EQ(s_Resumes, 0);
}

TEST_F(VRModuleTest, RenderScaleChangesBelowTheThresholdAreIgnored)
{
    ScriptedDevice& device = InstallScripted();
    // Differs from the initial 1.0 by about 0.0000005, under the limit of 0.000001, so neither the
    // value nor the hook changes. The next value differs by about 0.00001 and passes.
    device.SetRenderScale(1.0000005f);
    EXPECT_EQ(device.GetRenderScale(), 1.0f);
    EXPECT_EQ(device.renderScaleUpdates, 0);
    device.SetRenderScale(1.00001f);
    EXPECT_EQ(device.GetRenderScale(), 1.00001f);
    EXPECT_EQ(device.renderScaleUpdates, 1);
}

TEST_F(VRModuleTest, RequestsNeedVRSupportAndWaitWhileFullyPaused)
{
    InstallScripted();
    {
        CapturedLog log;
        // The fixture's project has no VR support, so the request is logged and dropped before its
        // type is looked at.
        VRDevice::RequestVRDevice(kVRDeviceSplit, false);
        EXPECT_TRUE(log.Contains("Virtual Reality is not supported in this project."));
        EXPECT_FALSE(GetVRRecreateDeviceRequestedForTests());
    }
    playerSettings->SetVirtualRealitySupported(true);
    VRDevice::RequestVRDevice(kVRDeviceStereo, false); // the current type: nothing to do
    EXPECT_FALSE(GetVRRecreateDeviceRequestedForTests());
    // 9 lies outside the valid types 0 to 5, and force does not help it.
    VRDevice::RequestVRDevice(9, true);
    EXPECT_FALSE(GetVRRecreateDeviceRequestedForTests());
    // Asks for the device's own type; force is what gets it past the check for the current type.
    GetVRDevice()->RequestRecreate(true);
    EXPECT_TRUE(GetVRRecreateDeviceRequestedForTests());
    // A later request replaces the pending one, here stereo by split.
    VRDevice::RequestVRDevice(kVRDeviceSplit, false);
    EXPECT_EQ(GetVRRequestedDeviceForTests(), kVRDeviceSplit);

    SetPlayerPause(kPlayerPaused, false);
    ASSERT_EQ(GetPlayerPause(), kPlayerPaused);
    // The request is kept rather than lost while the player is paused.
    VREarlyUpdate();
    EXPECT_EQ(GetVRDevice()->GetDeviceType(), kVRDeviceStereo);
    EXPECT_TRUE(GetVRRecreateDeviceRequestedForTests());

    // Nor on the null renderer.
    SetPlayerPause(kPlayerRunning, false);
    VREarlyUpdate();
    EXPECT_EQ(GetVRDevice()->GetDeviceType(), kVRDeviceStereo);

    // Now the player runs and the renderer is a real one, so the request still pending from above
    // is served on the next early update.
    this->device.SetRendererForTests(kGfxRendererOpenGLES3x);
    VREarlyUpdate();
    EXPECT_EQ(GetVRDevice()->GetDeviceType(), kVRDeviceSplit);
    EXPECT_TRUE(GetVRDevice()->GetInPlayMode());
    EXPECT_FALSE(GetVRRecreateDeviceRequestedForTests());
}

TEST_F(VRModuleTest, SceneLoadModes)
{
    ScriptedDevice& device = InstallScripted();
    // Written with this-> because the local device hides the fixture's member of the same name.
    this->device.SetRendererForTests(kGfxRendererOpenGLES3x);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    auto load = [&](int mode) { VRLoadScene(1, queue, mode); };

    load(0);
    EXPECT_EQ(device.posesInitialized, 1);
    // Modes 1 and 5 must neither enter nor leave play mode. Both counters only grow, so a sum of 0
    // means both are 0.
    load(1);
    load(5);
    EXPECT_EQ(device.enteredPlayMode + device.exitedPlayMode, 0);
    load(3);
    EXPECT_EQ(device.exitedPlayMode, 1);

    // Not in play mode: the load brings the device of the requested type into play mode.
    RequestRecreateVRDevice(kVRDeviceStereo);
    RequestRecreateVREyeTextures();
    load(2);
    EXPECT_EQ(device.enteredPlayMode, 1);
    EXPECT_FALSE(GetVRRecreateDeviceRequestedForTests());
    EXPECT_FALSE(GetVRRecreateTexturesRequestedForTests());
    EXPECT_EQ(GetVRDevice(), &device);
    // In play mode and active: nothing.
    load(4);
    EXPECT_EQ(device.enteredPlayMode, 1);
    // In play mode but switched off: entered again.
    device.SetEnabled(false);
    load(4);
    EXPECT_EQ(device.enteredPlayMode, 2);

    // A device of another type than requested is replaced at once.
    RequestRecreateVRDevice(kVRDeviceSplit);
    load(4);
    // The scripted device has been replaced, so its reference must not be used from here on.
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_EQ(GetVRDevice()->GetDeviceType(), kVRDeviceSplit);
    EXPECT_TRUE(GetVRDevice()->GetInPlayMode());
}

// Stands in for the camera being rendered, whichever it is.
std::optional<VRCameraFacts> FakeCamera(const Camera*)
{
    VRCameraFacts facts;
    for (int i = 0; i < 16; ++i)
    {
        // Nearly every element gets a value of its own, so a swapped index or a mixed-up matrix
        // shows in the comparison.
        facts.projection[i] = static_cast<float>(i) * 0.5f;
        facts.worldToCamera[i] = static_cast<float>(i);
    }
    facts.stereoSeparation = 0.06f;
    facts.fieldOfView = 90.0f;
    facts.aspect = 2.0f;
    facts.nearClip = 0.5f;
    facts.farClip = 100.0f;
    return facts;
}

TEST_F(VRModuleTest, StereoEyesAndTheirCullingFrustum)
{
    // Must come before SetActiveCameraPreRender, which reads the camera and computes both eyes'
    // matrices at once.
    SetVRCameraFactsFunction(&FakeCamera);
    CreateVRModule(kVRDeviceStereo);
    VRDevice& device = *GetVRDevice();
    device.SetActiveCameraPreRender(nullptr);

    const VRCameraFacts facts = *FakeCamera(nullptr);
    for (int eye = 0; eye < 2; ++eye)
    {
        Matrix4x4f expected = facts.worldToCamera;
        // 0.06 * (0.5 - 0) = 0.03 for the left eye and 0.06 * (0.5 - 1) = -0.03 for the right; the
        // other elements stay as they are.
        expected[12] += eye == 0 ? 0.03f : -0.03f;
        const Matrix4x4f view = device.GetViewMatrix(static_cast<StereoscopicEye>(eye));
        const Matrix4x4f projection = device.GetProjectionMatrix(static_cast<StereoscopicEye>(eye));
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_FLOAT_EQ(view[i], expected[i]) << eye << " " << i;
            EXPECT_FLOAT_EQ(projection[i], facts.projection[i]) << eye << " " << i;
        }
    }

    Matrix4x4f view;
    Matrix4x4f projection;
    float separation = 0.0f;
    device.GetCullingParameters(view, projection, separation);
    EXPECT_FLOAT_EQ(separation, -0.06f);
    // tan(45 degrees) = 1: the apex moves back by half the separation.
    const float k = -0.03f;
    // 14 - (-0.03) = 14.03, while the sideways offset keeps the camera's own 12, between the two
    // eyes.
    EXPECT_FLOAT_EQ(view[14], 14.0f - k);
    EXPECT_FLOAT_EQ(view[12], 12.0f);
    Matrix4x4f expected;
    // The clip planes shift by the same k: near 0.47 and far 99.97.
    expected.SetPerspective(90.0f, 2.0f, 0.5f + k, 100.0f + k);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
    EXPECT_FALSE(device.GetIsParallelProjection());
}
} // namespace
