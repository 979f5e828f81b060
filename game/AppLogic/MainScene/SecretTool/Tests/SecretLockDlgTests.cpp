// The lock dialog against the simulated server's lock model, in process: each request the
// dialog sends is encoded, answered by the model, and the answer decoded and dispatched on the
// application connection's table, where the dialog joined when it woke. The real time the
// countdown reads is a hand-moved clock.
#include "GameMessages.h"
#include "MsgGameLock.pb.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockPanels.h"
#include "game/AppLogic/MainScene/SecretTool/SecretToolErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/SecureLockOperIntervalMgr.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Messages/AOTDataConfig.h"
#include "game/Network/NetWorkLogic.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/CtrlSwitch.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/InputField.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimLocks.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::PassportInfoMgr;
using AppLogic::MainScene::SecretTool::GuiGameLockPanel;
using AppLogic::MainScene::SecretTool::GuiLogonLockPanel;
using AppLogic::MainScene::SecretTool::GuiSecretLockDlg;
using AppLogic::MainScene::SecretTool::SecretToolErrorCodeTranslate;
using Lines = std::vector<std::string>;
using State = CppMsg::CppMsgPassportInfo_PassportState;

// State 0 is a passport the dialog accepts; the tests use state 1 for one whose binding no longer
// holds and which must be bound again.
std::shared_ptr<CppMsg::CppMsgPassportInfo> Passport(const std::string& name, int state, bool current = false)
{
    auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    info->passportName = name;
    info->state = static_cast<State>(state);
    info->bIsCurrPassport = current;
    return info;
}

// The inside of one lock row, used for both rows. Its four leading spaces place it below a panel
// line indented by two, so each part name occurs twice in the finished tree.
const char* const kPanel = "    Switch: Image\n"
                           "      SwitchOn: Image\n"
                           "      SwitchOff: Image\n"
                           "      Knob: Image\n"
                           "      Busy: Image\n"
                           "    StatusText: Text\n";

