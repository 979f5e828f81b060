// The novel reader's settings: the file per account read and written, numbers that do not read,
// cut and foreign files, the font colour's text, and the settings panel (choices that save and
// announce once, an opening that only refreshes the panel, the close that keeps the brightness,
// the defaults, the prefab road).
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Material.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
using AppLogic::MainScene::Novel::GuiNovelSettingDlg;
using AppLogic::Novel::NovelSettingMgr;
using AppLogic::Novel::SettingType;
using OrvaneEngine::Color;

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened reads
// as an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Creates the folders first, because a test may write a settings file before any save has made its
// folder. The temporary stream closes at the end of the statement, so the text is on disk when the
// caller loads it.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string SettingFile(const std::string& children)
{
    return "<NovelSetting>\n" + children + "</NovelSetting>\n";
}

// Gives each test a temporary home folder, a logged-in account, an empty settings singleton and a
// record of the announcements. Many tests also make their own NovelSettingMgr: it shares the file
// with the singleton, through the account, but not the values in memory.
class NovelSettingTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        // From here on the app's folders lie inside the temporary home, so no test touches real
        // settings. This must come before anything asks for a settings path.
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        SetAccount("13800000000");
        MessageHelper::ResetForTests();
        Singleton<NovelSettingMgr>::Release();
        // Added after the reset above, which would otherwise drop this listener too.
        MessageHelper::AddListener(MessageName::NovelSettingChanged,
                                   MessageHandler<SettingType>::Bind<&NovelSettingTest::OnSetting>(this));
    }
    // The message handler is bound to this fixture, so the listeners go before the fixture does.
    // The folder scope is given up only after the settings and the account that use it are
    // cleared.
    void TearDown() override
    {
        AppLogic::SetDialogPrefabSourceForTests(nullptr);
        MessageHelper::ResetForTests();
        Singleton<NovelSettingMgr>::Release();
        SetAccount("");
        m_Scope.reset();
        UIHostTest::TearDown();
    }
    static void SetAccount(const std::string& account)
    {
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(account);
    }
    // Kept as plain numbers in order of arrival, so a test can check both the kind and the count:
    // in the tests below a theme choice gives 2, a font size 3 and a download choice 4.
    void OnSetting(SettingType type) { announced.push_back(static_cast<int>(type)); }
    NovelSettingMgr& Settings() { return *Singleton<NovelSettingMgr>::Get(); }

    TemporaryFolder m_Folder;
    std::unique_ptr<GameFolderScope> m_Scope;
    std::vector<int> announced;
};

// Only the number 1 turns the setting on: 2 is not taken as true, and neither is a word. Spaces
// around the number do no harm.
TEST_F(NovelSettingTest, TheWifiChildIsOnExactlyForOne)
{
    struct Case
    {
        const char* text;
        bool wifiOnly;
    };
    for (const Case c : {Case{"1", true}, Case{"2", false}, Case{"0", false}, Case{"yes", false}, Case{" 1 ", true}})
    {
        NovelSettingMgr settings;
        // Starts from the opposite value, so the check passes only if loading really set it.
        settings.set_DownLoadWifiOnly(!c.wifiOnly);
        WriteText(settings.GetFilePath(), SettingFile(std::string("<WifiOnly>") + c.text + "</WifiOnly>\n"));
        ASSERT_TRUE(settings.LoadFromFile()) << c.text;
        EXPECT_EQ(settings.get_DownLoadWifiOnly(), c.wifiOnly) << c.text;
        EXPECT_EQ(settings.get_FontSize(), NovelSettingMgr::kDefaultFontSize) << "a missing child changes nothing";
    }
}

