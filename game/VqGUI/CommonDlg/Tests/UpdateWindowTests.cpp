// The update windows: the update button by network, the forced update that can be neither
// ignored nor closed, the notes as plain text within their limit, and a download that reaches
// its total opening the install link.
#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "game/Global/PackageManager.h"
#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/CommonDlg/UpdateWindows.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace CommonDlgTesting
{
namespace
{
using namespace VqGUI::CommonDlg;
using GameContent::Config::StrDefConfig;

// Replaces the native install call with a recorder and gives the package manager a fixed package
// info, so each test can check what would be installed without leaving the process.
class UpdateWindowTest : public CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        PlatFormFunc::Natives natives;
        // The lambda holds this fixture, which is why TearDown puts empty natives back before the
        // fixture goes away.
        natives.installApk = [this](const std::string& url) { installed.push_back(url); };
        PlatFormFunc::SetNatives(natives);
        // These ids are the ones the update window looks up: the question, its title, its two
        // buttons and the notice for a forced update.
        StrDefConfig::SetStr(30165, "Mobile data: download?");
        StrDefConfig::SetStr(10077, "Notice");
        StrDefConfig::SetStr(30166, "Download");
        StrDefConfig::SetStr(30167, "Later");
        StrDefConfig::SetStr(30168, "Required");
        PackageManager::ResetForTests();
        PackageManager::Register(GameScriptImage());
        // Creating the manager can raise a managed exception. It is turned into a failure with its
        // message, and FAIL leaves SetUp before the null packages pointer is used below.
        try
        {
            packages = PackageManager::get_Instance();
        }
        catch (const MonoException& error)
        {
            FAIL() << error.GetMessage();
        }
        // The starting point for the tests: not forced, no resource offer, no notes. A test that
        // needs another state reads a new info over this one.
        ASSERT_TRUE(
            packages->ReadPackageInfo("force=0\nres=0\nappnotes=\nresnotes=\npackage=http://127.0.0.1/app.pkg\n"));
    }
    void TearDown() override
    {
        PlatFormFunc::SetNatives({});
        PackageManager::ResetForTests();
        CommonDlgTest::TearDown();
    }
    // The update window as the version check shows it, without fetching notes.
    AutoUpdateWnd& Window(int kind)
    {
        AutoUpdateWnd* window = Holder().dlgAudoUpdate();
        EXPECT_NE(window, nullptr);
        window->ShowMsg("", kind);
        return *window;
    }
    // Arguments of the install calls in order: the package address when the update button
    // installs, the local file path when a finished download does.
    std::vector<std::string> installed;
    PackageManager* packages = nullptr;
};

TEST_F(UpdateWindowTest, TheUpdateButtonAsksOnMobileDataGoesOnLocalNetworksAndOnlyClosesWithout)
{
    // The window installs at once for reachability 2, asks first for 1 and does neither for 0. The
    // answer field counts only where a question is expected.
    const struct
    {
        const char* name;
        int reachability;
        bool asked;
        bool answer; // the question's confirm (true) or cancel
        size_t installs;
    } cases[] = {
        {"mobile, confirmed", 1, true, true, 1},
        {"mobile, cancelled", 1, true, false, 0},
        {"local network", 2, false, false, 1},
        {"no network", 0, false, false, 0},
    };
    for (const auto& c : cases)
    {
        // Both records add up over calls, so they start from zero for each case; otherwise the
        // first case's install would count in the second.
        installed.clear();
        quits = 0;
        GuiNotNetwork::SetReachabilityForTests([&c] { return c.reachability; });
        AutoUpdateWnd& window = Window(0);
        window.BtnUpdate();
        EXPECT_FALSE(window.IsActive()) << c.name;
        GuiCommonDlg::OkCancel* question = Holder().dlgOkCancel();
        // The dialog object is shared by the cases, so what is compared is whether it is showing,
        // not whether it exists.
        EXPECT_EQ(Active(question), c.asked) << c.name;
        if (c.asked)
        {
            const OrvaneEngine::GameObjectRef root = RootOf(question);
            EXPECT_EQ(TextOf(root, "Msg"), "Mobile data: download?");
            EXPECT_EQ(TextOf(root, "Title"), "Notice");
            EXPECT_EQ(TextOf(root, "BtnOkText"), "Download");
            EXPECT_EQ(TextOf(root, "BtnCancelText"), "Later");
            if (c.answer)
                question->OnBtnOkClick();
            else
                question->OnBtnCancelClick();
        }
        EXPECT_EQ(installed.size(), c.installs) << c.name;
        if (!installed.empty())
            EXPECT_EQ(installed[0], "http://127.0.0.1/app.pkg");
        // An install is followed by quitting the application, so the two counts agree in each
        // case: 1 and 1 after a confirm, 0 and 0 after a cancel.
        EXPECT_EQ(quits, static_cast<int>(c.installs)) << c.name << ": installing quits";
    }
}