// Runs the dialog and the lock model in one thread with no real connection. A press goes through
// the send hook to Route, then to the model and back through Deliver, so unless hold is set the
// row already shows the answer when the press returns. Open must come before the helpers that use
// dlg.
class SecretLockDlgTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        using GameContent::Config::StrDefConfig;
        // Each string is its own id in guillemets, so an expected text names the table entry that
        // was chosen, whatever the real wording is.
        for (const int id : {10141, 10143, 10144, 10145, 10151, 10152, 10153, 10139, 10154, 10156, 10158, 10164,
                             10180, 10181, 10202, 10203, 10204, 10205, 10206, 10207, 10210, 10211, 10329, 10330})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        // These entries take one argument and show it after a colon, which lets a test check the
        // number or the inner text that was filled in.
        for (const int id : {10140, 10142, 10150, 10155, 10159, 10201, 10208, 10209, 10327, 10328})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + ":{0}»");
        StrDefConfig::SetStr(10157, "«10157:{0},{1},{2}»");
        StrDefConfig::SetStr(20031, "«20031»");
        // The intervals are in seconds and appear in the refusals as whole minutes: 600 becomes 10
        // and 1800 becomes 30.
        SetCommon(GameContent::Config::CommonConfig::kGameUnlockIntervalKey, 600);
        SetCommon(GameContent::Config::CommonConfig::kLogonLockIntervalKey, 1800);
        MonoImage* image = GameScriptImage();
        RegisterGUIKitClasses(image);
        AppLogic::PassportHeader::RegisterClasses(image);
        AppLogic::MainScene::SecretTool::RegisterSecretLockClasses(image);
        // The hand-moved clock is in place before a dialog opens, because StartCountDown reads the
        // time as soon as a locked answer arrives.
        VqGUI::SetClockForTests(&clock);
        AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::Get();
        // The network object supplies the handler table that Deliver dispatches on. It has to
        // exist before Open, since the dialog joins that table when it wakes.
        app->AdoptAppNetworkForTests(std::make_unique<Network::NetWorkLogic>(false, true, false));
        GuiSecretLockDlg::SetSendHookForTests([this](int16_t id, const IExtensible& message) { Route(id, message); });
        Passports().ClearInfo();
        // Three roles: a usable passport that is not current, the usable current one the dialog
        // works on, and one that has to be bound again.
        Passports().AddInfo(Passport("archer07", 0));
        Passports().AddInfo(Passport("swordsman01", 0, true));
        Passports().AddInfo(Passport("mage_lee", 1));
    }
    void TearDown() override
    {
        // The hook captures this fixture and the clock is one of its members, so both are detached
        // before the fixture goes away. Releasing the interval manager drops the unlock times it
        // recorded, which would otherwise hold back an unlock in a later test.
        GuiSecretLockDlg::SetSendHookForTests(nullptr);
        VqGUI::SetClockForTests(nullptr);
        Singleton<AppLogic::SecureLockOperIntervalMgr>::Release();
        AccountScreenTest::TearDown();
    }
    static PassportInfoMgr& Passports() { return *Singleton<PassportInfoMgr>::Get(); }

    // The request goes through the wire form to the model; its answers come back the same way.
    void Route(int16_t id, const IExtensible& message)
    {
        // The id is noted before the answer is handled, because handling it can send another
        // request; this way sent stays in the order of sending.
        sent.push_back(std::to_string(id));
        const std::string bytes = AOTDataConfig().SerializeMessage(message);
        // The safe code is read back from the encoded bytes, not from the message object, so the
        // tests see what would really go over the wire.
        if (id == GuiSecretLockDlg::kUnlockId)
        {
            MsgUnlockGameC2S unlock;
            unlock.ParseFromString(bytes);
            safeCodes.push_back(unlock.safecode());
        }
        std::vector<AppServerSim::SimFrame> replies;
        ASSERT_TRUE(locks.Answer(static_cast<uint16_t>(id), bytes, replies));
        // With hold set, the answers are stored and the dialog stays in its waiting state until
        // the test delivers them itself.
        if (hold)
        {
            held.insert(held.end(), replies.begin(), replies.end());
            return;
        }
        // Delivery happens inside the send call, so a test can check the result on the line after
        // the press.
        for (const AppServerSim::SimFrame& reply : replies)
            Deliver(reply);
    }
    void Deliver(const AppServerSim::SimFrame& reply)
    {
        Network::MessageHandlerMgr& table = Singleton<AppLogic::AppManager>::Get()->AppNetwork()->GetMsgHandlerMgr();
        const AOTDataConfig codec;
        std::shared_ptr<IExtensible> message;
        // Each answer's id is its request's id plus one: 40 gives 41, 42 gives 43, 100 gives 101,
        // 102 gives 103 and 104 gives 105. A new request type needs a case here, or the default
        // fails the test.
        switch (reply.id)
        {
        case 41:
            message = codec.Deserialize<NetMsg::MsgSetLogonLockS2C>(reply.payload);
            break;
        case 43:
            message = codec.Deserialize<NetMsg::MsgClearLogonLockS2C>(reply.payload);
            break;
        case 101:
            message = codec.Deserialize<NetMsg::MsgQueryLockStatusS2C>(reply.payload);
            break;
        case 103:
            message = codec.Deserialize<NetMsg::MsgLockGameS2C>(reply.payload);
            break;
        case 105:
            message = codec.Deserialize<NetMsg::MsgUnlockGameS2C>(reply.payload);
            break;
        default:
            FAIL() << reply.id;
        }
        // A payload that cannot be decoded into a message ends the delivery here, before a null
        // message could reach the handlers.
        ASSERT_NE(message, nullptr);
        table.HandleMsg(static_cast<int16_t>(reply.id), message);
    }

    // Dialog 11 shown by the dialog manager from a prefab of our own, opened with texts.
    GuiSecretLockDlg& Open(const Lines& texts = {})
    {
        // The prefab is built on the first call only; later calls show the dialog again from the
        // same one.
        if (dlg == nullptr)
            MakePrefab();
        CppMsg::CppMsgStrInfo info;
        info.infos = texts;
        // Without texts the dialog gets a null info rather than an empty list, which is how it is
        // opened from the security tools tab.
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::SecretLock, texts.empty() ? nullptr : &info,
                                        AppLogic::EnumSubDlg::SecurityTools, false);
        dlg = GuiSecretLockDlg::Live();
        EXPECT_NE(dlg, nullptr);
        // The object on screen is not root, which is only the prefab; checks on visible parts have
        // to go through shown.
        shown = OrvaneEngine::MonoBehaviourRef(dlg).get_gameObject();
        dlg->ReflashPassportInfo(); // event 80, which the store raises a frame later
        return *dlg;
    }
    void MakePrefab()
    {
        // The two rows share part names but have different parents, and the rest are the parts the
        // tests look up by name: the passport name, the code panel, its input and the hint for a
        // wrong code.
        Build(std::string("Lock: Image size=750x1334\n"
                          "  PassportNameText: Text\n"
                          "  FurtherPanel: Image\n"
                          "  GameLockPanel: Image\n") +
              kPanel + "  LogonLockPanel: Image\n" + kPanel +
              "  SafeCodePanel: Image\n"
              "    SafeCodeInput: Image InputField\n"
              "      SafeCodeText: Text\n"
              "    SafeCodeOkBtn: Image Button\n"
              "    WrongCodeHint: Text\n");
        root = OrvaneEngine::GameObjectRef::Find("Lock");
        // On the shelf first, so the prefab's own behaviours never wake.
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUISecretLockDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 root);
        // The search goes to the row first and then inside it. Looking for "Switch" from the root
        // could not tell the two rows apart.
        const auto part = [this](const char* panel, const char* name)
        {
            const OrvaneEngine::GameObjectRef row =
                VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(root.get_transform()), panel);
            return VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(row.get_transform()), name);
        };
        for (const char* panel : {"GameLockPanel", "LogonLockPanel"})
        {
            const OrvaneEngine::GameObjectRef control = part(panel, "Switch");
            auto switchObject = control.AddComponent<VqGUI::GUICtrl::CtrlSwitch>();
            // The switch is given its four parts by hand, since a tree built from text carries no
            // saved references between components.
            switchObject.GetWrapper()->SetParts(
                OrvaneEngine::RectTransformRef(part(panel, "SwitchOn").get_transform()),
                OrvaneEngine::RectTransformRef(part(panel, "SwitchOff").get_transform()),
                OrvaneEngine::RectTransformRef(part(panel, "Knob").get_transform()),
                OrvaneEngine::RectTransformRef(part(panel, "Busy").get_transform()));
        }
        const OrvaneEngine::TransformRef top(root.get_transform());
        VqGUI::GUICtrl::FindNamedPart(top, "GameLockPanel").AddComponent<GuiGameLockPanel>();
        VqGUI::GUICtrl::FindNamedPart(top, "LogonLockPanel").AddComponent<GuiLogonLockPanel>();
        root.AddComponent<GuiSecretLockDlg>();
    }
    // Both row helpers dereference without a test, so they may be used only after Open and while
    // the dialog has its panels.
    GuiGameLockPanel& Game() const { return *dlg->GamePanel(); }
    GuiLogonLockPanel& Logon() const { return *dlg->LogonPanel(); }
    void TypeCode(const std::string& code) const
    {
        AppLogic::ScreenParts(dlg)
            .Get<OrvaneEngine::UI::InputField>(GuiSecretLockDlg::kSafeCodeInputPart)
            ->set_text(code);
        // The change handler is called by hand once the field holds the new text, so the dialog
        // reacts to what was just typed.
        dlg->EdtSecretCodeChange();
    }
    std::string Code() const
    {
        return AppLogic::ScreenParts(dlg)
            .Get<OrvaneEngine::UI::InputField>(GuiSecretLockDlg::kSafeCodeInputPart)
            ->get_text();
    }
    bool Shown(const char* part) const { return ActiveSelf(shown, part); }
    // The kinds are listed in stored order. In these tests 13 follows a game lock, 14 a logon
    // lock, 15 a game unlock and 16 a logon unlock.
    std::vector<int> NoticeKinds() const
    {
        std::vector<int> kinds;
        for (const auto& notice : Singleton<AppLogic::AppManager>::Get()->Notices()->Notices())
            kinds.push_back(notice.NotifyType);
        return kinds;
    }
    void Tick(float seconds)
    {
        // The clock moves before Update, which measures the elapsed time. One call is a single
        // frame however many seconds it covers, so a large step also tests a countdown that jumps
        // past its end.
        clock.Advance(seconds);
        Game().Update();
    }

    AppServerSim::SimLocks locks;
    VqGUI::ManualGuiClock clock;
    Lines sent;
    Lines safeCodes;
    // Set this only after Open if the first status query should still be answered at once.
    bool hold = false;
    std::vector<AppServerSim::SimFrame> held;
    OrvaneEngine::GameObjectRef root;
    OrvaneEngine::GameObjectRef shown;
    GuiSecretLockDlg* dlg = nullptr;
};

