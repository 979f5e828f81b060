/*
 * Answers the script-side Application calls, mostly by forwarding to engine managers and settings
 * objects. Where such an object is looked up by pointer and is absent, getters fall back to an
 * empty string, 0, false or -1 and setters do nothing. The level calls share two helpers that
 * differ in who ends up with the load operation's reference: one drops it, the other hands it to a
 * script AsyncOperation. Calls meant for a web page are built up as JavaScript text and end in the
 * log. The clock at the end works in ticks counted from a fixed epoch.
 */
#include "scripting-api/Application.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "PlatformDependent/CommonApple/OpenURL.h"
#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNetwork.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/ApplicationInfo.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/SceneManager/SceneManagerScripting.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "scripting-api/CompositeFormat.h"
#include "scripting-api/ObjectRef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <signal.h>
#include <unistd.h>

namespace OrvaneEngine
{
namespace
{
// Abnormal termination that the crash capture records; the log is flushed first.
[[noreturn]] void EndProcessAbnormally()
{
    // abort need not flush stdio buffers, so this has to come first; a null argument flushes all
    // open output streams.
    fflush(nullptr);
    // With the default action restored, a SIGABRT handler installed earlier in the process does
    // not run, and abort ends the process directly.
    signal(SIGABRT, SIG_DFL);
    abort();
}

// Accepts a bare file name only. "shot.png" passes; "a/b.png" and the empty name do not. Two dots
// in a row are refused wherever they stand, so "a..b.png" fails as well.
bool IsSafeFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Replaces in place from left to right. The search resumes after the inserted text, so a
// replacement that contains the searched text, such as one backslash becoming two, is not matched
// again and the loop ends. The searched text must not be empty, since an empty string matches at
// every position.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

// ---- Paths ----

std::string Application::get_dataPath()
{
    return GetAppDataPath();
}

std::string Application::get_streamingAssetsPath()
{
    return GetStreamingAssetsPath();
}

std::string Application::get_persistentDataPath()
{
    return GetPersistentDataPathApplicationSpecific();
}

std::string Application::get_temporaryCachePath()
{
    return GetTemporaryCachePathApplicationSpecific();
}

// ---- Platform and identity ----

int Application::get_platform()
{
    return systeminfo::GetRuntimePlatform();
}

bool Application::get_isWebPlayer()
{
    const int platform = get_platform();
    return platform == 3 || platform == 5;
}

bool Application::get_isConsolePlatform()
{
    const int platform = get_platform();
    return platform == 9 || platform == 10 || platform == 25 || platform == 27;
}

bool Application::IsMobilePlatform(int platform)
{
    // 8..23: the iPhone and Android players and the phone and tablet players after them.
    static constexpr bool kMobile[] = {
        true,  // 8 iPhone player
        false, // 9
        false, // 10
        true,  // 11 Android player
        false, // 12
        false, // 13
        false, // 14
        false, // 15
        false, // 16
        false, // 17
        true,  // 18
        true,  // 19
        true,  // 20
        true,  // 21
        true,  // 22
        false, // 23
    };
    // The table has entries for 8 to 23 alone, so this test must stay in step with its size.
    // Platform 11 reads entry 11 - 8 = 3, which is true; 7 and 24 return here without touching the
    // table.
    if (platform < 8 || platform > 23)
        return false;
    return kMobile[platform - 8];
}

bool Application::get_isMobilePlatform()
{
    return IsMobilePlatform(get_platform());
}

bool Application::get_isPlaying()
{
    return IsWorldPlaying();
}

bool Application::get_isBatchmode()
{
    return IsBatchmode();
}

bool Application::get_isHumanControllingUs()
{
    return IsHumanControllingUs();
}

bool Application::get_isRunningUnitTests()
{
    return IsRunningUnitTests();
}

bool Application::get_isLoadingLevel()
{
    // True for loads that are still waiting in the queue as well as for one in progress.
    return GetPreloadManager().IsLoadingOrQueued();
}

int Application::get_levelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the count is 0, which also makes CanStreamedLevelBeLoaded refuse
    // every index.
    return settings != nullptr ? static_cast<int>(settings->GetScenes().size()) : 0;
}

std::string Application::get_orvaneVersion()
{
    return kOrvaneEngineVersionString;
}

int Application::GetBuildOrvaneVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? static_cast<int>(settings->GetIntVersion()) : 0;
}

