// The common dialogs on their prefabs: loading on first use, the ok dialog's countdown and its
// hiding of the others, the ok/cancel defaults, the wait dialog's reveal and time-out, tips on
// scaled time and the no-network indicator.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppManager.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/LoopbackPeer.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace CommonDlgTesting
{
namespace
{
using namespace VqGUI::CommonDlg;
using GameContent::Config::StrDefConfig;
using Result = EnumCommonDlgResult;

TEST_F(CommonDlgTest, EachDialogLoadsOnceAsTheHoldersLastChildHiddenAndAMissingOneIsTriedAgain)
{
    // Loaded looks without loading, so null here shows that nothing is made until the first
    // dlgWait.
    EXPECT_EQ(Holder().Loaded(GuiCommonDlg::Slot::Wait), nullptr);
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(Holder().dlgWait(), wait);
    EXPECT_FALSE(Active(wait));
    GuiCommonDlg::Tip* tip = Holder().dlgTip();
    const OrvaneEngine::TransformRef holder(OrvaneEngine::MonoBehaviourRef(&Holder()).get_transform());
    // Wait and tip are the two children. The count is taken before dlgTip2 adds a third.
    ASSERT_EQ(holder.get_childCount(), 2);
    EXPECT_EQ(holder.GetChild(1).get_gameObject(), RootOf(tip)) << "drawn over the dialogs loaded before";
    EXPECT_EQ(Holder().dlgTip2() == tip, false) << "the second tip is a dialog of its own";

    // The input dialog has no prefab here: a warning each time it is asked for, nothing kept.
    CapturedLog log;
    // Two requests give two warnings, so a failed load is not remembered and a prefab that turns
    // up later can still be loaded.
    EXPECT_EQ(Holder().dlgInputOkCancel(), nullptr);
    EXPECT_EQ(Holder().dlgInputOkCancel(), nullptr);
    EXPECT_EQ(log.Count("no dialog prefab group/gui/common/DlgInputOkCancel.prefab"), 2u);
}

// The messages the engine and the prefabs' buttons send each dialog class, in the order the class
// declares them: a dialog that counts its time on screen also takes Update.
TEST_F(CommonDlgTest, EachDialogClassTakesTheMessagesOfItsKind)
{
    using Names = std::vector<std::string>;
    const struct
    {
        const char* dialog;
        Names messages;
    } cases[] = {
        {"GuiCommonDlg/Ok", {"Awake", "Update", "OnBtnOkClick"}},
        {"GuiCommonDlg/OkCancel", {"Awake", "OnBtnOkClick", "OnBtnCancelClick"}},
        {"GuiCommonDlg/Input_OkCancel", {"Awake", "OnBtnOkClick", "OnBtnCancelClick"}},
        {"GuiCommonDlg/Integral", {"Awake", "Update", "OnBtnOkClick"}},
        {"GuiCommonDlg/Tip", {"Awake", "Update"}},
        {"GuiCommonDlg/Wait", {"Awake", "Update"}},
    };
    for (const auto& c : cases)
    {
        MonoClass* klass = mono_class_from_name(GameScriptImage(), "VqGUI.CommonDlg", c.dialog);
        ASSERT_NE(klass, nullptr) << c.dialog;
        Names messages;
        // Mono keeps its place in this pointer; null starts at the first method, and a null result
        // ends the walk.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            messages.emplace_back(mono_method_get_name(method));
        // Compares the whole list, so a method added to the class, or one declared in another
        // order, fails as well as a missing one.
        EXPECT_EQ(messages, c.messages) << c.dialog;
    }
}

TEST_F(CommonDlgTest, AnOkCountdownCountsItsCaptionDownAndAnswersOkByItself)
{
    StrDefConfig::SetStr(10300, "OK");
    // The countdown's format: {0} takes the caption and {1} the seconds left, so "OK" with 5 left
    // reads "OK (5)".
    StrDefConfig::SetStr(10302, "{0} ({1})");
    GuiCommonDlg::Ok* ok = Holder().dlgOk();
    // The empty caption selects string 10300, and the dialog counts from the clock's present
    // value.
    ok->ShowMsg("Update ready", Answer(), "", 5);
    const OrvaneEngine::GameObjectRef root = RootOf(ok);
    EXPECT_EQ(TextOf(root, "BtnOkText"), "OK (5)");
    EXPECT_EQ(TextOf(root, "Msg"), "Update ready");
    const char* expected[] = {"OK (4)", "OK (3)", "OK (2)", "OK (1)"};
    // After four ticks of one second the caption has reached 1 and the dialog is still up; nothing
    // has been answered yet.
    for (const char* caption : expected)
    {
        Tick(1.0f);
        EXPECT_EQ(TextOf(root, "BtnOkText"), caption);
        EXPECT_TRUE(Active(ok));
    }
    EXPECT_TRUE(answers.empty());
    // The fifth second uses up the countdown: the dialog closes and answers Ok as if the button
    // had been pressed.
    Tick(1.0f);
    EXPECT_FALSE(Active(ok));
    EXPECT_EQ(answers, std::vector<Result>{Result::Ok});
    // A further second on the closed dialog must not answer again.
    Tick(1.0f);
    EXPECT_EQ(answers.size(), 1u) << "once";

    // No countdown: the default or the given caption, without a number.
    ok->ShowMsg("Plain", nullptr, "", 0);
    EXPECT_EQ(TextOf(root, "BtnOkText"), "OK");
    ok->ShowMsg("Plain", nullptr, "Fine", 0);
    EXPECT_EQ(TextOf(root, "BtnOkText"), "Fine");
}

TEST_F(CommonDlgTest, TheOkDialogHidesTipAndWaitSilentlyAndOkCancelLeavesThemUp)
{
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    // The wait gets the recording callback, so an answer given while it is being hidden would show
    // up in answers.
    wait->ShowMsg("Waiting", "", Answer(), 20.0f, 1.0f);
    GuiCommonDlg::Tip* tip = Holder().dlgTip();
    tip->ShowMsg("A tip", 2.0f);
    // Ok/cancel comes up beside the two others; the checks that follow must run before the ok
    // dialog opens, which takes all three down.
    Holder().dlgOkCancel()->ShowMsg("Sure?", nullptr, "", "", "");
    EXPECT_TRUE(Active(wait));
    EXPECT_TRUE(Active(tip));
    // Opening the ok dialog only hides the others. A caller waiting for the wait dialog's answer
    // therefore hears nothing from this.
    Holder().dlgOk()->ShowMsg("Done", nullptr, "", 0);
    EXPECT_FALSE(Active(wait));
    EXPECT_FALSE(Active(tip));
    EXPECT_FALSE(Active(Holder().dlgOkCancel()));
    EXPECT_TRUE(Active(Holder().dlgOk()));
    EXPECT_TRUE(answers.empty()) << "the wait dialog's callback is not called";
}

TEST_F(CommonDlgTest, OkCancelKeepsThePrefabTitleAndTakesTheDefaultCaptions)
{
    StrDefConfig::SetStr(10300, "OK");
    StrDefConfig::SetStr(10301, "Cancel");
    GuiCommonDlg::OkCancel* dialog = Holder().dlgOkCancel();
    const OrvaneEngine::GameObjectRef root = RootOf(dialog);
    // The first call writes a title and both captions, so that the second can show what empty
    // texts do to them.
    dialog->ShowMsg("First", nullptr, "Prefab title", "Yes", "No");
    EXPECT_EQ(TextOf(root, "BtnOkText"), "Yes");
    // Empty texts are treated differently: the title keeps what the last call wrote, while the
    // captions go back to strings 10300 and 10301. Without that, "Yes" and "No" would leak into
    // the next question.
    dialog->ShowMsg("Second", Answer(), "", "", "");
    EXPECT_EQ(TextOf(root, "Title"), "Prefab title");
    EXPECT_EQ(TextOf(root, "BtnOkText"), "OK");
    EXPECT_EQ(TextOf(root, "BtnCancelText"), "Cancel");
    // Either button closes the dialog and answers once; the order in answers, Cancel and then Ok,
    // follows the two presses.
    dialog->OnBtnCancelClick();
    EXPECT_FALSE(Active(dialog));
    dialog->ShowMsg("Third", Answer(), "", "", "");
    dialog->OnBtnOkClick();
    EXPECT_EQ(answers, (std::vector<Result>{Result::Cancel, Result::Ok}));
}

TEST_F(CommonDlgTest, TheWaitPanelAppearsAfterHalfASecondAndTimesOutWithOrWithoutItsText)
{
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    // Closed within half a second: the panel never showed.
    wait->ShowMsg("Quick", "", Answer(), 20.0f, 1.0f);
    // Two steps of 0.2 make 0.4 seconds, just short of the half second after which the panel is
    // revealed.
    Tick(0.2f);
    Tick(0.2f);
    EXPECT_FALSE(wait->IsPanelShown());
    wait->Close(false);
    // Now 0.9 seconds have passed since the start. A reveal still pending after Close would show
    // the panel here.
    Tick(0.5f);
    EXPECT_FALSE(wait->IsPanelShown());
    EXPECT_TRUE(answers.empty());

    const struct
    {
        const char* timeoutText;
        bool textShown;
    } cases[] = {{"Timed out", true}, {"", false}};
    // Both cases run on the same dialog, so each ShowMsg must also clear what the previous run
    // left behind.
    for (const auto& c : cases)
    {
        answers.clear();
        wait->ShowMsg("Slow", c.timeoutText, Answer(), 20.0f, 1.0f);
        // Exactly half a second is enough to reveal the panel.
        Tick(0.5f);
        EXPECT_TRUE(wait->IsPanelShown()) << c.timeoutText;
        // Adds 19 seconds to the 0.5, which leaves the wait half a second short of its limit of
        // 20.
        for (int i = 0; i < 19; ++i)
            Tick(1.0f);
        EXPECT_TRUE(answers.empty()) << "19.5 s";
        // At 20.5 seconds the limit is passed and the callback hears TimeOut in this frame,
        // whether or not there is a text to show.
        Tick(1.0f);
        EXPECT_EQ(answers, std::vector<Result>{Result::TimeOut}) << c.timeoutText;
        // With a time-out text the dialog stays up to show it; with an empty one it closes
        // together with the answer.
        EXPECT_EQ(Active(wait), c.textShown) << c.timeoutText;
        if (!c.textShown)
            continue;
        // The text takes the message's place and the icon is switched off while it shows.
        EXPECT_TRUE(wait->IsShowingTimeoutText());
        EXPECT_EQ(TextOf(RootOf(wait), "Msg"), "Timed out");
        EXPECT_FALSE(OrvaneEngine::TransformRef(RootOf(wait).get_transform())
                         .Find("Panel/Icon")
                         .get_gameObject()
                         .get_activeSelf());
        // The last argument of ShowMsg, 1 second, is how long the text stays.
        Tick(1.0f);
        EXPECT_FALSE(Active(wait)) << "closed a second later";
        EXPECT_EQ(answers.size(), 1u) << "without a second answer";
    }
}

// A listening socket on 127.0.0.1 that takes connections into its backlog and never answers.
struct SilentListener
{
    // Minus one means no socket to close, and port 0 means that setting up failed; a test checks
    // the port before it connects.
    int fd = -1;
    int port = 0;
    SilentListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The address was zeroed, so bind gets port 0 and the system picks a free one, which
        // getsockname then reads back. The steps run in order and the first failure stops them;
        // the port stays 0 and the destructor still closes a socket that was opened.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

TEST_F(CommonDlgTest, AWaitThatTimesOutDisconnectsTheApplicationServer)
{
    SilentListener server;
    ASSERT_NE(server.port, 0);
    // A manager made here goes again at the end: later tests read whether one exists.
    const bool hadManager = Singleton<AppLogic::AppManager>::InstanceIfExists() != nullptr;
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::Get();
    app->AdoptAppNetworkForTests(std::make_unique<Network::NetWorkLogic>(false, true, false));
    Network::NetWorkLogic* connection = app->AppNetwork();
    ASSERT_NE(connection, nullptr);
    // Connected or still connecting when the wait ends: either way the time-out ends it.
    connection->ConnectToServer("127.0.0.1", server.port, 0, 30);
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    // The limit is 2 seconds: the check after 1.0 falls before it, and the next tick, at 2.5, goes
    // past it. The empty text makes the dialog close at once.
    wait->ShowMsg("Slow", "", Answer(), 2.0f, 1.0f);
    Tick(1.0f);
    EXPECT_FALSE(connection->IsDisconnected()) << "still waiting";
    Tick(1.5f);
    EXPECT_EQ(answers, std::vector<Result>{Result::TimeOut});
    EXPECT_TRUE(connection->IsDisconnected());
    // Lets go of this test's connection, so that a manager which existed before does not keep it.
    app->AdoptAppNetworkForTests(nullptr);
    if (!hadManager)
        Singleton<AppLogic::AppManager>::Release();
}

// The same time-out with the connection established first: the server's end of the socket
// sees it closed, and a wait that ends before its time leaves the connection up.
TEST_F(CommonDlgTest, AWaitThatTimesOutClosesAnEstablishedConnectionAndAnEarlyCloseKeepsIt)
{
    const bool hadManager = Singleton<AppLogic::AppManager>::InstanceIfExists() != nullptr;
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::Get();
    const struct
    {
        const char* name;
        bool timesOut;
    } cases[] = {{"timed out", true}, {"closed in time", false}};
    for (const auto& c : cases)
    {
        // Each case gets a peer and a connection of its own, since the first case ends with its
        // connection closed.
        LoopbackPeer server;
        // A connection that connects by itself on its updates, so the test can see it established.
        app->AdoptAppNetworkForTests(std::make_unique<Network::NetWorkLogic>(true, false, false));
        Network::NetWorkLogic* connection = app->AppNetwork();
        ASSERT_NE(connection, nullptr);
        connection->ConnectToServer("127.0.0.1", server.Port(), 500, 6);
        // The handshake takes real time, so this loop sleeps a millisecond between updates and
        // leaves the test's clock alone. It can also give up, hence the assertion after it.
        HangGuard::StepUntil([&] { return connection->IsConnected(); },
                             [&]
                             {
                                 connection->Update();
                                 usleep(1000);
                             });
        ASSERT_TRUE(connection->IsConnected()) << c.name;
        // Taking the connection gives the peer the socket whose end ClientClosed looks at later.
        ASSERT_GE(server.Accept(), 0) << c.name;
        answers.clear();
        GuiCommonDlg::Wait* wait = Holder().dlgWait();
        wait->ShowMsg("Slow", "", Answer(), 2.0f, 1.0f);
        Tick(1.0f);
        // One second into a wait of two, the second case closes it without asking for an answer.
        if (!c.timesOut)
            wait->Close(false);
        // The clock reaches 2.5 seconds in both cases. For the closed wait this passes the old
        // limit, and a timer still running would disconnect and answer now.
        Tick(1.5f);
        EXPECT_EQ(connection->IsConnected(), !c.timesOut) << c.name;
        EXPECT_EQ(answers.size(), c.timesOut ? 1u : 0u) << c.name;
        // Only the closing end is waited for: the connection kept open is looked at once.
        const bool closed = c.timesOut
                                ? HangGuard::StepUntil([&] { return server.ClientClosed(); }, [] { usleep(1000); })
                                : server.ClientClosed();
        EXPECT_EQ(closed, c.timesOut) << c.name << ": the server's end";
        app->AdoptAppNetworkForTests(nullptr);
    }
    if (!hadManager)
        Singleton<AppLogic::AppManager>::Release();
}

TEST_F(CommonDlgTest, ClosingTheWaitDialogAnswersOnlyWhenAsked)
{
    GuiCommonDlg::Wait* wait = Holder().dlgWait();
    const struct
    {
        bool notify;
        // A close that notifies is heard as TimeOut although no time has passed, so a callback
        // cannot tell the two apart.
        std::vector<Result> heard;
    } cases[] = {{false, {}}, {true, {Result::TimeOut}}};
    for (const auto& c : cases)
    {
        answers.clear();
        wait->ShowMsg("Waiting", "", Answer(), 20.0f, 1.0f);
        wait->Close(c.notify);
        EXPECT_EQ(answers, c.heard) << c.notify;
        // The count stops in both cases; otherwise the limit of 20 seconds could still fire on a
        // closed dialog.
        EXPECT_FALSE(wait->IsCounting());
    }
}

TEST_F(CommonDlgTest, ATipCountsScaledTimeSoAPausedGameKeepsIt)
{
    GuiCommonDlg::Tip* tip = Holder().dlgTip();
    // Set before the tip is shown, so that none of its two seconds run at normal speed.
    OrvaneEngine::Time::set_timeScale(0.0f);
    tip->ShowMsg("Paused", 2.0f);
    // A frame advances the game by a quarter of a second: 40 frames would be ten seconds, five
    // times the tip's life, but at scale 0 they add nothing.
    Frames(40);
    EXPECT_TRUE(Active(tip)) << "ten seconds at time scale 0";
    OrvaneEngine::Time::set_timeScale(1.0f);
    // Seven frames make 1.75 of the 2 seconds, so the tip is still up; two more make 2.25 and it
    // is gone. The margin on both sides keeps the test off the exact limit.
    Frames(7);
    EXPECT_TRUE(Active(tip));
    Frames(2);
    EXPECT_FALSE(Active(tip));
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(CommonDlgTest, TheNoNetworkIndicatorHidesItselfOnceTheNetworkIsBack)
{
    int reachability = 0;
    // The function reads the local variable, so changing that variable later changes what the
    // indicator sees in its next frame.
    GuiNotNetwork::SetReachabilityForTests([&reachability] { return reachability; });
    GuiCommonDlg::SetNotNetworkActive(true);
    Frame();
    // The panel state is refreshed by each GetNotNetwork call, so the test asks again before every
    // check and keeps no pointer to read later.
    ASSERT_NE(GuiCommonDlg::GetNotNetwork(), nullptr);
    EXPECT_TRUE(GuiCommonDlg::GetNotNetwork()->activeSelf) << "no network: it stays";
    // Here 0 stands for no network, and any change is noticed only when a frame runs, not when the
    // value is set.
    reachability = 2;
    Frame();
    EXPECT_FALSE(GuiCommonDlg::GetNotNetwork()->activeSelf);
    GuiNotNetwork* panel = Holder().guiNotNetwork();
    GuiCommonDlg::SetNotNetworkActive(true);
    // Hides the indicator although it was just switched on, and without a frame in between; the
    // flag tells this apart from being hidden because the network is back.
    panel->set_HideTemp(true);
    EXPECT_FALSE(GuiCommonDlg::GetNotNetwork()->activeSelf);
    EXPECT_TRUE(GuiCommonDlg::GetNotNetwork()->HideTemp);
    panel->RevertHideTempFlag();
    EXPECT_FALSE(GuiCommonDlg::GetNotNetwork()->HideTemp);
}

TEST_F(CommonDlgTest, ThePointsDialogLabelsItselfAndCountsDownLikeTheOkDialog)
{
    // The strings have to be set before dlgIntegral, because the labels are filled when the dialog
    // loads and are read below before any ShowMsg.
    StrDefConfig::SetStr(10300, "OK");
    StrDefConfig::SetStr(10302, "{0} {1}s");
    StrDefConfig::SetStr(20038, "Total");
    StrDefConfig::SetStr(20032, "Spend them");
    GuiCommonDlg::Integral* points = Holder().dlgIntegral();
    const OrvaneEngine::GameObjectRef root = RootOf(points);
    EXPECT_EQ(TextOf(root, "Label1"), "Total");
    EXPECT_EQ(TextOf(root, "Label2"), "Spend them");
    // The prefab has both labels inactive, so the dialog itself must have switched this one on.
    EXPECT_TRUE(
        OrvaneEngine::TransformRef(root.get_transform()).Find("Panel/Label1").get_gameObject().get_activeSelf());
    GuiCommonDlg::Tip* tip = Holder().dlgTip();
    tip->ShowMsg("still up", 5.0f);
    // The label argument changes nothing on screen. The empty button text gives the default
    // caption, which the format above turns into "OK 2s".
    points->ShowMsg("1200", Answer(), "ignored label", "", 2);
    EXPECT_TRUE(Active(tip)) << "the points dialog hides nothing";
    EXPECT_EQ(TextOf(root, "Msg"), "1200");
    EXPECT_EQ(TextOf(root, "BtnOkText"), "OK 2s");
    // Two seconds use up the countdown of 2, and the dialog closes with Ok as the ok dialog does.
    Tick(1.0f);
    Tick(1.0f);
    EXPECT_FALSE(Active(points));
    EXPECT_EQ(answers, std::vector<Result>{Result::Ok});
}

// An answer that opens its own dialog again (a retry) gives the dialog a new callback while the
// answer still runs: the answer goes on over its own state, and the dialog it opened stays up
// with the new callback.
TEST_F(CommonDlgTest, AnAnswerThatOpensItsDialogAgainRunsToItsEndAndLeavesTheNewOneUp)
{
    // One way of answering a dialog: show opens it with a callback, answer makes it call that
    // callback, and dialog fetches it for the check on being up. Ok/cancel appears twice because
    // each button has its own path to the callback.
    struct Case
    {
        const char* name;
        std::function<void(const CommonDlgCallBack&)> show;
        std::function<void()> answer;
        std::function<MonoObject*()> dialog;
    };
    const Case cases[] = {
        {"ok", [this](const CommonDlgCallBack& callback) { Holder().dlgOk()->ShowMsg("Once", callback, "", 0); },
         [this] { Holder().dlgOk()->OnBtnOkClick(); }, [this] { return Holder().dlgOk(); }},
        {"ok/cancel, ok",
         [this](const CommonDlgCallBack& callback) { Holder().dlgOkCancel()->ShowMsg("Once", callback, "", "", ""); },
         [this] { Holder().dlgOkCancel()->OnBtnOkClick(); }, [this] { return Holder().dlgOkCancel(); }},
        {"ok/cancel, cancel",
         [this](const CommonDlgCallBack& callback) { Holder().dlgOkCancel()->ShowMsg("Once", callback, "", "", ""); },
         [this] { Holder().dlgOkCancel()->OnBtnCancelClick(); }, [this] { return Holder().dlgOkCancel(); }},
        {"points",
         [this](const CommonDlgCallBack& callback) { Holder().dlgIntegral()->ShowMsg("Once", callback, "", "", 0); },
         [this] { Holder().dlgIntegral()->OnBtnOkClick(); }, [this] { return Holder().dlgIntegral(); }},
        {"wait, timed out",
         [this](const CommonDlgCallBack& callback) { Holder().dlgWait()->ShowMsg("Once", "", callback, 1.0f, 1.0f); },
         [this]
         {
             // Half a second and then one more pass the wait's limit of 1 second, so this dialog
             // answers by time-out instead of by a button.
             Tick(0.5f);
             Tick(1.0f);
         },
         [this] { return Holder().dlgWait(); }},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> heard;
        // Long enough to live outside the callback object: freed with it.
        const std::string first = std::string(c.name) + ": the first answer, heard after its dialog opened again";
        // The text is captured by value, so it belongs to the callback itself. If the dialog ran
        // its stored callback in place, the ShowMsg inside would replace and free it in mid-run,
        // and the push after it would read freed memory.
        c.show(
            [&heard, &c, first](EnumCommonDlgResult)
            {
                // Opens the dialog again first and records afterwards, so the recording runs when
                // the dialog already holds the second callback.
                c.show([&heard](EnumCommonDlgResult) { heard.push_back("the second answer"); });
                heard.push_back(first);
            });
        c.answer();
        // Only the first answer has been heard: reopening must not call the new callback. The
        // dialog must also do its hiding before it answers, or it would close the one just opened.
        EXPECT_EQ(heard, std::vector<std::string>{first}) << c.name;
        EXPECT_TRUE(Active(c.dialog())) << c.name << ": the dialog the answer opened";
        // The second answer reaches the callback given during the first, which shows that the
        // dialog did not clear it once the first had returned.
        c.answer();
        EXPECT_EQ(heard, (std::vector<std::string>{first, "the second answer"})) << c.name;
    }
}
} // namespace
} // namespace CommonDlgTesting
