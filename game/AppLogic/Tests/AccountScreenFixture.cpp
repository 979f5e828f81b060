/*
 * Prepares the shared state that the account screens read, and puts it back after each test. SetUp
 * fills the string table and the common table, pins the clocks and redirects log lines and GUI
 * events into lists, then creates the dialog rig last. The rows behind the common table belong to
 * the fixture and are loaded again after each change. TearDown removes the rig first, then the
 * hooks that point into the fixture, then the singletons, and gives up the scratch home near the
 * end.
 */
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "game/VqGUI/GUICtrl/CtrlParts.h"

#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace AccountScreenTesting
{
// Defined here so that the header needs only a forward declaration and does not pull in the
// message types.
struct AccountScreenTest::Rows
{
    // The table is loaded through a pointer that does not own it, so this object has to stay alive
    // while the config is in use.
    DataConfig::CommonConfigArray table;
};

namespace
{
// Texts shown with an argument; every other id shows "«id»".
constexpr int kFormattedTexts[] = {10005, 10009, 10018, 10027, 30177};
// An id whose text takes an argument belongs in the list above instead, since only those texts are
// given a {0} to fill.
constexpr int kPlainTexts[] = {10002, 10006, 10012, 10013, 10015, 10016, 10019, 10020, 10021, 10022, 10023, 10024,
                               10025, 10026, 10031, 10032, 10033, 10050, 10051, 10052, 10083, 10165, 10200, 10304,
                               20016, 20018, 20019, 20020, 20021, 20022, 20023, 20024, 20025, 20039, 30176};
std::vector<std::pair<int, std::string>>& AccountLogLines()
{
    // The log callback is a free function with no fixture to write to, so the lines live in a
    // static. They outlast a test, which is why SetUp clears them.
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
}

void RecordAccountLog(const std::string& message, const std::string&, LogType type, bool)
{
    AccountLogLines().emplace_back(static_cast<int>(type), message);
}
} // namespace

std::vector<std::string> AccountScreenTest::LogLinesOfType(int type)
{
    // Lines of the wanted type keep the order in which they were logged.
    std::vector<std::string> lines;
    for (const auto& [kind, line] : AccountLogLines())
        if (kind == type)
            lines.push_back(line);
    return lines;
}

void AccountScreenTest::SetUp()
{
    UIHostTest::SetUp();
    // Cleared before the recorder is registered, so a test sees neither an earlier test's lines
    // nor those of the base set-up.
    AccountLogLines().clear();
    GlobalCallbacks::Get().logMessage.Register(&RecordAccountLog);
    // The test's name is part of the folder name, which keeps the files of different tests apart.
    folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome(
        std::string("account-screens-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    MessageHelper::ResetForTests();
    LogModule::ResetForTests();
    GameContent::Config::StrDefConfig::ResetForTests();
    for (const int id : kPlainTexts)
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
    for (const int id : kFormattedTexts)
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + ":{0}»");
    // SetCommon edits these rows and loads them into the config made on the next line, so both
    // must exist before the first call.
    m_Rows = std::make_shared<Rows>();
    Singleton<GameContents>::Get()->common = std::make_unique<GameContent::Config::CommonConfig>();
    SetCommon(GameContent::Config::CommonConfig::kSmsIntervalKey, 60);
    SetCommon(GameContent::Config::CommonConfig::kMaxPassportKey, 5);
    SetCommon("PhoneNoLength", 11);
    // Rows read for their text carry 0 as the number. The pattern takes a 1 and ten more digits,
    // which agrees with the length of 11 above.
    SetCommon("PhoneNoPattern", 0, "^1[0-9]{10}$");
    SetCommon("VeriCodePattern", 0, "^[0-9]{6}$");
    Base::TimeStamp::SetNowForTests(1750000000);
    // The callback reads the member at each call, so a test moves the countdowns on by assigning
    // realTime.
    VqGUI::CommonDlg::GuiCommonDlg::SetRealTimeForTests([this] { return realTime; });
    CppInterface::CppGuiEventHandler::SetSinkForTests(
        [this](int32_t ctrl, int32_t type, const std::vector<std::string>& infos)
        {
            // Control 5 with type 1 and the infos a and b gives "5/1:a,b"; without infos the line
            // ends at the colon.
            std::string line = std::to_string(ctrl) + "/" + std::to_string(type) + ":";
            for (size_t i = 0; i < infos.size(); ++i)
                line += (i ? "," : "") + infos[i];
            events.lines.push_back(line);
        });
    // Made last, so that anything the scene does while starting finds the texts, the table, the
    // clocks and the event sink in place.
    rig = std::make_unique<DialogRig>();
}

void AccountScreenTest::TearDown()
{
    GlobalCallbacks::Get().logMessage.Unregister(&RecordAccountLog);
    // The scene and its dialogs go while the singletons they may use still exist.
    rig.reset();
    // The sink and the time source on the next line both captured this fixture and must not
    // outlive it.
    CppInterface::CppGuiEventHandler::SetSinkForTests(nullptr);
    VqGUI::CommonDlg::GuiCommonDlg::SetRealTimeForTests(nullptr);
    Base::TimeStamp::SetNowTicksForTests(std::nullopt);
    Singleton<AppLogic::SMSCheckCodeMgr>::Release();
    Singleton<AppLogic::PassportInfoMgr>::Release();
    Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Release();
    Singleton<AppLogic::AppManager>::Release();
    Singleton<GameContents>::Release();
    VqSingleton<CppInterface::CppGuiEventHandler>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
    VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
    GameContent::Config::StrDefConfig::ResetForTests();
    MessageHelper::ResetForTests();
    // The native login manager is not among the singletons released above, so its account is
    // emptied by hand.
    SetPhoneAccount(std::string());
    // The scratch home stays until the stores are released, so a late write still lands inside it.
    folders.reset();
    UIHostTest::TearDown();
}

void AccountScreenTest::SetCommon(const std::string& key, int32_t value, const std::string& text)
{
    // Dropping the old row first keeps one row per key; a key not yet present removes nothing.
    std::erase_if(m_Rows->table.items, [&](const auto& row) { return row->ConfigKey == key; });
    auto row = std::make_shared<DataConfig::CommonConfig>();
    row->ConfigKey = key;
    row->nValue = value;
    // With an empty text the field stays unset rather than being set to an empty string.
    if (!text.empty())
        row->strValue = text;
    m_Rows->table.items.push_back(row);
    LoadCommon();
}

void AccountScreenTest::LoadCommon()
{
    // The aliasing constructor with an empty owner yields a pointer that is not null but owns
    // nothing, so the config never deletes the fixture's rows.
    Singleton<GameContents>::Get()->common->Load(
        std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &m_Rows->table));
}

OrvaneEngine::GameObjectRef AccountScreenTest::Window(const std::string& description, const std::string& rootName,
                                                      MonoClass* klass)
{
    Build(description);
    // A null class fails the test but does not stop it: the object is still looked up and
    // returned, only without a script.
    EXPECT_NE(klass, nullptr);
    if (klass != nullptr)
        Attach(Object(rootName), klass);
    return OrvaneEngine::GameObjectRef::Find(rootName);
}

bool AccountScreenTest::ActiveSelf(const OrvaneEngine::GameObjectRef& root, const char* part)
{
    const OrvaneEngine::GameObjectRef found =
        VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(root.get_transform()), part);
    // A missing part is reported as a failure, so a test that expects false cannot pass merely
    // because the name is wrong.
    EXPECT_TRUE(found) << part;
    return found && found.get_activeSelf();
}

std::string AccountScreenTest::TextOf(const OrvaneEngine::GameObjectRef& root, const char* part)
{
    const OrvaneEngine::GameObjectRef found =
        VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(root.get_transform()), part);
    // The pointer is null both when the part is missing and when it has no Text component; either
    // way the check fails and an empty string is returned.
    const OrvaneEngine::UI::Text* text =
        found ? found.GetComponent<OrvaneEngine::UI::Text>().GetWrapper() : nullptr;
    EXPECT_NE(text, nullptr) << part;
    return text != nullptr ? text->get_text() : std::string();
}

void AccountScreenTest::SetPhoneAccount(const std::string& phone)
{
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(phone);
}
} // namespace AccountScreenTesting
