#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"

#include <string>
#include <vector>

using namespace ShellTesting;

namespace
{
std::vector<std::string> s_Heard;

struct ActiveAndURLListener : AppDelegateListener
{
    uint32_t RespondsTo() const override { return uint32_t{kDidBecomeActive} | uint32_t{kOnOpenURL}; }
    void DidBecomeActive(const Notification&) override { s_Heard.push_back("active"); }
    void WillTerminate(const Notification&) override { s_Heard.push_back("terminate (not registered)"); }
    void OnOpenURL(const Notification& n) override { s_Heard.push_back("url:" + n.userInfo.Find("url")->AsText()); }
};

struct LayoutListener : OrvaneViewControllerListener
{
    uint32_t RespondsTo() const override { return kViewDidLayoutSubviews | kViewDidAppear; }
    void ViewDidLayoutSubviews(const Notification&) override { s_Heard.push_back("layout"); }
    void ViewDidAppear(const Notification&) override { s_Heard.push_back("appear"); }
};

struct FrameOnlyPlugin : RenderPluginDelegate
{
    explicit FrameOnlyPlugin(const char* name) : name(name) {}
    uint32_t RespondsTo() const override { return kOnFrameResolved; }
    void OnFrameResolved() override { s_Heard.push_back(std::string(name) + ":frame"); }
    void WillTerminate(const Notification&) override { s_Heard.push_back(std::string(name) + ":terminate"); }
    const char* name;
};

struct TerminatePlugin : RenderPluginDelegate
{
    uint32_t RespondsTo() const override { return kWillTerminate; }
    void WillTerminate(const Notification&) override { s_Heard.push_back("plugin:terminate"); }
};

class ListenerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        s_Heard.clear();
    }
};
} // namespace

TEST_F(ListenerTest, OnlyTheMethodsAListenerRespondsToAreObserved)
{
    ActiveAndURLListener listener;
    OrvaneRegisterAppDelegateListener(&listener);
    EXPECT_EQ(NotificationCenter::Default().ObserverCount(), 2u);
    LaunchAndStart();
    PlatformValue url;
    url.Set("url", "orvane://x");
    Application::Shared().Dispatch(ApplicationEvent::kOpenURL, url);
    Dispatch(ApplicationEvent::kTerminate);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"active", "url:orvane://x"}));
}

TEST_F(ListenerTest, ViewControllerListenersCanBeRemoved)
{
    LayoutListener listener;
    OrvaneRegisterViewControllerListener(&listener);
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidLayoutSubviews);
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewWillAppear);
    OrvaneUnregisterViewControllerListener(&listener);
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidAppear);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"layout"}));
    EXPECT_EQ(NotificationCenter::Default().ObserverCount(), 0u);
}

TEST_F(ListenerTest, ViewControllerNotificationsComeFromTheRootController)
{
    LaunchAndStart();
    ASSERT_NE(OrvaneGetGLViewController(), nullptr);
    const void* sender = nullptr;
    int heard = 0;
    NotificationCenter::Default().AddObserver(&heard, kOrvaneViewDidLayoutSubviews, nullptr,
                                              [&](const Notification& n)
                                              {
                                                  sender = n.object;
                                                  ++heard;
                                              });
    controller->RootController()->ViewDidLayoutSubviews();
    NotificationCenter::Default().RemoveObserver(&heard);
    EXPECT_GE(heard, 1);
    EXPECT_EQ(sender, OrvaneGetGLViewController());
    EXPECT_EQ(OrvaneGetGLViewController(), controller->RootController());
}

TEST_F(ListenerTest, ArrayDelegateFansOutOnlyWhatEachMemberImplements)
{
    FrameOnlyPlugin a("a"), b("b");
    TerminatePlugin c;
    RenderPluginArrayDelegate array;
    array.delegateArray = {&a, &c, &b};
    controller->SetRenderDelegate(&array);
    LaunchAndStart(); // graphics up: the delegate hears of the main display
    array.OnFrameResolved();
    Dispatch(ApplicationEvent::kTerminate);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"a:frame", "b:frame", "plugin:terminate"}));
}
