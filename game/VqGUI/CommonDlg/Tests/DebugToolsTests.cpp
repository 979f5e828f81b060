// The testers' tools: the console's history, output and commands (with the requests recorded),
// its history file, and the application-server switch with its checks and the file the connect
// dialog reads back.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/DebugTools.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/GUIHelpers.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace DebugToolsTests
{
namespace
{
// Each override but NewestNoticeId appends one line of text to sent. A test can then compare the
// whole vector and so check which requests went out, with what arguments, how often and in what
// order.
struct RecordedRequests : ConsoleRequests
{
    void SendTalk(uint16_t channel, const std::string& sender, const std::string& receiver,
                  const std::string& text) override
    {
        // The brackets keep an empty sender or receiver visible: a plain chat line reads "talk
        // 2009 [] [] hello world".
        sent.push_back("talk " + std::to_string(channel) + " [" + sender + "] [" + receiver + "] " + text);
    }
    void ReopenBrood() override { sent.push_back("brood"); }
    void QueryChaterPlayerInfo(uint32_t playerId) override { sent.push_back("player " + std::to_string(playerId)); }
    void QueryEquipment(uint32_t userId, uint32_t playerId) override
    {
        sent.push_back("equipment " + std::to_string(userId) + " " + std::to_string(playerId));
    }
    void QueryMyFamilyInfo() override { sent.push_back("family"); }
    void SendQueryTalentAddAttr() override { sent.push_back("talent"); }
    void QueryFamilyInfoName(uint32_t target, uint32_t data) override
    {
        sent.push_back("familyname " + std::to_string(target) + " " + std::to_string(data));
    }
    void QueryChaterDetaiInfo(const std::string& name) override { sent.push_back("detail " + name); }
    void QueryAssetsFreeze() override { sent.push_back("freeze"); }
    void QueryNotices() override { sent.push_back("notices"); }
    void OpenNoticeInfo(const std::string& payload) override
    {
        // The payload is reduced to one check, that it holds this key and value written without
        // spaces. Anything else is recorded as "bad payload", which fails the comparison with
        // "noticeinfo".
        sent.push_back(payload.find("\"SecureNotifyType\":\"1\"") != std::string::npos ? "noticeinfo" : "bad payload");
    }
    void AddNotice(const AppLogic::MainScene::SafetyNotice::SafetyNotice& notice) override
    {
        // Only a notice with NewNotice 1 can raise the newest id. The four from testnotices carry
        // 0, so max(7, 0) leaves it at 7; a new notice 8 makes it 8, and the next one asked for is
        // then 9.
        newestId = std::max(newestId, notice.NewNotice == 1 ? notice.id : 0);
        // Only the size of the body is recorded, in bytes. A notice without content counts as 0,
        // the same as an empty one.
        sent.push_back("notice " + std::to_string(notice.NotifyType) + " " + std::to_string(notice.id) + " " +
                       std::to_string(notice.NewNotice) + " " + std::to_string(notice.content.value_or("").size()));
    }
    int NewestNoticeId() override { return newestId; }
    // The starting point of the ids expected from newnotices: 8, 9 and 10.
    int newestId = 7;
    std::vector<std::string> sent;
};

// Returns the bytes as they are on disk, with no newline translation. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hosts a console whose requests are recorded and whose files go to a scratch home. The console's
// output and its request target are static, so both are set up before each test and reset after
// it.
class DebugToolsTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // Taken before anything reads or writes the history or server file, and dropped in
        // TearDown only after the app manager is released.
        m_Folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("debug-tools"));
        RegisterGUIHelperClasses(GameScriptImage());
        WndConsole::SetRequestsForTests(&requests);
        WndConsole::ClearOutputForTests();
        Build("Canvas: Canvas\n  Console: size=400x400\n    Output: Text size=400x300\n"
              "    Input: InputField size=400x40\n");
    }
    void TearDown() override
    {
        // The console holds a plain pointer to this fixture's requests member, so it is cleared
        // before the fixture goes away.
        WndConsole::SetRequestsForTests(nullptr);
        WndConsole::ClearOutputForTests();
        Singleton<AppLogic::AppManager>::Release();
        m_Folders.reset();
        GuiKitHost::TearDown();
    }
    // Attaches the behaviour to the built Console object and hands it its two parts directly.
    // Tests call this once and keep the reference.
    WndConsole& Console()
    {
        return AttachKit<WndConsole>(
            "Console", [this](WndConsole& console)
            { console.SetParts(&Get<OrvaneEngine::UI::Text>("Output"), &Get<OrvaneEngine::UI::InputField>("Input")); });
    }
    // Sends a line the way a user does, through the input field and the send button, so the
    // history, its file, the output and the requests are all exercised together.
    void Type(WndConsole& console, const std::string& line)
    {
        Get<OrvaneEngine::UI::InputField>("Input").set_text(line);
        console.OnBtnSender();
    }

    RecordedRequests requests;
    std::unique_ptr<GameFolderScope> m_Folders;
};

