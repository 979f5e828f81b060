/*
 * Sets up the tables, classes and account that the passport screens read, and builds the records
 * and answers tests feed them. SetUp runs the account-screen host first and then adds the passport
 * part. Texts carry their own id, so a test can tell which string was shown and with which
 * arguments. Lists go in through the PassportInfoMgr singleton, the store the screens share, while
 * answers are handed to a dialog's handlers directly.
 */
#include "game/AppLogic/MainScene/Passport/Tests/PassportScreensFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "game/AppLogic/MainScene/Passport/PassportScreenScripts.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonControl/DisappearAfterTime.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/UI/Button.h"

#include <gtest/gtest.h>

namespace PassportScreenTesting
{
namespace
{
// Texts without a placeholder: 10069 becomes "«10069»". A screen that uses a text with an argument
// needs its id in the table below, or the argument would not appear in the result.
constexpr int kPlain[] = {10061, 10062, 10063, 10069, 10071, 10072, 10075, 10076, 10077, 10079, 10080, 10081, 10082,
                          10086, 10087, 10090, 10091, 10105, 10106, 10107, 10109, 10115, 10200, 10252, 10253, 10254,
                          10255, 10256, 10257, 10258, 10262, 10263, 10264, 10265, 10266, 10267, 10316, 10322, 10326};
// Texts with one placeholder: 10066 filled with 138****0000 reads "«10066:138****0000»".
constexpr int kOneArgument[] = {10064, 10065, 10066, 10067, 10085, 10088, 10095, 10110, 10116, 10120, 10318};
} // namespace

std::shared_ptr<CppMsg::CppMsgPassportInfo> Record(const std::string& name, int state, bool current)
{
    auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    info->passportName = name;
    // The cast takes any number unchecked; the tests here use 0 and 1.
    info->state = static_cast<CppMsg::CppMsgPassportInfo_PassportState>(state);
    info->bIsCurrPassport = current;
    return info;
}

std::shared_ptr<CppMsg::CppMsgStrInfo> Answer(std::vector<std::string> infos)
{
    auto info = std::make_shared<CppMsg::CppMsgStrInfo>();
    info->infos = std::move(infos);
    return info;
}

void ExpectPasswordEye(OrvaneEngine::UI::InputField& password, const std::function<void()>& press,
                       const std::function<void()>& frame, const std::function<void()>& leave)
{
    using OrvaneEngine::UI::InputField;
    // The field must start in plain view, since each check below depends on which way the first
    // press turns it.
    password.set_text("secret");
    ASSERT_EQ(password.get_contentType(), InputField::Standard);
    press();
    EXPECT_EQ(password.get_contentType(), InputField::Password);
    EXPECT_EQ(password.get_text(), "") << "emptied for one frame";
    frame();
    EXPECT_EQ(password.get_text(), "secret");
    press();
    // A second press and frame must bring back both the plain type and the text, so the stored
    // text survives a full round.
    frame();
    EXPECT_EQ(password.get_contentType(), InputField::Standard);
    EXPECT_EQ(password.get_text(), "secret");
    // Left between a press and the next frame: the text is not put back.
    press();
    leave();
    frame();
    EXPECT_EQ(password.get_text(), "");
}

void PassportScreenTest::SetUp()
{
    AccountScreenTest::SetUp();
    for (const int id : kPlain)
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
    for (const int id : kOneArgument)
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + ":{0}»");
    GameContent::Config::StrDefConfig::SetStr(10070, "«10070:{0},{1}»");
    // These rows give the limits the tests count on: a long press of 1, a code of exactly six
    // digits, so 000000 fits and 12345 does not, and at most 3 passports.
    SetCommon(AppLogic::MainScene::Passport::kLongPressKey, 1);
    SetCommon(AppLogic::MainScene::Passport::kCodePatternKey, 0, "^[0-9]{6}$");
    SetCommon("UnbindCodeInterval", 60);
    SetCommon("MaxPassportCount", 3);
    AppLogic::MainScene::Passport::RegisterPassportScreenClasses(GameScriptImage());
    // Registers the class only when the image does not have it yet, so it is not added twice.
    if (mono_class_from_name(GameScriptImage(), "VqGUI.CommonControl", "DisappearAfterTime") == nullptr)
        VqGUI::CommonControl::DisappearAfterTime::Register(GameScriptImage());
    SetPhoneAccount("13800000000");
}

void PassportScreenTest::TearDown()
{
    AccountScreenTest::TearDown();
}

void PassportScreenTest::SetPassports(const std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>>& list)
{
    // The message shares the caller's records instead of copying them, so a record changed later
    // changes in the message too.
    auto message = std::make_shared<CppMsg::CppMsgPassportInfoList>();
    for (const auto& info : list)
        message->infos.push_back(info);
    Singleton<AppLogic::PassportInfoMgr>::Get()->ReflashPassportInfo(message);
}

bool PassportScreenTest::Usable(const OrvaneEngine::GameObjectRef& root, const char* button)
{
    const OrvaneEngine::GameObjectRef found =
        VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(root.get_transform()), button);
    const auto* selectable = found ? found.GetComponent<OrvaneEngine::UI::Button>().GetWrapper() : nullptr;
    // A missing button fails the test by name and also returns false, so a misspelt name cannot
    // pass as a disabled button.
    EXPECT_NE(selectable, nullptr) << button;
    return selectable != nullptr && selectable->get_interactable();
}
} // namespace PassportScreenTesting