int Application::GetNumericOrvaneVersion(const std::string& version)
{
    return static_cast<int>(GetNumericVersion(version));
}

std::string Application::get_version()
{
    ApplicationInfo* info = GetApplicationInfo();
    // No application info gives an empty string, so a script cannot tell that case from a version
    // that is empty.
    return info != nullptr ? info->GetVersion() : std::string();
}

std::string Application::get_bundleIdentifier()
{
    ApplicationInfo* info = GetApplicationInfo();
    return info != nullptr ? info->GetBundleIdentifier() : std::string();
}

int Application::get_installMode()
{
    ApplicationInfo* info = GetApplicationInfo();
    return info != nullptr ? info->GetInstallMode() : 0;
}

std::string Application::get_productName()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetProductName() : std::string();
}

std::string Application::get_companyName()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetCompanyName() : std::string();
}

std::string Application::get_cloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetCloudProjectId() : std::string();
}

std::string Application::get_absoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetAbsoluteURL() : std::string();
}

std::string Application::get_srcValue()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetSrcValue() : std::string();
}

bool Application::get_submitAnalytics()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetSubmitAnalytics();
}

int Application::get_systemLanguage()
{
    return systeminfo::GetSystemLanguage();
}

int Application::get_internetReachability()
{
    return static_cast<int>(GetInternetReachability());
}

bool Application::HasARGV(const std::string& name)
{
    // The leading :: picks the global function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::HasARGV(name);
}

std::string Application::GetValueForARGV(const std::string& name)
{
    return GetFirstValueForARGV(name);
}

// ---- Frame and life cycle ----

int Application::get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application::set_targetFrameRate(int rate)
{
    SetTargetFrameRate(rate);
}

bool Application::get_runInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetRunInBackground();
}

void Application::set_runInBackground(bool run)
{
    // Without player settings the value is dropped, and the getter goes on answering false.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->SetRunInBackground(run);
}

int Application::get_backgroundLoadingPriority()
{
    return static_cast<int>(GetPreloadManager().GetThreadPriority());
}

void Application::set_backgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(static_cast<ThreadPriority>(priority));
}

int Application::get_stackTraceLogType()
{
    return static_cast<int>(GetStackTraceLogType());
}

void Application::set_stackTraceLogType(int type)
{
    SetStackTraceLogType(static_cast<StackTraceLogType>(type));
}

// Raises a flag on the input manager and returns, so the calling script carries on. CancelQuit
// lowers the same flag.
void Application::Quit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(true);
}

void Application::CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(false);
}

void Application::OpenURL(const std::string& url)
{
    ::OpenURL(url);
}

void Application::CaptureScreenshot(const std::string& fileName, int superSize)
{
    // The name comes from a script, so anything that could lead into another directory is turned
    // away before the screenshot is queued; the script sees a logged error.
    if (!IsSafeFileName(fileName))
    {
        ErrorString(("CaptureScreenshot: refused file name '" + fileName + "'").c_str());
        return;
    }
    QueueScreenshot(fileName, superSize);
}

void Application::DontDestroyOnLoad(const ObjectRefBase& object)
{
    ObjectRefBase::DontDestroyOnLoad(object);
}