TEST_F(DebugToolsTest, TheHistoryKeepsTheLastFiveLinesOnceEachInMemoryAndInItsFile)
{
    WndConsole& console = Console();
    for (const char* line : {"a 1", "b 2", "c 3", "d 4", "e 5", "f 6"})
        Type(console, line);
    // Six lines went in and five are kept, so the oldest, "a 1", has dropped off the front.
    EXPECT_EQ(console.History(), (std::vector<std::string>{"b 2", "c 3", "d 4", "e 5", "f 6"}));
    // A repeated line moves to the end instead of being added again, so the count stays at five
    // and nothing else is pushed out.
    Type(console, "c 3");
    EXPECT_EQ(console.History(), (std::vector<std::string>{"b 2", "d 4", "e 5", "f 6", "c 3"}));
    // After a send the position is one past the newest entry: 5 for indexes 0 to 4. The first step
    // back then lands on index 4.
    EXPECT_EQ(console.HistoryPosition(), 5);
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("Input").get_text(), "") << "the input is cleared";

    // A new console reads the same five back from the file.
    Build("Second: size=10x10\n");
    // This console is given no parts, so its OnInit has to read the history without an output or
    // an input field.
    WndConsole& second = AttachKit<WndConsole>("Second");
    second.OnInit();
    EXPECT_EQ(second.History(), console.History());

    // From position 5, back gives index 4 ("c 3") and then 3 ("f 6"); forward returns to 4, and a
    // second forward stays there.
    console.OnBtnPre();
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("Input").get_text(), "c 3");
    console.OnBtnPre();
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("Input").get_text(), "f 6");
    console.OnBtnNext();
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("Input").get_text(), "c 3");
    console.OnBtnNext();
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("Input").get_text(), "c 3") << "no entry past the newest";
}

TEST_F(DebugToolsTest, TheOutputShowsTheNewestFiftyLinesNewestFirst)
{
    WndConsole& console = Console();
    // One line more than the output holds, so exactly line1 must fall out.
    for (int i = 1; i <= 51; ++i)
        Type(console, "line" + std::to_string(i));
    ASSERT_EQ(WndConsole::Output().size(), 50u);
    const std::string shown = Get<OrvaneEngine::UI::Text>("Output").get_text();
    // rfind with position 0 tests for a prefix, so this checks that the newest line comes first.
    EXPECT_EQ(shown.rfind("line51\nline50\n", 0), 0u) << shown.substr(0, 40);
    EXPECT_NE(shown.find("line2\n"), std::string::npos);
    // The newline is part of the search text; without it "line1" would also match line10 to
    // line19.
    EXPECT_EQ(shown.find("line1\n"), std::string::npos);
    console.OnBtnClean();
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Output").get_text(), "");
}