// Follows one game lock from days to its end. The lock model's values are set before each query,
// and the row is compared with what the last answer and the clock together should give.
TEST_F(SecretLockDlgTest, ALockOfDaysShowsTheDaysThenCountsDownEachSecondAndAskesAgainAtZero)
{
    // The values are the lock status, the seconds left, the logon lock and the safe code. 90061
    // seconds are one day, one hour, one minute and one second, of which only the day is shown.
    locks.SetLock("swordsman01", {1, 90061, 1, std::string()});
    Open();
    EXPECT_EQ(sent, (Lines{"100"}));
    EXPECT_EQ(Game().StatusText(), "«10155:1»");
    EXPECT_EQ(Game().SwitchState(), 1);
    EXPECT_EQ(Logon().StatusText(), "«10204»");
    EXPECT_EQ(Logon().SwitchState(), 1);
    EXPECT_EQ(TextOf(shown, "PassportNameText"), PassportInfoMgr::TransForShow("swordsman01"));

    // Below a day the text follows every second.
    locks.SetLock("swordsman01", {1, 3662, 0, std::string()});
    // The new query answers with 3662 seconds, that is 1 hour, 1 minute and 2 seconds, and starts
    // a new countdown from the present clock time.
    GuiSecretLockDlg::ReflashLockState();
    EXPECT_EQ(Game().StatusText(), "«10157:1,1,2»");
    EXPECT_EQ(Logon().StatusText(), "«10205»");
    // 0.6 seconds are no whole second, so the text stays. The second step brings the sum to 1.2,
    // which takes off one second and leaves 3661.
    Tick(0.6f);
    EXPECT_EQ(Game().StatusText(), "«10157:1,1,2»");
    Tick(0.6f);
    EXPECT_EQ(Game().StatusText(), "«10157:1,1,1»");
    // 62.2 seconds have now passed since the start; 62 whole seconds off 3662 leave 3600, exactly
    // one hour.
    Tick(61.0f);
    EXPECT_EQ(Game().StatusText(), "«10157:1,0,0»");
    sent.clear();
    // The model is unlocked before the last step, because the query sent at zero is answered
    // within that same Update. Were it still locked, a new countdown would start.
    locks.SetLock("swordsman01", {0, 0, 0, std::string()});
    Tick(3600.0f);
    EXPECT_EQ(sent, (Lines{"100"})) << "the countdown's end asks again";
    EXPECT_EQ(Game().SwitchState(), 0);
    EXPECT_EQ(Game().StatusText(), "«10154»");
    Tick(5.0f);
    EXPECT_EQ(sent.size(), 1u) << "an unlocked row counts nothing";
}

