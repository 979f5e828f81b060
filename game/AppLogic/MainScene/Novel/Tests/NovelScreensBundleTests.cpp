// The information portal and the novel reader in the gui bundle of the default release: each
// dialog under the path the main scene loads it from, with its behaviour and every part it looks
// up, and buttons whose calls reach the behaviour (the novel tab opens the novel panel, the
// tutorial's tap hides it for good).
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/Info/GuiInfoDlg.h"
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"
#include "game/AppLogic/MainScene/Novel/GUINovelItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GUINovelItemsLineCellView.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReadContentItemCellView.h"
#include "game/AppLogic/MainScene/Novel/GUINovelReaderDlg.h"
#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"
#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"
#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/GUICtrl/BatteryStat.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/Application.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/WWW.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace ResManagerTesting
{
namespace
{
using AppLogic::MainScene::Info::GuiInfoDlg;
using AppLogic::MainScene::Info::GuiInfoWebview;
using AppLogic::MainScene::Novel::GUINovelPanel;
using AppLogic::MainScene::Novel::GUINovelReaderDlg;

// Instantiates the portal and reader prefabs from the release bundle and drives them as a user
// would, by raising the click events of named parts. SetUp registers the script classes, installs
// test data and hooks, and only then updates to the release. Make builds a dialog through Instance
// and records it for TearDown, which destroys the dialogs before it removes the data and hooks
// they may use. Instance gives an empty reference when the asset is missing or is not a
// GameObject, so callers check it before looking up parts.
OrvaneEngine::GameObjectRef Instance(const std::string& name)
{
    // The same folder and suffix constants as the main scene's, so a dialog moved to another path
    // in the bundle is not found here.
    const std::string path =
        std::string(AppLogic::AppMainScene::kDlgFolder) + name + AppLogic::AppMainScene::kPrefabSuffix;
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    // The null test comes first, because the class can only be read from a loaded object. The
    // class must be exactly GameObject.
    if (!asset || mono_object_get_class(asset.GetWrapper()) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    // A copy is made, so whatever the tests press, recolour or destroy leaves the loaded asset as
    // it was.
    return OrvaneEngine::GameObjectRef(
        OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::GameObjectRef(asset.GetWrapper())).GetWrapper());
}

// Raises the click event directly, with no pointer or ray cast involved, so it proves the button's
// calls and not that a finger can reach it. A failed ASSERT returns from this helper only; the
// failure is recorded but the calling test goes on.
void PressObject(const OrvaneEngine::GameObjectRef& found)
{
    ASSERT_TRUE(found);
    auto* button = found.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
    ASSERT_NE(button, nullptr) << found.get_name();
    button->get_onClick()->Invoke();
}

// Looks the part up by name below the given behaviour and clicks it. The name is put in the
// failure message, since a missing object has no name of its own to report.
void Press(const AppLogic::ScreenParts& parts, const char* part)
{
    const OrvaneEngine::GameObjectRef found = parts.Object(part);
    ASSERT_TRUE(found) << part;
    auto* button = found.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
    ASSERT_NE(button, nullptr) << part;
    button->get_onClick()->Invoke();
}

// Every test here gets a complete update to the release, which is slow, so checks that can share
// one dialog are kept in one test.
class NovelScreensBundleTest : public ResManagerTest
{
protected:
    // The order matters: script classes first, so that the prefabs' behaviours have classes to
    // bind to, then the data and hooks, and the release last.
    void SetUp() override
    {
        ResManagerTest::SetUp();
        MonoImage* image = GameScriptImage();
        RegisterGUIKitClasses(image);
        GUIBaseWindow::ClassIn(image);
        RegisterFrameClasses(image);
        VqGUI::WebView::WebViewComponent::Register(image);
        GuiInfoWebview::Register(image);
        GuiInfoDlg::Register(image);
        GUINovelPanel::Register(image);
        AppLogic::MainScene::Novel::GUINovelItemCellView::Register(image);
        AppLogic::MainScene::Novel::GUINovelItemsLineCellView::Register(image);
        OrvaneEngine::WWW::Register();
        GUINovelReaderDlg::Register(image);
        AppLogic::MainScene::Novel::GuiNovelSettingDlg::Register(image);
        AppLogic::MainScene::Novel::GUINovelReadContentItemCellView::Register(image);
        AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting::Register(image);
        // Each test starts with no settings instance, so a colour or size set by an earlier test
        // cannot show up in the dialogs.
        Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
        // Counts the request for titles in place of sending it. The capture of this is why
        // TearDown must remove the hook.
        GUINovelPanel::SetTitlesRequestForTests([this] { ++titleRequests; });
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([] { return 2; });
        novels = std::make_unique<AppLogic::Novel::NovelData>();
        // The global holds a bare pointer while this fixture owns the object. A test that replaces
        // novels has to hand the new pointer over as well.
        AppLogic::Novel::SetNovelDataForTests(novels.get());
        std::string error;
        // A failed update ends SetUp with a fatal failure, so the test body does not run against
        // missing bundles.
        ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    }
    void TearDown() override
    {
        // Dialogs go first, while the novel data and the hooks still exist. The check is needed
        // because Make records a failed load too, as an empty reference.
        for (const OrvaneEngine::GameObjectRef& made : instances)
            if (made)
                OrvaneEngine::ObjectRefBase::DestroyImmediate(made);
        GUINovelPanel::SetTitlesRequestForTests(nullptr);
        // Only the cover test sets this, but clearing it here also covers a run in which that test
        // stopped early at an ASSERT.
        AppLogic::MainScene::Novel::GUINovelItemCellView::SetImageUrlForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        AppLogic::Novel::SetNovelDataForTests(nullptr);
        // Freed only after the global pointer to it has been cleared.
        novels.reset();
        Singleton<AppLogic::Novel::NovelSettingMgr>::Release();
        ResManagerTest::TearDown();
    }
    // The result is recorded even when it is empty. Objects later created under a recorded dialog
    // need no entry, as they are destroyed with their parent.
    OrvaneEngine::GameObjectRef Make(const std::string& name)
    {
        instances.push_back(Instance(name));
        return instances.back();
    }

    // Adds one title per cover name, with ids counting up from 40 and type 1. The first is
    // therefore the novel that the reader test opens as "40,1".
    void AddTitles(const std::vector<std::string>& covers)
    {
        for (size_t i = 0; i < covers.size(); ++i)
        {
            auto title = std::make_shared<AppLogic::Novel::NovelTitle>();
            title->novelId = static_cast<uint32_t>(40 + i);
            title->novelType = 1;
            title->name = "Novel " + std::to_string(i);
            title->coverFile = covers[i];
            // The cover name doubles as a switch: only a title with the cover "kept.png" is marked
            // as having new chapters, which the download button is checked against.
            title->hasUpdate = covers[i] == "kept.png";
            novels->UpdateNovelItem(title);
        }
    }
    // The portal's novel panel, opened by its tab.
    GUINovelPanel* OpenNovelPanel()
    {
        // A portal that fails to load gives null, and so does a missing panel, so callers assert
        // on the result. The tab is pressed before the panel is returned, so its opening work has
        // been started.
        const OrvaneEngine::GameObjectRef portal = Make("GUIInfoPortalDlg");
        if (!portal)
            return nullptr;
        const AppLogic::ScreenParts parts(portal.GetComponent<GuiInfoDlg>().GetWrapper());
        Press(parts, "Tab4");
        return parts.Get<GUINovelPanel>("NovelPanel");
    }
    // Asks the panel for a row the way a scroller would, so a row can be checked without scrolling
    // to it. Null means there is no scroller or the view is of another class.
    AppLogic::MainScene::Novel::GUINovelItemsLineCellView* Row(GUINovelPanel& panel, int index)
    {
        auto* scroller =
            AppLogic::ScreenParts(&panel).Get<VqGUI::Scroller::RecyclingScroller>(GUINovelPanel::kScrollerPart);
        if (scroller == nullptr)
            return nullptr;
        return dynamic_cast<AppLogic::MainScene::Novel::GUINovelItemsLineCellView*>(
            panel.GetCellView(*scroller, index, 0));
    }
    // Makes a 4 x 4 picture of one colour; the cover test later expects those 4 texels as the
    // sprite's width and height. If encoding fails the result is an empty list, which then fails
    // as a cover.
    static std::vector<uint8_t> Png(const OrvaneEngine::Color& colour)
    {
        ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texture->SetPixel(x, y, colour);
        texture->Apply();
        return texture->EncodeToPNG().value_or(std::vector<uint8_t>());
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The parent folder may not exist yet, and an ofstream does not create one.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when Write returns.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Frames of the cell until its fetch ends; only a hang stops them.
    static bool FetchEnds(AppLogic::MainScene::Novel::GUINovelItemCellView& cell)
    {
        return HangGuard::StepUntil([&] { return !cell.Fetching(); },
                                    [&]
                                    {
                                        // The web streams move first, so a fetch that finishes in
                                        // this step is seen by the cell's Update in the same step.
                                        OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                        cell.Update();
                                    });
    }

    // Owns the data behind the global pointer. Two tests replace it with a new instance during
    // their run.
    std::unique_ptr<AppLogic::Novel::NovelData> novels;
    // Raised by the hook set in SetUp, once for each request for the titles.
    int titleRequests = 0;
    std::vector<OrvaneEngine::GameObjectRef> instances;
};

// Checks the portal's parts while it is untouched, then presses the novel tab once and looks at
// what changed.
TEST_F(NovelScreensBundleTest, ThePortalHasItsTabsWebViewsAndNovelPanelAndItsNovelTabOpensThePanel)
{
    const OrvaneEngine::GameObjectRef portal = Make("GUIInfoPortalDlg");
    ASSERT_TRUE(portal);
    GuiInfoDlg* dialog = portal.GetComponent<GuiInfoDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    const AppLogic::ScreenParts parts(dialog);
    // Tabs are numbered from 1, so the parts asked for are TabLabel1, TabMarker1 and so on up to
    // the tab count.
    for (int tab = 1; tab <= GuiInfoDlg::kTabCount; ++tab)
    {
        const std::string n = std::to_string(tab);
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Text>(("TabLabel" + n).c_str()), nullptr) << tab;
        EXPECT_TRUE(parts.Object(("TabMarker" + n).c_str())) << tab;
    }
    for (int tab = 1; tab <= GuiInfoDlg::kWebTabCount; ++tab)
    {
        auto* view = parts.Get<GuiInfoWebview>(("TabView" + std::to_string(tab)).c_str());
        // Fatal, because the lookups below start from this view.
        ASSERT_NE(view, nullptr) << tab;
        // Each web tab has its own loading bar and cover, apart from the dialog's.
        const AppLogic::ScreenParts own(view);
        EXPECT_NE(own.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"), nullptr) << tab;
        // Both lookups use the same part name. If a view's lookup ended at the dialog's bar, the
        // pointers would be equal and all web tabs would drive a single bar.
        EXPECT_NE(own.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"),
                  parts.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"));
        EXPECT_TRUE(own.Object("LoadingCover")) << tab;
    }
    for (const char* part : {"BackButton", "HiddenAtStart", "NovelParent", "OfflineHint"})
        EXPECT_TRUE(parts.Object(part)) << part;
    EXPECT_NE(parts.Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"), nullptr);
    // The web views' insets come from the page area: it must leave the tab bar and the frame's
    // bottom tabs uncovered.
    const OrvaneEngine::RectTransformRef area =
        OrvaneEngine::RectTransformRef::From(parts.Object("PageArea").get_transform());
    ASSERT_TRUE(area);
    // Anchors are fractions of the parent's height. A minimum above 0 leaves a strip free at the
    // bottom, and a maximum below 1 leaves one free at the top.
    EXPECT_GT(area.get_anchorMin().y, 0.0f);
    EXPECT_LT(area.get_anchorMax().y, 1.0f);
    auto* panel = parts.Get<GUINovelPanel>("NovelPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(AppLogic::ScreenParts(panel).Get<VqGUI::GUICtrl::CtrlWaitLock>("WaitLock"), nullptr);
    // Checked before the press, since otherwise a panel that was active from the start would make
    // the check after it meaningless.
    EXPECT_FALSE(parts.Object("NovelPanel").get_activeSelf()) << "the panel waits for its tab";

    Press(parts, "Tab4");
    EXPECT_TRUE(parts.Object("NovelPanel").get_activeSelf());
    // The tab that was pressed takes the larger role and the first tab has the normal size, so the
    // selection is shown on one of the two only.
    EXPECT_EQ(parts.Get<OrvaneEngine::UI::Text>("TabLabel4")->get_fontSize(), GuiInfoDlg::kSelectedFontSize);
    EXPECT_EQ(parts.Get<OrvaneEngine::UI::Text>("TabLabel1")->get_fontSize(), GuiInfoDlg::kNormalFontSize);
    // Exactly one: a count of 0 would mean the panel opened without asking, and 2 that a single
    // press asked twice.
    EXPECT_EQ(titleRequests, 1) << "opening the panel online asks for the titles";
}

TEST_F(NovelScreensBundleTest, TheReaderHasEveryPartItColoursAndItsTutorialTapHidesItForTheAccount)
{
    PlatFormFunc::Natives natives;
    // Installed before the dialog is made, because the gauge takes its first reading as it wakes.
    natives.getBatteryQuantity = [] { return 0.4f; };
    PlatFormFunc::SetNatives(natives);
    const OrvaneEngine::GameObjectRef reader = Make("GUINovelReaderDlg");
    ASSERT_TRUE(reader);
    GUINovelReaderDlg* dialog = reader.GetComponent<GUINovelReaderDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    const AppLogic::ScreenParts parts(dialog);
    for (const char* text : {"TitleText", "MenuTitleText", "PageText", "ProgressText"})
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Text>(text), nullptr) << text;
    for (const char* image : {"Background", "MenuBackground", "StatusGraphic", "Battery"})
        EXPECT_NE(parts.Get<OrvaneEngine::UI::Image>(image), nullptr) << image;
    for (const char* part : {"MenuPanel", "ContentsPanel", "ContentsArea", "EndNotice", "MoreToComeNotice"})
        EXPECT_TRUE(parts.Object(part)) << part;
    // The battery gauge: its bar, filled from the left, shows the platform's level once awake, and
    // a colour setting colours the box and the bar.
    EXPECT_NE(parts.Get<VqGUI::GUICtrl::BatteryStat>("Battery"), nullptr);
    OrvaneEngine::UI::Image* bar = parts.Get<OrvaneEngine::UI::Image>("Fill");
    // Fatal, as the bar is used through this pointer in the rest of the test.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->get_type(), OrvaneEngine::UI::Image::Fill);
    EXPECT_EQ(bar->get_fillMethod(), OrvaneEngine::UI::Image::FillHorizontal);
    EXPECT_EQ(bar->get_fillOrigin(), 0);
    // The platform's 0.4 is taken over unchanged as the filled share of the bar.
    EXPECT_FLOAT_EQ(bar->get_fillAmount(), 0.4f);
    // The reading has been taken, so the natives can go before the colour checks.
    PlatFormFunc::SetNatives({});
    AppLogic::Novel::NovelSettingMgr& settings = *Singleton<AppLogic::Novel::NovelSettingMgr>::Get();
    // Kept so that the colour can be put back after the check.
    const OrvaneEngine::Color font = settings.get_FontColor();
    settings.set_FontColor(OrvaneEngine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    // The dialog is told which setting changed, the same message that a change in the settings
    // panel has to produce for the colours to follow.
    dialog->SettingChange(AppLogic::Novel::SettingType::ThemeAndFontColor);
    // The box and the bar are separate images, so a dialog that coloured only one of them would
    // fail here.
    for (OrvaneEngine::UI::Image* part : {parts.Get<OrvaneEngine::UI::Image>("Battery"), bar})
    {
        const OrvaneEngine::Color colour = part->get_color();
        EXPECT_FLOAT_EQ(colour.r, 0.2f);
        EXPECT_FLOAT_EQ(colour.g, 0.4f);
        EXPECT_FLOAT_EQ(colour.b, 0.6f);
        // The alpha is the dialog's own constant, not the 1.0 of the font colour, so the status
        // parts stay fainter than the page's words.
        EXPECT_FLOAT_EQ(colour.a, GUINovelReaderDlg::kStatusAlpha);
    }
    settings.set_FontColor(font);
    // These have to be real buttons; a part with the right name but without a Button component
    // fails.
    for (const char* button : {"BtnPrevPage", "BtnNextPage", "BtnPrevChapter", "BtnNextChapter", "BtnReturn"})
        EXPECT_NE(parts.Object(button).GetComponent<OrvaneEngine::UI::Button>().GetWrapper(), nullptr) << button;
    // The page is fitted into the text's rectangle: it must have room under the reference screen.
    const OrvaneEngine::Vector2 size =
        OrvaneEngine::RectTransformRef::From(parts.Object("PageText").get_transform()).get_sizeDelta();
    // For a stretched rectangle sizeDelta is its size minus that of the anchored area, so negative
    // values are margins. Less than -100 in y means more than 100 units are left free above and
    // below together.
    EXPECT_LT(size.x, 0.0f) << "the page keeps a margin at the sides";
    EXPECT_LT(size.y, -100.0f) << "the page leaves room for the title and the position text";

    // Removes a flag left by an earlier run, so that the key found after the tap was written by
    // the tap.
    OrvaneEngine::PlayerPrefs::DeleteKey(GUINovelReaderDlg::TutorialKey());
    // Shown by force, so the test does not depend on whether opening the dialog would have brought
    // the tutorial up.
    parts.Show("TutorialPanel", true);
    Press(parts, "TutorialPanel");
    EXPECT_FALSE(parts.Object("TutorialPanel").get_activeSelf());
    EXPECT_TRUE(OrvaneEngine::PlayerPrefs::HasKey(GUINovelReaderDlg::TutorialKey()));
    // The flag is now stored, so asking for the tutorial again must leave the panel hidden.
    dialog->ShowTeachPanle();
    EXPECT_FALSE(parts.Object("TutorialPanel").get_activeSelf()) << "once per account";
    // Leaves no flag behind in the preferences for the next test.
    OrvaneEngine::PlayerPrefs::DeleteKey(GUINovelReaderDlg::TutorialKey());
}
// Both on one reader from the bundle, as loading the release is the costly part.
TEST_F(NovelScreensBundleTest, TheFirstOpeningMakesTheSettingsPanelAndTheContentsExpandTheVolumeBeingRead)
{
    // An account, so that the chapter texts are kept on the device.
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
    // Made anew now that the account is set. The assignment frees the previous object, so the new
    // pointer is passed on at once, before anything can use the old one.
    novels = std::make_unique<AppLogic::Novel::NovelData>();
    AppLogic::Novel::SetNovelDataForTests(novels.get());
    // The plain row takes colour, name and suffix, while the current chapter's row has a fixed
    // colour and takes only name and suffix. Short known templates let the labels be compared as
    // whole strings further down.
    GameContent::Config::StrDefConfig::SetStr(AppLogic::MainScene::Novel::kChapterRowText,
                                              "<color=#{0}>{1}{2}</color>");
    GameContent::Config::StrDefConfig::SetStr(AppLogic::MainScene::Novel::kCurrentChapterRowText,
                                              "<color=#F59E2E>{0}{1}</color>");
    GameContent::Config::StrDefConfig::SetStr(AppLogic::MainScene::Novel::kNewChapterSuffix, " (new)");
    // Adds the title with id 40 and type 1, which the volumes, texts and progress below all refer
    // to.
    AddTitles({"kept.png"});
    using AppLogic::Novel::NovelData;
    // Volume 1 gets chapters 11 and 12, volume 2 gets 21 and 22, so the tens digit of a chapter is
    // its volume. Only chapter 21 carries the flag that marks it as new.
    for (const uint32_t volumeId : {1u, 2u})
    {
        auto volume = std::make_shared<AppLogic::Novel::NovelContent>();
        volume->contentId = volumeId;
        volume->name = "Volume " + std::to_string(volumeId);
        for (const uint32_t chapter : {volumeId * 10 + 1, volumeId * 10 + 2})
            volume->chapters.push_back({"Chapter " + std::to_string(chapter),
                                        NovelData::GetChapterKey(volumeId, chapter), volumeId,
                                        static_cast<uint16_t>(chapter == 21 ? 1 : 0), chapter});
        novels->UpdateNovelContentItem(volume, 40, 1);
    }
    // Every text on the device but chapter 12's; each begins with a letter of its own.
    const std::map<uint32_t, std::string> texts{
        {11, "Kestrel over the bay"}, {21, "Lanterns on the quay"}, {22, "Mist on the water"}};
    // Dividing by 10 gives the volume back: 21 / 10 is 2. The key is formed as it was in the
    // catalogue, so that each text belongs to its chapter.
    for (const auto& [chapter, text] : texts)
        ASSERT_TRUE(novels->SaveNovelContextToFile(40, 1, chapter / 10, chapter, text,
                                                   NovelData::GetChapterKey(chapter / 10, chapter)));
    // The reader is to resume in volume 2 at chapter 21, which is neither the first volume nor the
    // first chapter, so opening at the start would be noticed.
    AppLogic::Novel::NovelProgressData read{2, 21, 0, 0};
    novels->SaveProgressData(40, 1, read);

    const OrvaneEngine::GameObjectRef reader = Make("GUINovelReaderDlg");
    ASSERT_TRUE(reader);
    GUINovelReaderDlg* dialog = reader.GetComponent<GUINovelReaderDlg>().GetWrapper();
    ASSERT_NE(dialog, nullptr);
    // A precondition and not a result: with settings already stored, this would not be a first
    // opening and the theme check below would prove nothing.
    ASSERT_FALSE(Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->LoadFromFile()) << "no stored settings";
    CppMsg::CppMsgStrInfo info;
    info.infos = {"40,1"};
    // A script exception is turned into a failure that carries its message.
    try
    {
        dialog->Init(&info, false);
    }
    catch (const System::Exception& e)
    {
        FAIL() << "script exception: " << e.GetMessage();
    }

    // The argument true includes inactive objects; without it the panel, which is hidden by now,
    // would not be found.
    auto* panel = reader.GetComponentInChildren<AppLogic::MainScene::Novel::GuiNovelSettingDlg>(true).GetWrapper();
    ASSERT_NE(panel, nullptr) << "the first opening makes the settings panel under the reader";
    EXPECT_FALSE(OrvaneEngine::BehaviourRef(panel).get_gameObject().get_activeSelf()) << "and hides it";
    // Read from the panel's own first swatch, so the check holds whatever colours the bundle gives
    // the themes.
    const OrvaneEngine::Color firstTheme =
        AppLogic::ScreenParts(panel).Get<OrvaneEngine::UI::Image>("Theme0")->get_color();
    const AppLogic::ScreenParts parts(dialog);
    // The page shown is a beginning of the chapter's text (the bundle's page text has little room
    // here).
    const auto showsChapter = [&](uint32_t chapter)
    {
        // An empty page has to be ruled out by itself, because an empty string is a beginning of
        // every text. The first letters K, L and M differ, so even a one-letter page tells the
        // chapters apart.
        const std::string shown = parts.Text("PageText");
        return !shown.empty() && texts.at(chapter).rfind(shown, 0) == 0;
    };
    const OrvaneEngine::Color page = parts.Get<OrvaneEngine::UI::Image>("Background")->get_color();
    EXPECT_EQ(page, firstTheme) << "the page takes the panel's first theme, not the settings' initial blue";
    // Makes sure that the match above does not come from both colours being the initial one.
    EXPECT_NE(page, OrvaneEngine::Color(0.0f, 0.0f, 1.0f, 1.0f));
    // The size, too, comes from the panel's default, as there are no stored settings to give
    // another.
    EXPECT_EQ(parts.Get<OrvaneEngine::UI::Text>("PageText")->get_fontSize(), panel->defaultFontSize);
    EXPECT_TRUE(showsChapter(21)) << parts.Text("PageText");

    // The menu's settings button opens the settings panel and, pressed again, closes it.
    const OrvaneEngine::GameObjectRef panelObject = OrvaneEngine::BehaviourRef(panel).get_gameObject();
    // The same button does both, so the two presses check that it toggles and does not merely
    // open.
    Press(parts, "BtnSettings");
    EXPECT_TRUE(panelObject.get_activeSelf()) << "the settings button opens the settings";
    Press(parts, "BtnSettings");
    EXPECT_FALSE(panelObject.get_activeSelf());

    Press(parts, "BtnContents");
    ASSERT_TRUE(parts.Object("ContentsPanel").get_activeSelf());
    // Rows stand in volume order: index 0 is volume 1 and index 1 is volume 2, the one with the
    // saved progress.
    const AppLogic::MainScene::Novel::NovelReadContentRows& rows = dialog->ContentRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0]->collapsed);
    EXPECT_FALSE(rows[1]->collapsed) << "the volume being read is open";
    auto* scroller = parts.Get<VqGUI::Scroller::RecyclingScroller>("ContentsScroller");
    ASSERT_NE(scroller, nullptr);
    // The template's folded height is its header's; each chapter row adds its own height.
    EXPECT_FLOAT_EQ(dialog->GetCellViewSize(*scroller, 0), 80.0f);
    // Two chapters of 70 below a header of 80 make 220. A wrong size here would let the rows of an
    // open volume overlap the next one.
    EXPECT_FLOAT_EQ(dialog->GetCellViewSize(*scroller, 1), 80.0f + 2 * 70.0f);
    // The label and the download mark are copied out as plain values, so later calls for other
    // rows cannot alter what was seen.
    struct Shown
    {
        std::string label;
        bool downloaded;
    };
    // Collects the visible chapter rows of one volume, in the order of the children under its
    // body. An empty result also stands for a missing view, so callers check the size first.
    const auto chapterRows = [&](int volume)
    {
        std::vector<std::pair<Shown, AppLogic::MainScene::Novel::GUINovelReadContentItemCellView*>> shown;
        auto* view = dialog->GetCellView(*scroller, volume, 0);
        if (view == nullptr)
            return shown;
        const OrvaneEngine::TransformRef body(AppLogic::ScreenParts(view).Object("VolumeBody").get_transform());
        for (int i = 0; i < body.get_childCount(); ++i)
        {
            const OrvaneEngine::GameObjectRef child = body.GetChild(i).get_gameObject();
            auto* row = child.GetComponent<AppLogic::MainScene::Novel::GUINovelReadContentItemCellView>().GetWrapper();
            // Children without the row behaviour and children that are switched off are passed
            // over, so that only rows a reader could see and tap are counted.
            if (row == nullptr || !child.get_activeSelf())
                continue;
            const AppLogic::ScreenParts rowParts(row);
            shown.push_back({{rowParts.Get<OrvaneEngine::UI::Text>("Label")->get_text(),
                              rowParts.Object("Downloaded").get_activeSelf()},
                             row});
        }
        return shown;
    };
    // An ordinary row is tinted with the font colour from the settings, so the expected label is
    // built from the same string.
    const std::string font = Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->GetFontColorStr();
    const auto second = chapterRows(1);
    ASSERT_EQ(second.size(), 2u);
    // Chapter 21 shows both rules at once: the current row's fixed colour, and the suffix that
    // comes from its flag.
    EXPECT_EQ(second[0].first.label, "<color=#F59E2E>Chapter 21 (new)</color>") << "the current chapter, new";
    EXPECT_EQ(second[1].first.label, "<color=#" + font + ">Chapter 22</color>");
    const auto first = chapterRows(0);
    ASSERT_EQ(first.size(), 2u);
    // Index 0 is chapter 11, whose text was saved, and index 1 is chapter 12, the one left out of
    // the map.
    EXPECT_TRUE(first[0].first.downloaded);
    EXPECT_FALSE(first[1].first.downloaded) << "chapter 12's text is not on the device";
    EXPECT_TRUE(second[1].first.downloaded);

    // A chapter row's tap reads that chapter and puts the contents and the menu away.
    PressObject(OrvaneEngine::BehaviourRef(second[1].second).get_gameObject());
    // The saved position and the page are checked separately, since one could change without the
    // other.
    EXPECT_EQ(dialog->Pages()->Progress()->chapterId, 22u);
    EXPECT_TRUE(showsChapter(22)) << parts.Text("PageText");
    EXPECT_FALSE(parts.Object("ContentsPanel").get_activeSelf());
    EXPECT_FALSE(parts.Object("MenuPanel").get_activeSelf());

    // The mobile-data question the reader and the list ask comes from the bundle too.
    const OrvaneEngine::GameObjectRef box =
        AppLogic::InstantiateDialogPrefab(AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting::kPrefabPath,
                                          OrvaneEngine::TransformRef(reader.get_transform()), "test");
    ASSERT_TRUE(box);
    // Fatal checks before this and after it, because every lookup below starts from the question's
    // behaviour.
    auto* question = box.GetComponent<AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting>().GetWrapper();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(AppLogic::ScreenParts(question).Get<OrvaneEngine::UI::Toggle>(
                  AppLogic::MainScene::Novel::GuiMsgBoxNovelNetSetting::kTogglePart),
              nullptr);
    for (const char* button : {"BtnOk", "BtnCancel"})
        EXPECT_NE(AppLogic::ScreenParts(question).Object(button).GetComponent<OrvaneEngine::UI::Button>().GetWrapper(),
                  nullptr)
            << button;

    // The reader's return puts back the status bar and the screen's own brightness, stored when the
    // list opened the reader, over the one the slider set.
    std::vector<float> levels;
    std::vector<bool> statusBarHidden;
    // The hooks write into vectors local to this test, so they must be removed before the test
    // ends.
    PlatFormFunc::Natives natives;
    natives.getBrightness = [] { return 0.3f; };
    natives.setBrightness = [&levels](float level) { levels.push_back(level); };
    natives.setStatusBarHidden = [&statusBarHidden](bool hidden) { statusBarHidden.push_back(hidden); };
    PlatFormFunc::SetNatives(natives);
    // Called by hand, as no list opened the reader here. It has to follow SetNatives, to pick up
    // 0.3, and to come before the slider, or it would store the changed level.
    VqGUI::GUICtrl::OrvaneBrightnessController::GetInstance()->StoreNativeBrightness();
    auto* slider = AppLogic::ScreenParts(panel).Get<OrvaneEngine::UI::Slider>("Brightness");
    ASSERT_NE(slider, nullptr);
    // Setting the value raises the slider's change event, which is what passes 0.8 on to the
    // platform.
    slider->set_value(0.8f);
    ASSERT_EQ(levels, std::vector<float>{0.8f}) << "the slider sets the screen's brightness";
    Press(parts, "BtnReturn");
    // The return has made its calls by now; later openings in this test must not add to the lists.
    PlatFormFunc::SetNatives({});
    // Comparing the whole list also fixes the order and the number of calls: once from the slider
    // and once from the return.
    EXPECT_EQ(levels, (std::vector<float>{0.8f, 0.3f})) << "the brightness found on opening is back";
    EXPECT_EQ(statusBarHidden, std::vector<bool>{false}) << "the status bar shows again";

    // A second opening keeps the one settings panel.
    dialog->Init(&info, false);
    // Hidden panels are counted as well, so a second panel that was created and then switched off
    // would still be noticed.
    auto panels = reader.GetComponentsInChildren<AppLogic::MainScene::Novel::GuiNovelSettingDlg>(true);
    EXPECT_EQ(mono_array_length(panels.Get()), 1u);
    // The texts and the account were set by this test alone and the fixture's TearDown does not
    // reset them, so it is done here.
    GameContent::Config::StrDefConfig::ResetForTests();
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("");
}

// Opens the portal once for each catalogue size and inspects the last row, where empty places can
// occur.
TEST_F(NovelScreensBundleTest, RowsHoldTwoOrThreeCoverCellsAndALastRowFillsWithClearPlaces)
{
    struct Case
    {
        int titles;
        int lastRow;
        size_t shownInLastRow;
        float cellSize;
    };
    // Five titles make rows of two, 2 + 2 + 1, so the last row has one title and one clear place.
    // Nine make three full rows of three, with smaller cells.
    for (const Case& c : {Case{5, 2, 1, 360.0f}, Case{9, 2, 3, 250.0f}})
    {
        // Each case needs a catalogue of its own, because titles added to the same data would mix
        // the two counts.
        novels = std::make_unique<AppLogic::Novel::NovelData>();
        AppLogic::Novel::SetNovelDataForTests(novels.get());
        AddTitles(std::vector<std::string>(static_cast<size_t>(c.titles), "bad/name.png"));
        GUINovelPanel* panel = OpenNovelPanel();
        ASSERT_NE(panel, nullptr);
        // Row indices start at 0, so a last row with index 2 means three rows.
        ASSERT_EQ(panel->NumberOfRows(), c.lastRow + 1) << c.titles;
        auto* row = Row(*panel, c.lastRow);
        ASSERT_NE(row, nullptr) << c.titles;
        const std::vector<AppLogic::MainScene::Novel::GUINovelItemCellView*> cells = row->Cells();
        // The expected cell width also tells the two cases apart: 250 goes with three places in a
        // row and 360 with two.
        ASSERT_EQ(cells.size(), c.cellSize == 250.0f ? 3u : 2u) << c.titles;
        for (size_t place = 0; place < cells.size(); ++place)
        {
            const AppLogic::ScreenParts parts(cells[place]);
            // Titles fill a row from the left, so a place is taken exactly when its index is below
            // the number of titles in the last row.
            const bool filled = place < c.shownInLastRow;
            EXPECT_EQ(cells[place]->Title() != nullptr, filled) << c.titles << " place " << place;
            // A place without a title keeps its cell and is only made transparent, so the cells
            // beside it keep their size and position.
            EXPECT_EQ(parts.Get<OrvaneEngine::UI::Image>("Frame")->get_color().a, filled ? 1.0f : 0.0f);
            EXPECT_EQ(parts.Object("Name").get_activeSelf(), filled);
            EXPECT_FLOAT_EQ(
                OrvaneEngine::RectTransformRef::From(OrvaneEngine::BehaviourRef(cells[place]).get_transform())
                    .get_sizeDelta()
                    .x,
                c.cellSize);
            // A name that is not plain: the default cover, and nothing fetched.
            EXPECT_FALSE(cells[place]->Fetching());
            // The default picture does not count as a cover, so this stays false even for the
            // places that show a title.
            EXPECT_FALSE(cells[place]->HasCover());
        }
    }
}

// Follows two covers side by side: one already in the cache folder, and one that exists only at
// the image address.
TEST_F(NovelScreensBundleTest, ACoverIsReadFromItsFileElseFetchedOnceAndKeptAndTheDownloadButtonFollowsHasUpdate)
{
    // The process id keeps runs that happen at the same time out of each other's folder.
    const std::string source =
        std::filesystem::temp_directory_path().string() + "/novel-covers-" + std::to_string(::getpid());
    const std::string cache = OrvaneEngine::Application::get_persistentDataPath();
    const std::string kept = AppLogic::MainScene::Novel::NovelCoverPath(cache, "kept.png");
    const std::string fetched = AppLogic::MainScene::Novel::NovelCoverPath(cache, "fetched.png");
    // A copy left by an earlier run would be read from its file, and the fetch would never be
    // tested.
    std::filesystem::remove(fetched);
    // The kept cover is red and lies only in the cache; the other is blue and lies only in the
    // source folder. Neither cell can succeed by the other's route.
    Write(kept, Png(OrvaneEngine::Color(1.0f, 0.0f, 0.0f, 1.0f)));
    Write(source + "/fetched.png", Png(OrvaneEngine::Color(0.0f, 0.0f, 1.0f, 1.0f)));
    // A file address takes the place of the server, so the fetch runs through the usual request
    // code without a network.
    AppLogic::MainScene::Novel::GUINovelItemCellView::SetImageUrlForTests([source]
                                                                          { return "file://" + source + "/"; });
    AddTitles({"kept.png", "fetched.png"});
    GUINovelPanel* panel = OpenNovelPanel();
    ASSERT_NE(panel, nullptr);
    auto* row = Row(*panel, 0);
    ASSERT_NE(row, nullptr);
    AppLogic::MainScene::Novel::GUINovelItemCellView* keptCell = nullptr;
    AppLogic::MainScene::Novel::GUINovelItemCellView* fetchedCell = nullptr;
    // The catalogue's sort decides the places: the cells are told apart by their titles.
    for (auto* cell : row->Cells())
        if (cell->Title() != nullptr)
            (cell->Title()->coverFile == "kept.png" ? keptCell : fetchedCell) = cell;
    // Both must be found; a cell left null means that its title did not make it into the first
    // row.
    ASSERT_NE(keptCell, nullptr);
    ASSERT_NE(fetchedCell, nullptr);
    // The image address does not hold the kept cover: only its file can show it.
    EXPECT_TRUE(keptCell->LoadingFile()) << "a kept cover is read from its file";
    // Waits for the load to end before the cover is looked at, as the file is read over several
    // frames.
    ASSERT_TRUE(FetchEnds(*keptCell));
    EXPECT_TRUE(keptCell->HasCover());
    // The sprite spans the whole picture, pivoted in its middle.
    const OrvaneEngine::Sprite* sprite =
        AppLogic::ScreenParts(keptCell).Get<OrvaneEngine::UI::Image>("Cover")->get_sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->get_rect().get_width(), 4.0f);
    EXPECT_EQ(sprite->get_rect().get_height(), 4.0f);
    // The pivot is reported in texels, so the middle of a picture 4 wide and 4 high is 0.5 x 4 = 2
    // on each axis.
    EXPECT_EQ(sprite->get_pivot(), OrvaneEngine::Vector2(2.0f, 2.0f)) << "the pivot in texels";
    EXPECT_TRUE(AppLogic::ScreenParts(keptCell).Object("BtnDown").get_activeSelf()) << "the title has new chapters";
    // The second title was added without the update mark, so the same button must be hidden in its
    // cell.
    EXPECT_FALSE(AppLogic::ScreenParts(fetchedCell).Object("BtnDown").get_activeSelf());
    ASSERT_TRUE(fetchedCell->Fetching()) << "a missing cover is fetched";
    // Fetching is true for both kinds of load; this is what tells a download from a read of the
    // kept file.
    EXPECT_FALSE(fetchedCell->LoadingFile());
    ASSERT_TRUE(FetchEnds(*fetchedCell));
    EXPECT_TRUE(fetchedCell->HasCover());
    // The file was removed at the start of the test, so finding it now means that this fetch wrote
    // it.
    EXPECT_TRUE(std::filesystem::exists(fetched)) << "the fetched cover is kept for the next time";
    // Removes the source folder and both cached covers, so the next run starts without them.
    std::filesystem::remove_all(source);
    std::filesystem::remove(kept);
    std::filesystem::remove(fetched);
}
} // namespace
} // namespace ResManagerTesting
