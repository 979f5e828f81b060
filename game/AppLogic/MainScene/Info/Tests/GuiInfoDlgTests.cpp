// The information portal over its web tabs, the passport store and the recording common
// dialogs: tab 1 first and the last tab on reopening; tab 2's sign-in (cookies cleared and a
// reload for another passport, the query, a token that sets the cookie and reloads), the
// passport login for a server without a token (ok reports the new token, cancel stays signed
// out), a failure code's text, signing out when the passport goes, the page stepping aside on
// tab 4, insets, and the web tab's back key.
#include "GameMessages.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Info/GuiInfoDlg.h"
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"
#include "game/AppLogic/MainScene/Info/InfoTokenCookie.h"
#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"
#include "game/AppLogic/MainScene/Info/PassportLoginSeam.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Text.h"
#include "tools/novelservice-sim/NovelServiceSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace AccountScreenTesting
{
namespace
{
using AppLogic::PassportInfoMgr;
using namespace AppLogic::MainScene::Info;
using State = CppMsg::CppMsgPassportInfo_PassportState;
using Tab = EnumCurrentShowType;

// Nothing listens there: loads fail quickly, which these tests do not wait for.
constexpr const char* kOfficial = "http://127.0.0.1:9/portal/official.html";
constexpr const char* kForum = "https://127.0.0.1:9/portal/forum.html";
constexpr const char* kEvents = "https://127.0.0.1:9/portal/events.html";
// An https address on the host that SetUp allows, so by default the token cookie is accepted.
constexpr const char* kCookieUrl = "https://127.0.0.1:9/";

// Describes the scene nodes of one web tab: 2 gives TabView2 with a ProgressBar and a
// LoadingCover, the part names GuiInfoWebview looks up.
std::string WebTab(int tab)
{
    const std::string n = std::to_string(tab);
    return "    TabView" + n + ": size=10x10\n      ProgressBar: Image\n      LoadingCover:\n";
}

// Builds the portal from a text description and replaces what lies outside it. Outgoing messages
// are written to sent, login requests to logins with their callback kept in pendingLogin, and the
// back key's time is clockNow. The replacements are static hooks that mostly capture the fixture,
// so each test must set them up and take them down again.
class GuiInfoDlgTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // The base window's update reads the back key.
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        MonoImage* image = GameScriptImage();
        // The classes must be registered before the Attach calls below, which find them by their
        // C++ type.
        RegisterGUIKitClasses(image);
        VqGUI::WebView::WebViewComponent::Register(image);
        GuiInfoWebview::Register(image);
        GuiInfoDlg::Register(image);
        AppLogic::MainScene::Novel::GUINovelPanel::Register(image);
        AppLogic::MainScene::Novel::GUINovelPanel::SetTitlesRequestForTests([this] { ++titleRequests; });
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
        // With two pixels per point, a margin of 80 pixels becomes an inset of 40, the value the
        // first test expects.
        VqGUI::WebView::WebViewComponent::SetPixelsPerPointForTests(2.0f);
        SetScreen(375, 800);
        Config(GuiInfoDlg::kOfficialUrlKey, kOfficial);
        Config(GuiInfoDlg::kForumUrlKey, kForum);
        // The debug and release keys get the same address, so the tests do not depend on which of
        // the two the portal reads.
        Config(GuiInfoDlg::kForumUrlDebugKey, kForum);
        Config(GuiInfoDlg::kEventsUrlKey, kEvents);
        Config(GuiInfoDlg::kEventsUrlDebugKey, kEvents);
        Config(kTokenCookieUrlKey, kCookieUrl);
        Config(kTokenCookieUrlDebugKey, kCookieUrl);
        Config(kTokenCookieNameKey, "orvane_token");
        // The entry is a bare host: kCookieUrl passes although it also names a port.
        Config(kCookieAllowedHostsKey, "127.0.0.1");
        // Ends with a space because the code is appended directly to it.
        GameContent::Config::StrDefConfig::SetStr(10013, "Unknown error, code ");
        GameContent::Config::StrDefConfig::SetStr(20027, "Press back again to quit");
        // Records a query as "151:passport" and a report as "153:passport/token"; messages with
        // another id are ignored.
        MsgAutoLoginUrlHandler::SetSendHookForTests(
            [this](int16_t id, const IExtensible& message)
            {
                if (id == MsgAutoLoginUrlHandler::kQueryId)
                    sent.push_back("151:" +
                                   static_cast<const NetMsg::MsgQueryAuthTokenC2S&>(message).passport.value_or(""));
                else if (id == MsgAutoLoginUrlHandler::kSetTokenId)
                {
                    // The id alone tells the concrete type, so this cast relies on 153 being sent
                    // only with a MsgSetAuthTokenC2S, as SendSetTokenMsg does.
                    const auto& report = static_cast<const NetMsg::MsgSetAuthTokenC2S&>(message);
                    sent.push_back("153:" + report.passport.value_or("") + "/" + report.token.value_or(""));
                }
            });
        // Shows nothing and keeps the callback, so a test chooses when the player answers and
        // whether with ok or cancel.
        SetPassportLoginOpener(
            [this](OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done)
            {
                logins.push_back(passport ? passport->passportName.value_or("") : "(none)");
                loginParent = parent;
                pendingLogin = std::move(done);
            });
        GuiInfoWebview::SetClockForTests([this] { return clockNow; });
        // hero01 is the current passport, which is why the first query in most tests is for it.
        Passports({{"hero01", 0, true}, {"alt02", 0, false}});

        std::string description = "InfoCanvas: Canvas\n  Info: size=750x1334\n    OfflineHint:\n    HiddenAtStart:\n";
        for (int tab = 1; tab <= 4; ++tab)
            description += "    TabMarker" + std::to_string(tab) + ":\n    TabLabel" + std::to_string(tab) + ": Text\n";
        // There are four tabs but only three web views; the fourth tab shows the novel panel
        // instead.
        for (int tab = 1; tab <= 3; ++tab)
            description += WebTab(tab);
        description += "    BackButton:\n    ProgressBar: Image\n    PageArea:\n    NovelParent:\n      NovelPanel:\n";
        Build(description);
        // The page area leaves a tenth of the height free at each end: 80 of 800 pixels above and
        // 80 below.
        OrvaneEngine::RectTransformRef area = Rect("PageArea");
        area.set_anchorMin(OrvaneEngine::Vector2(0.0f, 0.1f));
        area.set_anchorMax(OrvaneEngine::Vector2(1.0f, 0.9f));
        MonoClass* progress = mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlFakeProgress));
        for (int tab = 1; tab <= 3; ++tab)
        {
            const std::string name = "TabView" + std::to_string(tab);
            Attach(Object(name), mono_orvane_class_for_cpp_type(typeid(GuiInfoWebview)));
        }
        Attach(Object("ProgressBar"), progress);
        Attach(Object("NovelPanel"), mono_orvane_class_for_cpp_type(typeid(AppLogic::MainScene::Novel::GUINovelPanel)));
        // The portal's script comes last, when the tabs, the progress bar and the novel panel it
        // works with already have theirs.
        Attach(Object("Info"), mono_orvane_class_for_cpp_type(typeid(GuiInfoDlg)));
        dialog = &Get<GuiInfoDlg>("Info");
    }
    // Hooks outlive a test, and most of those set here capture this fixture. Any left in place
    // would be called on a destroyed object by a later test.
    void TearDown() override
    {
        MsgAutoLoginUrlHandler::SetSendHookForTests(nullptr);
        MsgAutoLoginUrlHandler::SetReceiver(nullptr);
        SetPassportLoginOpener(nullptr);
        AppLogic::MainScene::Novel::GUINovelPanel::SetTitlesRequestForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        GuiInfoWebview::SetClockForTests(nullptr);
        ::GUIBaseWindow::SetQuitForTests(nullptr);
        VqGUI::WebView::WebViewComponent::SetPixelsPerPointForTests(0.0f);
        GameContent::Config::ResetCommonConfigStringsForTests();
        AccountScreenTest::TearDown();
        // Cleared after the base class has torn down, so the input manager can still be reached
        // until then.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    }

    static void Config(const std::string& key, const std::string& value)
    {
        GameContent::Config::SetCommonConfigStringForTests(key, value);
    }
    struct PassportRow
    {
        const char* name;
        int state;
        bool current;
    };
    // Replaces the whole passport list. A passport left out of the rows is therefore unbound,
    // while one kept with current set to false is merely no longer the chosen one.
    static void Passports(const std::vector<PassportRow>& rows)
    {
        CppMsg::CppMsgPassportInfoList list;
        for (const PassportRow& row : rows)
        {
            auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
            info->passportName = row.name;
            info->state = static_cast<State>(row.state);
            info->bIsCurrPassport = row.current;
            list.infos.push_back(info);
        }
        Singleton<PassportInfoMgr>::Get()->SetInfos(list);
    }
    // Hands an answer straight to the message handler, without a connection. It names hero01
    // unless told otherwise, so a test that switched passports must pass the new name.
    static void Answer(int code, const std::string& token = std::string(), const std::string& passport = "hero01")
    {
        auto msg = std::make_shared<NetMsg::MsgQueryAuthTokenS2C>();
        msg->passport = passport;
        msg->token = token;
        msg->rtCode = static_cast<NetMsg::MsgQueryAuthTokenS2C_ReturnCode>(code);
        MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(msg);
    }
    // For tabs 1 to 3 only, because the result is dereferenced without a check.
    GuiInfoWebview& View(int tab) { return *dialog->GetWebView(static_cast<Tab>(tab)); }
    ::WebView::WebViewStandIn* StandIn(int tab)
    {
        // Null until the tab's first load, since the component is created then.
        VqGUI::WebView::WebViewComponent* component = View(tab).WebView();
        return component != nullptr ? component->StandIn() : nullptr;
    }
    // The loads a tab's view made so far: every Load and Reload starts one.
    static int Loads(::WebView::WebViewStandIn* view) { return view != nullptr ? view->LoadCount() : 0; }

    InputManager* input = nullptr;
    int titleRequests = 0;
    GuiInfoDlg* dialog = nullptr;
    std::vector<std::string> sent;
    std::vector<std::string> logins;
    OrvaneEngine::MonoBehaviour* loginParent = nullptr;
    // The callback of the latest login request; a newer request replaces it.
    PassportLoginResult pendingLogin;
    // Stands still unless a test moves it, which makes the back key's interval exact.
    float clockNow = 100.0f;
};

