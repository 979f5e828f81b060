#pragma once
// The application object: it receives the life-cycle events of the process, calls its
// delegate for each and then posts the matching system notification on the default centre
// (synchronously, with the application as sender). Events reach it from the run command
// (launch, activation), from signals (see ApplicationSignals.h) and from tests, which may
// post any event. Main thread only, except PostEvent.
#include "Platform/Application/PlatformValue.h"

#include <functional>
#include <string>

// System notification names, posted after the delegate call of the same event.
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationSignificantTimeChangeNotification;
extern const char* const kApplicationWillChangeStatusBarFrameNotification;
extern const char* const kApplicationWillChangeStatusBarOrientationNotification;

// Launch-option keys.
extern const char* const kApplicationLaunchOptionsLocalNotificationKey;
extern const char* const kApplicationLaunchOptionsRemoteNotificationKey;

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool WillFinishLaunching(const PlatformValue& options) { return true; }
    virtual bool DidFinishLaunching(const PlatformValue& options) { return true; }
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void WillTerminate() {}
    virtual void DidReceiveLocalNotification(const PlatformValue& notification) {}
    virtual void DidReceiveRemoteNotification(const PlatformValue& payload) {}
    // The handler takes a background-fetch result (1: no data); it may be empty.
    virtual void DidReceiveRemoteNotificationWithFetch(const PlatformValue& payload,
                                                       const std::function<void(int)>& completion)
    {
        DidReceiveRemoteNotification(payload);
    }
    virtual void DidRegisterForRemoteNotifications(const PlatformValue& deviceToken) {}
    virtual void DidFailToRegisterForRemoteNotifications(const PlatformValue& error) {}
    // Values are null when absent.
    virtual bool OpenURL(const PlatformValue& url, const PlatformValue& sourceApplication,
                         const PlatformValue& annotation)
    {
        return false;
    }
};

enum class ApplicationEvent
{
    kFinishLaunching, // payload: launch options
    kBecomeActive,
    kResignActive,
    kEnterBackground,
    kEnterForeground,
    kMemoryWarning,
    kSignificantTimeChange,
    kTerminate,
    kLocalNotification,       // payload: the notification
    kRemoteNotification,      // payload: the payload dictionary
    kRemoteNotificationFetch, // payload: the payload dictionary; a completion handler is given
    kRegisteredDeviceToken,   // payload: the token bytes
    kFailedToRegister,        // payload: the error
    kOpenURL,                 // payload: dictionary with "url", "sourceApplication", "annotation"
};

class Application
{
public:
    enum class State
    {
        kNotRunning,
        kInactive,
        kActive,
        kBackground,
        kTerminated,
    };

    static Application& Shared();

    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }
    ApplicationDelegate* Delegate() const { return m_Delegate; }
    State GetState() const { return m_State; }
    // Exit status the run command returns.
    int ExitCode() const { return m_ExitCode; }
    // The fetch completion handler's last result (-1 before any); tests read it.
    int LastFetchResult() const { return m_LastFetchResult; }

    // Runs the event now: the delegate, then the notification. Events that make no sense in
    // the current state (activating a terminated application, a second termination) are
    // dropped. Termination stops the main run loop.
    void Dispatch(ApplicationEvent event, const PlatformValue& payload = PlatformValue());
    // Thread-safe: the event runs in a later turn of the main run loop.
    void PostEvent(ApplicationEvent event, PlatformValue payload = PlatformValue());

    // Tests only: not running, no delegate.
    void ResetForTests();

private:
    ApplicationDelegate* m_Delegate = nullptr;
    State m_State = State::kNotRunning;
    int m_ExitCode = 0;
    int m_LastFetchResult = -1;
};

// The run command's body: launches the delegate (will and did finish launching), queues the
// first activation, installs the signal handlers and turns the main run loop until the
// application terminates. Returns the exit status (0).
int ApplicationMain(ApplicationDelegate& delegate, const PlatformValue& launchOptions = PlatformValue());
