// The mobile-data question before a novel download: made once under the common dialogs' root,
// its toggle shows the opposite of the Wi-Fi-only setting, Cancel changes nothing, OK with the
// toggle on allows mobile data from then on (saved and announced); the download button asks it
// on mobile data with Wi-Fi-only on and starts nothing on Cancel.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/MainScene/Novel/GUINovelItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Toggle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace
{
using AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting;
using AppLogic::Novel::NovelSettingMgr;
using AppLogic::Novel::SettingType;
using VqGUI::CommonDlg::EnumCommonDlgResult;

// The reachability value with which the download button has to ask first while the Wi-Fi-only
// setting is on.
constexpr int kViaCarrier = 1;

// Gives the box what it needs to be shown: a root to sit under, a prefab to be made from and a
// saved setting to reflect. Answers, announcements and prefab loads are recorded, so a test can
// check how often each happened and not only the final state.
class NovelNetSettingBoxTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
        MessageHelper::ResetForTests();
        Singleton<NovelSettingMgr>::Release();
        // The handler is bound to this fixture, so the registration must not outlive it; TearDown
        // resets the messages while the fixture still exists.
        MessageHelper::AddListener(MessageName::NovelSettingChanged,
                                   MessageHandler<SettingType>::Bind<&NovelNetSettingBoxTest::OnSetting>(this));
        GuiMsgBoxNovelNetSetting::Register(GameScriptImage());
        AppLogic::MainScene::Novel::GUINovelItemCellView::Register(GameScriptImage());
        // The box is shown under the object of this name; one test destroys it to see what happens
        // without it.
        Build(std::string(AppLogic::AppMainScene::kAppCommonDlgRootName) + ": size=750x1334\n");
        // The prefab is built inactive, so a box that is found active was switched on by Show().
        Build("BoxPrefab: -inactive\n  Toggle: Toggle\n");
        Attach(Object("BoxPrefab"), mono_orvane_class_for_cpp_type(typeid(GuiMsgBoxNovelNetSetting)));
        // Stands in for the loading of prefabs. Each request is counted, whatever its path, and a
        // path other than the box's gets an empty reference.
        AppLogic::SetDialogPrefabSourceForTests(
            [this](const std::string& path)
            {
                ++prefabLoads;
                return path == GuiMsgBoxNovelNetSetting::kPrefabPath
                           ? OrvaneEngine::MonoBehaviourRef(&Get<GuiMsgBoxNovelNetSetting>("BoxPrefab")).get_gameObject()
                           : OrvaneEngine::GameObjectRef();
            });
        // The listener is already registered at this point, and the tests expect no announcement
        // before OK is pressed with the toggle on. Setting the value directly therefore has to
        // stay silent.
        Settings().set_DownLoadWifiOnly(true);
    }
    // The prefab source captures this fixture, so it is taken out before the fixture goes away.
    void TearDown() override
    {
        AppLogic::SetDialogPrefabSourceForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        MessageHelper::ResetForTests();
        Singleton<NovelSettingMgr>::Release();
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("");
        m_Scope.reset();
        UIHostTest::TearDown();
    }
    void OnSetting(SettingType type) { announced.push_back(static_cast<int>(type)); }
    static NovelSettingMgr& Settings() { return *Singleton<NovelSettingMgr>::Get(); }
    // Shows the box; the answer lands in `answers`.
    GuiMsgBoxNovelNetSetting* Ask()
    {
        // Each answer is appended, so a callback that ran twice would show in the size of the
        // list.
        GuiMsgBoxNovelNetSetting::Show([this](EnumCommonDlgResult result) { answers.push_back(result); });
        // Null when the box could not be shown; the answer has then already arrived.
        return GuiMsgBoxNovelNetSetting::Instance();
    }
    static OrvaneEngine::GameObjectRef ObjectOf(GuiMsgBoxNovelNetSetting* box)
    {
        return OrvaneEngine::MonoBehaviourRef(box).get_gameObject();
    }
    // Looks the toggle up by name below the box and gives null when there is no such child. The
    // tests assert it once and then use it directly.
    static OrvaneEngine::UI::Toggle* ToggleOf(GuiMsgBoxNovelNetSetting* box)
    {
        const OrvaneEngine::TransformRef found = OrvaneEngine::TransformRef(ObjectOf(box).get_transform()).Find("Toggle");
        return found ? found.get_gameObject().GetComponent<OrvaneEngine::UI::Toggle>().GetWrapper() : nullptr;
    }

    TemporaryFolder m_Folder;
    std::unique_ptr<GameFolderScope> m_Scope;
    std::vector<int> announced;
    std::vector<EnumCommonDlgResult> answers;
    int prefabLoads = 0;
};

