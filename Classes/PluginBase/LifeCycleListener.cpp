/*
 * Connects listener objects to the notification centre through three constant tables, one per
 * group of callbacks. Registration walks a table, keeps the rows whose bit is set in the
 * listener's RespondsTo mask and adds one observer per kept row, which forwards the notification
 * to the row's method. An app delegate listener goes through the life-cycle table as well as its
 * own. Removal for view controller listeners walks the same table they were registered from, so
 * the two stay in step when a row is added.
 */
#include "Classes/PluginBase/LifeCycleListener.h"

#include "Classes/OrvaneAppController.h"

namespace
{
// One row per method: its bit, the notification it observes and the call.
template<typename Listener>
struct Row
{
    uint32_t bit;
    const char* name;
    void (Listener::*method)(const Notification&);
};

// N is deduced from the table, so a new row is picked up without a count to update. The listener
// is dereferenced at once, so callers must filter out null first.
template<typename Listener, size_t N>
void RegisterRows(Listener* listener, const Row<Listener> (&rows)[N])
{
    // The mask is read once per table, at registration: a listener that changes its answer later
    // keeps the observers it already has.
    const uint32_t responds = listener->RespondsTo();
    for (const Row<Listener>& row : rows)
    {
        // For example, a mask holding just kDidBecomeActive and kWillTerminate passes two of the
        // six life-cycle rows, and the other four add no observer.
        if ((responds & row.bit) == 0)
            continue;
        auto method = row.method;
        // The closure keeps the raw listener pointer and takes no ownership, so the listener must
        // stay alive for as long as notifications can reach it.
        NotificationCenter::Default().AddObserver(
            listener, row.name, nullptr, [listener, method](const Notification& n) { (listener->*method)(n); });
    }
}

const Row<LifeCycleListener> kLifeCycleRows[] = {
    {LifeCycleListener::kDidFinishLaunching, kApplicationDidFinishLaunchingNotification,
     &LifeCycleListener::DidFinishLaunching},
    {LifeCycleListener::kDidBecomeActive, kApplicationDidBecomeActiveNotification, &LifeCycleListener::DidBecomeActive},
    {LifeCycleListener::kWillResignActive, kApplicationWillResignActiveNotification,
     &LifeCycleListener::WillResignActive},
    {LifeCycleListener::kDidEnterBackground, kApplicationDidEnterBackgroundNotification,
     &LifeCycleListener::DidEnterBackground},
    {LifeCycleListener::kWillEnterForeground, kApplicationWillEnterForegroundNotification,
     &LifeCycleListener::WillEnterForeground},
    {LifeCycleListener::kWillTerminate, kApplicationWillTerminateNotification, &LifeCycleListener::WillTerminate},
};

// The kOrvane names are extern pointers whose values are copied into the rows, so registration
// belongs after static initialization, not in another file's static constructor.
const Row<AppDelegateListener> kAppDelegateRows[] = {
    {AppDelegateListener::kDidRegisterForRemoteNotificationsWithDeviceToken,
     kOrvaneDidRegisterForRemoteNotificationsWithDeviceToken,
     &AppDelegateListener::DidRegisterForRemoteNotificationsWithDeviceToken},
    {AppDelegateListener::kDidFailToRegisterForRemoteNotificationsWithError,
     kOrvaneDidFailToRegisterForRemoteNotificationsWithError,
     &AppDelegateListener::DidFailToRegisterForRemoteNotificationsWithError},
    {AppDelegateListener::kDidReceiveRemoteNotification, kOrvaneDidReceiveRemoteNotification,
     &AppDelegateListener::DidReceiveRemoteNotification},
    {AppDelegateListener::kDidReceiveLocalNotification, kOrvaneDidReceiveLocalNotification,
     &AppDelegateListener::DidReceiveLocalNotification},
    {AppDelegateListener::kOnOpenURL, kOrvaneOnOpenURL, &AppDelegateListener::OnOpenURL},
    {AppDelegateListener::kApplicationDidReceiveMemoryWarning, kApplicationDidReceiveMemoryWarningNotification,
     &AppDelegateListener::ApplicationDidReceiveMemoryWarning},
    {AppDelegateListener::kApplicationSignificantTimeChange, kApplicationSignificantTimeChangeNotification,
     &AppDelegateListener::ApplicationSignificantTimeChange},
    {AppDelegateListener::kApplicationWillChangeStatusBarFrame, kApplicationWillChangeStatusBarFrameNotification,
     &AppDelegateListener::ApplicationWillChangeStatusBarFrame},
    {AppDelegateListener::kApplicationWillChangeStatusBarOrientation,
     kApplicationWillChangeStatusBarOrientationNotification,
     &AppDelegateListener::ApplicationWillChangeStatusBarOrientation},
};

const Row<OrvaneViewControllerListener> kViewControllerRows[] = {
    {OrvaneViewControllerListener::kViewDidLayoutSubviews, kOrvaneViewDidLayoutSubviews,
     &OrvaneViewControllerListener::ViewDidLayoutSubviews},
    {OrvaneViewControllerListener::kViewDidDisappear, kOrvaneViewDidDisappear,
     &OrvaneViewControllerListener::ViewDidDisappear},
    {OrvaneViewControllerListener::kViewWillDisappear, kOrvaneViewWillDisappear,
     &OrvaneViewControllerListener::ViewWillDisappear},
    {OrvaneViewControllerListener::kViewDidAppear, kOrvaneViewDidAppear, &OrvaneViewControllerListener::ViewDidAppear},
    {OrvaneViewControllerListener::kViewWillAppear, kOrvaneViewWillAppear,
     &OrvaneViewControllerListener::ViewWillAppear},
    {OrvaneViewControllerListener::kInterfaceWillChangeOrientation, kOrvaneInterfaceWillChangeOrientation,
     &OrvaneViewControllerListener::InterfaceWillChangeOrientation},
    {OrvaneViewControllerListener::kInterfaceDidChangeOrientation, kOrvaneInterfaceDidChangeOrientation,
     &OrvaneViewControllerListener::InterfaceDidChangeOrientation},
};
} // namespace

void OrvaneRegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener)
        RegisterRows(listener, kLifeCycleRows);
}

void OrvaneRegisterAppDelegateListener(AppDelegateListener* listener)
{
    // The check must come first, because RegisterRows below has no null check of its own.
    if (!listener)
        return;
    OrvaneRegisterLifeCycleListener(listener);
    RegisterRows(listener, kAppDelegateRows);
}

void OrvaneRegisterViewControllerListener(OrvaneViewControllerListener* listener)
{
    if (listener)
        RegisterRows(listener, kViewControllerRows);
}

void OrvaneUnregisterViewControllerListener(OrvaneViewControllerListener* listener)
{
    // RespondsTo is not consulted: each name in the table is removed, whatever the mask was at
    // registration. Observers the listener has under names outside this table are not touched.
    for (const auto& row : kViewControllerRows)
        NotificationCenter::Default().RemoveObserver(listener, row.name);
}
