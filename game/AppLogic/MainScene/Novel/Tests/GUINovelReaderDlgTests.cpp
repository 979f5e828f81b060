// The reader dialog over a model of its own in a scratch home, DejaVu Sans in the page text and
// the recording common dialogs: the first opening waits for the contents, stored contents open
// at once at the stored position, a novel never read opens at its first chapter, the title's cut
// and size, the tutorial once per preference key, and a larger font keeping the page's first character.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
using AppLogic::MainScene::Novel::GUINovelReaderDlg;
using AppLogic::Novel::NovelContent;
using AppLogic::Novel::NovelData;
using AppLogic::Novel::NovelTitle;

// The id and the type together name the novel. They go into the opening string as "7,1" and into
// the replies that the tests broadcast.
constexpr uint32_t kNovel = 7;
constexpr uint16_t kType = 1;

// Makes a text whose offsets can be worked out by hand: a word is one letter, "word" and a space,
// six ASCII bytes, and the letter repeats after 20 words. 400 words give 2400 characters. Offset
// 606 is 101 words in, where the letter is first + 1, so a text made from 'A' goes on there with
// "Bword Cword".
std::string Chapter(char first, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += std::string(1, static_cast<char>(first + i % 20)) + "word ";
    return text;
}

class GUINovelReaderDlgTest : public UITesting::UIHostTest
{
protected:
    // Folders, account, settings, strings and model are in place before the dialog is attached at
    // the end. Only the novel's title is stored, so an Open() without StoreContents() finds no
    // contents.
    void SetUp() override
    {
        UIHostTest::SetUp();
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        SetAccount("13800000000");
        MessageHelper::ResetForTests();
        Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
        // The tutorial's flag lives in the preferences, so the tutorial test depends on this to
        // start from an unset key.
        OrvaneEngine::PlayerPrefs::DeleteAll();
        GameContent::Config::StrDefConfig::SetStr(10295, "Loading the contents");
        // The format of the position text: chapter 11 of volume 1 at its first character reads
        // "1-11 0.0%".
        GameContent::Config::StrDefConfig::SetStr(10324, "{0}-{1} {2:F1}%");
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
        data = std::make_unique<NovelData>();
        // The model is handed over as a bare pointer and the fixture stays its owner, so TearDown
        // takes the pointer back before it destroys the model.
        AppLogic::Novel::SetNovelDataForTests(data.get());
        auto title = std::make_shared<NovelTitle>();
        title->novelId = kNovel;
        title->novelType = kType;
        title->name = "Fifteen letters";
        data->UpdateNovelItem(title);

        GUINovelReaderDlg::Register(GameScriptImage());
        // The size of PageText and its font decide where the pages break, so the page counts in
        // these tests mean something only relative to each other.
        Build("Reader: size=750x1334\n  TitleText: Text\n  MenuTitleText: Text\n  PageText: Text size=600x400\n"
              "  ProgressText: Text\n  MenuPanel:\n  ContentsPanel:\n  EndNotice:\n  MoreToComeNotice:\n"
              "  TutorialPanel:\n  Background: Image\n");
        // The font is empty on a host without DejaVu Sans; the tests that check laid-out text then
        // skip themselves.
        font = UITesting::DejaVuSans(32);
        Get<OrvaneEngine::UI::Text>("PageText").set_font(font);
        Attach(Object("Reader"), mono_orvane_class_for_cpp_type(typeid(GUINovelReaderDlg)));
        dialog = &Get<GUINovelReaderDlg>("Reader");
    }
    // Puts the process-wide state back for the next test. The folder scope is released only after
    // the settings manager and the model are gone.
    void TearDown() override
    {
        AppLogic::Novel::SetNovelDataForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        OrvaneEngine::PlayerPrefs::DeleteAll();
        GameContent::Config::StrDefConfig::ResetForTests();
        MessageHelper::ResetForTests();
        Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
        SetAccount("");
        data.reset();
        m_Scope.reset();
        UIHostTest::TearDown();
    }
    static void SetAccount(const std::string& account)
    {
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(account);
    }
    // Volume 1 with chapters 11 and 12, their texts on the device.
    void StoreContents()
    {
        auto volume = std::make_shared<NovelContent>();
        volume->contentId = 1;
        volume->name = "Volume";
        // The key listed with a chapter is the same one its text is saved with below; both come
        // from GetChapterKey(volume, chapter).
        volume->chapters.push_back({"One", NovelData::GetChapterKey(1, 11), 1, 0, 11});
        volume->chapters.push_back({"Two", NovelData::GetChapterKey(1, 12), 1, 0, 12});
        data->UpdateNovelContentItem(volume, kNovel, kType);
        // Chapter 11 is in lower case and chapter 12 in upper case, so the page text alone tells
        // which one is shown. A failed ASSERT leaves only this helper, and the calling test goes
        // on to its own checks.
        ASSERT_TRUE(
            data->SaveNovelContextToFile(kNovel, kType, 1, 11, Chapter('a', 400), NovelData::GetChapterKey(1, 11)));
        ASSERT_TRUE(
            data->SaveNovelContextToFile(kNovel, kType, 1, 12, Chapter('A', 400), NovelData::GetChapterKey(1, 12)));
    }
    void Open()
    {
        CppMsg::CppMsgStrInfo info;
        info.infos = {std::to_string(kNovel) + "," + std::to_string(kType)};
        // A script exception becomes a test failure with its message, and the checks after Open()
        // still run.
        try
        {
            dialog->Init(&info, false);
        }
        catch (const System::Exception& e)
        {
            ADD_FAILURE() << "script exception: " << e.GetMessage();
        }
    }
    // Reads the widget and not the engine's own copy of the page, so the tests check what reaches
    // the screen.
    std::string PageText() const { return Get<OrvaneEngine::UI::Text>("PageText").get_text(); }
    // True when the named part exists and its own active flag is set. A part that is not found
    // counts as hidden, and the state of its parents is not looked at.
    bool Shown(const char* name) const
    {
        const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find("Reader");
        const OrvaneEngine::GameObjectRef part =
            VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(root.get_transform()), name);
        return part && part.get_activeSelf();
    }

    // Declared before the scope that points into it, so the folder is destroyed after the scope.
    TemporaryFolder m_Folder;
    std::unique_ptr<GameFolderScope> m_Scope;
    std::unique_ptr<NovelData> data;
    OrvaneEngine::Font font;
    CommonDlgRecorder dialogs;
    GUINovelReaderDlg* dialog = nullptr;
};