// Modes 0 and 2 end the process through the same helper, mode 0 after printing a line. Mode 1
// reports a fatal error and returns if that call does. Other numbers do nothing.
void Application::ForceCrash(int mode)
{
    switch (mode)
    {
    case 0:
        printf_console("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
        // Needs no break: the helper is declared noreturn, so control cannot fall into the next
        // case.
        EndProcessAbnormally();
    case 1:
        FatalErrorString("Intentionally caused fatal error");
        return;
    case 2:
        EndProcessAbnormally();
    default:
        return;
    }
}

// ---- Levels of the older API ----

namespace
{
// A level is named either by name with index -1 or by index with an empty name; the callers below
// keep to that. The operation comes back with a reference that belongs to this function, so it is
// released at once. A null operation is skipped.
void LoadSceneNow(const std::string& name, int buildIndex, bool additive)
{
    // The load finishes in the next frame; nobody waits on it here.
    if (PreloadManagerOperation* operation =
            SceneManagerScripting::LoadSceneAsyncNameIndex(name, buildIndex, additive, true))
        operation->Release();
}

// A script AsyncOperation that takes over the caller's reference to the operation (which may
// be null).
MonoObject* WrapOperation(::AsyncOperation* operation)
{
    ScriptingObjectPtr wrapper = scripting_object_new(GetCoreScriptingClasses().asyncOperation);
    // The caller has already given its reference away, so with no script object to hold it, it
    // must be released here or the operation would leak.
    if (wrapper == nullptr)
    {
        if (operation != nullptr)
            operation->Release();
        return nullptr;
    }
    // The reference moves into the script object as it is: no extra one is taken, and the caller
    // must not release the operation afterwards.
    static_cast<AsyncOperation*>(wrapper)->m_Ptr = operation;
    return wrapper;
}

MonoObject* LoadSceneQueued(const std::string& name, int buildIndex, bool additive)
{
    PreloadManagerOperation* operation = SceneManagerScripting::LoadSceneAsyncNameIndex(name, buildIndex, additive, false);
    // A load that yields no operation gives the script null, not an AsyncOperation with nothing
    // behind it.
    return operation != nullptr ? WrapOperation(operation) : nullptr;
}
} // namespace

int Application::get_loadedLevel()
{
    const OrvaneScene* scene = GetSceneManager().GetActiveScene();
    // With no active scene the result is -1, the same number the load helpers take to mean that no
    // index is given.
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

std::string Application::get_loadedLevelName()
{
    const OrvaneScene* scene = GetSceneManager().GetActiveScene();
    return scene != nullptr ? scene->GetName() : std::string();
}

void Application::LoadLevel(int index)
{
    LoadSceneNow(std::string(), index, false);
}

void Application::LoadLevel(const std::string& name)
{
    LoadSceneNow(name, -1, false);
}

void Application::LoadLevelAdditive(int index)
{
    LoadSceneNow(std::string(), index, true);
}

void Application::LoadLevelAdditive(const std::string& name)
{
    LoadSceneNow(name, -1, true);
}

MonoObject* Application::LoadLevelAsync(int index)
{
    return LoadSceneQueued(std::string(), index, false);
}

MonoObject* Application::LoadLevelAsync(const std::string& name)
{
    return LoadSceneQueued(name, -1, false);
}

MonoObject* Application::LoadLevelAdditiveAsync(int index)
{
    return LoadSceneQueued(std::string(), index, true);
}

MonoObject* Application::LoadLevelAdditiveAsync(const std::string& name)
{
    return LoadSceneQueued(name, -1, true);
}

bool Application::UnloadLevel(int index)
{
    return SceneManagerScripting::UnloadScene(std::string(), index);
}

bool Application::UnloadLevel(const std::string& name)
{
    return SceneManagerScripting::UnloadScene(name, -1);
}

// ---- Streamed levels ----

float Application::GetStreamProgressForLevel(int index)
{
    // Either 0 or 1, with nothing in between. With 3 levels in the build, index 2 gives 1 and
    // index 3 gives 0.
    return CanStreamedLevelBeLoaded(index) ? 1.0f : 0.0f;
}

bool Application::CanStreamedLevelBeLoaded(int index)
{
    return index >= 0 && index < get_levelCount();
}

bool Application::CanStreamedLevelBeLoaded(const std::string& name)
{
    // Scenes of the build are tried first, then those that came from asset bundles. Missing build
    // settings skip the first step, so a bundled scene can still be found.
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->GetSceneIndex(name) != -1)
        return true;
    return GetHasLateBoundSceneFromAssetBundle(name);
}

// ---- Calls to a hosting web page ----

void Application::ExternalCall(const std::string& functionName, std::span<const FormatArgument> args)
{
    // Builds the text of one JavaScript statement: function f with the number 1 and the text a
    // becomes f(1,"a"); and without arguments it becomes f();
    std::string text = functionName + "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (i != 0)
            text += ",";
        text += ObjectToJSString(args[i]);
    }
    text += ");";
    Internal_ExternalCall(text);
}

void Application::ExternalEval(const std::string& script)
{
    // Adds the closing semicolon only if it is missing. The empty test has to come first, because
    // back() may not be called on an empty string.
    if (!script.empty() && script.back() != ';')
        Internal_ExternalCall(script + ";");
    else
        Internal_ExternalCall(script);
}

// The end point for both external calls: the script text is written to the log and is not run
// here.
void Application::Internal_ExternalCall(const std::string& script)
{
    const std::string message = "External Call: " + script;
    LogString(message.c_str());
}

