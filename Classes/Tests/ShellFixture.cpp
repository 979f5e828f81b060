#include "Classes/Tests/ShellFixture.h"

#include "Classes/UI/Keyboard.h"
#include "Libraries/Plugins/iOS/PushNotificationHandler.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/DisplayLink/DisplayLink.h"
#include "Platform/Push/PlatformNotifications.h"
#include "Platform/Push/PushClient.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <algorithm>

namespace ShellTesting
{
namespace
{
bool ProbeSucceeds(int)
{
    return true;
}

void ResetNotificationState()
{
    ResetPushServiceForTests();
    PushClient::Shared().ResetForTests();
    PlatformNotifications::Shared().ResetForTests();
    ResetNotificationsForTests();
}
} // namespace

void ShellTest::SetUp()
{
    Application::Shared().ResetForTests();
    NotificationCenter::Default().ResetForTests();
    RunLoop::ResetMainForTests();
    ResetAppControllerForTests();
    ResetEntryPointsForTests();
    ResetNotificationState();
    SetRenderingProbeForTests(&ProbeSucceeds);
    OrvaneInitTrampoline();
    // The trampoline may route the log to standard error; the other tests expect no handler.
    OrvaneSetLogEntryHandler(nullptr);
    controller = std::make_unique<OrvaneAppController>();
    Application::Shared().SetDelegate(controller.get());
}

void ShellTest::TearDown()
{
    Application::Shared().ResetForTests();
    controller.reset();
    NotificationCenter::Default().ResetForTests();
    RunLoop::ResetMainForTests();
    ResetAppControllerForTests();
    ResetEntryPointsForTests();
    ResetNotificationState();
    OrvaneSetLogEntryHandler(nullptr);
}

void ShellTest::Launch()
{
    Dispatch(ApplicationEvent::kFinishLaunching);
}

void ShellTest::LaunchAndStart()
{
    Launch();
    Dispatch(ApplicationEvent::kBecomeActive);
    Turn();
}

void ShellTest::Dispatch(ApplicationEvent event)
{
    Application::Shared().Dispatch(event);
}

void ShellTest::Turn()
{
    RunLoop::Main().RunOnce(0.0);
}

void ShellTest::Frames(int count)
{
    DisplayLink* link = controller->GetDisplayLink();
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < count * link->GetFrameInterval(); ++i)
        link->Refresh();
}

Calls ShellTest::Take()
{
    Calls calls = engine.Take();
    calls.erase(std::remove(calls.begin(), calls.end(), "InputProcess"), calls.end());
    return calls;
}
} // namespace ShellTesting