// The chosen tab survives Leave: choosing tab 3, leaving and opening again shows tab 3, although
// the very first Init showed tab 1. The selected label has font size 36 and the others 32, so the
// sizes show which tab is marked.
TEST_F(GuiInfoDlgTest, TheFirstOpeningShowsTabOneAndTheNextTheTabChosenLast)
{
    EXPECT_EQ(dialog->TopInset(), 40) << "800 × (1 − 0.9) ÷ 2";
    EXPECT_EQ(dialog->BottomInset(), 40) << "800 × 0.1 ÷ 2";
    dialog->Init(nullptr, false);
    EXPECT_EQ(dialog->CurrentShowType(), Tab::Official);
    ASSERT_NE(StandIn(1), nullptr);
    EXPECT_EQ(StandIn(1)->CurrentURL(), kOfficial);
    EXPECT_EQ(StandIn(1)->Insets().top, 40);
    EXPECT_EQ(StandIn(1)->Insets().bottom, 40);
    EXPECT_TRUE(StandIn(1)->IsShown());
    // The page address is present because the portal asked for it, not because the component loads
    // by itself.
    EXPECT_FALSE(View(1).WebView()->LoadOnStart());
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TabLabel1").get_fontSize(), 36);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TabLabel2").get_fontSize(), 32);

    dialog->BtnHdClick();
    dialog->Leave();
    // Leave hides the page but keeps its view, which the next Init shows again.
    EXPECT_FALSE(StandIn(3)->IsShown());
    dialog->Init(nullptr, false);
    EXPECT_EQ(dialog->CurrentShowType(), Tab::Events);
    EXPECT_TRUE(StandIn(3)->IsShown());
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TabLabel3").get_fontSize(), 36);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TabLabel1").get_fontSize(), 32);
}