// Three rounds with one box: Cancel, OK with the toggle off, OK with the toggle on. Only the last
// may change, save and announce the setting; each round hands back exactly one answer.
TEST_F(NovelNetSettingBoxTest, CancelChangesNothingAndOkWithTheToggleOnAllowsMobileDataFromThenOn)
{
    GuiMsgBoxNovelNetSetting* box = Ask();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(ObjectOf(box).get_activeSelf());
    // The box must hang under the common dialogs' root and not where its prefab was built.
    EXPECT_EQ(OrvaneEngine::TransformRef(ObjectOf(box).get_transform()).get_parent().get_gameObject().get_name(),
              AppLogic::AppMainScene::kAppCommonDlgRootName);
    ASSERT_NE(ToggleOf(box), nullptr);
    EXPECT_FALSE(ToggleOf(box)->get_isOn()) << "Wi-Fi only is on: the toggle that allows mobile data is off";
    EXPECT_TRUE(answers.empty()) << "nothing is answered before a button";

    // Cancel answers, hides the box and leaves both the setting and the listener untouched.
    box->OnBtnCancelClick();
    EXPECT_EQ(answers, (std::vector<EnumCommonDlgResult>{EnumCommonDlgResult::Cancel}));
    EXPECT_FALSE(ObjectOf(box).get_activeSelf());
    EXPECT_TRUE(Settings().get_DownLoadWifiOnly());
    EXPECT_TRUE(announced.empty());

    // OK with the toggle left off: go on this once, the setting stays.
    EXPECT_EQ(Ask(), box) << "the one box is shown again";
    box->OnBtnOkClick();
    EXPECT_EQ(answers.back(), EnumCommonDlgResult::Ok);
    EXPECT_TRUE(Settings().get_DownLoadWifiOnly());
    EXPECT_TRUE(announced.empty());

    EXPECT_EQ(Ask(), box);
    // The toggle is set after the box is shown, because showing sets it from the setting and would
    // overwrite an earlier value.
    ToggleOf(box)->set_isOn(true);
    box->OnBtnOkClick();
    // Three rounds, three answers: the callbacks of the earlier rounds are not called again.
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back(), EnumCommonDlgResult::Ok);
    EXPECT_FALSE(ObjectOf(box).get_activeSelf());
    EXPECT_FALSE(Settings().get_DownLoadWifiOnly());
    // One entry in all three rounds, so the two earlier answers announced nothing and this one did
    // so once.
    EXPECT_EQ(announced, (std::vector<int>{static_cast<int>(SettingType::DownloadMode)}));
    // A second manager that reads the file itself. The shared one would show the new value even if
    // OK had not saved it.
    NovelSettingMgr stored;
    ASSERT_TRUE(stored.LoadFromFile());
    EXPECT_FALSE(stored.get_DownLoadWifiOnly()) << "the choice is saved";
    // The box was shown three times by now from a single load, as the first instance is kept and
    // reused.
    EXPECT_EQ(prefabLoads, 1);

    // Shown again, the toggle follows the setting.
    Ask();
    // Wi-Fi only is now off, so the toggle, which shows the opposite, is on.
    EXPECT_TRUE(ToggleOf(box)->get_isOn());
}

TEST_F(NovelNetSettingBoxTest, WithoutTheRootToShowItUnderTheAnswerIsCancelAtOnce)
{
    // The root must be gone before Show() looks for it on the next line, so it is destroyed
    // immediately.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(
        OrvaneEngine::GameObjectRef::Find(AppLogic::AppMainScene::kAppCommonDlgRootName));
    EXPECT_EQ(Ask(), nullptr);
    // The caller gets its one answer even though no box appears, so code that waits for the answer
    // does not hang.
    EXPECT_EQ(answers, (std::vector<EnumCommonDlgResult>{EnumCommonDlgResult::Cancel}));
}

TEST_F(NovelNetSettingBoxTest, TheDownloadButtonOnMobileDataAsksFirstAndCancelStartsNothing)
{
    VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return kViaCarrier; });
    Build("Cell:\n");
    Attach(Object("Cell"), mono_orvane_class_for_cpp_type(typeid(AppLogic::MainScene::Novel::GUINovelItemCellView)));
    auto& cell = Get<AppLogic::MainScene::Novel::GUINovelItemCellView>("Cell");
    auto title = std::make_shared<AppLogic::Novel::NovelTitle>();
    title->novelId = 5;
    title->novelType = 1;
    // The download button is offered only for a title with an update.
    title->hasUpdate = true;
    cell.SetData(title, false);

    cell.BtnDownClick();
    // The cell shows the box itself, with its own callback, so the test reaches it through
    // Instance() and `answers` stays unused.
    GuiMsgBoxNovelNetSetting* box = GuiMsgBoxNovelNetSetting::Instance();
    ASSERT_NE(box, nullptr) << "mobile data with Wi-Fi only: the question first";
    EXPECT_TRUE(ObjectOf(box).get_activeSelf());
    box->OnBtnCancelClick();
    // InstanceIfExists() looks without creating the download manager. No manager at all also
    // proves that nothing was started.
    const AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists();
    EXPECT_TRUE(downloads == nullptr || !downloads->IsDowning(5, 1)) << "Cancel downloads nothing";
    EXPECT_TRUE(Settings().get_DownLoadWifiOnly());
}
} // namespace