// Covers the ends of the value range. The dialog is opened by the first case and only asked again
// by the later ones, so each case also has to replace the row left by the one before.
TEST_F(SecretLockDlgTest, RemainingTimesBelowOneSecondStartNoCountdownAndStatusThreeKeepsQuerying)
{
    struct Case
    {
        int status;
        int32_t remain;
        int switchState;
        const char* text;
    };
    // 0 and -5 both read as zero time on a locked row. INT32_MAX does start a countdown, but 2
    // seconds do not change its 24855 whole days or bring it to the end. Status 3 leaves the
    // switch busy, so nothing is counted there.
    for (const Case& c : {Case{1, 0, 1, "«10157:0,0,0»"}, Case{2, -5, 1, "«10157:0,0,0»"},
                          Case{1, INT32_MAX, 1, "«10155:24855»"}, Case{3, 500, 2, "«10164»"}})
    {
        SCOPED_TRACE(c.remain);
        locks.SetLock("swordsman01", {c.status, c.remain, 0, std::string()});
        sent.clear();
        if (dlg == nullptr)
            Open();
        else
            GuiSecretLockDlg::ReflashLockState();
        EXPECT_EQ(Game().SwitchState(), c.switchState);
        EXPECT_EQ(Game().StatusText(), c.text);
        Tick(2.0f);
        EXPECT_EQ(sent, (Lines{"100"})) << "no countdown, no new query";
    }
}