// Follows one tab through three states: signing in, choosing the tab again with nothing changed,
// and choosing it after the current passport changed. The load count is compared with a value
// taken just before each step, so each check covers that step alone.
TEST_F(GuiInfoDlgTest, AnotherPassportClearsTheCookieReloadsAndSignsInWithTheToken)
{
    dialog->BtnLtClick();
    // The query leaves with the click, before any answer, and the page is already loading without
    // a cookie.
    EXPECT_EQ(sent, (std::vector<std::string>{"151:hero01"}));
    ::WebView::WebViewStandIn* page = StandIn(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CurrentURL(), kForum);
    const int afterFirst = Loads(page);

    Answer(0, "tok-1");
    EXPECT_EQ(View(2).CurrOperPassport(), "hero01");
    EXPECT_EQ(page->CookieHeaderFor(kForum), "orvane_token=tok-1");
    EXPECT_EQ(Loads(page), afterFirst + 1) << "reloaded with the cookie";
    EXPECT_TRUE(dialog->HasPendingTokenHandler()) << "kept after the answer";

    // The same passport again: no query, no reload.
    sent.clear();
    // The tab is already signed in with the current passport, so there is nothing to ask for.
    dialog->BtnLtClick();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Loads(page), afterFirst + 1);

    // The current passport changes: the old cookie goes, the page reloads, the new one is asked.
    Passports({{"hero01", 0, false}, {"alt02", 0, true}});
    sent.clear();
    const int beforeSwitch = Loads(page);
    // Signing out does not wait for the new token: cookie and name are gone, and the page has
    // reloaded, before alt02's answer arrives.
    dialog->BtnLtClick();
    EXPECT_EQ(page->CookieCount(), 0u);
    EXPECT_EQ(View(2).CurrOperPassport(), "");
    EXPECT_EQ(Loads(page), beforeSwitch + 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"151:alt02"}));
    Answer(0, "tok-2", "alt02");
    EXPECT_EQ(page->CookieHeaderFor(kForum), "orvane_token=tok-2");
    EXPECT_EQ(View(2).CurrOperPassport(), "alt02");
}