// A part that is absent at the end of the text becomes 1, while one that is present but empty or
// unreadable becomes 0: "0.5" gives 0.5,1,1,1 but "x,0.2,,0.4" gives 0,0.2,0,0.4. Not-a-number,
// infinity and 1e40, which is too large for a float, count as unreadable. Negative numbers are
// kept unclamped, and a fifth part is ignored.
TEST_F(NovelSettingTest, AColourTextTakesTheDefaultForMissingPartsAndZeroForUnreadableOnes)
{
    struct Case
    {
        const char* text;
        Color colour;
    };
    const Case cases[] = {
        {"0.1,0.2,0.3", {0.1f, 0.2f, 0.3f, 1.0f}}, {"0.1,0.2,0.3,0.4", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"0.5", {0.5f, 1.0f, 1.0f, 1.0f}},         {"x,0.2,,0.4", {0.0f, 0.2f, 0.0f, 0.4f}},
        {"nan,inf,1e40,-0.5", {0, 0, 0, -0.5f}},   {"0.1,0.2,0.3,0.4,0.9", {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        const Color read = NovelSettingMgr::ParseColor(c.text);
        EXPECT_EQ(read.r, c.colour.r) << c.text;
        EXPECT_EQ(read.g, c.colour.g) << c.text;
        EXPECT_EQ(read.b, c.colour.b) << c.text;
        EXPECT_EQ(read.a, c.colour.a) << c.text;
    }
    // The same rule through the file: a colour stored with three parts loads as opaque.
    NovelSettingMgr settings;
    WriteText(settings.GetFilePath(), SettingFile("<ThemeColor>0.1,0.2,0.3</ThemeColor>\n"));
    ASSERT_TRUE(settings.LoadFromFile());
    EXPECT_EQ(settings.get_ThemeColor().a, 1.0f);
}

// Saves one value of each kind, compares the file byte for byte, reads it into a second manager,
// then changes the account to show that the path follows it.
TEST_F(NovelSettingTest, SavedSettingsReadBackAndStayWithTheirAccount)
{
    NovelSettingMgr settings;
    EXPECT_FALSE(settings.LoadFromFile()) << "no file yet";
    settings.set_BrightPercent(0.3f);
    settings.set_ThemeColor({0.1f, 0.2f, 0.3f, 0.4f});
    settings.set_FontColor({0.9f, 0.8f, 0.7f, 1.0f});
    settings.set_FontSize(40);
    settings.set_DownLoadWifiOnly(false);
    settings.SaveToFile();
    // Pins the stored format: children in this order, one tab deep, numbers in short form (0.3,
    // and 1 rather than 1.0) and the switch as 0 or 1. A change here affects how files already on
    // a reader's device are read.
    EXPECT_EQ(ReadText(settings.GetFilePath()),
              "<NovelSetting>\n\t<Brightness>0.3</Brightness>\n\t<ThemeColor>0.1,0.2,0.3,0.4</ThemeColor>\n"
              "\t<FontColor>0.9,0.8,0.7,1</FontColor>\n\t<FontSize>40</FontSize>\n\t<WifiOnly>0</WifiOnly>\n"
              "</NovelSetting>\n");
    NovelSettingMgr back;
    ASSERT_TRUE(back.LoadFromFile());
    // Exact equality is meant: the short text must lead back to the same float.
    EXPECT_EQ(back.get_BrightPercent(), 0.3f);
    EXPECT_TRUE(back.get_ThemeColor() == Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(back.get_FontColor() == Color(0.9f, 0.8f, 0.7f, 1.0f));
    EXPECT_EQ(back.get_FontSize(), 40);
    EXPECT_FALSE(back.get_DownLoadWifiOnly());
    // The path is worked out from the current account, so the manager made next looks for a
    // different file while the first one stays on disk.
    SetAccount("13900000000");
    NovelSettingMgr other;
    EXPECT_FALSE(other.LoadFromFile()) << "another account has its own file";
}

// Loading separates a broken file from a foreign one. Text that is cut short or empty gives false.
// Well-formed text with another root gives true but sets nothing. The root's name is matched
// without regard to case, so the last case does set the size.
TEST_F(NovelSettingTest, ACutFileReadsAsNoneAndAForeignOneChangesNothing)
{
    NovelSettingMgr settings;
    settings.set_FontSize(40);
    settings.SaveToFile();
    const std::string whole = ReadText(settings.GetFilePath());
    struct Case
    {
        std::string text;
        bool read;
    };
    // Dropping four characters removes "ng>" and the line break, so the file ends in
    // "</NovelSetti". Every value is still there, but the root is not closed, and the file is
    // refused as a whole.
    const Case cases[] = {{whole.substr(0, whole.size() / 2), false},
                          {whole.substr(0, whole.size() - 4), false},
                          {"", false},
                          {"<Other><FontSize>12</FontSize></Other>", true},
                          {"<novelsetting><FontSize>12</FontSize></novelsetting>", true}};
    for (const Case& c : cases)
    {
        NovelSettingMgr reader;
        // 20 differs from the 40 in the cut files and the 12 in the others, so the result shows
        // whether anything was taken from the text.
        reader.set_FontSize(20);
        WriteText(settings.GetFilePath(), c.text);
        EXPECT_EQ(reader.LoadFromFile(), c.read) << c.text;
        // True only for text that starts with the lower-case root, which is the last case. The cut
        // files start with "<NovelSetting" and so expect 20.
        EXPECT_EQ(reader.get_FontSize(), c.text.rfind("<novel", 0) == 0 ? 12 : 20) << c.text;
    }
}

// The account becomes part of a path, so an empty name, a parent step or a name with a slash gives
// an empty path. Saving then writes nothing under the home folder and loading reports false.
TEST_F(NovelSettingTest, AnAccountThatIsNoFolderNameKeepsItsSettingsInMemory)
{
    for (const char* account : {"", "..", "a/b"})
    {
        SetAccount(account);
        NovelSettingMgr settings;
        EXPECT_EQ(settings.GetFilePath(), "") << account;
        settings.SaveToFile();
        EXPECT_FALSE(settings.LoadFromFile());
    }
    // Walks the entire home rather than one folder, because a name such as ".." would place the
    // file somewhere other than the usual one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder.Path("home")))
        EXPECT_NE(entry.path().filename().string(), "setting.xml") << entry.path();
}

TEST_F(NovelSettingTest, TheFontColourTextIsItsClampedChannelBytesInHexadecimal)
{
    struct Case
    {
        Color colour;
        const char* text;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, "FF7F00FF"},
        {{0.02f, 0.999f, 0.1f, 0.0f}, "05FE1900"},
        {{2.0f, -1.0f, NAN, 1.0f}, "FF0000FF"},
    };
    NovelSettingMgr settings;
    for (const Case& c : cases)
    {
        settings.set_FontColor(c.colour);
        EXPECT_EQ(settings.GetFontColorStr(), c.text);
    }
}

// ---- The panel ----

class NovelSettingPanelTest : public NovelSettingTest
{
protected:
    // Builds a small panel by hand in place of the release's prefab: three themes and two sizes,
    // so the valid indices are 0 to 2 and 0 to 1. The test assigns no parts to the panel, which
    // has to find them in this tree by their names.
    void SetUp() override
    {
        NovelSettingTest::SetUp();
        RegisterGUIKitClasses(GameScriptImage());
        GuiNovelSettingDlg::Register(GameScriptImage());
        Build("Canvas: Canvas\n"
              "  Panel: size=600x800\n"
              "    Background: Image\n"
              "    Caption0: Text\n    Caption1: Text\n    Caption2: Text\n    Caption3: Text\n"
              "    Theme0: Image\n      ThemeFrame0: Image\n"
              "    Theme1: Image\n      ThemeFrame1: Image\n"
              "    Theme2: Image\n      ThemeFrame2: Image\n"
              "    Size0: Image\n      SizeFrame0: Image\n      SizeLabel0: Text\n"
              "    Size1: Image\n      SizeFrame1: Image\n      SizeLabel1: Text\n"
              "    WifiOnly: Image\n      WifiLabel: Text\n"
              "    Always: Image\n      AlwaysLabel: Text\n"
              "    Brightness: Slider size=300x20\n");
        // Half transparent on purpose: a theme change must replace the page's colour and leave
        // this alpha, which an opaque page could not show.
        Get<OrvaneEngine::UI::Image>("Background").set_color({1, 1, 1, 0.5f});
        for (int i = 0; i < 3; ++i)
            Get<OrvaneEngine::UI::Image>("Theme" + std::to_string(i)).set_color(kThemes[i]);
        Attach(Object("Brightness"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::BrightnessSlider)));
        // The callback supplies the values that no node of the tree carries, the font colour of
        // each theme and the selectable sizes.
        Attach(Object("Panel"), mono_orvane_class_for_cpp_type(typeid(GuiNovelSettingDlg)), true, 0,
               [](MonoBehaviour& behaviour)
               {
                   auto& panel = Script<GuiNovelSettingDlg>(behaviour);
                   panel.themeFontColors = {kFonts[0], kFonts[1], kFonts[2]};
                   panel.fontSizes = {28, 36};
               });
        // Lets the panel start, then forgets whatever was announced meanwhile, so each test counts
        // only its own announcements.
        Frame();
        announced.clear();
    }
    GuiNovelSettingDlg& Panel() { return Get<GuiNovelSettingDlg>("Panel"); }
    OrvaneEngine::GameObjectRef PanelObject() { return OrvaneEngine::MonoBehaviourRef(&Panel()).get_gameObject(); }
    // Looks for the file of the current account, so it tells whether anything was saved since the
    // test began with an empty home.
    bool FileWritten() { return std::filesystem::exists(Settings().GetFilePath()); }
    Color TextColour(const char* part) { return Get<OrvaneEngine::UI::Text>(part).get_color(); }
    // Each call makes a new sprite. The tests compare sprites by pointer, so two with the same
    // content still count as different.
    static OrvaneEngine::Sprite* MakeSprite()
    {
        ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
        return OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 2, 2),
                                            OrvaneEngine::Vector2(0.5f, 0.5f))
            .Get();
    }

    // The two tables run in parallel: choosing theme i must store kThemes[i] for the page and
    // kFonts[i] for the text.
    static constexpr Color kThemes[3] = {{1, 1, 1, 1}, {0.9f, 0.85f, 0.7f, 1}, {0.1f, 0.1f, 0.1f, 1}};
    static constexpr Color kFonts[3] = {{0, 0, 0, 1}, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.8f, 0.8f, 1}};
};