// Walks through lock, wrong code, right code and the waiting interval. The dialog itself only
// refuses an empty code; whether a code is right is known from the server's answer alone.
TEST_F(SecretLockDlgTest, ALockWithASafeCodeAsksForTheCodeAndTheServerJudgesIt)
{
    locks.SetLock("swordsman01", {0, 0, 0, "7391"});
    Open();
    EXPECT_EQ(Game().SwitchState(), 0);
    // The lock needs no code: the request goes out at once, and the answer brings a lock of 7
    // days, a message, a notice and the flag on the passport.
    Game().BtnSwitchClick();
    EXPECT_EQ(sent, (Lines{"100", "102"}));
    EXPECT_EQ(dlg->GameLockStatus(), 2);
    EXPECT_EQ(Game().StatusText(), "«10155:7»");
    EXPECT_EQ(dialogs.lines, (Lines{"ok:«10159:7»"}));
    EXPECT_EQ(NoticeKinds(), (std::vector<int>{13}));
    EXPECT_TRUE(dlg->CurrPassport()->bGameLock);

    // The next press opens the code panel; nothing is sent before the code is confirmed.
    EXPECT_FALSE(Shown("SafeCodePanel"));
    Game().BtnSwitchClick();
    EXPECT_TRUE(Shown("SafeCodePanel"));
    EXPECT_FALSE(Shown("WrongCodeHint"));
    EXPECT_EQ(sent.size(), 2u);
    // The check returns the id of the text to show for an empty field, and confirming shows that
    // text without sending anything.
    EXPECT_EQ(dlg->SecretCodeCheck(), 10158);
    dlg->BtnSecretCodeOkBtnClick();
    EXPECT_EQ(dialogs.lines.back(), "ok:«10158»");
    EXPECT_EQ(sent.size(), 2u);

    TypeCode("1111");
    dlg->BtnSecretCodeOkBtnClick();
    EXPECT_EQ(sent.back(), "104");
    EXPECT_EQ(safeCodes, (Lines{"1111"}));
    EXPECT_TRUE(Shown("SafeCodePanel")) << "a wrong code opens the panel again";
    EXPECT_TRUE(Shown("WrongCodeHint"));
    // The field is emptied after a wrong code, so the next try starts from nothing.
    EXPECT_EQ(Code(), "");

    TypeCode("7391");
    dlg->BtnSecretCodeOkBtnClick();
    EXPECT_EQ(safeCodes, (Lines{"1111", "7391"}));
    EXPECT_EQ(Code(), "") << "the code is not kept";
    EXPECT_FALSE(Shown("SafeCodePanel"));
    EXPECT_EQ(dlg->GameLockStatus(), 0);
    EXPECT_EQ(Game().StatusText(), "«10154»");
    EXPECT_EQ(NoticeKinds(), (std::vector<int>{13, 15}));
    // The unlock has started the 600 second interval. The test asks for more than 590 instead of
    // an exact value, which leaves room for some time passing.
    EXPECT_GT(Singleton<AppLogic::SecureLockOperIntervalMgr>::Get()->GetLeaveTime("swordsman01",
                                                                                  AppLogic::SecureLockType::GameLock),
              590.0f);

    // Locked again, a second unlock within the interval is refused here, with nothing sent.
    Game().BtnSwitchClick();
    // Counted after the new lock request has gone out, so an equal size afterwards proves that the
    // refused unlock sent nothing.
    const size_t before = sent.size();
    dialogs.lines.clear();
    Game().BtnSwitchClick();
    EXPECT_EQ(dialogs.lines, (Lines{"ok:«10327:10»"}));
    EXPECT_EQ(sent.size(), before);
    EXPECT_FALSE(Shown("SafeCodePanel"));
    // The right code has been typed and sent by now, so these log lines would show it if a request
    // were logged with its contents.
    for (const std::string& line : LogLinesOfType(3))
        EXPECT_EQ(line.find("7391"), std::string::npos) << line;
}