TEST_F(GUINovelReaderDlgTest, TheFirstOpeningWaitsForTheContentsThenShowsTheFirstChapter)
{
    if (!font)
        GTEST_SKIP() << "no DejaVu Sans on this host";
    Open();
    EXPECT_EQ(dialog->NovelId(), kNovel);
    EXPECT_EQ(dialog->NovelType(), kType);
    ASSERT_FALSE(dialogs.lines.empty());
    // rfind with position 0 is a prefix test: what follows the slash in the recorded line is left
    // open.
    EXPECT_EQ(dialogs.lines.back().rfind("wait:Loading the contents/", 0), 0u) << dialogs.lines.back();
    EXPECT_TRUE(dialog->Pages()->ContentsPending());
    EXPECT_EQ(PageText(), "");

    // The reply carries only success, id and type, so the contents must be in the model before it
    // is broadcast.
    StoreContents();
    MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, true, kNovel, kType);
    EXPECT_FALSE(dialog->Pages()->ContentsPending());
    EXPECT_EQ(dialog->Pages()->Progress()->chapterId, 11u) << "never read: the first chapter";
    EXPECT_EQ(PageText().rfind("aword bword", 0), 0u);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("ProgressText").get_text(), "1-11 0.0%");
    // A reply for another novel changes nothing.
    MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, true, kNovel + 1, kType);
    EXPECT_EQ(dialog->Pages()->Progress()->chapterId, 11u);
}