// Choosing tab 3 sends the same query as tab 2, but a successful answer neither sets a cookie
// there nor marks the tab as signed in.
TEST_F(GuiInfoDlgTest, TabThreeAsksButLoadsWithoutACookie)
{
    dialog->BtnHdClick();
    EXPECT_EQ(sent, (std::vector<std::string>{"151:hero01"}));
    Answer(0, "tok-1");
    EXPECT_EQ(StandIn(3)->CookieCount(), 0u);
    EXPECT_EQ(View(3).CurrOperPassport(), "");
}

// Codes 4 and 3 both lead to the passport login. The first round ends with cancel and the second
// with ok, so both outcomes are seen on the same page.
TEST_F(GuiInfoDlgTest, ServerWithoutATokenAsksForThePassportLogin)
{
    dialog->BtnLtClick();
    Answer(4);
    EXPECT_EQ(logins, (std::vector<std::string>{"hero01"}));
    EXPECT_EQ(loginParent, dialog);
    EXPECT_FALSE(StandIn(2)->IsShown()) << "the login dialog is drawn under the page";
    // Checked with ASSERT because calling an empty std::function would throw.
    ASSERT_TRUE(pendingLogin);

    // Cancel: signed out, nothing reported.
    pendingLogin(static_cast<int>(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel), "");
    EXPECT_EQ(StandIn(2)->CookieCount(), 0u);
    // Still only the query from the click: cancelling reports no token.
    EXPECT_EQ(sent, (std::vector<std::string>{"151:hero01"}));

    // Ok: the new token is reported with 153 and set as the cookie.
    sent.clear();
    // No new click is needed, because the token handler stays in place after an answer.
    Answer(3);
    ASSERT_TRUE(pendingLogin);
    pendingLogin(static_cast<int>(VqGUI::CommonDlg::EnumCommonDlgResult::Ok), "tok-new");
    // The report carries the passport the login was opened for, together with the token the login
    // returned.
    EXPECT_EQ(sent, (std::vector<std::string>{"153:hero01/tok-new"}));
    EXPECT_EQ(StandIn(2)->CookieHeaderFor(kForum), "orvane_token=tok-new");
    EXPECT_EQ(View(2).CurrOperPassport(), "hero01");
}