// Goes through both directions of the logon lock with refusals first. A refusal must put the
// switch back where it was and add no notice; only the later successes may do that.
TEST_F(SecretLockDlgTest, RefusedLogonLockChangesWithCodeTwelveOfferToBindThePassportAgain)
{
    locks.SetLock("swordsman01", {0, 0, 0, std::string()});
    Open();
    // A scripted code serves one answer to the given request. The next request with the same id is
    // answered normally, which the successful press further down relies on.
    locks.ScriptCode(40, 12);
    Logon().BtnSwitchClick();
    EXPECT_EQ(sent.back(), "40");
    EXPECT_EQ(Logon().SwitchState(), 0) << "a failed set leaves the switch off";
    // The reason «10202» is set inside the failure text «10208», and code 12 gives the message two
    // buttons, so that the player can go on to the binding.
    ASSERT_EQ(dialogs.lines, (Lines{"okcancel:«10208:«10202»»//«10329»/«10330»"}));
    // The log is emptied so that it holds only the step taken by the OK button, which carries the
    // passport's name to the binding dialog.
    rig->Log().clear();
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(rig->Log(), (Lines{"3:swordsman01->11"}));
    Open(); // back from the binding dialog

    Logon().BtnSwitchClick();
    EXPECT_EQ(Logon().SwitchState(), 1);
    EXPECT_EQ(NoticeKinds(), (std::vector<int>{14}));

    // Clearing asks first; a refusal with 12 keeps it on and offers the binding again.
    dialogs.lines.clear();
    locks.ScriptCode(42, 12);
    Logon().BtnSwitchClick();
    ASSERT_EQ(dialogs.lines, (Lines{"okcancel:«10210»//«10211»/"}));
    // The request to clear the lock goes out when this question is confirmed, and the model
    // refuses it with the scripted 12.
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(sent.back(), "42");
    EXPECT_EQ(Logon().SwitchState(), 1);
    EXPECT_EQ(dialogs.lines.back(), "okcancel:«10209:«10202»»//«10329»/«10330»");

    locks.ScriptCode(42, 13);
    Logon().BtnSwitchClick();
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    // Code 13 offers no binding. It is a plain message with the logon interval filled in: 1800
    // seconds are 30 minutes.
    EXPECT_EQ(dialogs.lines.back(), "ok:«10209:«10328:30»»");

    Logon().BtnSwitchClick();
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(Logon().SwitchState(), 0);
    // Just two notices for five presses: one for the successful lock and one for the successful
    // unlock.
    EXPECT_EQ(NoticeKinds(), (std::vector<int>{14, 16}));
}

// Holding the answers back keeps the game row in its waiting state, which allows a second press
// and an answer for another passport to arrive in between.
TEST_F(SecretLockDlgTest, AnswersForAnotherPassportChangeNothingAndABusySwitchIgnoresPresses)
{
    locks.SetLock("swordsman01", {0, 0, 0, std::string()});
    locks.SetLock("archer07", {1, 90061, 1, std::string()});
    Open();
    // Switched on after Open, so the first status query has been answered and only the lock
    // request stays open.
    hold = true;
    Game().BtnSwitchClick();
    Game().BtnSwitchClick();
    EXPECT_EQ(sent, (Lines{"100", "102"})) << "the waiting switch takes no second press";
    EXPECT_EQ(Game().SwitchState(), 2);
    EXPECT_EQ(Game().StatusText(), "«10156»");
    hold = false;

    // This answer says locked with the logon lock on. Applied by mistake, it would change both
    // rows, so the unchanged states below show that the name is compared.
    auto other = std::make_shared<NetMsg::MsgQueryLockStatusS2C>();
    other->passportName = "archer07";
    other->status = static_cast<decltype(other->status)>(1);
    other->RemainTime = 90061;
    other->logonLock = 1;
    Singleton<AppLogic::AppManager>::Get()->AppNetwork()->GetMsgHandlerMgr().HandleMsg(101, other);
    EXPECT_EQ(Game().SwitchState(), 2);
    EXPECT_EQ(Logon().SwitchState(), 0);
    EXPECT_EQ(Logon().StatusText(), "«10205»");
    // The held answer belongs to the shown passport and ends the waiting state. hold is already
    // off, so a request sent while handling it would be answered directly.
    for (const AppServerSim::SimFrame& frame : held)
        Deliver(frame);
    EXPECT_EQ(Game().SwitchState(), 1);
}