// The first chapter is not on the device and its fetch fails: the page shows the failure's text.
TEST_F(GUINovelReaderDlgTest, AChapterWhoseFetchFailsLeavesAMessageNotABlankPage)
{
    GameContent::Config::StrDefConfig::SetStr(AppLogic::MainScene::Novel::NovelReaderPages::kChapterFailedText,
                                              "The chapter did not come");
    auto volume = std::make_shared<NovelContent>();
    volume->contentId = 1;
    volume->name = "Volume";
    // The chapter is listed but no text is saved for it, which is what makes the reader fetch it.
    volume->chapters.push_back({"One", NovelData::GetChapterKey(1, 11), 1, 0, 11});
    data->UpdateNovelContentItem(volume, kNovel, kType);
    Open();
    MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentRequested, true, kNovel, kType);
    ASSERT_TRUE(dialog->Pages()->TextPending());
    EXPECT_EQ(PageText(), "");
    // NovelContentAnswered is the reply for a chapter's text; NovelContentRequested above is the
    // reply for the list of volumes and chapters.
    MessageHelper::Broadcast<bool, uint32_t, uint16_t>(MessageName::NovelContentAnswered, false, kNovel, kType);
    EXPECT_FALSE(dialog->Pages()->TextPending());
    EXPECT_EQ(PageText(), "The chapter did not come");
}

TEST_F(GUINovelReaderDlgTest, StoredContentsOpenAtOnceAtTheStoredPositionAndAFontKeepsIt)
{
    if (!font)
        GTEST_SKIP() << "no DejaVu Sans on this host";
    StoreContents();
    // Volume 1, chapter 12, page beginning at character 606. That is a word's start well inside
    // the chapter, so opening at the chapter's beginning or at chapter 11 would show another text.
    AppLogic::Novel::NovelProgressData stored{1, 12, 606, 0};
    data->SaveProgressData(kNovel, kType, stored);
    Open();
    for (const std::string& line : dialogs.lines)
        EXPECT_EQ(line.rfind("wait:", 0), std::string::npos) << "no wait: " << line;
    const std::string expected = Chapter('A', 400).substr(606);
    // How much fits on a page depends on the font, so the page is compared with as many characters
    // of the expected text as it shows. An empty page would pass this, hence the check after it.
    EXPECT_EQ(PageText(), expected.substr(0, PageText().size()));
    ASSERT_FALSE(PageText().empty());
    const size_t pagesAt32 = dialog->Pages()->Pages().size();

    Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->set_FontSize(44);
    // The new size has to be in the settings before the dialog is told, as the call names only the
    // kind of setting that changed.
    dialog->SettingChange(AppLogic::Novel::SettingType::FontSize);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("PageText").get_fontSize(), 44);
    // The pages are laid out again around the kept position, so 606 is still a page's first
    // character although the page now ends earlier.
    EXPECT_EQ(dialog->Pages()->Progress()->pageBeginIndex, 606u);
    EXPECT_EQ(PageText(), expected.substr(0, PageText().size()));
    EXPECT_GT(dialog->Pages()->Pages().size(), pagesAt32);
}

// The 15 characters of "Fifteen letters" stay whole at size 28. The 19 of "Nineteen characters"
// are cut to the first 16 plus three dots, and the 5 of "Short" get size 36. The title bar and the
// menu each have a text of their own.
TEST_F(GUINovelReaderDlgTest, TitlesAreCutAndSizedByLength)
{
    dialog->SetTitle("Fifteen letters");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_text(), "Fifteen letters");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_fontSize(), 28);
    dialog->SetTitle("Nineteen characters");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("MenuTitleText").get_text(), "Nineteen charact...");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("MenuTitleText").get_fontSize(), 28);
    dialog->SetTitle("Short");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("TitleText").get_fontSize(), 36);
}

TEST_F(GUINovelReaderDlgTest, TheTutorialShowsOncePerAccount)
{
    Open();
    EXPECT_TRUE(Shown("TutorialPanel"));
    dialog->BtnHideTeachPanelClick();
    EXPECT_FALSE(Shown("TutorialPanel"));
    EXPECT_EQ(OrvaneEngine::PlayerPrefs::GetInt(GUINovelReaderDlg::TutorialKey()), 1);
    // The same dialog is opened again, so it is the stored flag and not a new object that keeps
    // the panel hidden.
    Open();
    EXPECT_FALSE(Shown("TutorialPanel"));
    // The key is the account's: another account's key is unset.
    OrvaneEngine::PlayerPrefs::DeleteKey(GUINovelReaderDlg::TutorialKey());
    // The account has not changed here; the missing key alone brings the tutorial back.
    Open();
    EXPECT_TRUE(Shown("TutorialPanel"));
}
} // namespace