TEST_F(DebugToolsTest, CommandsRunBySlashOrAnyCaseAndOtherLinesGoOutAsChat)
{
    struct Case
    {
        const char* line;
        // The requests expected for the line, in order. An empty list means that nothing may be
        // sent.
        std::vector<std::string> sent;
    };
    // One leading slash is dropped and case is ignored, so "/QueryPlayer" runs as a command, while
    // "//uid" goes out as chat with both slashes. "familyname x" sends 16430441 and "familyname0"
    // sends 0. "talk hello there" sends the whole line, command word included, and then a second
    // request. The three bodies of newnotices double because each text adds 28 bytes: 56, 112,
    // 224.
    const Case cases[] = {
        {"/QueryPlayer", {"player 16430441", "equipment 0 16430441"}},
        {"myfamily", {"family"}},
        {"TALENT", {"talent"}},
        {"familyname x", {"familyname 16430441 0"}},
        {"familyname0", {"familyname 0 0"}},
        {"playerdetail", {"detail Tester"}},
        {"nop", {}},
        {"assetsfreeze", {"freeze"}},
        {"/querynotices", {"notices"}},
        {"talk hello there", {"talk 2009 [] [] talk hello there", "brood"}},
        {"hello world", {"talk 2009 [] [] hello world"}},
        {"//uid", {"talk 2009 [] [] //uid"}},
        {" uid", {}},
        {"noticeinfo", {"noticeinfo"}},
        {"testnotices", {"notice 1 0 0 0", "notice 2 0 0 0", "notice 3 0 0 0", "notice 4 0 0 0"}},
        // Each a step above the newest held, which the one before it became; bodies of 2, 4, 8 texts.
        {"newnotices", {"notice 0 8 1 56", "notice 0 9 1 112", "notice 0 10 1 224"}},
    };
    // One console serves all the cases, so the order matters where state carries over: newestId is
    // not reset between them.
    WndConsole& console = Console();
    for (const Case& c : cases)
    {
        // Cleared for each case, so a request left from the line before cannot count towards this
        // one.
        requests.sent.clear();
        Type(console, c.line);
        EXPECT_EQ(requests.sent, c.sent) << c.line;
    }
    // "nop" sends nothing either, so an empty request list alone does not show that the line was
    // dropped. The output is searched as well.
    EXPECT_EQ(std::count(WndConsole::Output().begin(), WndConsole::Output().end(), " uid"), 0)
        << "a line that starts with a space is not kept";
}

TEST_F(DebugToolsTest, TheHistoryFileKeepsTypedMarkupAndABrokenOrHugeFileStartsEmpty)
{
    WndConsole& console = Console();
    Type(console, "say <b>&\"x\"</b>");
    const std::string file = ReadFile(WndConsole::GetPMCmdFilePath());
    // The markup must not stand literally in the XML. It is escaped on writing, and the reload
    // below has to give back the exact text that was typed.
    EXPECT_EQ(file.find("<b>"), std::string::npos) << file;
    console.OnInit();
    EXPECT_EQ(console.History(), (std::vector<std::string>{"say <b>&\"x\"</b>"}));

    // An edited file that repeats lines gives each once, at its later place, so typing one of
    // them again still leaves it once; the five are counted after the repeats are folded.
    std::ofstream(WndConsole::GetPMCmdFilePath(), std::ios::binary)
        << "<PmCommands><Cmd name=\"a\" /><Cmd name=\"b\"><Arg>2</Arg></Cmd><Cmd name=\"a\" /><Cmd /><Cmd />"
           "<Cmd name=\"c\" /><Cmd name=\"d\" /><Cmd name=\"e\" /></PmCommands>";
    // The file reads as a, "b 2", a, two empty lines, c, d, e: name and Arg are joined by a space,
    // and a Cmd without a name is an empty line. Folding repeats to their later place leaves "b
    // 2", a, "", c, d, e, and the first five of those are kept, so e is left out.
    console.OnInit();
    EXPECT_EQ(console.History(), (std::vector<std::string>{"b 2", "a", "", "c", "d"}));
    Type(console, "b 2");
    EXPECT_EQ(console.History(), (std::vector<std::string>{"a", "", "c", "d", "b 2"}));

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "<<<"},
        {"another root", "<Other><Cmd name=\"\\\"a\\\"\"/></Other>"},
        {"too large", "<PmCommands>" + std::string(70 * 1024, ' ') + "</PmCommands>"},
    };
    // The history still holds five lines when the first case runs, so finding it empty shows that
    // a failed read drops the old lines instead of keeping them.
    for (const Case& c : cases)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before OnInit reads them.
        std::ofstream(WndConsole::GetPMCmdFilePath(), std::ios::binary) << c.bytes;
        console.OnInit();
        EXPECT_TRUE(console.History().empty()) << c.name;
    }
    std::filesystem::remove(WndConsole::GetPMCmdFilePath());
    console.OnInit();
    EXPECT_TRUE(console.History().empty()) << "no file";
}

