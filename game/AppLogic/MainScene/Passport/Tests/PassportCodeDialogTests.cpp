// The two SMS code dialogs: the local code check, the countdowns (the bind dialog's from the
// throttle's time left, the unbind dialog's from its own configured length), the re-requests,
// and where a confirmed code leads.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/Passport/GuiAddPassportVericodeDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportUnbind.h"
#include "game/AppLogic/MainScene/Passport/Tests/PassportScreensFixture.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::EnumSubDlg;
using AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager;
using AppLogic::MainScene::Passport::GuiAddPassportVericodeDlg;
using AppLogic::MainScene::Passport::GuiPassportUnbind;
using PassportScreenTesting::Answer;
using Lines = std::vector<std::string>;

const char* const kCodeDialog = "Canvas: Canvas\n"
                                "  CodeDlg: size=750x1334\n"
                                "    EdtCode: Image InputField size=300x60\n"
                                "      CodeText: Text\n"
                                "    EdtPhone: Image InputField size=300x60\n"
                                "      PhoneText: Text\n"
                                "    BtnGetCode: Image Button size=200x60\n"
                                "      BtnGetCodeText: Text\n"
                                "    BtnOk: Image Button size=300x80\n"
                                "    Hint: Text\n";

// The passport list as the unbinding dialog opens it: its Init records whether the safety
// check of the passport was already marked due, so the order of the two shows.
class ListOrderProbe : public GUIBaseWindow
{
public:
    void Init(const CppMsg::CppMsgStrInfo*, bool) override
    {
        DueAtOpen().push_back(Singleton<PassportExamDataManager>::Get()->IsNeedCheck("hero"));
    }
    static std::vector<bool>& DueAtOpen()
    {
        static std::vector<bool> due;
        return due;
    }
    static MonoClass* Register(MonoImage* image)
    {
        return ManagedClassBuilder(image, "Tests", "ListOrderProbe")
            .Parent(GUIBaseWindow::ClassIn(image))
            .CppType<ListOrderProbe>();
    }
};

NetMsg::MsgPassportExamS2C CheckedToday(const std::string& passport)
{
    NetMsg::MsgPassportExamS2C reply;
    reply.returnValue = std::make_shared<NetMsg::ErrorMsg>();
    reply.returnValue->errcode = 0;
    reply.passport = passport;
    reply.pwdLevel = 2;
    return reply;
}

class CodeDialogTest : public PassportScreenTesting::PassportScreenTest
{
protected:
    void SetUp() override
    {
        PassportScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        PassportScreenTest::TearDown();
    }
    template<class T>
    T* Make(const char* className)
    {
        root = Window(kCodeDialog, "CodeDlg",
                      mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.Passport", className));
        Get<OrvaneEngine::UI::InputField>("EdtCode").set_textComponent(&Get<OrvaneEngine::UI::Text>("CodeText"));
        Get<OrvaneEngine::UI::InputField>("EdtPhone").set_textComponent(&Get<OrvaneEngine::UI::Text>("PhoneText"));
        return root.GetComponent<T>().GetWrapper();
    }
    void Type(const std::string& code) { Get<OrvaneEngine::UI::InputField>("EdtCode").set_text(code); }
    std::string Caption() { return TextOf(root, "BtnGetCodeText"); }
    static AppLogic::SMSCheckCodeMgr& Throttle() { return *Singleton<AppLogic::SMSCheckCodeMgr>::Get(); }
    static CppMsg::CppMsgStrInfo Open(const std::string& name, const std::string& phone)
    {
        CppMsg::CppMsgStrInfo info;
        info.infos = {name, phone};
        return info;
    }

    InputManager* input = nullptr;
    OrvaneEngine::GameObjectRef root;
};

TEST_F(CodeDialogTest, ACodeThePatternRefusesIsRefusedHereAndNothingIsSent)
{
    struct Case
    {
        const char* code;
        unsigned check;
    };
    const Case cases[] = {{"", 10080}, {"12345", 10081}, {"12345a", 10081}, {"1234567", 10081}, {"654321", 0}};
    auto* bind = Make<GuiAddPassportVericodeDlg>("GuiAddPassportVericodeDlg");
    ASSERT_NE(bind, nullptr);
    const CppMsg::CppMsgStrInfo open = Open("hero", "138****0000");
    bind->Init(&open, false);
    EXPECT_EQ(bind->PassportName(), "hero");
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtPhone").get_text(), "138****0000");
    EXPECT_FALSE(Get<OrvaneEngine::UI::InputField>("EdtPhone").get_interactable());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        Type(c.code);
        bind->EdtVericodeChange();
        EXPECT_EQ(bind->VeriCodeCheck(), c.check);
        EXPECT_EQ(Usable(root, "BtnOk"), c.check == 0);
        dialogs.lines.clear();
        events.lines.clear();
        bind->BtnOkClick();
        if (c.check != 0)
        {
            EXPECT_EQ(dialogs.lines, Lines{"ok:«" + std::to_string(c.check) + "»"});
            EXPECT_TRUE(events.lines.empty());
        }
        else
        {
            EXPECT_EQ(events.lines, Lines{"1076/5:hero,654321"});
            EXPECT_EQ(dialogs.lines, Lines{"wait:«10082»/«10012»/20.000000/1.000000"});
        }
    }
}