TEST_F(UpdateWindowTest, AForcedApplicationUpdateCanNeitherBeIgnoredNorClosed)
{
    ASSERT_TRUE(packages->ReadPackageInfo("force=1\nres=0\nappnotes=\nresnotes=\npackage=http://127.0.0.1/app.pkg\n"));
    AutoUpdateWnd& window = Window(0);
    window.BtnClose();
    EXPECT_TRUE(window.IsActive());
    window.BtnIgnore();
    EXPECT_TRUE(window.IsActive());
    // The refusal appears in the second tip, which is where ADD_MSG puts its text. Only the ignore
    // button's notice could be told from the close button's by order; both use the same string.
    EXPECT_EQ(TextOf(RootOf(Holder().dlgTip2()), "Msg"), "Required");
    // A resource offer is not forced.
    AutoUpdateWnd& resources = Window(1);
    // The package info still says force=1. Closing works because the forced check also asks for
    // kind 0, and a window of kind 1 has no further offer to move on to.
    resources.BtnClose();
    EXPECT_FALSE(resources.IsActive());
}

TEST_F(UpdateWindowTest, NotesArePlainTextCutAtTheLimitAndInvalidTextShowsNothing)
{
    // The rejected notes are reported through LogDebug and the cases count those lines, so debug
    // mode is on for the length of this test.
    LogModule::SetDebugMode(true);
    const std::string face = "\xF0\x9F\x98\x80"; // two UTF-16 units
    // The limit counts UTF-16 units, not bytes. After 15999 letters the face would make 16001
    // units, so it is dropped whole; after 15998 it makes exactly 16000 and stays. The last three
    // cases are a byte that starts no sequence, a three-byte sequence missing its end, and a slash
    // written in two bytes; each hides the whole text.
    const struct
    {
        const char* name;
        std::string notes;
        std::string shown;
        size_t debugLines;
    } cases[] = {
        {"plain", "Fixes <b>bugs</b>", "Fixes <b>bugs</b>", 0},
        {"at the limit", std::string(16000, 'a'), std::string(16000, 'a'), 0},
        {"one past", std::string(16000, 'a') + "b", std::string(16000, 'a'), 0},
        {"a pair that does not fit", std::string(15999, 'a') + face, std::string(15999, 'a'), 0},
        {"a pair that fits", std::string(15998, 'a') + face, std::string(15998, 'a') + face, 0},
        {"invalid", "ok \xFF\xFE", "", 1},
        {"cut sequence", "ok \xE2\x82", "", 1},
        {"overlong", "\xC0\xAF", "", 1},
    };
    AutoUpdateWnd& window = Window(0);
    for (const auto& c : cases)
    {
        // A fresh capture for each case keeps the line of one invalid text out of the next count.
        CapturedLog log;
        window.SetNotes(c.notes);
        EXPECT_EQ(window.NotesText(), c.shown) << c.name;
        EXPECT_EQ(log.Count("no UTF-8 text"), c.debugLines) << c.name;
    }
    auto* notes = OrvaneEngine::TransformRef(RootOf(&window).get_transform())
                      .Find("Page/Notes")
                      .get_gameObject()
                      .GetComponent<OrvaneEngine::UI::Text>()
                      .GetWrapper();
    ASSERT_NE(notes, nullptr);
    // This is why the tags of the first case show as typed: the component does not interpret them.
    EXPECT_FALSE(notes->get_supportRichText());
    LogModule::SetDebugMode(false);
}