// One click sets two colours but must announce once, with 2, and save at once without waiting for
// the panel to close.
TEST_F(NovelSettingPanelTest, TheSecondThemeSetsPageAndFontColoursSavesAndAnnouncesTwoOnce)
{
    ASSERT_FALSE(FileWritten());
    Panel().BtnThemeColorClick(1);
    EXPECT_TRUE(Settings().get_ThemeColor() == kThemes[1]);
    EXPECT_TRUE(Settings().get_FontColor() == kFonts[1]);
    EXPECT_EQ(announced, std::vector<int>{2});
    ASSERT_TRUE(FileWritten());
    NovelSettingMgr stored;
    ASSERT_TRUE(stored.LoadFromFile());
    EXPECT_TRUE(stored.get_ThemeColor() == kThemes[1]);
    // The panel heard its own announcement: its page and every text follow.
    const Color page = Get<OrvaneEngine::UI::Image>("Background").get_color();
    // For theme 1 the page ends as 0.9, 0.85, 0.7 with alpha 0.5: the colour comes from the theme,
    // the alpha from the page itself.
    EXPECT_TRUE(page == Color(kThemes[1].r, kThemes[1].g, kThemes[1].b, 0.5f)) << "its own alpha stays";
    for (const char* text : {"Caption0", "Caption3", "SizeLabel1", "WifiLabel", "AlwaysLabel"})
        EXPECT_TRUE(TextColour(text) == kFonts[1]) << text;
}

