/*
 * Runs whole frames through PlayerLoop while stub callbacks write their names into one shared
 * journal, then compares that journal with a sequence joined from named phases. PhaseCases
 * supplies the rows, and the parameterised test plays the warm-up frames, clears the journal and
 * checks the one frame that follows. The other tests call the loop, or one of its helpers,
 * directly to check statistics, input, frame rate, cursor, overlays and immediate presentation.
 * The callback tables, the journal and the OnField function are global state, so the fixture sets
 * them up before a test and a journal has to be cleared just before the call it checks.
 */
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace PlayerTesting;

namespace
{
using Seq = std::vector<std::string>;

// Appends the parts in the order given, so a case reads as a list of phases and a phase may appear
// more than once, as the later fixed step does in the three-step case. An empty part adds nothing.
Seq Cat(std::initializer_list<Seq> parts)
{
    Seq all;
    for (const Seq& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- The recorders: every field and core step writes its name into one journal ----

// Runs after a field has written its name: a case's way to act from inside the frame.
std::function<void(int field)>& OnField()
{
    // Being a function-local static, it is shared by the RecordField instantiations and outlives a
    // test. The fixture clears it at both ends so that one case's function, and the pointers it
    // captured, cannot run in the next.
    static std::function<void(int)> s_OnField;
    return s_OnField;
}

// A field takes a bare function that gets no argument, so the number has to be part of the type:
// each number makes a separate function, and RecordField<11> writes "f11".
template<int kField>
void RecordField()
{
    // The name goes in before the hook runs, so whatever the hook causes to be written comes after
    // the field's own entry.
    PlayerJournal().push_back("f" + std::to_string(kField));
    // Calling an empty std::function throws, hence the test first; an empty one is the usual
    // state.
    if (OnField())
        OnField()(kField);
}

// For the fields that are told a display: field 42 called for display 2 writes "f42 2". OnField is
// not consulted here, so a case can't act from inside these fields.
template<int kField>
void RecordDisplayField(int display)
{
    PlayerJournal().push_back("f" + std::to_string(kField) + " " + std::to_string(display));
}

// Stops the build when a field is added or removed, because SetEveryField and the expected
// sequences would then need the same change. It checks the size alone, so two fields trading
// places pass unnoticed.
static_assert(sizeof(PlayerLoopCallbacks) == 44 * sizeof(void (*)()), "the phase table has 44 fields");

// The numbers are labels that the expected sequences refer to, not the order of calls: f18 is
// expected before f17, and f39 before both f34 and f35. Renumbering a field here means changing
// its entries in the sequences too.
void SetEveryField()
{
    PlayerLoopCallbacks& f = gPlayerLoopCallbacks;
    f.AIUpdate = &RecordField<0>;
    f.AIUpdatePostScript = &RecordField<1>;
    f.PhysicsFixedUpdate = &RecordField<2>;
    f.PhysicsUpdate = &RecordField<3>;
    f.PhysicsRefreshWhenPaused = &RecordField<4>;
    f.PhysicsSkinnedClothUpdate = &RecordField<5>;
    f.PhysicsResetInterpolatedTransformPosition = &RecordField<6>;
    f.Physics2DUpdate = &RecordField<7>;
    f.Physics2DFixedUpdate = &RecordField<8>;
    f.LegacyFixedAnimationUpdate = &RecordField<9>;
    f.LegacyAnimationUpdate = &RecordField<10>;
    f.PreMainThreadJobHook = &RecordField<11>;
    f.PreRenderHook = &RecordField<12>;
    f.PostCameraRenderHook = &RecordDisplayField<13>;
    f.PreInputHook = &RecordField<14>;
    f.AlignCanvasRectTransformWithCamera = &RecordField<15>;
    f.WillRenderCanvases = &RecordField<16>;
    f.AfterUploadHookB = &RecordField<17>;
    f.AfterUploadHookA = &RecordField<18>;
    f.TextRenderingGarbageCollect = &RecordField<19>;
    f.ParticleSystemBeginUpdateAll = &RecordField<20>;
    f.ParticleSystemEndUpdateAll = &RecordField<21>;
    f.ParticlesLegacyUpdateAllParticleSystems = &RecordField<22>;
    f.DirectorUpdate = &RecordField<23>;
    f.DirectorLateUpdate = &RecordField<24>;
    f.DirectorFixedUpdate = &RecordField<25>;
    f.DirectorUpdateAnimationBegin = &RecordField<26>;
    f.DirectorUpdateAnimationEnd = &RecordField<27>;
    f.DirectorFixedUpdatePostPhysics = &RecordField<28>;
    f.DirectorRenderImage = &RecordField<29>;
    f.DirectorAdvanceTime = &RecordField<30>;
    f.DirectorFixedAdvanceTime = &RecordField<31>;
    f.WindUpdate = &RecordField<32>;
    f.UpdateEnlightenRuntimeManager = &RecordField<33>;
    f.CloudWebServicesUpdate = &RecordField<34>;
    f.OrvaneWebRequestUpdate = &RecordField<35>;
    f.ZarnetUpdate = &RecordField<36>;
    f.VRFixedUpdate = &RecordField<37>;
    f.VRBeginFrame = &RecordField<38>;
    f.VREarlyUpdate = &RecordField<39>;
    f.VRUpdate = &RecordField<40>;
    f.VREndFrame = &RecordField<41>;
    f.IMGUIRenderOverlays = &RecordDisplayField<42>;
    f.IMGUISendQueuedEvents = &RecordField<43>;
}

void Record(const char* step)
{
    PlayerJournal().push_back(step);
}

// Gives the core steps recorders that need no module, so a frame without fields still leaves a
// full trace. The lambdas capture nothing and reach the journal through the global accessor.
// displayCount and displayActive are not set here; the case with three displays sets them itself.
void SetEveryCoreStep()
{
    PlayerLoopCoreSteps& c = gPlayerLoopCoreSteps;
    c.asyncUploadTimeSlicedUpdate = [] { Record("AsyncUpload"); };
    c.executeMainThreadBackgroundJobs = [] { Record("BackgroundJobs"); };
    c.updateAllWebStreams = [] { Record("WebStreams"); };
    c.updatePreloading = [] { Record("Preloading"); };
    c.deliverPlatformEvents = [] { Record("PlatformEvents"); };
    c.executeMessageLoopJobs = [] { Record("MessageLoop"); };
    c.processWebSendMessages = [] { Record("WebSendMessages"); };
    c.executeOneJobInMainThread = [] { Record("OneJob"); };
    c.executeGameCenterCallbacks = [] { Record("GameCenter"); };
    c.memoryFrameMaintenance = [] { Record("MemoryMaintenance"); };
    c.fixedBehaviourUpdate = [] { Record("FixedBehaviours"); };
    c.behaviourUpdate = [] { Record("Behaviours"); };
    c.lateBehaviourUpdate = [] { Record("LateBehaviours"); };
    // The mask is written out because it tells the calls of one frame apart: 4 follows input, 1
    // closes a fixed step, 2 comes after the behaviours and again after the late behaviours, and
    // 32 completes the frame.
    c.delayedCallUpdate = [](int mask) { PlayerJournal().push_back("Delayed " + std::to_string(mask)); };
    c.updateManagerUpdate = [] { Record("UpdateManager"); };
    c.notifyInvisibleRenderers = [] { Record("NotifyInvisible"); };
    c.garbageCollectRenderBuffers = [](int frames)
    { PlayerJournal().push_back("RenderBufferGC " + std::to_string(frames)); };
    c.substanceUpdate = [] { Record("Substance"); };
    c.updateAllRenderers = [] { Record("UpdateRenderers"); };
    c.updateAllSkinnedMeshes = [] { Record("SkinnedMeshes"); };
    c.batchModeUpdate = [] { Record("BatchModeUpdate"); };
    c.renderOffscreenCameras = [] { Record("OffscreenCameras"); };
    c.setBackBufferActive = [] { Record("BackBuffer"); };
    // The argument is dropped, so "Cameras" looks the same for each display; the
    // "SetDisplayTarget" entry before it shows which display is being drawn.
    c.renderCameras = [](int) { Record("Cameras"); };
    c.clearIntermediateRenderers = [] { Record("ClearIntermediate"); };
    c.handleShadersWithErrors = [] { Record("ShaderErrors"); };
    // The 7 is arbitrary but has to match the "SwapDynamicVBOBuffers 7" in the end sequences:
    // finding it there shows that the loop hands the returned index on to the device.
    c.dynamicVBONextFrame = []() -> uint32_t
    {
        Record("DynamicVBO");
        return 7;
    };
}

// Writes both calls of the callback, so kPresent can show that 1 comes before the device presents
// and 0 after it.
void RecordPresent(int presenting)
{
    PlayerJournal().push_back("present " + std::to_string(presenting));
}

// Writes the same word on each notification; a case tells the notifications apart by where they
// fall in the sequence.
class RecordingHook : public IHookEvent
{
public:
    void OnPlayerLoopHook() override { Record("hook"); }
};

// ---- The phases of a frame, typed from the frame's order ----

// Steps 2 to 8.
const Seq kStartFields = {"AsyncUpload", "f18", "f17", "f39", "f34", "f35", "BackgroundJobs"};
// The Core sequences are the matching Fields ones without the "f" and "audio" entries, as neither
// fields nor audio are installed in that case. A step added to one has to be added to the other.
const Seq kStartCore = {"AsyncUpload", "BackgroundJobs"};
// Step 9 with the mouse at (0, 0): inside, and the cursor shown.
const Seq kMouseInside = {"screen SetCursorInsideWindow 1", "screen SetShowCursor 1"};
const Seq kPresent = {"present 1", "SetInvertProjectionMatrix 0", "PresentFrame", "present 0"};
// Kept apart from kPresent because its place depends on the present mode: last in the frame when
// presenting after drawing, but ahead of the loads when presenting before the update, even if
// nothing was presented there.
const Seq kResetStats = {"ResetFrameStats"};
// Step 11.
const Seq kLoadsRendering = {"WebStreams", "Preloading", "NotifyInvisible", "RenderBufferGC 15"};
// With rendering off the invisible renderers are not notified, yet the render buffers are still
// collected with the same 15 frames.
const Seq kLoadsNoRendering = {"WebStreams", "Preloading", "RenderBufferGC 15"};
// Steps 12 to 14 (input processing writes no name).
const Seq kInputFields = {"f19", "f14", "Delayed 4"};
const Seq kInputCore = {"Delayed 4"};
// Step 15, expected only when the time scale is 0. It falls between the input and the platform
// events.
const Seq kZeroTimeScale = {"f4"};
// Steps 16 and 17.
const Seq kMessagesFields = {"PlatformEvents", "MessageLoop", "f30"};
const Seq kMessagesCore = {"PlatformEvents", "MessageLoop"};
// Step 18, one fixed step: the first of the frame, then any later one.
const Seq kFirstFixedStepFields = {"f31", "f6",  "audio FixedUpdate", "FixedBehaviours", "f25", "f9", "f37", "f2",
                                   "f8",  "f28", "Delayed 1"};
// The same as the first step but without f6, which is expected once a frame however many steps
// follow.
const Seq kLaterFixedStepFields = {"f31", "audio FixedUpdate", "FixedBehaviours", "f25", "f9", "f37", "f2", "f8",
                                   "f28", "Delayed 1"};
const Seq kFixedStepCore = {"FixedBehaviours", "Delayed 1"};
// Steps 19 to 33 (the text-field check and the mouse events write no name).
const Seq kUpdateFields = {"f3",         "f7",  "f43",          "f0",        "f32",
                           "Behaviours", "f23", "Delayed 2",    "f1",        "f26",
                           "f10",        "f27", "f36",          "f20",       "LateBehaviours",
                           "f38",        "f40", "f24",          "Delayed 2", "f14",
                           "f15",        "f16", "audio Update", "f22"};
// "Delayed 2" belongs here twice, once after each group of behaviours, so it is not a duplicate to
// tidy away.
const Seq kUpdateCore = {"Behaviours", "Delayed 2", "LateBehaviours", "Delayed 2"};
// Steps 34 to 46 with a valid device and rendering on, then without.
const Seq kLateDrawingFields = {"f5",
                                "f21",
                                "Substance",
                                "UpdateRenderers",
                                "f33",
                                "SkinnedMeshes",
                                "WebSendMessages",
                                "UpdateManager",
                                "audio UpdateVideoTextures",
                                "f29",
                                "f11",
                                "OneJob",
                                "f12"};
// Lacks f5, SkinnedMeshes, the video textures and f29; the rest keeps its order. A lost device
// gets this sequence as well, even when it recovers later in the same frame.
const Seq kLateNotDrawingFields = {"f21",           "Substance", "UpdateRenderers", "f33", "WebSendMessages",
                                   "UpdateManager", "f11",       "OneJob",          "f12"};
const Seq kLateDrawingCore = {"Substance",       "UpdateRenderers", "SkinnedMeshes",
                              "WebSendMessages", "UpdateManager",   "OneJob"};
// Step 47: PlayerRender of one display, frame completion and the device's frame end.
const Seq kRenderFields = {"OffscreenCameras",
                           "BackBuffer",
                           "BeginFrame",
                           "screen SetupDisplay 0",
                           "SetDisplayTarget 0",
                           "Cameras",
                           "f13 0",
                           "SetSRGBWrite 0",
                           "f42 0",
                           "SetSRGBWrite 1",
                           "EndGeometryJobFrame",
                           "BackBuffer",
                           "screen SetupDisplay 0"};
// After the ordinary overlay pass, a second one runs between SetStereoTarget 1 and 0, with its own
// switch of sRGB writes off and on. The cameras are still drawn once.
const Seq kRenderStereoFields = {"OffscreenCameras",
                                 "BackBuffer",
                                 "BeginFrame",
                                 "screen SetupDisplay 0",
                                 "SetDisplayTarget 0",
                                 "Cameras",
                                 "f13 0",
                                 "SetSRGBWrite 0",
                                 "f42 0",
                                 "SetSRGBWrite 1",
                                 "SetStereoTarget 1",
                                 "SetSRGBWrite 0",
                                 "f42 0",
                                 "SetSRGBWrite 1",
                                 "SetStereoTarget 0",
                                 "EndGeometryJobFrame",
                                 "BackBuffer",
                                 "screen SetupDisplay 0"};
// The pair of SetSRGBWrite entries remains although no overlay field is set: the state is switched
// around the place of the call, whether or not there is something to call.
const Seq kRenderCore = {"OffscreenCameras",    "BackBuffer", "BeginFrame",           "screen SetupDisplay 0",
                         "SetDisplayTarget 0",  "Cameras",    "SetSRGBWrite 0",       "SetSRGBWrite 1",
                         "EndGeometryJobFrame", "BackBuffer", "screen SetupDisplay 0"};
// Kept apart from the render sequence because a lost device skips the drawing but still completes
// the frame.
const Seq kFrameCompleteFields = {"Delayed 32", "f41", "EndFrame"};
const Seq kFrameCompleteCore = {"Delayed 32", "EndFrame"};
// Batch mode puts one update in place of the whole render sequence and has no EndFrame, as no
// device frame was begun.
const Seq kBatchRenderFields = {"BatchModeUpdate", "Delayed 32", "f41"};
// Steps 48 to 54.
const Seq kEnd = {
    "ClearIntermediate", "screen SetRequestedResolution 0", "ShaderErrors", "MemoryMaintenance", "GameCenter",
    "DynamicVBO",        "SwapDynamicVBOBuffers 7"};
// Differs from kEnd in two ways: the new size is applied right after the intermediate renderers
// are cleared, and the request is then reported with 1 instead of 0.
const Seq kEndApplyingResolution = {"ClearIntermediate",
                                    "screen SetResolutionImmediate 800x600",
                                    "screen SetRequestedResolution 1",
                                    "ShaderErrors",
                                    "MemoryMaintenance",
                                    "GameCenter",
                                    "DynamicVBO",
                                    "SwapDynamicVBOBuffers 7"};

// Counted in the captured log, so a change to the loop's wording has to be made here as well.
const char* const kRecursionError =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact "
    "Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";
const char* const kDeviceLost = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";

// Gives each test the core steps and a recording present callback, but leaves the fields and audio
// to InstallModules, so a test can choose a frame without modules. The base's SetUp runs first and
// its TearDown last, which keeps these settings within the base's own lifetime.
class PlayerLoopTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        OnField() = nullptr;
        SetEveryCoreStep();
        SetPresentCallback(&RecordPresent);
    }
    void TearDown() override
    {
        OnField() = nullptr;
        PlayerFixture::TearDown();
    }

public:
    // Must be called before the first frame that should show the fields, the warm-up frames
    // included. Tests that skip it see core steps alone.
    void InstallModules()
    {
        SetEveryField();
        SetIAudio(&audio);
    }
    // The defaults describe the ordinary frame, so a call names only what it changes: Frame(false,
    // false) is a frame with rendering off.
    void Frame(bool batchMode = false, bool rendering = true, IHookEvent* hook = nullptr)
    {
        PlayerLoop(batchMode, rendering, hook);
    }
};

// One row of the phase test. The defaults stand for the first frame after a reset with the modules
// installed and rendering on, so a case sets what differs from that plus its name and expected
// sequence.
struct PhaseCase
{
    // Kept as a bare pointer, so it has to be a string literal or something else that outlives the
    // test run. The part before the first colon or comma also becomes the test's name.
    const char* name;
    bool modules = true;
    GfxDevice::PresentMode presentMode = GfxDevice::kPresentAfterDraw;
    // Frames run before the checked one, each 0.02 s after the last; the checked frame then
    // comes `advance` seconds later. Frames after a reset step time by the clock from the
    // third frame on (the first holds, the second is the nominal frame after a pause).
    int warmUpFrames = 0;
    // Has a meaning only together with warm-up frames. Without them there is no earlier frame to
    // measure from, and the default leaves the clock where it is.
    double advance = 0.02;
    bool batchMode = false;
    bool rendering = true;
    // Applies to the warm-up frames too, whose notifications are cleared from the journal with the
    // rest.
    bool withHook = false;
    // Before every frame (warm-up frames count from 0; the checked frame is warmUpFrames).
    std::function<void(PlayerLoopTest&, int frame)> beforeFrame;
    Seq expected;
    // An exact count, like the one below it: the default 0 makes a case fail if the message turns
    // up where it isn't expected.
    int recursionErrors = 0;
    int deviceLostMessages = 0;
    // Whether "space", held down before the checked frame, must be up after it. False demands that
    // it is still down, so a case without a reset is checked as well.
    bool expectKeysReset = false;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// case would be printed as raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* out)
{
    *out << c.name;
}

// Declared early because the suite is instantiated before the definition, which stands at the end
// in the same unnamed namespace.
std::vector<PhaseCase> PhaseCases();

class PlayerLoopPhaseTest : public PlayerLoopTest, public ::testing::WithParamInterface<PhaseCase>
{
};
} // namespace

// The checked frame holds "space" down from before it; a reset of the axes releases it.
TEST_P(PlayerLoopPhaseTest, RunsItsPhasesInTheirExactOrder)
{
    const PhaseCase& c = GetParam();
    if (c.modules)
        InstallModules();
    // Set before the warm-up, since in kPresentBeforeUpdate mode the start of the checked frame
    // depends on what the frames before it left to be presented.
    device.presentMode = c.presentMode;
    RecordingHook hook;
    IHookEvent* hookEvent = c.withHook ? &hook : nullptr;
    for (int frame = 0; frame < c.warmUpFrames; ++frame)
    {
        if (c.beforeFrame)
            c.beforeFrame(*this, frame);
        Frame(c.batchMode, c.rendering, hookEvent);
        // Advancing after each frame leaves the clock 0.02 s past the last warm-up frame when the
        // loop ends.
        clock.Advance(0.02);
    }
    // Adds the rest of the gap: an advance of 0.065 moves the clock another 0.045 s. For 0.01 it
    // goes back by 0.01 s, which is still 0.01 s after the last warm-up frame. With the default it
    // stays put.
    clock.Advance(c.advance - 0.02);
    if (c.beforeFrame)
        c.beforeFrame(*this, c.warmUpFrames);
    // Pressed after the warm-up and the case's own preparation, so a release seen below can only
    // come from the checked frame.
    input->SetKeyState(StringToKey("space"), true);
    // Drops the entries of the warm-up and of beforeFrame. Anything that writes to the journal has
    // to stand above this line to be left out of the comparison.
    PlayerJournal().clear();
    // Created after the warm-up, so the counts cover the checked frame alone.
    CapturedLog log;
    Frame(c.batchMode, c.rendering, hookEvent);
    EXPECT_EQ(PlayerJournal(), c.expected);
    EXPECT_EQ(log.Count(kRecursionError), size_t(c.recursionErrors));
    EXPECT_EQ(log.Count(kDeviceLost), size_t(c.deviceLostMessages));
    EXPECT_EQ(!input->GetKey(StringToKey("space")), c.expectKeysReset);
    // The mark of a running frame must be gone, also after the case that enters the loop twice; if
    // it stayed set, the next frame would be taken for a recursive call.
    EXPECT_FALSE(IsInsidePlayerLoop());
}

// GoogleTest wants unique names made of letters, digits and underscores. The index makes them
// unique, and the third case, "time scale 0: ...", becomes "2_time_scale_0".
INSTANTIATE_TEST_SUITE_P(PlayerLoopFrames, PlayerLoopPhaseTest, ::testing::ValuesIn(PhaseCases()),
                         [](const ::testing::TestParamInfo<PhaseCase>& info)
                         {
                             std::string name = std::to_string(info.index) + "_";
                             // The cast matters because isalnum is undefined for a negative char,
                             // which a byte outside ASCII can be.
                             for (const char* p = info.param.name; *p != '\0' && *p != ':' && *p != ','; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Takes a copy of the statistics as presentation begins, before they are zeroed, and compares it
// with what is left after the frame.
TEST_F(PlayerLoopTest, FrameStatisticsCountTheFixedStepsAndPresentationZeroesThem)
{
    // Static so that the lambda below can reach it without a capture. It therefore also keeps its
    // value between frames, which is why it is cleared before the checked one.
    static FrameStats s_AtPresent;
    SetPresentCallback(
        [](int presenting)
        {
            if (presenting == 1)
                s_AtPresent = GetFrameStats();
        });
    // These replace the recorders with steps that take a known least time. A sleep may last
    // longer, so the times are checked against a lower bound and not for equality.
    gPlayerLoopCoreSteps.fixedBehaviourUpdate = [] { Thread::Sleep(0.0005); };
    gPlayerLoopCoreSteps.behaviourUpdate = [] { Thread::Sleep(0.0005); };
    Frame(); // after the reset: one step
    clock.Advance(0.02);
    Frame(); // the nominal frame after a pause: one step
    // Long enough for three steps of 0.02 s with 0.005 s to spare, so the count doesn't hang on
    // rounding at a step's edge.
    clock.Advance(0.065);
    // Without this, a frame that never reached the callback could pass on the values left by the
    // frame before.
    s_AtPresent = FrameStats();
    Frame();
    EXPECT_EQ(s_AtPresent.fixedStepCount, 3);
    EXPECT_GE(s_AtPresent.fixedBehaviourTime, 3 * 500000u); // three sleeps of 0.5 ms, in nanoseconds
    EXPECT_GE(s_AtPresent.behaviourUpdateTime, 500000u);
    EXPECT_EQ(GetFrameStats().fixedStepCount, 0);
    EXPECT_EQ(GetFrameStats().fixedBehaviourTime, 0u);
    // The frame's render time is part of what is presented, and none of it is left for the next.
    EXPECT_GT(s_AtPresent.renderTime, 0u);
    EXPECT_EQ(GetFrameStats().renderTime, 0u);

    // Without a presentation the frame's statistics stay, and the next frame adds to them.
    clock.Advance(0.045);
    // Rendering off means no presentation, so the numbers outlive the frame. They start from zero
    // because the frame above was presented. The "ResetFrameStats" journal entry is a separate
    // matter: it is expected with rendering off too.
    Frame(false, false);
    EXPECT_EQ(GetFrameStats().fixedStepCount, 2);
    const uint64_t afterOne = GetFrameStats().behaviourUpdateTime;
    EXPECT_GE(afterOne, 500000u);
    clock.Advance(0.02);
    Frame(false, false);
    EXPECT_EQ(GetFrameStats().fixedStepCount, 1); // stored, not added
    // The time is a running sum: one more sleep of 0.5 ms on top of the first frame's total, while
    // the step count shows the last frame alone.
    EXPECT_GE(GetFrameStats().behaviourUpdateTime, afterOne + 500000u);
}

// The fields are not installed here, so the emptied event queue is the work of the loop itself and
// not of the field that sends queued events.
TEST_F(PlayerLoopTest, AFrameEvaluatesTheInputAndClearsWhatBelongsToTheFrameAtItsEnd)
{
    // Remembered so that the cleanup at the end runs only if the runtime was not initialised when
    // the test began, leaving it as it was for the tests after this one.
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeInitialize(); // the GUI event queue
    InputEvent event;
    event.Init(0);
    event.type = InputEvent::kMouseDown;
    GetGUIEventManager().QueueEvent(event);
    input->SetKeyState(StringToKey("right"), true);
    input->SetInputString("typed");
    Frame();
    // The first frame after a reset has a delta of 0.02 s, so one frame of a held key gives 0.06.
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.02f * 3.0f, 1e-6); // the frame's delta times the sensitivity
    EXPECT_TRUE(input->GetKey(StringToKey("right")));
    // The key is still held, but its "went down" mark lasts for a single frame and is gone once
    // that frame has ended.
    EXPECT_FALSE(input->GetKeyDown(StringToKey("right")));
    EXPECT_EQ(input->GetInputString(), "");
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    if (!wasInitialized)
        RuntimeCleanup();
}

// With a vSyncCount of 0 the target counts: 15 stays 15, while -1, 0 and 5000 give 1000. Otherwise
// the target is ignored and the refresh rate is divided by the count: 60 / 2 is 30. A refresh rate
// of 0 or less is taken as 60, so -5 with a count of 3 gives 20. In whole numbers 60 / 61 is 0,
// which gives 1000 again.
TEST_F(PlayerLoopTest, TheActualTargetFrameRateFollowsTheDisplayOrTheTargetRate)
{
    struct Case
    {
        int target;
        int refreshRate;
        int vSyncCount;
        int expect;
    } cases[] = {
        {-1, 60, 0, 1000}, // no explicit rate
        {15, 60, 0, 15},   {30, 60, 0, 30}, {0, 60, 0, 1000}, {5000, 60, 0, 1000}, {-1, 60, 2, 30},
        {15, 60, 1, 60},   {-1, 0, 1, 60},  {-1, -5, 3, 20},  {-1, 120, 1, 120},   {-1, 60, 61, 1000},
    };
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.target);
        screen.refreshRate = c.refreshRate;
        EXPECT_EQ(GetActualTargetFrameRate(c.vSyncCount), c.expect)
            << c.target << " " << c.refreshRate << " " << c.vSyncCount;
    }
    // Removes the screen altogether, which has to give the same 60 as a screen that reports no
    // usable refresh rate.
    SetScreenManager(nullptr);
    SetTargetFrameRate(-1);
    EXPECT_EQ(GetActualTargetFrameRate(1), 60); // no screen: the refresh rate is unknown
}

TEST_F(PlayerLoopTest, ANewTargetFrameRateIsStoredAndToldToTheShell)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    // Static because the callback's lambda captures nothing, and cleared because it would keep its
    // entries if the test were repeated in one process.
    static std::vector<int> s_Told;
    s_Told.clear();
    SetFramerateChangeCallback([](int rate) { s_Told.push_back(rate); });
    SetTargetFrameRate(15);
    SetTargetFrameRate(60);
    EXPECT_EQ(GetTargetFrameRate(), 60);
    EXPECT_EQ(GetTargetFrameRateFromScripting(), 60);
    // One call for each change, in order, with the new rate and not the one it replaces.
    EXPECT_EQ(s_Told, (std::vector<int>{15, 60}));
}

