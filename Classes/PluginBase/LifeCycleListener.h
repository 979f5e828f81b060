/*
 * Declares event interfaces made of two parts that have to agree: a bit mask returned by
 * RespondsTo and virtual methods whose default bodies do nothing. AppDelegateListener extends
 * LifeCycleListener and shares its mask, while OrvaneViewControllerListener stands apart with a
 * mask of its own. A listener enters through the register function for its type, as a raw pointer,
 * and each event method receives the Notification that caused it.
 */
#pragma once
// Listener interfaces through which plug-ins observe the application's life cycle, its
// delegate events and the root view's events without subclassing the controller. A listener
// names the methods it implements (RespondsTo); registration observes the matching
// notification for each of those only. Life-cycle and delegate listeners live as long as the
// process: there is no way to unregister them.
#include "Platform/Application/NotificationCenter.h"

#include <cstdint>

class LifeCycleListener
{
public:
    // A new event needs a free bit here and a virtual method below. A bit set without an override
    // ends in an empty body, and an override without its bit is not asked for.
    enum Method : uint32_t
    {
        kDidFinishLaunching = 1u << 0,
        kDidBecomeActive = 1u << 1,
        kWillResignActive = 1u << 2,
        kDidEnterBackground = 1u << 3,
        kWillEnterForeground = 1u << 4,
        kWillTerminate = 1u << 5,
    };
    virtual ~LifeCycleListener() = default;
    virtual uint32_t RespondsTo() const = 0;
    virtual void DidFinishLaunching(const Notification&) {}
    virtual void DidBecomeActive(const Notification&) {}
    virtual void WillResignActive(const Notification&) {}
    virtual void DidEnterBackground(const Notification&) {}
    virtual void WillEnterForeground(const Notification&) {}
    virtual void WillTerminate(const Notification&) {}
};

class AppDelegateListener : public LifeCycleListener
{
public:
    // Starts at bit 8 so that one mask can also carry the inherited bits 0 to 5: kDidBecomeActive
    // | kOnOpenURL is 0x2 | 0x1000 = 0x1002. RenderPluginDelegate numbers its own methods from bit
    // 8 too, so the upper bits mean something only together with the type that returned them.
    enum DelegateMethod : uint32_t
    {
        kDidRegisterForRemoteNotificationsWithDeviceToken = 1u << 8,
        kDidFailToRegisterForRemoteNotificationsWithError = 1u << 9,
        kDidReceiveRemoteNotification = 1u << 10,
        kDidReceiveLocalNotification = 1u << 11,
        kOnOpenURL = 1u << 12,
        kApplicationDidReceiveMemoryWarning = 1u << 13,
        kApplicationSignificantTimeChange = 1u << 14,
        kApplicationWillChangeStatusBarFrame = 1u << 15,
        kApplicationWillChangeStatusBarOrientation = 1u << 16,
    };
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const Notification&) {}
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const Notification&) {}
    virtual void DidReceiveRemoteNotification(const Notification&) {}
    virtual void DidReceiveLocalNotification(const Notification&) {}
    virtual void OnOpenURL(const Notification&) {}
    virtual void ApplicationDidReceiveMemoryWarning(const Notification&) {}
    virtual void ApplicationSignificantTimeChange(const Notification&) {}
    virtual void ApplicationWillChangeStatusBarFrame(const Notification&) {}
    virtual void ApplicationWillChangeStatusBarOrientation(const Notification&) {}
};

class OrvaneViewControllerListener
{
public:
    // Numbered from bit 0 again because this type does not derive from LifeCycleListener. The
    // value 1 is kViewDidLayoutSubviews here and kDidFinishLaunching there, so the two masks must
    // not be mixed.
    enum Method : uint32_t
    {
        kViewDidLayoutSubviews = 1u << 0,
        kViewDidDisappear = 1u << 1,
        kViewWillDisappear = 1u << 2,
        kViewDidAppear = 1u << 3,
        kViewWillAppear = 1u << 4,
        kInterfaceWillChangeOrientation = 1u << 5,
        kInterfaceDidChangeOrientation = 1u << 6,
    };
    virtual ~OrvaneViewControllerListener() = default;
    virtual uint32_t RespondsTo() const = 0;
    virtual void ViewDidLayoutSubviews(const Notification&) {}
    virtual void ViewDidDisappear(const Notification&) {}
    virtual void ViewWillDisappear(const Notification&) {}
    virtual void ViewDidAppear(const Notification&) {}
    virtual void ViewWillAppear(const Notification&) {}
    virtual void InterfaceWillChangeOrientation(const Notification&) {}
    virtual void InterfaceDidChangeOrientation(const Notification&) {}
};

// Pass an object that lasts until the process ends, not a local one.
void OrvaneRegisterLifeCycleListener(LifeCycleListener* listener);
void OrvaneRegisterAppDelegateListener(AppDelegateListener* listener);
void OrvaneRegisterViewControllerListener(OrvaneViewControllerListener* listener);
void OrvaneUnregisterViewControllerListener(OrvaneViewControllerListener* listener);