// Opening is a refresh from the settings. If it went through the same steps as a click, each
// opening would rewrite the file and announce a choice nobody made.
TEST_F(NovelSettingPanelTest, OpeningThePanelShowsTheValuesWithoutSavingOrAnnouncing)
{
    // The setters change memory only, so any file or announcement found later would come from the
    // opening.
    Settings().set_ThemeColor(kThemes[2]);
    Settings().set_FontColor(kFonts[2]);
    Settings().set_FontSize(36);
    OrvaneEngine::Sprite* normal = MakeSprite();
    OrvaneEngine::Sprite* selected = MakeSprite();
    Panel().normalThemeSprite = ScriptRef<MonoObject>(normal);
    Panel().selectedThemeSprite = ScriptRef<MonoObject>(selected);
    // The panel was already active, so it is hidden and shown again to make it run its opening
    // once more with the values set above.
    PanelObject().SetActive(false);
    PanelObject().SetActive(true);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(FileWritten());
    EXPECT_TRUE(Get<OrvaneEngine::UI::Image>("Background").get_color() ==
                Color(kThemes[2].r, kThemes[2].g, kThemes[2].b, 0.5f));
    EXPECT_TRUE(TextColour("Caption1") == kFonts[2]);
    EXPECT_TRUE(TextColour("SizeLabel0") == kFonts[2]);
    // Only colours were stored, never an index, so the panel has to work out from them that theme
    // 2 is the chosen one and mark its frame.
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("ThemeFrame2").get_sprite(), selected);
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("ThemeFrame0").get_sprite(), normal);
    EXPECT_EQ(Settings().get_FontSize(), 36);
}