// Adds the server switch's fields to the console's scene, since the second Build leaves the
// objects of the first in place.
class ServerSwitchTest : public DebugToolsTest
{
protected:
    void SetUp() override
    {
        DebugToolsTest::SetUp();
        Build("Switch: size=400x400\n  Address: InputField size=200x40\n  Port: InputField size=200x40\n"
              "  Debug: Toggle size=40x40\n");
    }
    VqGUI::CommonDlg::OkCancel_ChangeServer& Dialog()
    {
        return AttachKit<VqGUI::CommonDlg::OkCancel_ChangeServer>(
            "Switch",
            [this](VqGUI::CommonDlg::OkCancel_ChangeServer& dialog)
            {
                dialog.SetParts(&Get<OrvaneEngine::UI::InputField>("Address"),
                                &Get<OrvaneEngine::UI::InputField>("Port"), &Get<OrvaneEngine::UI::Toggle>("Debug"));
            });
    }
    // Uses the connect dialog's own file name constant, so writer and reader are tested against
    // one path.
    std::string ServerFile() const
    {
        return Base::PahtUtils::PersistentDataPath() + "/" + AppLogic::kAppServerDebugFile;
    }
};

TEST_F(ServerSwitchTest, TheChecksTakeDottedAddressesAndPortsOfOneToFiveDigitsUpTo65535)
{
    using VqGUI::CommonDlg::OkCancel_ChangeServer;
    for (const char* good : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.2.30.199"})
        EXPECT_TRUE(OkCancel_ChangeServer::IPCheck(good)) << good;
    // Each number must be 0 to 255 without a leading zero, and the whole string must match: four
    // parts exactly, with no space before and no newline after.
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", " 1.2.3.4", "a.b.c.d", "1.2.3.4\n", ""})
        EXPECT_FALSE(OkCancel_ChangeServer::IPCheck(bad)) << bad;
    for (const char* good : {"1", "8080", "65535"})
        EXPECT_TRUE(OkCancel_ChangeServer::IsNumeric(good)) << good;
    // The length and the value are separate limits: 99999 has five digits but is above 65535, and
    // 123456 has too many digits. Zero is refused although it is a digit.
    for (const char* bad : {"0", "65536", "99999", "123456", "80a", "-1", " 80", ""})
        EXPECT_FALSE(OkCancel_ChangeServer::IsNumeric(bad)) << bad;
}

TEST_F(ServerSwitchTest, OkSavesTheFileTheConnectDialogReadsAndABadPortKeepsItWithATip)
{
    Singleton<AppLogic::AppManager>::Instance()->SetIsDebug(true);
    auto& dialog = Dialog();
    std::vector<int> answers;
    dialog.ShowMsg([&](VqGUI::CommonDlg::EnumCommonDlgResult result) { answers.push_back(int(result)); });
    Get<OrvaneEngine::UI::InputField>("Address").set_text("127.0.0.1");
    Get<OrvaneEngine::UI::InputField>("Port").set_text("4321");
    dialog.OnBtnOkClick();
    // One value to a line: the address, the port, then the debug flag as True, each ended by a
    // newline.
    EXPECT_EQ(ReadFile(ServerFile()), "127.0.0.1\n4321\nTrue\n");
    EXPECT_FALSE(Shown("Switch"));

    Build("Connect: size=10x10\n");
    AppLogic::GUIConnectServer::Register(GameScriptImage());
    auto& connect = AttachKit<AppLogic::GUIConnectServer>("Connect");
    connect.SetTessalyServerIp("");
    connect.SetTessalyServerPort(0);
    // The values come back from the file just saved, which ties the format the switch writes to
    // the one the connect dialog parses.
    EXPECT_EQ(connect.TessalyServerIp(), "127.0.0.1");
    EXPECT_EQ(connect.TessalyServerPort(), 4321);

    dialog.ShowMsg([&](VqGUI::CommonDlg::EnumCommonDlgResult result) { answers.push_back(int(result)); });
    // Only the port is made invalid, so the tip and the unchanged file can be put down to the port
    // check.
    Get<OrvaneEngine::UI::InputField>("Port").set_text("43a1");
    // Created just before the click, so its lines hold that click's tip alone.
    CommonDlgRecorder tips;
    dialog.OnBtnOkClick();
    ASSERT_EQ(tips.lines.size(), 1u);
    EXPECT_EQ(tips.lines[0].rfind("tip:", 0), 0u) << tips.lines[0];
    EXPECT_EQ(ReadFile(ServerFile()), "127.0.0.1\n4321\nTrue\n") << "the file is kept";
    EXPECT_TRUE(Shown("Switch")) << "the dialog stays open";
    // The refused ok answers 0 like the accepted one, so a caller cannot take 0 as a sign that the
    // file was written or the dialog closed.
    EXPECT_EQ(answers, (std::vector<int>{0, 0})) << "both oks answer 0";
    dialog.OnBtnCancelClick();
    EXPECT_EQ(answers.back(), 1);
}

TEST_F(ServerSwitchTest, TheDebugSwitchTakesEffectAtOnce)
{
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::Instance();
    app->SetIsDebug(true);
    auto& dialog = Dialog();
    // The toggle is compared with the app's mode only after a frame has run.
    Frame();
    EXPECT_TRUE(Get<OrvaneEngine::UI::Toggle>("Debug").get_isOn()) << "the switch shows the mode";
    Get<OrvaneEngine::UI::Toggle>("Debug").set_isOn(false);
    // The toggle's new value reaches the app when the frame runs, not inside set_isOn, so each
    // change needs a frame before it is checked.
    Frame();
    EXPECT_FALSE(app->IsDebug()) << "a change applies in the next frame, before any ok";
    Get<OrvaneEngine::UI::Toggle>("Debug").set_isOn(true);
    Frame();
    EXPECT_TRUE(app->IsDebug());
    // Cancel closes the dialog without rolling the mode back, because the mode was already applied
    // by the frame above.
    dialog.OnBtnCancelClick();
    EXPECT_TRUE(app->IsDebug()) << "cancelling keeps it";
}
// Runs the finger detector against a scripted pointer, with the server switch available as a
// prefab for the common dialogs' holder to load.
class ThreeFingersTest : public CommonDlgTesting::CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        RegisterGUIHelperClasses(GameScriptImage());
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        Prefab("DlgChangeServer",
               "DlgChangeServer\n  Address: InputField size=200x40\n  Port: InputField size=200x40\n"
               "  Debug: Toggle size=40x40\n",
               mono_orvane_class_for_cpp_type(typeid(VqGUI::CommonDlg::OkCancel_ChangeServer)));
        Build("Fingers: size=10x10\n");
        // The detector sits on a bare object of its own and is driven by Tick alone; no test calls
        // it directly.
        Attach(Object("Fingers"), mono_orvane_class_for_cpp_type(typeid(DetectFingers)));
    }
    void TearDown() override
    {
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        Singleton<AppLogic::AppManager>::Release();
        CommonDlgTest::TearDown();
    }
    // The cast gives null both for an empty slot and for a dialog of another type, so either reads
    // as not shown.
    bool SwitchShown()
    {
        auto* dialog = dynamic_cast<VqGUI::CommonDlg::OkCancel_ChangeServer*>(
            Holder().Loaded(VqGUI::CommonDlg::GuiCommonDlg::Slot::ChangeServer));
        return dialog != nullptr && dialog->IsActive();
    }
    VqGUI::GUICtrl::ScriptedPointer pointer;
};

TEST_F(ThreeFingersTest, ThreeFingersOpenTheSwitchOnlyInDebugMode)
{
    struct Case
    {
        bool debug;
        int touches;
        bool firstEnded;
        bool opens;
    };
    // Each of the first three cases misses one condition: debug mode, the third finger, or the
    // first touch having ended. The case that opens the dialog must stay last, since nothing
    // closes it between cases and a later "not shown" would fail.
    const Case cases[] = {
        {false, 3, true, false}, {true, 2, true, false}, {true, 3, false, false}, {true, 3, true, true}};
    for (const Case& c : cases)
    {
        Singleton<AppLogic::AppManager>::Instance()->SetIsDebug(c.debug);
        pointer.touchCount = c.touches;
        pointer.touchEnded = c.firstEnded;
        // The detector sees the touches only during this tick, so the debug mode and the pointer
        // are set before it.
        Tick(0.1f);
        pointer.touchCount = 0;
        pointer.touchEnded = false;
        EXPECT_EQ(SwitchShown(), c.opens) << c.debug << " " << c.touches << " " << c.firstEnded;
    }
}
} // namespace
} // namespace DebugToolsTests
