/*
 * Exercises the Application calls that scripts use, from paths, command line and permissions to
 * level loading and log events, with the app folders pointed at a temporary home. ApplicationTest
 * sets up and resets that state, and two derived fixtures add posed device permissions and a
 * recorder for log entries. Several tests install managers, providers or a runtime in global slots
 * and must take them out again in the reverse order. The log tests pass plain functions with a
 * name as their target, and these record which handler ran on which thread.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Camera/CameraPermissions.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "PlatformDependent/CommonApple/OpenURL.h"
#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/AdsIdHandler.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/Application.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WeakListenerBindings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Application;
using OrvaneEngine::FormatArgument;
using OrvaneEngine::SystemClock;
using ScriptLogType = OrvaneEngine::LogType;

// The scratch folder is a member, so it exists before SetUp and is deleted only after TearDown has
// reset the configured folders that point into it.
class ApplicationTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // None of these folders is created here. The path test relies on that when it checks that
        // the getters make the documents and caches folders themselves.
        AppFolders::Configure(AppFolders::Folders{m_Home.Path("Bundle"), m_Home.Path("Home/Documents"),
                                                  m_Home.Path("Home/Library"), m_Home.Path("Home/Library/Caches")});
    }
    void TearDown() override
    {
        // Handlers, queued screenshots and opened URLs are global, so they are dropped before the
        // base fixture takes down what lies beneath them.
        Application::ResetForTests();
        ResetCaptureScreenshotForTests();
        ClearOpenedURLs();
        AppFolders::Reset();
        ScriptingApiTest::TearDown();
    }

    TemporaryFolder m_Home;
};

TEST_F(ApplicationTest, PathsOnAScratchHome)
{
    EXPECT_EQ(Application::get_persistentDataPath(), m_Home.Path("Home/Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Home.Path("Home/Documents")));
    EXPECT_EQ(Application::get_temporaryCachePath(), m_Home.Path("Home/Library/Caches"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Home.Path("Home/Library/Caches")));
    EXPECT_EQ(Application::get_streamingAssetsPath(), Application::get_dataPath() + "/Raw");

    // A documents folder that cannot be made (a file is in its way), and none at all.
    m_Home.Write("Blocked", "a file");
    // Configuring again replaces all the folders at once. Both getters then report failure as an
    // empty text and raise nothing.
    AppFolders::Configure(AppFolders::Folders{m_Home.Path("Bundle"), m_Home.Path("Blocked/Documents"), "", ""});
    EXPECT_EQ(Application::get_persistentDataPath(), "");
    EXPECT_EQ(Application::get_temporaryCachePath(), "");
}

TEST_F(ApplicationTest, PlatformFacts)
{
    // The getters answer for the running platform, while IsMobilePlatform judges whatever number
    // it is given; 7 and 24 are refused although the test itself runs on a mobile platform.
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(Application::get_isMobilePlatform());
    EXPECT_FALSE(Application::get_isWebPlayer());
    EXPECT_FALSE(Application::get_isConsolePlatform());
    EXPECT_TRUE(Application::get_isPlayer());
    EXPECT_FALSE(Application::IsMobilePlatform(7));
    EXPECT_FALSE(Application::IsMobilePlatform(24));
}

TEST_F(ApplicationTest, CommandLineOptionsIgnoreCase)
{
    // Options are matched without their dash. "forest" has no dash and so is a value, not an
    // option, and "-empty" is followed by another option, so its value is the empty text.
    const char* argv[] = {"orvane-app", "-BatchMode", "-Level", "forest", "-empty", "-next"};
    SetupArgv(6, argv);
    EXPECT_TRUE(Application::HasARGV("batchmode"));
    EXPECT_TRUE(Application::HasARGV("LEVEL"));
    EXPECT_FALSE(Application::HasARGV("forest"));
    EXPECT_EQ(Application::GetValueForARGV("level"), "forest");
    EXPECT_EQ(Application::GetValueForARGV("empty"), "");
    EXPECT_EQ(Application::GetValueForARGV("missing"), "");
    // The arguments are global; clearing them keeps this test's options from reaching later tests.
    SetupArgv(0, nullptr);
}

// Scripts reach the application by name; texts cross as script strings, a null one reads as
// the empty text.
TEST_F(ApplicationTest, ScriptsReachTheApplicationNativesByNameWithScriptStrings)
{
    // Each lookup states the signature behind the name, with MonoString pointers where the C++
    // functions take and return std::string.
    auto* hasArgument = LookupInternalCall<bool(MonoString*)>("OrvaneEngine.Application::HasARGV");
    auto* argument = LookupInternalCall<MonoString*(MonoString*)>("OrvaneEngine.Application::GetValueForARGV");
    auto* persistent = LookupInternalCall<MonoString*()>("OrvaneEngine.Application::get_persistentDataPath");
    auto* screenshot = LookupInternalCall<void(MonoString*, int)>("OrvaneEngine.Application::CaptureScreenshot");
    auto* progress =
        LookupInternalCall<float(MonoString*)>("OrvaneEngine.Application::GetStreamProgressForLevelByName");
    auto* keep = LookupInternalCall<void(OrvaneEngine::Object*)>("OrvaneEngine.Application::DontDestroyOnLoad");
    // The rest of the test calls through these pointers, so a missing binding has to end the test
    // here.
    ASSERT_TRUE(hasArgument && argument && persistent && screenshot && progress && keep);

    const char* argv[] = {"orvane-app", "-Level", "forest"};
    SetupArgv(3, argv);
    EXPECT_TRUE(hasArgument(OrvaneEngine::NewScriptString("level").Get()));
    EXPECT_FALSE(hasArgument(nullptr));
    EXPECT_EQ(ScriptRef<MonoString>(argument(OrvaneEngine::NewScriptString("LEVEL").Get()))->text, "forest");
    EXPECT_EQ(ScriptRef<MonoString>(argument(nullptr))->text, "");
    SetupArgv(0, nullptr);
    EXPECT_EQ(ScriptRef<MonoString>(persistent())->text, m_Home.Path("Home/Documents"));
    // A null level name reads as the empty name, and progress by name is 1 for that as for other
    // names.
    EXPECT_EQ(progress(nullptr), 1.0f);

    CapturedLog log;
    screenshot(OrvaneEngine::NewScriptString("shot.png").Get(), 2);
    EXPECT_TRUE(IsScreenshotQueued());
    // Without this reset the first screenshot would still be queued, and the check after the
    // refused one would fail.
    ResetCaptureScreenshotForTests();
    // The null name becomes an empty file name, which is refused with a message in the log.
    screenshot(nullptr, 0);
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_TRUE(log.Contains("refused file name")) << log.Text();
    keep(nullptr); // a null object is ignored
}

TEST_F(ApplicationTest, CancelQuitInTheSamePassUndoesQuit)
{
    // Quit and CancelQuit act on the input manager found in the manager context, so the test has
    // to install one. Quit only raises a flag on it, which CancelQuit can still take back.
    InputManager* input = ObjectTransferTesting::Produce<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    Application::Quit();
    Application::CancelQuit();
    EXPECT_FALSE(input->GetShouldQuit());
    Application::Quit();
    EXPECT_TRUE(input->GetShouldQuit());
    // The context is cleared before the object is destroyed, so it never holds a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

TEST_F(ApplicationTest, ForceCrashOneLogsAFatalErrorAndOthersDoNothing)
{
    CapturedLog log;
    // Kind 1 logs and returns, so it can run inside the test process. Kinds 0 and 2 end the
    // process and need the death test below.
    Application::ForceCrash(1);
    EXPECT_TRUE(log.Contains("Intentionally caused fatal error"));
    log.Clear();
    Application::ForceCrash(3);
    Application::ForceCrash(-1);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ApplicationTest, ForceCrashEndsTheProcessAbnormally)
{
    // The threadsafe style runs the test binary again for the child process instead of continuing
    // in a bare fork, which matters when the parent may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The crash happens in a child process, so the test goes on and can check the next kind.
    EXPECT_EXIT(Application::ForceCrash(0), testing::KilledBySignal(SIGABRT), "");
    EXPECT_EXIT(Application::ForceCrash(2), testing::KilledBySignal(SIGABRT), "");
}

TEST_F(ApplicationTest, ExternalCallsOnlyLogTheirText)
{
    struct Case
    {
        const char* script;
        const char* logged;
    };
    // A closing semicolon is added only where a non-empty script lacks one. The last case holds
    // printf directives, which must come out unchanged and not be taken as a format.
    const Case cases[] = {
        {"a()", "External Call: a();"},
        {"a();", "External Call: a();"},
        {"", "External Call: "},
        {"100%s%n", "External Call: 100%s%n;"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        Application::ExternalEval(c.script);
        // Only the first line is compared, because the log may add further text after the message.
        EXPECT_EQ(log.Text().substr(0, log.Text().find('\n')), c.logged) << c.script;
    }
    CapturedLog log;
    // One argument of each kind: null stays bare, the text is quoted with its quote, backslash and
    // newline escaped, the numbers are plain, and the boolean is written with a capital letter.
    const FormatArgument args[] = {FormatArgument(nullptr), FormatArgument("say \"hi\"\\\n"), FormatArgument(3),
                                   FormatArgument(1.5f), FormatArgument(true)};
    Application::ExternalCall("f", args);
    EXPECT_TRUE(log.Contains("External Call: f(null,\"say \\\"hi\\\"\\\\\\n\",3,1.5,True);")) << log.Text();
    // A single character is written as a string of one, with the same escaping as longer text.
    EXPECT_EQ(Application::ObjectToJSString('"'), "\"\\\"\"");
    EXPECT_EQ(Application::ObjectToJSString('x'), "\"x\"");
    const FormatArgument list[] = {FormatArgument(1), FormatArgument("b")};
    // A list becomes a bracketed array whose items follow the same rules, so 1 and "b" give
    // [1,"b"].
    EXPECT_EQ(Application::ObjectToJSString(std::span<const FormatArgument>(list)), "[1,\"b\"]");
}

TEST_F(ApplicationTest, ScreenshotsAreQueuedInThePersistentFolder)
{
    CapturedLog log;
    struct Case
    {
        const char* name;
        int factor;
        bool queued;
        int queuedFactor;
    };
    // The factor is clamped to the range 0 to 16: 40 becomes 16, -3 becomes 0 and 2 stays. Names
    // with either kind of slash are refused, as is the empty name, so a screenshot cannot land
    // outside the documents folder. The queued factor is not compared for refused names.
    const Case cases[] = {
        {"shot.png", 40, true, 16}, {"shot.png", -3, true, 0}, {"shot.png", 2, true, 2}, {"../shot.png", 0, false, 0},
        {"a/b.png", 0, false, 0},   {"a\\b.png", 0, false, 0}, {"", 0, false, 0},
    };
    for (const Case& c : cases)
    {
        // A screenshot queued by the previous case would otherwise make a refused name look
        // accepted.
        ResetCaptureScreenshotForTests();
        log.Clear();
        Application::CaptureScreenshot(c.name, c.factor);
        EXPECT_EQ(IsScreenshotQueued(), c.queued) << c.name;
        if (c.queued)
        {
            EXPECT_EQ(std::string(GetQueuedScreenshotPath()), m_Home.Path("Home/Documents/shot.png"));
            EXPECT_EQ(GetCaptureSuperSize(), c.queuedFactor) << c.factor;
        }
        else
            EXPECT_TRUE(log.Contains("refused file name")) << c.name;
    }
}

TEST_F(ApplicationTest, OpenURLReachesTheShell)
{
    Application::OpenURL("https://example.invalid/a?b=c");
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(GetOpenedURLs().size(), 1u);
    EXPECT_EQ(GetOpenedURLs()[0], "https://example.invalid/a?b=c");
}

// Camera and microphone permissions as the device profile poses them; no request pending.
class UserAuthorizationTest : public ApplicationTest
{
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ResetAVCaptureAuthorizationForTests();
    }
    void TearDown() override
    {
        CameraPermissions::ResetForTests();
        ResetAVCaptureAuthorizationForTests();
        iphone::ResetPlatformEventsForTests();
        ResetDeviceFacts();
        ApplicationTest::TearDown();
    }
    // Starts from the host's facts and overrides just the two permissions through profile text,
    // one "key = value" per line. The ASSERT leaves only this helper on failure, not the calling
    // test.
    void Pose(const char* camera, const char* microphone)
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        ASSERT_TRUE(DeviceProfile::Apply(
            std::string("camera_permission = ") + camera + "\nmicrophone_permission = " + microphone, facts, nullptr));
        SetDeviceFactsForTests(facts);
        // The permissions are reset after the new facts are in place, so that the test starts from
        // this pose.
        CameraPermissions::ResetForTests();
    }
    // The wrapper must be an AsyncOperation of the script side, since the cast is not checked. The
    // leading :: selects the native class of the same name, and the result is null for a wrapper
    // that holds no operation.
    static ::AsyncOperation* NativeOf(MonoObject* wrapper)
    {
        return static_cast<::AsyncOperation*>(static_cast<OrvaneEngine::AsyncOperation*>(wrapper)->m_Ptr);
    }
};

TEST_F(UserAuthorizationTest, DecidedKindsGiveADoneOperationOwnedByItsWrapper)
{
    // A denied permission is just as decided as a granted one, so there is nothing to ask and the
    // operation is done at once.
    Pose("granted", "denied");
    MonoObject* wrapper = Application::RequestUserAuthorization(3);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), GetCoreScriptingClasses().asyncOperation);
    ::AsyncOperation* operation = NativeOf(wrapper);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    // Being done does not imply full progress here: the operation reports 0.
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    // The extra reference keeps the operation alive across the collection. The wrapper's own
    // reference goes with it, so the count falls from 2 to 1, which shows that the wrapper held
    // exactly one.
    operation->Retain();
    mono_gc_collect(0); // nothing counts the wrapper
    EXPECT_EQ(operation->GetRefCountForTests(), 1);
    operation->Release();
}

TEST_F(UserAuthorizationTest, ARequestWaitsForItsAnswersAndASecondOneWrapsNothing)
{
    // One undetermined permission is enough to keep the whole request pending.
    Pose("undetermined", "granted");
    MonoObject* first = Application::RequestUserAuthorization(3);
    ASSERT_NE(first, nullptr);
    ::AsyncOperation* pending = NativeOf(first);
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->IsDone());
    {
        CapturedLog log;
        // The second request still returns a wrapper, so the script has an object to hold, but
        // there is no native operation in it.
        MonoObject* second = Application::RequestUserAuthorization(1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(NativeOf(second), nullptr);
        EXPECT_EQ(log.Count("A RequestUserAuthorization is already pending."), 1u);
    }
    CameraPermissions::WaitForAnswersForTests();
    EXPECT_FALSE(pending->IsDone()); // answered, delivered with the next frame's events
    // This is the step that normally comes with a frame's events; only here does the pending
    // operation become done.
    FireAVCaptureAuth();
    EXPECT_TRUE(pending->IsDone());
}

TEST_F(ApplicationTest, StreamedLevelsAreAlwaysPresent)
{
    // The number of levels depends on the build settings, so the test asks for it. Valid indices
    // run from 0 to count - 1, which makes -1 and count the nearest invalid ones.
    const int count = Application::get_levelCount();
    EXPECT_EQ(Application::GetStreamProgressForLevel(-1), 0.0f);
    EXPECT_EQ(Application::GetStreamProgressForLevel(count), 0.0f);
    // By name there is no such range check: even an arbitrary name reports full progress.
    EXPECT_EQ(Application::GetStreamProgressForLevel(std::string("anything")), 1.0f);
    EXPECT_FALSE(Application::CanStreamedLevelBeLoaded(count));
}

TEST_F(ApplicationTest, LevelsOfTheOlderApiGoToTheSceneManager)
{
    // Another test in the same process may already have started the runtime. Only a test that
    // started it shuts it down again.
    const bool startedRuntime = !IsRuntimeInitialized();
    if (startedRuntime)
        RuntimeInitialize();
    {
        CapturedLog log;
        // Loading by an index outside the build settings fails silently, whereas the second block
        // shows that an unknown name is logged.
        Application::LoadLevel(999);
        Application::LoadLevelAdditive(998);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(Application::get_loadedLevel(), -1);
        EXPECT_EQ(Application::get_loadedLevelName(), "");
        EXPECT_FALSE(Application::UnloadLevel(999));
        EXPECT_FALSE(Application::UnloadLevel(std::string("nowhere")));
        // The rejected loads must not leave anything in the queue, or a later integration would
        // pick it up.
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
        EXPECT_EQ(Application::LoadLevelAsync(999), nullptr);
        EXPECT_EQ(Application::LoadLevelAdditiveAsync(998), nullptr);
        EXPECT_EQ(log.Text(), "");
    }
    {
        CapturedLog log;
        EXPECT_EQ(Application::LoadLevelAsync(std::string("nowhere")), nullptr);
        EXPECT_EQ(Application::LoadLevelAdditiveAsync(std::string("elsewhere")), nullptr);
        // The -1 is the build index reported for a name that is not in the build settings.
        EXPECT_EQ(log.Count("Scene 'nowhere' (-1) couldn't be loaded"), 1u);
        EXPECT_EQ(log.Count("Scene 'elsewhere' (-1) couldn't be loaded"), 1u);
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    }
    if (startedRuntime)
        RuntimeCleanup();
}

TEST_F(ApplicationTest, AQueuedLevelLoadIsHeldByItsScriptOperation)
{
    const bool startedRuntime = !IsRuntimeInitialized();
    if (startedRuntime)
        RuntimeInitialize();
    // Starting from an empty scene manager lets the test expect exactly one scene after the load
    // is queued.
    GetSceneManager().ResetForTests();
    auto* settings = ObjectTransferTesting::Produce<BuildSettings>();
    // "Second" matches the second path by its file name without folder and extension, which gives
    // the scene build index 1.
    settings->SetScenes({"Assets/Main.ext", "Assets/Second.ext"});
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

    MonoObject* wrapper = Application::LoadLevelAdditiveAsync(std::string("Second"));
    ASSERT_NE(wrapper, nullptr);
    auto* operation = static_cast<PreloadManagerOperation*>(static_cast<OrvaneEngine::AsyncOperation*>(wrapper)->m_Ptr);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // The scene is registered as soon as the load is queued and stays in the loading state until
    // the operation runs.
    ASSERT_EQ(GetSceneManager().GetSceneCount(), 1u);
    OrvaneScene* scene = GetSceneManager().GetSceneAt(0);
    EXPECT_EQ(scene->GetBuildIndex(), 1);
    EXPECT_EQ(scene->GetLoadingState(), OrvaneScene::kLoading);
    // Never started: stopped, the load lives on until the wrapper goes with its reference.
    GetPreloadManager().Stop();
    EXPECT_TRUE(GetSceneManager().ContainsScene(scene));
    // Nothing else refers to the wrapper, so the collection releases it, and the unfinished load
    // and its scene go with it. After this the scene pointer may only be compared, not
    // dereferenced.
    mono_gc_collect(0);
    EXPECT_FALSE(GetSceneManager().ContainsScene(scene));

    // The settings are taken out of the context before they are destroyed, and the scenes are
    // cleared before the runtime shuts down.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(settings);
    GetSceneManager().ResetForTests();
    if (startedRuntime)
        RuntimeCleanup();
}

// The error starts as "unset" so that an empty error proves the callback wrote it, and the call
// count reveals a reply that is missing or repeated.
struct AdsReply
{
    std::string id;
    bool tracking = false;
    std::string error = "unset";
    int calls = 0;
};
// The target pointer passed at registration comes back untyped; it must point to an AdsReply that
// is still alive.
void RecordAdsReply(void* target, const std::string& id, bool tracking, const std::string& error)
{
    auto* reply = static_cast<AdsReply*>(target);
    reply->id = id;
    reply->tracking = tracking;
    reply->error = error;
    ++reply->calls;
}

TEST_F(ApplicationTest, TheAdvertisingIdentifierReachesTheScriptCallback)
{
    const bool startedRuntime = !IsRuntimeInitialized();
    if (startedRuntime)
        RuntimeInitialize();
    SetAdsIdProvider(
        [](std::string& id, bool& tracking)
        {
            id = "ad-1234";
            tracking = true;
        });
    AdsReply reply;
    // The reply has already arrived when the call returns, so the test needs no waiting.
    EXPECT_TRUE(Application::RequestAdvertisingIdentifierAsync(&RecordAdsReply, &reply));
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.id, "ad-1234");
    EXPECT_TRUE(reply.tracking);
    EXPECT_EQ(reply.error, "");
    // No request may stay behind, because it would hold a pointer to the local reply.
    EXPECT_EQ(GetAdsIdHandler()->GetWaitingCount(), 0u);
    SetAdsIdProvider(nullptr);

    AdsReply pushed;
    // No callback is set yet, so this identifier is dropped. It is not kept for later either, as
    // the single call recorded below shows.
    Application::InvokeOnAdvertisingIdentifierCallback("nobody", false);
    Application::SetAdvertisingIdentifierCallback(&RecordAdsReply, &pushed);
    Application::InvokeOnAdvertisingIdentifierCallback("ad-5", false);
    EXPECT_EQ(pushed.calls, 1);
    EXPECT_EQ(pushed.id, "ad-5");
    EXPECT_EQ(pushed.error, "");
    if (startedRuntime)
        RuntimeCleanup();
}

// Each method leaves its name behind when it runs, so the list shows which listeners were reached
// and in what order.
struct ListenerProbe : System::Object
{
    void First() { calls.push_back("first"); }
    void Throws() { throw System::InvalidOperationException("listener broke"); }
    void Last() { calls.push_back("last"); }
    std::vector<std::string> calls;
};

TEST_F(ApplicationTest, WeakListenersAllRunPastOneThatThrows)
{
    // Registers the probe as a managed class in the test image, so that its methods can be found
    // by name and invoked like script methods.
    MonoClass* probe = ManagedClassBuilder(m_TestImage, "Tests", "ListenerProbe")
                           .Parent(mono_orvane_defaults().objectClass)
                           .CppType<ListenerProbe>()
                           .Method<&ListenerProbe::First>("First")
                           .Method<&ListenerProbe::Throws>("Throws")
                           .Method<&ListenerProbe::Last>("Last");
    MonoMethod* const methods[] = {scripting_class_get_method_from_name(probe, "First", 0).method,
                                   scripting_class_get_method_from_name(probe, "Throws", 0).method,
                                   scripting_class_get_method_from_name(probe, "Last", 0).method};
    ScriptRef<ListenerProbe> target = Scripting::New<ListenerProbe>();
    CapturedLog log;
    // The exception is caught for each listener separately: the second one's failure is logged
    // with its text, and the third one still runs.
    OrvaneEngine::WeakListenerBindings::InvokeCallbacks(target.Get(), methods, nullptr);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(log.Contains("Error Invoking OrvaneEvent"));
    EXPECT_TRUE(log.Contains("listener broke"));
    log.Clear();
    // With a null target no method is invoked and no error is logged.
    OrvaneEngine::WeakListenerBindings::InvokeCallbacks(nullptr, methods, nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST(SystemClock, UnixConversionsRoundToEven)
{
    EXPECT_EQ(SystemClock::ToUnixTimeSeconds(SystemClock::kEpochTicks), 0);
    // A tick is 100 nanoseconds, so 15000000 ticks are 1.5 seconds and 25000000 are 2.5. Both
    // round to the even 2, where rounding halves up would give 3 for the second.
    EXPECT_EQ(SystemClock::ToUnixTimeSeconds(SystemClock::kEpochTicks + 15000000), 2);
    EXPECT_EQ(SystemClock::ToUnixTimeSeconds(SystemClock::kEpochTicks + 25000000), 2);
    // 10000 ticks are one millisecond; times before the epoch come out negative.
    EXPECT_EQ(SystemClock::ToUnixTimeMilliseconds(SystemClock::kEpochTicks - 10000), -1);
}

// ---- Log events ----

struct Received
{
    std::string name;
    std::string condition;
    ScriptLogType type;
    bool onMainThread;
};
// Guards the list, since handlers may run on worker threads. The tests read the list without the
// lock, which is sound only because they have joined their workers first.
std::mutex s_ReceivedLock;
std::vector<Received> s_Received;

// The target is the handler's name as a C string, put there by Handler.
void Record(void* target, const std::string& condition, const std::string&, ScriptLogType type)
{
    std::lock_guard<std::mutex> lock(s_ReceivedLock);
    s_Received.push_back({static_cast<const char*>(target), condition, type, Thread::CurrentThreadIsMainThread()});
}
void Throw(void*, const std::string&, const std::string&, ScriptLogType)
{
    throw System::InvalidOperationException("handler failed");
}
// Record has released the lock by the time the second message is logged, so a handler called from
// there could take it again.
void LogAgain(void* target, const std::string& condition, const std::string& stackTrace, ScriptLogType type)
{
    Record(target, condition, stackTrace, type);
    LogString(("again: " + condition).c_str());
}

// The const is cast away only because the target is an untyped pointer; Record does nothing but
// read the name.
Application::LogCallback Handler(const char* name, Application::LogCallback::Method method = &Record)
{
    return {method, const_cast<char*>(name)};
}

class ApplicationLogEventsTest : public ApplicationTest
{
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        s_Received.clear();
    }
    // Joins name and thread, as in "threaded@worker", so that one comparison covers which handlers
    // ran, where and in what order.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const Received& r : s_Received)
            names.push_back(r.name + (r.onMainThread ? "@main" : "@worker"));
        return names;
    }
};

TEST_F(ApplicationLogEventsTest, MainThreadHandlersSeeOnlyMainThreadEntries)
{
    CapturedLog log;
    Application::add_logMessageReceived(Handler("main"));
    Application::add_logMessageReceivedThreaded(Handler("threaded"));

    LogString("from main");
    std::thread worker([] { WarningString("from worker"); });
    // Joining at once fixes the order of the entries and makes it valid to read the list unlocked.
    worker.join();

    using Names_ = std::vector<std::string>;
    // The main thread's entry reaches both handlers, the worker's only the threaded one. The order
    // also shows that the plain handlers are called before the threaded ones.
    EXPECT_EQ(Names(), (Names_{"main@main", "threaded@main", "threaded@worker"}));
    EXPECT_EQ(s_Received[0].condition, "from main");
    EXPECT_EQ(s_Received[0].type, ScriptLogType::Log);
    EXPECT_EQ(s_Received[2].condition, "from worker");
    EXPECT_EQ(s_Received[2].type, ScriptLogType::Warning);
}

TEST_F(ApplicationLogEventsTest, RemovingTheLastHandlerKeepsTheForwarderHarmless)
{
    CapturedLog log;
    Application::add_logMessageReceived(Handler("a"));
    Application::remove_logMessageReceived(Handler("a"));
    // Removing a handler that was never added is ignored.
    Application::remove_logMessageReceived(Handler("never added"));
    // A registration on logMessage remains after the last handler is gone, so the next entry must
    // pass through it with nobody to call.
    EXPECT_TRUE(GlobalCallbacks::Get().logMessage.GetNumRegistered() > 0);
    LogString("nobody listens");
    EXPECT_TRUE(s_Received.empty());
    EXPECT_TRUE(log.Contains("nobody listens"));
}

TEST_F(ApplicationLogEventsTest, RegisterLogCallbackReplacesTheEarlierOne)
{
    CapturedLog log;
    Application::RegisterLogCallback(Handler("old"));
    // Registering the same callback twice still gives one call per entry, unlike adding a handler
    // to an event.
    Application::RegisterLogCallback(Handler("old"));
    LogString("one");
    EXPECT_EQ(Names(), std::vector<std::string>{"old@main"});

    s_Received.clear();
    // Both register functions share one slot, so the threaded callback takes the place of the
    // plain one.
    Application::RegisterLogCallbackThreaded(Handler("new"));
    std::thread worker([] { LogString("two"); });
    worker.join();
    EXPECT_EQ(Names(), std::vector<std::string>{"new@worker"});

    s_Received.clear();
    // An empty callback clears the slot, including a callback that was registered as threaded.
    Application::RegisterLogCallback(Application::LogCallback());
    LogString("three");
    EXPECT_TRUE(s_Received.empty());
}

TEST_F(ApplicationLogEventsTest, AThrowingHandlerStopsTheLaterOnesButNotTheEntry)
{
    CapturedLog log;
    Application::add_logMessageReceived(Handler("first"));
    Application::add_logMessageReceived(Handler("thrower", &Throw));
    Application::add_logMessageReceived(Handler("after"));
    Application::add_logMessageReceivedThreaded(Handler("threaded"));

    LogString("entry");

    // The exception ends delivery for this entry, so neither the later plain handler nor the
    // threaded one sees it. The entry itself is still logged.
    EXPECT_EQ(Names(), std::vector<std::string>{"first@main"});
    EXPECT_TRUE(log.Contains("entry"));
    // The exception is swallowed without a message, in contrast to the weak listeners above, whose
    // failures are logged.
    EXPECT_FALSE(log.Contains("handler failed"));
    s_Received.clear();
    // The handlers stay registered after the exception: the next entry starts again at the first
    // one and stops at the same place.
    LogString("next entry");
    EXPECT_EQ(Names(), std::vector<std::string>{"first@main"});
}

TEST_F(ApplicationLogEventsTest, AHandlerThatLogsDoesNotReachTheHandlersAgain)
{
    CapturedLog log;
    Application::add_logMessageReceivedThreaded(Handler("logger", &LogAgain));
    LogString("once");
    // The handler's own "again: once" is logged from inside the delivery and is not delivered in
    // turn. Otherwise the handler would call itself without end.
    EXPECT_EQ(Names(), std::vector<std::string>{"logger@main"});
    EXPECT_TRUE(log.Contains("once"));
}

TEST_F(ApplicationLogEventsTest, SubscribingWhileAWorkerLogsIsSafe)
{
    CapturedLog log;
    // The flag is written by the main thread while the worker reads it, so it has to be atomic.
    std::atomic<bool> stop{false};
    std::thread worker(
        [&]
        {
            while (!stop.load())
                Application::CallLogCallback("tick", "", ScriptLogType::Log, false);
        });
    for (int i = 0; i < 200; ++i)
    {
        // The handler list changes 200 times while the worker keeps walking it, which exercises
        // the locking between subscription and delivery.
        Application::add_logMessageReceivedThreaded(Handler("churn"));
        Application::remove_logMessageReceivedThreaded(Handler("churn"));
    }
    // The flag must be set before the join, or the worker would never leave its loop.
    stop = true;
    worker.join();
    // How many ticks meet a subscribed handler depends on timing and may be zero, so only the
    // contents are checked, not the number.
    for (const Received& r : s_Received)
        EXPECT_EQ(r.name, "churn");
}
} // namespace
} // namespace ScriptingApiTesting