TEST_F(GuiInfoDlgTest, FailureCodesShowTheirTextAndLeaveThePageSignedOut)
{
    dialog->BtnLtClick();
    // Drops whatever opening the tab recorded, so that only the answer's own message is compared.
    dialogs.lines.clear();
    Answer(7);
    // Code 7 has no text of its own, so the unknown-code text from SetUp appears with 7 after it.
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"ok:Unknown error, code 7"}));
    EXPECT_EQ(StandIn(2)->CookieCount(), 0u);
    // An ordinary failure must not open the passport login.
    EXPECT_TRUE(logins.empty());
}

// Each address breaks just one condition: the first has the allowed host but not https, the second
// has https but another host. Passing either check alone is therefore not enough to receive the
// token.
TEST_F(GuiInfoDlgTest, ATokenOnlyGoesToAnHttpsCookieAddressOfAnAllowedHost)
{
    for (const char* address : {"http://127.0.0.1:9/", "https://elsewhere.example/"})
    {
        Config(kTokenCookieUrlKey, address);
        Config(kTokenCookieUrlDebugKey, address);
        // Returns the tab to the signed-out state, so both rounds start alike.
        View(2).CleanAllCookie();
        dialog->BtnLtClick();
        Answer(0, "tok-1");
        EXPECT_EQ(StandIn(2)->CookieCount(), 0u) << address;
        EXPECT_EQ(View(2).CurrOperPassport(), "") << address << ": not signed in";
    }
    int refusals = 0;
    for (const std::string& line : LogLinesOfType(2))
    {
        // The comparison adds 0 or 1, so the sum is the number of refusal warnings, one for each
        // address.
        refusals += line.find("no sign-in cookie") != std::string::npos;
        // Checked on every line collected, not only on the refusals: the token must not appear in
        // any of them.
        EXPECT_EQ(line.find("tok-1"), std::string::npos);
    }
    EXPECT_EQ(refusals, 2) << "one warning each";
}

// Here the passport disappears from the list instead of just losing its place as the current one,
// and the tab must react without a click.
TEST_F(GuiInfoDlgTest, UnbindingTheSignedInPassportSignsTheTabOut)
{
    dialog->BtnLtClick();
    Answer(0, "tok-1");
    ASSERT_EQ(View(2).CurrOperPassport(), "hero01");
    const int before = Loads(StandIn(2));
    sent.clear();
    // hero01 is missing from the new list, and alt02 becomes the current passport.
    Passports({{"alt02", 0, true}});
    dialog->ReflashPassportInfo(); // as the passport list's change event calls it
    EXPECT_EQ(StandIn(2)->CookieCount(), 0u);
    EXPECT_EQ(View(2).CurrOperPassport(), "");
    // At least one more load: the sign-out must reload the page, and choosing the tab again may
    // add others.
    EXPECT_GE(Loads(StandIn(2)), before + 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"151:alt02"})) << "the open portal chooses its tab again";
}