// Follows size and download choices through the settings, the sprites and the file. The two
// download buttons show one switch, so when one takes the on sprite the other takes the off
// sprite.
TEST_F(NovelSettingPanelTest, SizeAndDownloadChoicesSaveAndAnnounceTheirKind)
{
    OrvaneEngine::Sprite* off = MakeSprite();
    OrvaneEngine::Sprite* on = MakeSprite();
    Panel().offSprite = ScriptRef<MonoObject>(off);
    Panel().onSprite = ScriptRef<MonoObject>(on);
    Panel().BtnFontSizeClick(1);
    EXPECT_EQ(Settings().get_FontSize(), 36);
    Panel().BtnDownloadAlway();
    EXPECT_FALSE(Settings().get_DownLoadWifiOnly());
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("WifiOnly").get_sprite(), off);
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("Always").get_sprite(), on);
    Panel().BtnWifiOnlyClick();
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("WifiOnly").get_sprite(), on);
    // Only indices 0 and 1 exist here. The size stays 36, yet the click still announces, which is
    // the last 3 in the list below.
    Panel().BtnFontSizeClick(7);
    EXPECT_EQ(Settings().get_FontSize(), 36) << "an index outside the sizes changes no size";
    // In order: size click, always, wifi only, size click out of range.
    EXPECT_EQ(announced, (std::vector<int>{3, 4, 4, 3}));
    NovelSettingMgr stored;
    ASSERT_TRUE(stored.LoadFromFile());
    EXPECT_EQ(stored.get_FontSize(), 36);
    EXPECT_TRUE(stored.get_DownLoadWifiOnly());
}