TEST_F(CodeDialogTest, TheBindCodeCountsDownFromTheThrottlesTimeLeftInWholeSeconds)
{
    auto* bind = Make<GuiAddPassportVericodeDlg>("GuiAddPassportVericodeDlg");
    const CppMsg::CppMsgStrInfo open = Open("hero", "138****0000");
    // Nothing asked for lately: usable at once.
    bind->Init(&open, false);
    EXPECT_TRUE(Usable(root, "BtnGetCode"));
    EXPECT_EQ(Caption(), "«10086»");

    Throttle().SaveLastReqTime(AppLogic::EnumOperType::BindVeriCode);
    Base::TimeStamp::SetNowForTests(1750000015);
    bind->Init(&open, false);
    EXPECT_FALSE(Usable(root, "BtnGetCode"));
    EXPECT_EQ(Caption(), "«10085:45»");
    realTime += 10.5f;
    bind->OnUpdate();
    EXPECT_EQ(Caption(), "«10085:34»");
    realTime += 34.4f;
    bind->OnUpdate();
    EXPECT_EQ(Caption(), "«10085:0»") << "44.9 s is not yet 45 whole seconds";
    EXPECT_FALSE(Usable(root, "BtnGetCode"));
    realTime += 0.2f;
    Base::TimeStamp::SetNowForTests(1750000060);
    bind->OnUpdate();
    EXPECT_TRUE(Usable(root, "BtnGetCode"));
    EXPECT_EQ(Caption(), "«10086»");

    // Another code: sent, recorded with the throttle, counting again.
    bind->BtnGetVeriCodeClick();
    EXPECT_EQ(events.lines, Lines{"1077/5:hero"});
    dialogs.lines.clear();
    bind->OnReqVeriCode(Answer({"success", "138****0000"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "ok:«10066:138****0000»"}));
    EXPECT_EQ(Throttle().LastRequest().kind, AppLogic::EnumOperType::BindVeriCode);
    EXPECT_EQ(Caption(), "«10085:60»");
    // Hidden, it leaves the answer to others.
    root.SetActive(false);
    dialogs.lines.clear();
    bind->OnReqVeriCode(Answer({"9", "busy"}));
    EXPECT_TRUE(dialogs.lines.empty());
}

TEST_F(CodeDialogTest, AConfirmedBindCodeReturnsToTheOriginWithTheSelection)
{
    auto* bind = Make<GuiAddPassportVericodeDlg>("GuiAddPassportVericodeDlg");
    // The list opened the add dialog, which opened this one.
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AddPassport, nullptr, EnumSubDlg::PassportList, false);
    const CppMsg::CppMsgStrInfo open = Open("hero", "138****0000");
    bind->Init(&open, false);
    rig->Log().clear();
    dialogs.lines.clear();
    bind->OnVericodeCheck(Answer({"5", ""}));
    ASSERT_EQ(dialogs.lines.size(), 2u);
    EXPECT_EQ(dialogs.lines[1].rfind("ok:«10088:", 0), 0u) << dialogs.lines[1];
    EXPECT_TRUE(rig->Log().empty());
    dialogs.lines.clear();
    bind->OnVericodeCheck(Answer({"success"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "tip:«10087»"}));
    Lines opened = rig->Log();
    std::erase(opened, "3:leave");
    EXPECT_EQ(opened, Lines{"2:SelectPassport,hero->33"});
    EXPECT_TRUE(Singleton<AppLogic::PassportInfoMgr>::Get()->HavePassportInfoOnServer());
}