TEST_F(UpdateWindowTest, ADownloadThatReachesItsTotalClosesAndOpensTheInstallLinkOnce)
{
    AutoUpdateProcessWnd* window = Holder().dlgAutoUpdateProcess();
    ASSERT_NE(window, nullptr);
    const std::string path = (std::filesystem::temp_directory_path() / "orvane-update-window-test.pkg").string();
    packages->SetPackageUrl("");
    window->StartDownPackage(path);
    // The worker ends at once (no package address); the test plays its progress reports.
    window->JoinWorker();
    std::filesystem::remove(path);
    EXPECT_TRUE(Active(window));
    // 5 * 2^32 is 21474836480. Cut to 32 bits it would be 0, so a narrowed count anywhere on the
    // way would show up here.
    const int64_t total = int64_t(5) << 32; // beyond 32 bits
    // Half of the total moves the bar to 0.5 but must neither close the window nor install.
    window->showPercentage(total / 2, total);
    Frame();
    EXPECT_TRUE(Active(window));
    EXPECT_TRUE(installed.empty());
    window->showPercentage(total, total);
    EXPECT_EQ(window->DownloadedBytes(), total);
    Frame();
    EXPECT_FALSE(Active(window));
    EXPECT_EQ(installed, std::vector<std::string>{path});
    // The counts still match in this frame. The hidden window must not hand over the package a
    // second time.
    Frame();
    EXPECT_EQ(installed.size(), 1u);
}

// A float fraction of a large package reads 1 while bytes are still missing (a gibibyte and 8
// bytes, the last 8 outstanding): the window waits for the counts to meet.
TEST_F(UpdateWindowTest, APackageIsInstalledOnlyOnceEveryByteHasArrived)
{
    AutoUpdateProcessWnd* window = Holder().dlgAutoUpdateProcess();
    ASSERT_NE(window, nullptr);
    const std::string path = (std::filesystem::temp_directory_path() / "orvane-update-last-bytes.pkg").string();
    packages->SetPackageUrl("");
    window->StartDownPackage(path);
    window->JoinWorker();
    std::filesystem::remove(path);
    // Near 2^30 neighbouring floats are 128 apart, so 1073741832 and 1073741824 both become
    // 1073741824 and their quotient is exactly 1.
    const int64_t total = (int64_t(1) << 30) + 8;
    ASSERT_EQ(static_cast<float>(total - 8) / static_cast<float>(total), 1.0f) << "the case the counts must catch";
    window->showPercentage(total - 8, total);
    Frame();
    EXPECT_TRUE(Active(window));
    EXPECT_TRUE(installed.empty());
    window->showPercentage(total, total);
    Frame();
    EXPECT_FALSE(Active(window));
    EXPECT_EQ(installed, std::vector<std::string>{path});
}

TEST_F(UpdateWindowTest, ADownloadWithoutAnAnswerInTimeSaysSoAndCloses)
{
    HttpTest::TestServer server;
    HttpTest::Reply silent;
    silent.stallMs = 5000; // ends when the server stops
    server.Scripted("/app.pkg", {silent});
    // The limit of 0.2 s lies far below the 5 s stall, so the client gives up first.
    PackageManager::s_DownloadTimeoutSeconds = 0.2;
    packages->SetPackageUrl(server.BaseURL() + "/app.pkg");
    AutoUpdateProcessWnd* window = Holder().dlgAutoUpdateProcess();
    ASSERT_NE(window, nullptr);
    const std::string path = (std::filesystem::temp_directory_path() / "orvane-update-timeout-test.pkg").string();
    window->StartDownPackage(path);
    // Waits until the worker has given up, so the status is already set when it is compared and
    // when the next frame reads it.
    window->JoinWorker();
    std::filesystem::remove(path);
    EXPECT_EQ(packages->get_Status(), PackageManager::kStatusTimeout);
    // The worker only leaves a status behind; it is this frame's update that shows the message and
    // closes the window.
    Frame();
    EXPECT_FALSE(Active(window));
    EXPECT_EQ(TextOf(RootOf(Holder().dlgTip2()), "Msg"), AutoUpdateProcessWnd::kTimeoutMessage);
    EXPECT_TRUE(installed.empty());
}
} // namespace
} // namespace CommonDlgTesting
