/*
 * Puts everything the QR-login dialogs take from outside under a test's control, mostly by filling
 * process-wide state: script classes, strings, table rows, platform hooks, the camera source and
 * the clock. SetUp installs these, and TearDown withdraws the ones that point into the fixture or
 * would carry over into the next test. Between them a test puts its prefabs, calls StartScene,
 * moves realTime and gameTime by hand, and reads the screens back through the part helpers.
 */
#pragma once
// The QR-code login screens on the account screens' host: the two dialogs and the PIN pad
// registered, the strings they show ("«id»", "«id:{0}»" for formats), their common-table rows,
// the camera permission the platform answers, and the cameras the scan dialog opens.
#include "GameMessages.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginConfirmDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/Tests/QrTestCamera.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/IpTranslate.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace QrLoginTesting
{
using Lines = std::vector<std::string>;

// Being a static in an inline function, the status is one value for all the sources that include
// this header. The reference lets a test assign it, and SetUp puts 3 back, so a change does not
// reach the next test.
inline int& CameraPermission()
{
    static int status = 3;
    return status;
}

// The state is a plain int cast to the message's enum, so a test can pass a number without naming
// the enumerator. Each call makes a new object, which the caller may go on changing.
inline std::shared_ptr<CppMsg::CppMsgPassportInfo> QrPassport(const std::string& name, int state = 0,
                                                              bool current = false, bool key = false)
{
    auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    info->passportName = name;
    info->state = static_cast<CppMsg::CppMsgPassportInfo_PassportState>(state);
    info->bIsCurrPassport = current;
    info->bHadSecurityKey = key;
    return info;
}

class QrLoginTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    // The controls' clocks: the fixture's real time (which the wait dialog also reads) and a
    // game time of the test's own.
    struct Clock : VqGUI::GuiClock
    {
        // Only the pointer is kept, and the times are read from the test at each call: assigning
        // realTime or gameTime shows at the control's next read.
        explicit Clock(QrLoginTest* test) : owner(test) {}
        float RealTimeSinceStartup() const override { return owner->realTime; }
        float GameTime() const override { return owner->gameTime; }
        // A constant, independent of the two times above: drawing frames adds nothing to them, and
        // moving them does not change this step.
        float FrameDeltaTime() const override { return 0.25f; }
        QrLoginTest* owner;
    };

    void SetUp() override
    {
        AccountScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        MonoImage* image = GameScriptImage();
        GuiQRCodeLoginDlg::Register(image);
        GuiQRCodeLoginConfirmDlg::Register(image);
        // The pad stores its countdown by the kit's class: the kit comes first.
        RegisterGUIKitClasses(image);
        GameLogic::Login::GuiSecretTokenWnd::Register(image);
        using GameContent::Config::StrDefConfig;
        // Each text carries its own id, so an expectation such as «10012» proves which string was
        // shown and not merely that there was one.
        for (int id :
             {10012, 10013, 10180, 10230, 10232, 10233, 10234, 10235, 10236, 10237, 10239, 10241, 10242, 10243,
              10244, 10245, 10246, 10248, 10268, 10272, 10273, 10308, 10329, 10330, 10331, 10332, 20046, 20047})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        // The formats keep a place for one argument: with 30 put in, id 10240 reads «10240:30».
        for (int id : {10231, 10240, 10309})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + ":{0}»");
        // Fixed limits, 30 for the confirmation and 60 for the camera, let tests step the clocks
        // to either side of a known number.
        SetCommon(GuiQRCodeLoginConfirmDlg::kConfirmSecondsKey, 30);
        SetCommon(GuiQRCodeLoginDlg::kCameraTimeoutKey, 60);
        Base::IpTranslate::ResetForTests();
        CameraPermission() = 3;
        // Only the four hooks assigned below are filled; the others stay as a default-constructed
        // set has them.
        LogicCpp::PlatformHooks hooks;
        hooks.systemLog = [](const char*) {};
        hooks.systemVersion = [] { return 14.0f; };
        // The status is read when the hook is called, not when it is installed, so a test can
        // change the permission while a dialog is open.
        hooks.cameraAuthorizationStatus = [] { return CameraPermission(); };
        // The request is swallowed and its callback is not called: a dialog that asks for access
        // gets no answer from this hook.
        hooks.requestCameraAccess = [](void (*)(bool)) {};
        LogicCpp::PlatFormFunc::SetHooks(hooks);
        // The camera source and the clock are handed over as addresses of this fixture's members.
        // They must be withdrawn before the fixture object goes, as gtest builds a new one for
        // each test.
        GuiQRCodeLoginDlg::SetCameraSourceForTests(&cameras);
        VqGUI::SetClockForTests(&clock);
    }
    // The base's TearDown comes last, mirroring SetUp, where the base went first and the rest was
    // built on it.
    void TearDown() override
    {
        GuiQRCodeLoginDlg::SetCameraSourceForTests(nullptr);
        VqGUI::SetClockForTests(nullptr);
        LogicCpp::PlatFormFunc::SetHooks(LogicCpp::PlatformHooks());
        Base::IpTranslate::ResetForTests();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        AccountScreenTest::TearDown();
    }
    // The main scene starts (and hides every dialog) on its first frame; prefabs are put first.
    void StartScene()
    {
        Frame();
        // Drops the lines logged while the scene started, so that a test sees only what its own
        // steps cause.
        events.lines.clear();
    }
    static AppLogic::PassportInfoMgr& Passports() { return *Singleton<AppLogic::PassportInfoMgr>::Get(); }
    // Clears before adding, so the list replaces the previous one and is added in the order given;
    // an empty list just clears.
    static void SetPassports(const std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>>& list)
    {
        Passports().ClearInfo();
        for (const auto& info : list)
            Passports().AddInfo(info);
    }
    // The PIN pad as app-common dialog 6, with its countdown text.
    void PutPinPad()
    {
        // Two leading spaces make each line a child of Pad; the loop adds Dot0 to Dot5.
        std::string description = "Pad: \n  PadCountDown: Text\n  PadLabel: Text\n";
        for (int i = 0; i < 6; ++i)
            description += "  Dot" + std::to_string(i) + ": size=10x10\n";
        Build(description);
        // The countdown is attached before the pad because the pad's SetParts below takes its
        // address.
        auto& countDown = Script<VqGUI::GUICtrl::CtrlShowCountDown>(Attach(
            Object("PadCountDown"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlShowCountDown)), true, 0,
            [this](MonoBehaviour& b)
            { Script<VqGUI::GUICtrl::CtrlShowCountDown>(b).SetText(&Get<OrvaneEngine::UI::Text>("PadCountDown")); }));
        Attach(Object("Pad"), mono_orvane_class_for_cpp_type(typeid(GameLogic::Login::GuiSecretTokenWnd)), true, 0,
               [&](MonoBehaviour& b)
               {
                   // Collected by index, so the pad receives its dots in the order Dot0 to Dot5.
                   std::vector<OrvaneEngine::RectTransformRef> dots;
                   for (int i = 0; i < 6; ++i)
                       dots.push_back(Rect("Dot" + std::to_string(i)));
                   Script<GameLogic::Login::GuiSecretTokenWnd>(b).SetParts(dots, nullptr, &countDown,
                                                                           &Get<OrvaneEngine::UI::Text>("PadLabel"));
               });
        // The path is put together from AppMainScene's own folder and suffix, so it follows them
        // if they change. Call this before StartScene.
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUISecretTokenDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 OrvaneEngine::GameObjectRef::Find("Pad"));
    }
    // Gives null when there is no such dialog or when it is of another class, so tests can also
    // use it to ask whether the pad is there.
    static GameLogic::Login::GuiSecretTokenWnd* Pad()
    {
        return dynamic_cast<GameLogic::Login::GuiSecretTokenWnd*>(
            AppLogic::AppMainScene::GetAppCommonDlg(AppLogic::EnumSubDlgAppCommon::SecretToken));
    }
    // The search starts at the owner's own game object, so the same part name in two dialogs is
    // told apart by the owner passed.
    static std::string PartText(OrvaneEngine::MonoBehaviour* owner, const char* part)
    {
        return TextOf(OrvaneEngine::MonoBehaviourRef(owner).get_gameObject(), part);
    }
    static bool PartShown(OrvaneEngine::MonoBehaviour* owner, const char* part)
    {
        return ActiveSelf(OrvaneEngine::MonoBehaviourRef(owner).get_gameObject(), part);
    }
    static std::shared_ptr<CppMsg::CppMsgStrInfo> Answer(const Lines& texts)
    {
        auto info = std::make_shared<CppMsg::CppMsgStrInfo>();
        info->infos = texts;
        return info;
    }

    InputManager* input = nullptr;
    TestCameras cameras;
    float gameTime = 100.0f;
    // Built with a pointer to a fixture still under construction, which works because the
    // constructor only stores it.
    Clock clock{this};
};
} // namespace QrLoginTesting