TEST_F(CodeDialogTest, TheUnbindCountdownHasItsOwnLengthAndARerequestRestartsIt)
{
    auto* unbind = Make<GuiPassportUnbind>("GuiPassportUnbind");
    const CppMsg::CppMsgStrInfo open = Open("hero", "138****0000");
    // The list recorded the first code a moment ago; the dialog still counts its own 60 s.
    Throttle().SaveLastReqTime(AppLogic::EnumOperType::UnbindVeriCode);
    SetCommon("UnbindCodeInterval", 90);
    unbind->Init(&open, false);
    EXPECT_EQ(Caption(), "«10085:90»");
    EXPECT_FALSE(Usable(root, "BtnGetCode"));
    EXPECT_FALSE(Usable(root, "BtnOk"));
    realTime += 30.7f;
    unbind->OnUpdate();
    EXPECT_EQ(Caption(), "«10085:60»");
    realTime += 60.0f;
    unbind->OnUpdate();
    EXPECT_TRUE(Usable(root, "BtnGetCode"));
    EXPECT_EQ(Caption(), "«10086»");

    // The device-wide throttle still runs (its interval is 60 s from the list's request).
    Base::TimeStamp::SetNowForTests(1750000030);
    unbind->BtnGetVeriCodeClick();
    EXPECT_TRUE(events.lines.empty());
    Base::TimeStamp::SetNowForTests(1750000100);
    dialogs.lines.clear();
    unbind->BtnGetVeriCodeClick();
    EXPECT_EQ(events.lines, Lines{"1082/5:hero"});
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10090»/«10012»/20.000000/1.000000"});
    dialogs.lines.clear();
    unbind->OnReqVeriCode(Answer({"success", "138****0000"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "ok:«10066:138****0000»"}));
    EXPECT_EQ(Caption(), "«10085:90»") << "the full length again";
    EXPECT_EQ(Throttle().LastRequest().kind, AppLogic::EnumOperType::UnbindVeriCode);
    EXPECT_FLOAT_EQ(Throttle().GetLeaveTime(), 60.0f) << "recorded now";

    // The code check.
    Type("12345");
    unbind->EdtVericodeChange();
    EXPECT_FALSE(Usable(root, "BtnOk"));
    events.lines.clear();
    dialogs.lines.clear();
    unbind->BtnOkClick();
    EXPECT_EQ(dialogs.lines, Lines{"ok:«10081»"});
    EXPECT_TRUE(events.lines.empty());
    Type("123456");
    unbind->EdtVericodeChange();
    EXPECT_TRUE(Usable(root, "BtnOk"));
    unbind->BtnOkClick();
    EXPECT_EQ(events.lines, Lines{"1081/5:hero,123456"});
}

TEST_F(CodeDialogTest, AConfirmedUnbindReturnsToTheListThenMarksTheSafetyCheck)
{
    if (mono_class_from_name(GameScriptImage(), "Tests", "ListOrderProbe") == nullptr)
        ListOrderProbe::Register(GameScriptImage());
    const OrvaneEngine::GameObjectRef prefab = OrvaneEngine::GameObjectRef::New("ListProbe");
    OrvaneEngine::TransformRef(prefab.get_transform()).SetParent(rig->Shelf(), false);
    prefab.AddComponent<ListOrderProbe>();
    rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUIPassportListDlg" +
                 AppLogic::AppMainScene::kPrefabSuffix,
             prefab);
    {
        auto bound = std::make_shared<CppMsg::CppMsgPassportInfo>();
        bound->passportName = "hero";
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(bound); // results are kept for bound passports only
    }
    Singleton<PassportExamDataManager>::Get()->SaveCheckResult(CheckedToday("hero"));
    ASSERT_FALSE(Singleton<PassportExamDataManager>::Get()->IsNeedCheck("hero"));
    ListOrderProbe::DueAtOpen().clear();

    auto* unbind = Make<GuiPassportUnbind>("GuiPassportUnbind");
    const CppMsg::CppMsgStrInfo open = Open("hero", "138****0000");
    unbind->Init(&open, false);
    // The answer counts even while the dialog is hidden.
    root.SetActive(false);
    dialogs.lines.clear();
    unbind->OnVericodeCheck(Answer({"success"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "tip:«10115»"}));
    EXPECT_EQ(ListOrderProbe::DueAtOpen(), std::vector<bool>{false}) << "the list opens first";
    EXPECT_TRUE(Singleton<PassportExamDataManager>::Get()->IsNeedCheck("hero"));

    dialogs.lines.clear();
    unbind->OnVericodeCheck(Answer({"5", "wrong code"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "ok:«10116:wrong code»"}));
}
} // namespace