TEST_F(PlayerLoopTest, TheMouseIsInsideTheWindowOnlyWithinTheScreen)
{
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true},    {640, 480, true},   {320.5f, 10, true}, {-0.5f, 10, false},
                 {10, -1, false}, {640.5f, 0, false}, {0, 481, false}};
    for (const Case& c : cases)
    {
        input->SetMousePosition(Vector2f(c.x, c.y));
        ProcessMouseInWindow();
        EXPECT_EQ(screen.GetCursorInsideWindow(), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(PlayerLoopTest, OverlaysAreDrawnWithSRGBWritesOffAndTheStateRestored)
{
    InstallModules();
    // Starting with the writes off tells restoring from simply switching on: the last entry must
    // be 0 here, while in the frame sequences, which start with them on, it is 1. This call writes
    // an entry of its own, so the journal is cleared after it.
    device.SetSRGBWrite(false);
    PlayerJournal().clear();
    RenderOverlays(1);
    EXPECT_EQ(PlayerJournal(), (Seq{"SetSRGBWrite 0", "f42 1", "SetSRGBWrite 0"}));
}

// Asked to present at once, PlayerRender ends and presents the device frame itself, before it sets
// up display 0 again. The present callback and the frame-completion steps do not appear, as they
// belong to the loop.
TEST_F(PlayerLoopTest, RenderingThatPresentsAtOnceEndsAndPresentsTheDeviceFrame)
{
    PlayerJournal().clear();
    PlayerRender(true);
    EXPECT_EQ(PlayerJournal(),
              (Seq{"OffscreenCameras", "BackBuffer", "BeginFrame", "screen SetupDisplay 0", "SetDisplayTarget 0",
                   "Cameras", "SetSRGBWrite 0", "SetSRGBWrite 1", "EndGeometryJobFrame", "BackBuffer", "EndFrame",
                   "SetInvertProjectionMatrix 0", "PresentFrame", "screen SetupDisplay 0"}));
    // Nothing waits to be presented: a present-at-start frame has nothing to show at its start.
    device.presentMode = GfxDevice::kPresentBeforeUpdate;
    PlayerJournal().clear();
    Frame();
    EXPECT_EQ(std::count(PlayerJournal().begin(), PlayerJournal().end(), "PresentFrame"), 1); // after drawing only
}

namespace
{
// Builds the rows in the order that numbers the tests, so a case put in the middle renames those
// after it. Each block has its own PhaseCase, so no setting leaks from one case into the next.
std::vector<PhaseCase> PhaseCases()
{
    std::vector<PhaseCase> cases;
    {
        PhaseCase c;
        c.name = "no modules: every core step, no field";
        c.modules = false;
        c.expected = Cat({kStartCore, kMouseInside, kLoadsRendering, kInputCore, kMessagesCore, kFixedStepCore,
                          kUpdateCore, kLateDrawingCore, kRenderCore, kFrameCompleteCore, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "every field set, the first frame after a reset: one fixed step";
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "time scale 0: the zero-scale field, no fixed step";
        c.warmUpFrames = 2;
        // At the normal scale 0.1 s would hold several fixed steps, so their absence is due to the
        // scale and not to a short frame. The scale is set at frame 2, the checked one, after two
        // ordinary warm-up frames.
        c.advance = 0.1;
        c.beforeFrame = [](PlayerLoopTest& t, int frame)
        {
            if (frame == 2)
                t.time->SetTimeScale(0.0f);
        };
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kZeroTimeScale, kMessagesFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a frame shorter than a fixed step: no fixed step";
        c.warmUpFrames = 2;
        c.advance = 0.01;
        c.expected = Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kUpdateFields,
                          kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "one fixed step";
        c.warmUpFrames = 2;
        c.advance = 0.025;
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "three fixed steps: the first-step field once";
        c.warmUpFrames = 2;
        // 0.065 s holds three steps of 0.02 s: the first with f6, then two without it.
        c.advance = 0.065;
        c.expected = Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kLaterFixedStepFields, kLaterFixedStepFields, kUpdateFields,
                          kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    // Makes a beforeFrame that asks for 800x600 ahead of one chosen frame. The number is captured
    // by value because the returned function outlives this call. Asking at frame 2 means the
    // checked frame when there are two warm-up frames, and the last warm-up frame when there are
    // three.
    const auto requestResolutionBefore = [](int requestFrame)
    {
        return [requestFrame](PlayerLoopTest& t, int frame)
        {
            if (frame == requestFrame)
                t.screen.RequestResolution(800, 600, true, 60);
        };
    };
    {
        PhaseCase c;
        c.name = "present mode 1, the frame after a resolution change";
        c.warmUpFrames = 3;
        c.beforeFrame = requestResolutionBefore(2);
        // When presenting after drawing, an earlier change of resolution leaves no trace: this is
        // the sequence of an ordinary frame.
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "present mode 0, the first frame: presented right after drawing";
        c.presentMode = GfxDevice::kPresentBeforeUpdate;
        // No earlier frame waits to be shown, so the statistics are reset at the start with no
        // presentation before them, and this frame is presented as soon as it is drawn.
        c.expected = Cat({kStartFields, kMouseInside, kResetStats, kLoadsRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields,
                          kPresent, kEnd});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "present mode 0, a later frame: the previous frame presented at the start";
        c.presentMode = GfxDevice::kPresentBeforeUpdate;
        c.warmUpFrames = 2;
        // The presentation has moved to the start and shows the frame before. What is drawn here
        // is left for the next frame, so nothing is presented at the end.
        c.expected =
            Cat({kStartFields, kMouseInside, kPresent, kResetStats, kLoadsRendering, kInputFields, kMessagesFields,
                 kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kEnd});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "present mode 0, the frame that applies a resolution: its drawing is never presented";
        c.presentMode = GfxDevice::kPresentBeforeUpdate;
        c.warmUpFrames = 2;
        c.beforeFrame = requestResolutionBefore(2);
        // The frame before is still shown at the start, but the drawing made here is for the old
        // size. It is not presented now, and the next case shows that it isn't presented later
        // either.
        c.expected = Cat({kStartFields, kMouseInside, kPresent, kResetStats, kLoadsRendering, kInputFields,
                          kMessagesFields, kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kRenderFields,
                          kFrameCompleteFields, kEndApplyingResolution});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "present mode 0, the frame after a resolution change: presented right after drawing";
        c.presentMode = GfxDevice::kPresentBeforeUpdate;
        c.warmUpFrames = 3;
        c.beforeFrame = requestResolutionBefore(2);
        // The same as the very first frame in this mode: after a change of resolution nothing
        // waits, so the loop presents straight after drawing once.
        c.expected = Cat({kStartFields, kMouseInside, kResetStats, kLoadsRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields,
                          kPresent, kEnd});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "batch mode: no mouse, the batch update instead of drawing";
        c.batchMode = true;
        // Rendering is still on, so the rendering-only late steps run; just the cursor, the
        // drawing and the presentation are gone.
        c.expected = Cat({kStartFields, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                          kUpdateFields, kLateDrawingFields, kBatchRenderFields, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "batch mode with present mode 0: no deferred presentation";
        c.batchMode = true;
        c.presentMode = GfxDevice::kPresentBeforeUpdate;
        c.warmUpFrames = 2;
        // Two warm-up frames would leave a frame to present outside batch mode, so the lack of
        // kPresent here is a result and not a matter of the first frame. The reset still moves to
        // the start with the present mode.
        c.expected = Cat({kStartFields, kResetStats, kLoadsRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kBatchRenderFields, kEnd});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "rendering off: nothing drawn, no rendering-only step";
        c.rendering = false;
        // The cursor is still handled, unlike in batch mode, but frame completion is skipped with
        // the drawing, so there is no "Delayed 32" and no EndFrame.
        c.expected = Cat({kStartFields, kMouseInside, kLoadsNoRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kUpdateFields, kLateNotDrawingFields, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a lost device: drawing skipped, completion and presentation still run";
        c.beforeFrame = [](PlayerLoopTest& t, int)
        {
            t.device.lost = true;
            // Makes the attempt to recover fail. The loop then logs once and leaves out the
            // drawing, but it still ends and presents the device frame.
            t.device.handleInvalidStateSucceeds = false;
        };
        c.expected = Cat({kStartFields,
                          kMouseInside,
                          kLoadsRendering,
                          kInputFields,
                          kMessagesFields,
                          kFirstFixedStepFields,
                          kUpdateFields,
                          kLateNotDrawingFields,
                          {"HandleInvalidState"},
                          kFrameCompleteFields,
                          kPresent,
                          kEnd,
                          kResetStats});
        c.deviceLostMessages = 1;
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a lost device that recovers draws the frame";
        // Recovery is left to succeed. It comes after the late steps, so those have already run as
        // for a lost device, while the drawing that follows is complete.
        c.beforeFrame = [](PlayerLoopTest& t, int) { t.device.lost = true; };
        c.expected = Cat({kStartFields,
                          kMouseInside,
                          kLoadsRendering,
                          kInputFields,
                          kMessagesFields,
                          kFirstFixedStepFields,
                          kUpdateFields,
                          kLateNotDrawingFields,
                          {"HandleInvalidState"},
                          kRenderFields,
                          kFrameCompleteFields,
                          kPresent,
                          kEnd,
                          kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "stereoscopic output: the overlays twice";
        c.beforeFrame = [](PlayerLoopTest& t, int) { t.screen.stereoscopic = true; };
        c.expected = Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields,
                          kFirstFixedStepFields, kUpdateFields, kLateDrawingFields, kRenderStereoFields,
                          kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "two active displays of three";
        c.beforeFrame = [](PlayerLoopTest&, int)
        {
            gPlayerLoopCoreSteps.displayCount = [] { return 3; };
            // Displays 0 and 2 are active, so the expected drawing goes from 0 straight to 2. The
            // device frame is begun once for both, and display 0 is set up again at the end.
            gPlayerLoopCoreSteps.displayActive = [](int display) { return display != 1; };
        };
        c.expected = Cat({kStartFields,
                          kMouseInside,
                          kLoadsRendering,
                          kInputFields,
                          kMessagesFields,
                          kFirstFixedStepFields,
                          kUpdateFields,
                          kLateDrawingFields,
                          {"OffscreenCameras",
                           "BackBuffer",
                           "BeginFrame",
                           "screen SetupDisplay 0",
                           "SetDisplayTarget 0",
                           "Cameras",
                           "f13 0",
                           "SetSRGBWrite 0",
                           "f42 0",
                           "SetSRGBWrite 1",
                           "screen SetupDisplay 2",
                           "SetDisplayTarget 2",
                           "Cameras",
                           "f13 2",
                           "SetSRGBWrite 0",
                           "f42 2",
                           "SetSRGBWrite 1",
                           "EndGeometryJobFrame",
                           "BackBuffer",
                           "screen SetupDisplay 0"},
                          kFrameCompleteFields,
                          kPresent,
                          kEnd,
                          kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "the network managers update after the animation fields";
        c.beforeFrame = [](PlayerLoopTest& t, int)
        {
            // Added master first, yet the expected sequence has network first: the order comes
            // from the loop and not from the order of adding. Both fall between f27 and f36, which
            // is why the update phase is written out in this case.
            t.AddNetworkManager(ManagerContext::kMasterServerInterface, "master");
            t.AddNetworkManager(ManagerContext::kNetworkManager, "network");
        };
        c.expected = Cat({kStartFields,
                          kMouseInside,
                          kLoadsRendering,
                          kInputFields,
                          kMessagesFields,
                          kFirstFixedStepFields,
                          {"f3",
                           "f7",
                           "f43",
                           "f0",
                           "f32",
                           "Behaviours",
                           "f23",
                           "Delayed 2",
                           "f1",
                           "f26",
                           "f10",
                           "f27",
                           "NetworkUpdate network",
                           "NetworkUpdate master",
                           "f36",
                           "f20",
                           "LateBehaviours",
                           "f38",
                           "f40",
                           "f24",
                           "Delayed 2",
                           "f14",
                           "f15",
                           "f16",
                           "audio Update",
                           "f22"},
                          kLateDrawingFields,
                          kRenderFields,
                          kFrameCompleteFields,
                          kPresent,
                          kEnd,
                          kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a hook object: notified after global illumination and after the native updates";
        c.withHook = true;
        // The late phase is written out because the hook is called inside it, once right after f33
        // and once right after UpdateManager.
        c.expected =
            Cat({kStartFields,
                 kMouseInside,
                 kLoadsRendering,
                 kInputFields,
                 kMessagesFields,
                 kFirstFixedStepFields,
                 kUpdateFields,
                 {"f5", "f21", "Substance", "UpdateRenderers", "f33", "hook", "SkinnedMeshes", "WebSendMessages",
                  "UpdateManager", "hook", "audio UpdateVideoTextures", "f29", "f11", "OneJob", "f12"},
                 kRenderFields,
                 kFrameCompleteFields,
                 kPresent,
                 kEnd,
                 kResetStats});
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a frame entered from a field only logs: the outer frame goes on";
        c.beforeFrame = [](PlayerLoopTest&, int)
        {
            // Enters the loop again from the middle of the update phase. If the inner call did any
            // work, its entries would follow "f0"; the expected sequence is that of a plain frame,
            // so it must return after logging.
            OnField() = [](int field)
            {
                if (field == 0)
                    PlayerLoop(false, true, nullptr);
            };
        };
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        c.recursionErrors = 1;
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a text field gaining focus during the frame resets the axes at its end";
        c.beforeFrame = [](PlayerLoopTest& t, int)
        {
            // Copied into a local so that the inner lambda can capture the pointer itself, as a
            // member reached through t can't be captured directly.
            InputManager* input = t.input;
            OnField() = [input](int field)
            {
                // Field 0 runs well after the frame has begun, so the focus is off at the start
                // and on at the end. That change is what resets the axes and releases "space".
                if (field == 0)
                    input->SetTextFieldInput(true);
            };
        };
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        c.expectKeysReset = true;
        cases.push_back(c);
    }
    {
        PhaseCase c;
        c.name = "a text field that had focus before the frame keeps the axes";
        // The focus is already on when the frame begins, so nothing changes during it and "space"
        // stays down, as the default of expectKeysReset demands.
        c.beforeFrame = [](PlayerLoopTest& t, int) { t.input->SetTextFieldInput(true); };
        c.expected =
            Cat({kStartFields, kMouseInside, kLoadsRendering, kInputFields, kMessagesFields, kFirstFixedStepFields,
                 kUpdateFields, kLateDrawingFields, kRenderFields, kFrameCompleteFields, kPresent, kEnd, kResetStats});
        cases.push_back(c);
    }
    return cases;
}
} // namespace