// The slider's value reaches the file through the close. Unlike the other choices it sends no
// announcement, so listeners are not told of it.
TEST_F(NovelSettingPanelTest, ClosingHidesThePanelAndSavesTheSlidersBrightness)
{
    Get<OrvaneEngine::UI::Slider>("Brightness").set_value(0.7f);
    Panel().BtnCloseClick();
    // The panel is hidden, not destroyed, so it can still be used and opened again.
    EXPECT_FALSE(PanelObject().get_activeSelf());
    EXPECT_FLOAT_EQ(Settings().get_BrightPercent(), 0.7f);
    NovelSettingMgr stored;
    ASSERT_TRUE(stored.LoadFromFile());
    EXPECT_FLOAT_EQ(stored.get_BrightPercent(), 0.7f);
    EXPECT_TRUE(announced.empty()) << "nothing announces the brightness";
}

// Starts from the third theme so that the reset has something to change. The defaults go into the
// settings in memory only: the file and the listeners hear nothing until a later choice or close.
TEST_F(NovelSettingPanelTest, TheDefaultsAreTheFirstThemeItsFontColourAndSize28Unsaved)
{
    Settings().set_ThemeColor(kThemes[2]);
    Settings().set_FontColor(kFonts[2]);
    Panel().SetDefaultValue();
    EXPECT_TRUE(Settings().get_ThemeColor() == kThemes[0]);
    EXPECT_TRUE(Settings().get_FontColor() == kFonts[0]);
    EXPECT_EQ(Settings().get_FontSize(), 28);
    EXPECT_FALSE(FileWritten());
    EXPECT_TRUE(announced.empty());
}

// Uses the fixture's own panel as the prefab, so the result has to be a copy: a different panel,
// active, and a direct child of the given parent.
TEST_F(NovelSettingPanelTest, AddDlgShowsThePanelFromItsPrefabUnderTheParentOrGivesNone)
{
    const OrvaneEngine::GameObjectRef prefab = PanelObject();
    // An inactive prefab makes the later check mean something, since AddDlg has to switch the copy
    // on itself.
    prefab.SetActive(false);
    std::vector<std::string> asked;
    AppLogic::SetDialogPrefabSourceForTests(
        [&](const std::string& path)
        {
            asked.push_back(path);
            // Answers the one expected path only. Any other gives an empty reference, so a wrong
            // path would end in a null panel.
            return path == GuiNovelSettingDlg::kPrefabPath ? prefab : OrvaneEngine::GameObjectRef();
        });
    const OrvaneEngine::TransformRef parent = Rect("Canvas");
    GuiNovelSettingDlg* panel = GuiNovelSettingDlg::AddDlg(parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel, &Panel());
    const OrvaneEngine::GameObjectRef shown = OrvaneEngine::MonoBehaviourRef(panel).get_gameObject();
    EXPECT_TRUE(shown.get_activeSelf());
    EXPECT_EQ(OrvaneEngine::TransformRef(shown.get_transform()).get_parent(), parent);
    EXPECT_EQ(asked, std::vector<std::string>{GuiNovelSettingDlg::kPrefabPath});

    // With no prefab to be had, AddDlg must return null rather than a half-made panel, so callers
    // have to check the result.
    AppLogic::SetDialogPrefabSourceForTests([](const std::string&) { return OrvaneEngine::GameObjectRef(); });
    CapturedLog log;
    EXPECT_EQ(GuiNovelSettingDlg::AddDlg(parent), nullptr);
}
// ---- The panel in pixels, on Mesa ----

