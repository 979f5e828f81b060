#pragma once
// Application: the script view of the running application. Paths are built fresh on each
// read; platform facts are those of this build (the iPhone player, 8); frame rate, background
// running and quitting go to the engine's settings; calls to a hosting web page only log,
// since no page hosts this player.
//
// The log events see every engine log entry: logMessageReceived on the main thread only,
// logMessageReceivedThreaded on whichever thread logged. Each handler list is an immutable
// copy swapped atomically, so a thread logging while the main thread subscribes sees one
// whole list, the old or the new.
#include "scripting-api/FormatArgument.h"
#include "scripting-api/LogType.h"

#include <cstdint>
#include <span>
#include <string>

struct MonoObject;

namespace OrvaneEngine
{
class ObjectRefBase;

class Application
{
public:
    // A handler of the log events: its method and target, which removal matches together.
    struct LogCallback
    {
        using Method = void (*)(void* target, const std::string& condition, const std::string& stackTrace,
                                LogType type);
        Method method = nullptr;
        void* target = nullptr;

        explicit operator bool() const { return method != nullptr; }
        bool operator==(const LogCallback& other) const = default;
    };

    // ---- Paths ----
    static std::string get_dataPath();
    static std::string get_streamingAssetsPath();
    // Created with its parents when missing; empty when there is none or it cannot be made.
    static std::string get_persistentDataPath();
    static std::string get_temporaryCachePath();

    // ---- Platform and identity ----
    static int get_platform();
    static bool get_isEditor() { return false; }
    static bool get_isPlayer() { return !get_isEditor(); }
    static bool get_isWebPlayer();
    static bool get_isConsolePlatform();
    static bool get_isMobilePlatform();
    static bool IsMobilePlatform(int platform);
    static bool get_isPlaying();
    static bool get_isBatchmode();
    static bool get_isHumanControllingUs();
    static bool get_isRunningUnitTests();
    static bool get_isLoadingLevel();
    static int get_levelCount();
    static int get_streamedBytes() { return 0; }
    static std::string get_orvaneVersion();
    static int GetBuildOrvaneVersion();
    static int GetNumericOrvaneVersion(const std::string& version);
    static std::string get_version();
    static std::string get_bundleIdentifier();
    static int get_installMode();
    static std::string get_productName();
    static std::string get_companyName();
    static std::string get_cloudProjectId();
    static std::string get_absoluteURL();
    static std::string get_srcValue();
    static bool get_webSecurityEnabled() { return false; }
    static std::string get_webSecurityHostUrl() { return std::string(); }
    static bool get_submitAnalytics();
    static int get_systemLanguage();
    static int get_internetReachability();
    // Whether "-name" was given, compared without regard to case.
    static bool HasARGV(const std::string& name);
    // The argument after "-name" unless it is another option; empty otherwise.
    static std::string GetValueForARGV(const std::string& name);

    // ---- Frame and life cycle ----
    static int get_targetFrameRate();
    // Not clamped; the shell re-times its display link.
    static void set_targetFrameRate(int rate);
    static bool get_runInBackground();
    static void set_runInBackground(bool run);
    static int get_backgroundLoadingPriority();
    static void set_backgroundLoadingPriority(int priority);
    static int get_stackTraceLogType();
    static void set_stackTraceLogType(int type);
    // The shell checks the flag after each player-loop pass: CancelQuit in the same pass
    // undoes Quit; once the clean-up runs there is no way back.
    static void Quit();
    static void CancelQuit();
    static void OpenURL(const std::string& url);
    // Queues a PNG in the persistent data folder; the factor is clamped to 0..16. A name that
    // is empty or could leave the folder ("/", "\", "..") is refused with an error entry.
    static void CaptureScreenshot(const std::string& fileName, int superSize = 0);
    static void DontDestroyOnLoad(const ObjectRefBase& object);
    // 0 prints a line and ends the process abnormally, 1 logs a fatal error, 2 ends the
    // process abnormally; any other value does nothing.
    static void ForceCrash(int mode);