// Opens the dialog for a named passport that must be bound again. It shows a message and sends not
// even the status query, and the message's button closes the dialog.
TEST_F(SecretLockDlgTest, ANamedPassportThatCannotBeUsedOrAPassportToBindAgainIsRefused)
{
    Open({"mage_lee"});
    EXPECT_EQ(dialogs.lines, (Lines{"ok:«10181»"}));
    EXPECT_EQ(sent, Lines{});
    dialogs.okCallback();
    EXPECT_FALSE(rig->IsShown(AppLogic::EnumSubDlg::SecretLock)) << "its button returns";
}

// Special texts in the opening list must not be taken for a passport name: the target stays empty
// and the dialog works on the current passport.
TEST_F(SecretLockDlgTest, TheInstructionMarkShowsItsTipAndAPassportToBindAgainCannotBeSwitched)
{
    Open({"SelectPassport", "logonlockinstruction"});
    EXPECT_EQ(dialogs.lines.front(), "ok:«20031»");
    EXPECT_EQ(dlg->TargetName(), "");
    EXPECT_EQ(dlg->CurrPassport()->passportName.value_or(""), "swordsman01");

    // A current passport whose binding went bad cannot be switched; the list is offered.
    dlg->CurrPassport()->state = static_cast<State>(1);
    dialogs.lines.clear();
    const size_t before = sent.size();
    Game().BtnSwitchClick();
    Logon().BtnSwitchClick();
    EXPECT_EQ(dialogs.lines, (Lines{"okcancel:«10202»//«10203»/", "okcancel:«10202»//«10203»/"}));
    EXPECT_EQ(sent.size(), before);
}

// Calls the four translations directly, without a dialog. The minutes in the expected texts, 10
// and 30, come from the intervals set in SetUp.
TEST_F(SecretLockDlgTest, EveryRefusalCodeHasItsTextAndAnUnknownOneTheGeneralTextWithTheCode)
{
    using T = SecretToolErrorCodeTranslate;
    struct Case
    {
        std::string (*translate)(int);
        int code;
        const char* text;
    };
    // Besides the known codes, each table gets at least one it lacks. Code 4 for the game unlock
    // is among them, because the dialog deals with it before translating, and -3 shows that the
    // sign is kept.
    const Case cases[] = {
        {&T::TranslateLockGameErrorCode, 1, "«10141»"},
        {&T::TranslateLockGameErrorCode, 2, "«10142:10»"},
        {&T::TranslateLockGameErrorCode, 3, "«10143»"},
        {&T::TranslateLockGameErrorCode, 4, "«10144»"},
        {&T::TranslateLockGameErrorCode, 5, "«10145»"},
        {&T::TranslateLockGameErrorCode, 6, "«10013»6"},
        {&T::TranslateUnLockGameErrorCode, 1, "«10151»"},
        {&T::TranslateUnLockGameErrorCode, 2, "«10152»"},
        {&T::TranslateUnLockGameErrorCode, 3, "«10153»"},
        {&T::TranslateUnLockGameErrorCode, 4, "«10013»4"},
        {&T::TranslateUnLockGameErrorCode, 5, "«10139»"},
        {&T::TranslateUnLockGameErrorCode, 6, "«10327:10»"},
        {&T::TranslateLockLogonLockErrorcode, 11, "«10206»"},
        {&T::TranslateLockLogonLockErrorcode, 12, "«10202»"},
        {&T::TranslateLockLogonLockErrorcode, 13, "«10207»"},
        {&T::TranslateLockLogonLockErrorcode, 14, "«10201:30»"},
        {&T::TranslateLockLogonLockErrorcode, 1, "«10013»1"},
        {&T::TranslateUnLockLogonLockErrorcode, 11, "«10206»"},
        {&T::TranslateUnLockLogonLockErrorcode, 12, "«10202»"},
        {&T::TranslateUnLockLogonLockErrorcode, 13, "«10328:30»"},
        {&T::TranslateUnLockLogonLockErrorcode, 14, "«10013»14"},
        {&T::TranslateUnLockLogonLockErrorcode, -3, "«10013»-3"},
    };
    size_t unknown = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.translate(c.code), c.text);
        // Five rows expect the general text. Counting them here keeps the check on the log right
        // when rows are added.
        unknown += std::string(c.text).starts_with("«10013»") ? 1 : 0;
    }
    EXPECT_EQ(LogLinesOfType(2).size(), unknown) << "each unknown code is a warning";
}
} // namespace