class NovelSettingPixelTest : public NovelSettingTest
{
protected:
    // Draws with the real UI shader on a real context, where the other tests only read the colour
    // fields. The order matters: the device has to run before the shader is loaded, and the shader
    // must be in the canvas material before anything is drawn.
    void SetUp() override
    {
        NovelSettingTest::SetUp();
        // Skipping here leaves the test body out, but TearDown still runs, so it has to cope with
        // a device that did not start.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        // Makes the screen the same size as the surface that is read back, so the middle of the
        // canvas is the middle pixel.
        SetScreen(RealGfxDeviceGLES::kSize, RealGfxDeviceGLES::kSize);
        ContentShadersForTests::InitializeRegistries();
        std::string error;
        Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
        ASSERT_NE(shader, nullptr) << error;
        OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(shader);
        RegisterGUIKitClasses(GameScriptImage());
        GuiNovelSettingDlg::Register(GameScriptImage());
        // The page fills the screen; the theme choices lie outside it.
        Build("Canvas: Canvas\n  Panel: size=64x64\n    Background: CanvasRenderer Image size=64x64\n"
              "    Theme0: Image size=4x4\n    Theme1: Image size=4x4\n");
        for (const char* theme : {"Theme0", "Theme1"})
            Rect(theme).set_anchoredPosition(OrvaneEngine::Vector2(-300, -300));
        Get<OrvaneEngine::UI::Image>("Theme0").set_color({0.8f, 0.1f, 0.1f, 1});
        Get<OrvaneEngine::UI::Image>("Theme1").set_color({0.2f, 0.6f, 0.4f, 1});
        Attach(Object("Panel"), mono_orvane_class_for_cpp_type(typeid(GuiNovelSettingDlg)));
    }
    // The scene goes first, then the shaders it used, and the device last, because shaders are
    // released through it.
    void TearDown() override
    {
        NovelSettingTest::TearDown();
        Shader::ResetForTests();
        gpu.Stop();
    }
    // Runs a frame so that pending changes reach the canvas, clears to opaque black, draws the
    // overlays and returns the middle pixel. Black is none of the expected colours, so a page that
    // was not drawn cannot pass.
    RealGfxDeviceGLES::Pixel Centre()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, RealGfxDeviceGLES::kSize, RealGfxDeviceGLES::kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.Read();
        // Pixels lie row by row: middle row times width plus middle column. A side of 64 would
        // give 32 * 64 + 32 = 2080.
        return pixels[size_t(RealGfxDeviceGLES::kSize / 2) * RealGfxDeviceGLES::kSize + RealGfxDeviceGLES::kSize / 2];
    }
    // Allows one step per colour channel, because a value such as 0.1 * 255 = 25.5 may be rounded
    // either way. Alpha must be exactly 255.
    static bool Near(const RealGfxDeviceGLES::Pixel& pixel, int r, int g, int b)
    {
        return std::abs(pixel[0] - r) <= 1 && std::abs(pixel[1] - g) <= 1 && std::abs(pixel[2] - b) <= 1 &&
               pixel[3] == 255;
    }
    static std::string Describe(const RealGfxDeviceGLES::Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }
    RealGfxDeviceGLES gpu;
};

// Checks the page at three moments: on the default theme, after a click, and after reopening with
// a stored colour. Expected bytes are the theme's channels times 255, so 0.2, 0.6, 0.4 gives 51,
// 153, 102.
TEST_F(NovelSettingPixelTest, ThePageIsDrawnInTheChosenThemeAndInTheStoredOneWhenOpened)
{
    RealGfxDeviceGLES::Pixel centre = Centre();
    EXPECT_TRUE(Near(centre, 0, 0, 255)) << "the page starts in the default theme, blue: " << Describe(centre);
    Get<GuiNovelSettingDlg>("Panel").BtnThemeColorClick(1);
    centre = Centre();
    EXPECT_TRUE(Near(centre, 51, 153, 102)) << Describe(centre);
    // Another run stored the first theme: opening the panel shows it.
    Settings().set_ThemeColor({0.8f, 0.1f, 0.1f, 1});
    const OrvaneEngine::GameObjectRef panel =
        OrvaneEngine::MonoBehaviourRef(&Get<GuiNovelSettingDlg>("Panel")).get_gameObject();
    // Setting the colour directly announces nothing, so the page takes it up only when the panel
    // is opened again.
    panel.SetActive(false);
    panel.SetActive(true);
    centre = Centre();
    EXPECT_TRUE(Near(centre, 204, 26, 26)) << Describe(centre);
}
} // namespace