    // ---- Levels of the older API, through the scene manager ----
    // The active scene's build index (-1 without one) and name.
    static int get_loadedLevel();
    static std::string get_loadedLevelName();
    // Loads finish during the next frame; an unknown level is skipped.
    static void LoadLevel(int index);
    static void LoadLevel(const std::string& name);
    static void LoadLevelAdditive(int index);
    static void LoadLevelAdditive(const std::string& name);
    // A script AsyncOperation of the queued load; null for an unknown level.
    static MonoObject* LoadLevelAsync(int index);
    static MonoObject* LoadLevelAsync(const std::string& name);
    static MonoObject* LoadLevelAdditiveAsync(int index);
    static MonoObject* LoadLevelAdditiveAsync(const std::string& name);
    static bool UnloadLevel(int index);
    static bool UnloadLevel(const std::string& name);

    // ---- Streamed levels: every level is always fully present ----
    static float GetStreamProgressForLevel(int index);
    static float GetStreamProgressForLevel(const std::string& name) { return 1.0f; }
    static bool CanStreamedLevelBeLoaded(int index);
    static bool CanStreamedLevelBeLoaded(const std::string& name);

    // ---- Calls to a hosting web page ----
    static void ExternalCall(const std::string& functionName, std::span<const FormatArgument> args);
    static void ExternalEval(const std::string& script);
    // Logs "External Call: " followed by the text; the text is never read as a format.
    static void Internal_ExternalCall(const std::string& script);
    static std::string ObjectToJSString(const FormatArgument& value);
    static std::string ObjectToJSString(char value);
    // A list: its elements in order, each converted as above.
    static std::string ObjectToJSString(std::span<const FormatArgument> list);

    // ---- Log events ----
    static void add_logMessageReceived(LogCallback handler);
    static void remove_logMessageReceived(LogCallback handler);
    static void add_logMessageReceivedThreaded(LogCallback handler);
    static void remove_logMessageReceivedThreaded(LogCallback handler);
    // The older API: the handler registered this way before leaves both events first.
    static void RegisterLogCallback(LogCallback handler);
    static void RegisterLogCallbackThreaded(LogCallback handler);
    static void SetLogCallbackDefined(bool defined);
    // Called for every engine log entry once a handler was ever added. A handler that throws
    // ends the call: the later handlers of that entry do not run.
    static void CallLogCallback(const std::string& condition, const std::string& stackTrace, LogType type,
                                bool invokedOnMainThread);

    // ---- Advertising identifier ----
    // (identifier, tracking enabled, error text)
    using AdvertisingIdentifierCallback = void (*)(void* target, const std::string& advertisingId, bool trackingEnabled,
                                                   const std::string& errorMessage);
    // The engine's handler keeps the callback until it delivers the identifier (here at
    // once); a callback that throws is logged. The handler's status flag.
    static bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback, void* target);
    static void SetAdvertisingIdentifierCallback(AdvertisingIdentifierCallback callback, void* target);
    // Called by the engine: the callback set above, with the empty error text.
    static void InvokeOnAdvertisingIdentifierCallback(const std::string& advertisingId, bool trackingEnabled);

    // ---- Camera and microphone authorization (bits: 1 camera, 2 microphone) ----
    // A script AsyncOperation of the platform's request (progress always 0), done at once when
    // every kind is already decided; while another request is pending, an error entry and a
    // wrapper of no operation.
    static MonoObject* RequestUserAuthorization(int mode);
    static bool HasUserAuthorization(int mode);
    static int GetUserAuthorizationRequestMode();
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember = false);

    // The internal calls "OrvaneEngine.Application::<member>" and the methods the engine calls.
    static void Register();
    // Tests only: no handlers, no forwarder.
    static void ResetForTests();

private:
    static void RegisterLogCallback(LogCallback handler, bool threaded);
};

// SystemClock: Unix-epoch conversions of calendar times, here the runtime's date-time ticks
// (100 ns from 0001-01-01) already in universal time.
struct SystemClock
{
    static constexpr int64_t kEpochTicks = 621355968000000000;
    static int64_t get_now();
    // Rounded to the nearest whole unit, ties to even.
    static int64_t ToUnixTimeMilliseconds(int64_t universalTicks);
    static int64_t ToUnixTimeSeconds(int64_t universalTicks);
};
} // namespace OrvaneEngine
