/*
 * Turns life-cycle events into delegate calls and system notifications, with a small state machine
 * deciding which events count. Dispatch handles an event at once on the calling thread, while
 * PostEvent queues it on the main run loop and ends in the same Dispatch. The normal path runs
 * from not running to inactive and active, back through inactive to background, and ends in
 * terminated, which stops the run loop. ApplicationMain ties this together by setting the
 * delegate, launching, queuing the first activation and turning the loop until it stops.
 */
#include "Platform/Application/Application.h"

#include "Platform/Application/ApplicationSignals.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"

const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
const char* const kApplicationWillChangeStatusBarFrameNotification =
    "UIApplicationWillChangeStatusBarFrameNotification";
const char* const kApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
const char* const kApplicationLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
const char* const kApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

Application& Application::Shared()
{
    static Application application;
    return application;
}

// Events already queued on the run loop are not removed; they will be judged against the fresh
// state when they run.
void Application::ResetForTests()
{
    m_Delegate = nullptr;
    m_State = State::kNotRunning;
    m_ExitCode = 0;
    m_LastFetchResult = -1;
}

void Application::PostEvent(ApplicationEvent event, PlatformValue payload)
{
    // The payload moves into the closure, so it lives until the event runs. Whether the event fits
    // the state is decided then, not now: a resign posted right after an activation is accepted,
    // because the activation has run by that time.
    RunLoop::Main().Post([this, event, payload = std::move(payload)] { Dispatch(event, payload); });
}

void Application::Dispatch(ApplicationEvent event, const PlatformValue& payload)
{
    // Termination is final: no later event reaches the delegate or the observers, not even a
    // memory warning or a notification.
    if (m_State == State::kTerminated)
        return;
    NotificationCenter& center = NotificationCenter::Default();
    auto post = [&](const char* name) { center.Post(name, this); };
    // Read once, so a delegate that replaces itself during a callback does not change who gets the
    // rest of this event.
    ApplicationDelegate* delegate = m_Delegate;
    switch (event)
    {
    case ApplicationEvent::kFinishLaunching:
        if (m_State != State::kNotRunning)
            return;
        // The state changes before the delegate is called, so callbacks and observers see the new
        // one. An event dispatched from inside a callback is handled in full first, and its
        // notification then goes out before this one.
        m_State = State::kInactive;
        if (delegate)
        {
            // Both results are ignored: a delegate that returns false is launched all the same.
            delegate->WillFinishLaunching(payload);
            delegate->DidFinishLaunching(payload);
        }
        post(kApplicationDidFinishLaunchingNotification);
        return;
    case ApplicationEvent::kBecomeActive:
        if (m_State != State::kInactive)
            return;
        m_State = State::kActive;
        if (delegate)
            delegate->DidBecomeActive();
        post(kApplicationDidBecomeActiveNotification);
        return;
    case ApplicationEvent::kResignActive:
        if (m_State != State::kActive)
            return;
        m_State = State::kInactive;
        if (delegate)
            delegate->WillResignActive();
        post(kApplicationWillResignActiveNotification);
        return;
    case ApplicationEvent::kEnterBackground:
        // The background is reached only from inactive. Sent to an active application this event
        // is dropped, so kResignActive has to come first.
        if (m_State != State::kInactive)
            return;
        m_State = State::kBackground;
        if (delegate)
            delegate->DidEnterBackground();
        post(kApplicationDidEnterBackgroundNotification);
        return;
    case ApplicationEvent::kEnterForeground:
        if (m_State != State::kBackground)
            return;
        // Coming to the foreground leads only to inactive; a separate kBecomeActive makes the
        // application active.
        m_State = State::kInactive;
        if (delegate)
            delegate->WillEnterForeground();
        post(kApplicationWillEnterForegroundNotification);
        return;
    // This event and the ones below, apart from termination, do not look at the state beyond the
    // check at the top, so they are also delivered before launch.
    case ApplicationEvent::kMemoryWarning:
        if (delegate)
            delegate->DidReceiveMemoryWarning();
        post(kApplicationDidReceiveMemoryWarningNotification);
        return;
    case ApplicationEvent::kSignificantTimeChange:
        post(kApplicationSignificantTimeChangeNotification);
        return;
    case ApplicationEvent::kTerminate:
        // Accepted from inactive, active or background alike, with no resign or background step
        // put in between.
        if (m_State == State::kNotRunning)
            return;
        if (delegate)
            delegate->WillTerminate();
        post(kApplicationWillTerminateNotification);
        // Set last, unlike in the other cases, so the delegate and the observers still see the
        // state the application was in when it was told to end.
        m_State = State::kTerminated;
        RunLoop::Main().Stop();
        return;
    case ApplicationEvent::kLocalNotification:
        // From here on the events go to the delegate alone; no notification is posted, and without
        // a delegate they are lost.
        if (delegate)
            delegate->DidReceiveLocalNotification(payload);
        return;
    case ApplicationEvent::kRemoteNotification:
        if (delegate)
            delegate->DidReceiveRemoteNotification(payload);
        return;
    case ApplicationEvent::kRemoteNotificationFetch:
        // The delegate may keep the handler and call it after this returns; each call overwrites
        // the last result. The default delegate method never calls it, which leaves the earlier
        // value in place.
        if (delegate)
            delegate->DidReceiveRemoteNotificationWithFetch(payload,
                                                            [this](int result) { m_LastFetchResult = result; });
        return;
    case ApplicationEvent::kRegisteredDeviceToken:
        if (delegate)
            delegate->DidRegisterForRemoteNotifications(payload);
        return;
    case ApplicationEvent::kFailedToRegister:
        if (delegate)
            delegate->DidFailToRegisterForRemoteNotifications(payload);
        return;
    case ApplicationEvent::kOpenURL:
        if (delegate)
        {
            // Stands in for each missing key, so the delegate gets a null value and needs no check
            // for the key itself. Its answer is not passed on.
            const PlatformValue null;
            const PlatformValue* url = payload.Find("url");
            const PlatformValue* source = payload.Find("sourceApplication");
            const PlatformValue* annotation = payload.Find("annotation");
            delegate->OpenURL(url ? *url : null, source ? *source : null, annotation ? *annotation : null);
        }
        return;
    }
}

int ApplicationMain(ApplicationDelegate& delegate, const PlatformValue& launchOptions)
{
    Application& application = Application::Shared();
    // Must come before the launch event, which would otherwise find no delegate. The application
    // keeps this pointer after the function returns, so the delegate has to outlive any later
    // dispatch.
    application.SetDelegate(&delegate);
    InstallApplicationSignals(RunLoop::Main());
    application.Dispatch(ApplicationEvent::kFinishLaunching, launchOptions);
    // The first activation comes in a later turn, as it does after a real launch.
    application.PostEvent(ApplicationEvent::kBecomeActive);
    // Blocks until the loop is stopped, as the terminate event does; the queued activation runs in
    // here, after launching is complete.
    RunLoop::Main().Run();
    RemoveApplicationSignals(RunLoop::Main());
    return application.ExitCode();
}