// The forum tab against the novel service's own portal pages, which say whether the sign-in
// cookie came: signed out until a token, also after a failure code, signed in once the passport
// login's token is set, out again when another passport becomes the current one, in by code 0,
// and out when that passport is unbound.
TEST_F(GuiInfoDlgTest, TheServicesForumPageIsSignedInOnlyByATokenAndOutAgainForAnotherPassport)
{
    NovelServiceSim::Server service({}, "orvane-novel-sim");
    // Guards served, which the service's page callback fills while the test reads it.
    std::mutex lock;
    std::vector<std::string> served;
    service.ServePages(ORVANE_CONTENT_SOURCE_DIR "/web/portal",
                       [&](const std::string& line)
                       {
                           const std::lock_guard<std::mutex> hold(lock);
                           served.push_back(line);
                       });
    // Lets page loads accept the certificate of the local service, which the cookie rule requires
    // to be reached over https.
    URLLoading::SetCertificateAuthorityFile(service.CertificateFile());
    const std::string forum = service.BaseURL() + "/forum.html";
    Config(GuiInfoDlg::kForumUrlKey, forum);
    Config(GuiInfoDlg::kForumUrlDebugKey, forum);
    Config(kTokenCookieUrlKey, service.BaseURL() + "/");
    Config(kTokenCookieUrlDebugKey, service.BaseURL() + "/");
    // Waits (until only a hang stops it) for a page after the serial given to be shown: its text and
    // every line the service logged after the first `mark`.
    const auto shownAfter = [&](::WebView::WebViewStandIn& page, uint64_t serial, size_t mark)
    {
        // Both conditions matter: the serial excludes the page that was already there, and the
        // loading flag excludes one that is only partly loaded.
        HangGuard::StepUntil([&] { return !page.IsLoading() && page.PageSerial() != serial; },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        std::string text;
        for (const ::WebView::WebPageBlock& block : page.Page().blocks)
            text += block.text + "\n";
        const std::lock_guard<std::mutex> hold(lock);
        // Copied while the lock is held, because the service may add lines as soon as it is
        // released. With a mark of 3, the first three lines are skipped.
        return std::make_pair(text, std::vector<std::string>(served.begin() + static_cast<long>(mark), served.end()));
    };
    // Runs a step on a shown page, then waits for the page it loads.
    const auto step = [&](::WebView::WebViewStandIn& page, const std::function<void()>& action)
    {
        // The mark and the serial are taken before the action. Taken afterwards, a quick load
        // could already be counted, and the wait would then look for a page that never comes.
        size_t mark = 0;
        {
            const std::lock_guard<std::mutex> hold(lock);
            mark = served.size();
        }
        const uint64_t serial = page.PageSerial();
        action();
        return shownAfter(page, serial, mark);
    };
    // An empty list fails explicitly, since all_of is true for no elements. Several equal lines
    // are accepted, because one step may request the page more than once.
    const auto only = [](const std::vector<std::string>& lines, const std::string& line) {
        return !lines.empty() &&
               std::all_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == line; });
    };
    const std::string in = "page forum.html with the sign-in cookie";
    const std::string out = "page forum.html without the sign-in cookie";

    dialog->BtnLtClick();
    ::WebView::WebViewStandIn* page = StandIn(2);
    ASSERT_NE(page, nullptr);
    // Starts from serial 0 and the first log line, so the opening load itself is what is waited
    // for.
    auto [text, seen] = shownAfter(*page, 0, 0);
    EXPECT_NE(text.find("You are signed out."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, out)) << ::testing::PrintToString(seen);

    // Code 7: its text, and the page shown again without a cookie.
    dialogs.lines.clear();
    // The failure also reloads the page, which is why this step can wait for a new one.
    std::tie(text, seen) = step(*page, [] { Answer(7); });
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"ok:Unknown error, code 7"}));
    EXPECT_EQ(page->CookieCount(), 0u);
    EXPECT_NE(text.find("You are signed out."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, out)) << ::testing::PrintToString(seen);

    // Code 4: the passport login; its token is reported and signs the page in.
    Answer(4);
    ASSERT_TRUE(pendingLogin);
    sent.clear();
    std::tie(text, seen) =
        step(*page, [&] { pendingLogin(static_cast<int>(VqGUI::CommonDlg::EnumCommonDlgResult::Ok), "tok-new"); });
    EXPECT_EQ(sent, (std::vector<std::string>{"153:hero01/tok-new"}));
    EXPECT_NE(text.find("You are signed in."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, in)) << ::testing::PrintToString(seen);
    EXPECT_EQ(text.find("tok-new"), std::string::npos) << "the page never shows the token";

    // Another passport is current: the cookie goes and the page reloads signed out.
    Passports({{"hero01", 0, false}, {"alt02", 0, true}});
    sent.clear();
    // The query for alt02 is sent in the same step, but no answer is given yet, so the page served
    // must be the signed-out one.
    std::tie(text, seen) = step(*page, [&] { dialog->BtnLtClick(); });
    EXPECT_EQ(sent, (std::vector<std::string>{"151:alt02"}));
    EXPECT_NE(text.find("You are signed out."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, out)) << ::testing::PrintToString(seen);

    // Code 0 signs the new passport in; unbinding it signs the page out again.
    std::tie(text, seen) = step(*page, [] { Answer(0, "tok-2", "alt02"); });
    EXPECT_NE(text.find("You are signed in."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, in)) << ::testing::PrintToString(seen);
    // alt02 is now missing from the list, so the passport whose token the cookie holds has been
    // unbound.
    Passports({{"hero01", 0, true}});
    std::tie(text, seen) = step(*page, [&] { dialog->ReflashPassportInfo(); });
    EXPECT_NE(text.find("You are signed out."), std::string::npos) << text;
    EXPECT_TRUE(only(seen, out)) << ::testing::PrintToString(seen);
    // The authority file is a setting shared beyond this test, so it is changed back at the end.
    URLLoading::SetCertificateAuthorityFile("");
}