std::string Application::ObjectToJSString(const FormatArgument& value)
{
    using Kind = FormatArgument::Kind;
    switch (value.GetKind())
    {
    case Kind::Null:
        return "null";
    case Kind::Text:
    case Kind::Object:
    case Kind::Formattable:
    {
        // Text is taken as it stands, while objects and formattable values are first turned into
        // text. All three kinds then go through the same escaping and end up in quotes.
        std::string text = value.GetKind() == Kind::Text ? std::string(value.GetText()) : ValueToString(value);
        // Backslashes must be doubled before the other steps, which add backslashes of their own.
        // Done later, it would turn an escaped quote into an escaped backslash followed by a bare
        // quote, which closes the string early.
        ReplaceAll(text, "\\", "\\\\");
        ReplaceAll(text, "\"", "\\\"");
        ReplaceAll(text, "\n", "\\n");
        ReplaceAll(text, "\r", "\\r");
        // The explicit length of 1 is needed: built from the literal alone, the view would stop at
        // the null character and be empty. Null characters are removed, not escaped.
        ReplaceAll(text, std::string_view("\0", 1), "");
        // U+2028 and U+2029 count as line ends in JavaScript, and older engines do not accept them
        // inside a string literal, so both are dropped.
        ReplaceAll(text, "\u2028", "");
        ReplaceAll(text, "\u2029", "");
        return "\"" + text + "\"";
    }
    default:
        // Numbers and booleans: their plain, culture-independent text.
        return ValueToString(value);
    }
}

std::string Application::ObjectToJSString(char value)
{
    if (value == '"')
        return "\"\\\"\"";
    return std::string("\"") + value + "\"";
}

// Gives a JavaScript array with each element converted by the single-value overload: the number 1
// and the text a become [1,"a"], and an empty list becomes [].
std::string Application::ObjectToJSString(std::span<const FormatArgument> list)
{
    std::string text = "[";
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i != 0)
            text += ",";
        text += ObjectToJSString(list[i]);
    }
    return text + "]";
}

// ---- Camera and microphone authorization ----

MonoObject* Application::RequestUserAuthorization(int mode)
{
    // A null operation is still wrapped here, so the script gets an object to wait on, unlike the
    // level loads, which return null.
    return WrapOperation(::RequestUserAuthorization(mode));
}

bool Application::HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(mode);
}

int Application::GetUserAuthorizationRequestMode()
{
    return GetUserAuthorizationManager().GetUserAuthorizationRequestMode();
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply, remember);
}

// ---- SystemClock ----

int64_t SystemClock::get_now()
{
    // The clock reads whole seconds, so two calls within one second give the same ticks.
    const time_t now = time(nullptr);
    tm local{};
    // Writes into the local variable, where plain localtime would use a buffer shared between
    // threads.
    localtime_r(&now, &local);
    // One tick is 100 nanoseconds, hence 10000000 to the second. tm_gmtoff is the local offset
    // from UTC in seconds, daylight saving included, so the result is local time: at UTC+2 it lies
    // 7200 * 10000000 = 72000000000 ticks ahead of universal time.
    return kEpochTicks + (static_cast<int64_t>(now) + local.tm_gmtoff) * 10000000;
}

namespace
{
int64_t RoundTicks(int64_t universalTicks, double ticksPerUnit)
{
    const double units = static_cast<double>(universalTicks - SystemClock::kEpochTicks) / ticksPerUnit;
    // nearbyint rounds to the nearest unit, and in the default rounding mode a half goes to the
    // even neighbour. With 10000 ticks to the unit, 25000 ticks after the epoch is 2.5 and gives
    // 2, while 35000 is 3.5 and gives 4. Times before the epoch come out negative.
    return static_cast<int64_t>(std::nearbyint(units));
}
} // namespace

// Expects universal ticks. A value from get_now carries the local offset, and the result would be
// shifted by it.
int64_t SystemClock::ToUnixTimeMilliseconds(int64_t universalTicks)
{
    return RoundTicks(universalTicks, 10000.0);
}

int64_t SystemClock::ToUnixTimeSeconds(int64_t universalTicks)
{
    // Rounds instead of cutting off: 15000000 ticks after the epoch is 1.5 seconds and gives 2.
    return RoundTicks(universalTicks, 10000000.0);
}
} // namespace OrvaneEngine