// The novel panel takes the page's place, and the portal's regular update must not bring the page
// back while that panel is open. The update is run before the switch as well, where it has to
// leave the page visible.
TEST_F(GuiInfoDlgTest, TheNovelTabKeepsThePageHidden)
{
    dialog->Init(nullptr, false);
    dialog->OnUpdate();
    EXPECT_TRUE(StandIn(1)->IsShown());
    dialog->BtnXsClick();
    EXPECT_TRUE(ActiveSelf(OrvaneEngine::GameObjectRef::Find("Info"), "NovelPanel"));
    EXPECT_EQ(titleRequests, 1) << "the novel list opened and asked for the titles";
    // Run twice, so that an update which shows the page again only on a later pass is noticed too.
    dialog->OnUpdate();
    dialog->OnUpdate();
    EXPECT_FALSE(StandIn(1)->IsShown());
    EXPECT_FALSE(dialog->IsViewShown());
    // Going back to tab 1 closes the panel and shows the view that was hidden.
    dialog->BtnGwClick();
    EXPECT_FALSE(ActiveSelf(OrvaneEngine::GameObjectRef::Find("Info"), "NovelPanel"));
    EXPECT_TRUE(StandIn(1)->IsShown());
}

TEST_F(GuiInfoDlgTest, TheBackKeyQuitsOnASecondPressWithinTwoSeconds)
{
    int quits = 0;
    ::GUIBaseWindow::SetQuitForTests([&] { ++quits; });
    dialog->Init(nullptr, false);
    VqGUI::WebView::WebViewComponent& view = *View(1).WebView();
    dialogs.lines.clear();
    // The page has no history to go back to, so the press reaches the quit logic and shows the
    // tip.
    View(1).ReceivedKeyCode(view, 4);
    EXPECT_EQ(quits, 0) << "the first press never quits";
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"tip:Press back again to quit"}));
    clockNow += 2.5f;
    // 102.5 − 100.0 is 2.5, not below 2.0, so this press is stored as the new starting point.
    View(1).ReceivedKeyCode(view, 4);
    EXPECT_EQ(quits, 0) << "too late: a new first press";
    clockNow += 1.9f;
    // Measured from the second press: 104.4 − 102.5 is about 1.9, which is inside the interval.
    View(1).ReceivedKeyCode(view, 4);
    EXPECT_EQ(quits, 1);
    // The clock has not moved, so a back key would still be within the interval here; key 27 is
    // turned away before the time is looked at.
    View(1).ReceivedKeyCode(view, 27);
    EXPECT_EQ(quits, 1) << "another key does nothing";
}
} // namespace
} // namespace AccountScreenTesting
