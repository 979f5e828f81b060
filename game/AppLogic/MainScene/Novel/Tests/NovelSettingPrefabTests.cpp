// The settings panel of the default release, loaded as the reader loads it: its behaviour finds
// every part, its buttons call their choices with their own index, and its slider sets the
// screen's brightness as it moves and leaves it in the settings when the panel closes.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Slider.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
using AppLogic::MainScene::Novel::GuiNovelSettingDlg;
using AppLogic::Novel::NovelSettingMgr;

// Runs the whole road on real content: classes registered, release installed, panel opened, parts
// counted, buttons pressed through their own click events, slider moved, panel closed, file read
// back. Presses go through the prefab's wiring rather than the panel's methods, so a button wired
// to the wrong index fails here.
TEST_F(ResManagerTest, TheNovelSettingPanelOfTheReleaseFindsItsPartsAndItsButtonsChooseByIndex)
{
    RegisterGUIKitClasses(GameScriptImage());
    GuiNovelSettingDlg::Register(GameScriptImage());
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
    MessageHelper::ResetForTests();
    // Drops settings kept from an earlier test, so the panel opens on a fresh instance.
    Singleton<NovelSettingMgr>::Release();
    std::vector<float> brightness;
    PlatFormFunc::Natives natives;
    natives.getBrightness = [] { return 0.4f; };
    // The lambda keeps a reference to the local vector, so these natives must be replaced before
    // the test returns.
    natives.setBrightness = [&brightness](float level) { brightness.push_back(level); };
    PlatFormFunc::SetNatives(natives);
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    const OrvaneEngine::GameObjectRef reader = OrvaneEngine::GameObjectRef::New("Reader");
    GuiNovelSettingDlg* panel = GuiNovelSettingDlg::AddDlg(OrvaneEngine::TransformRef(reader.get_transform()));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->themeButtons.size(), 4u);
    EXPECT_EQ(panel->themeFrames.size(), 4u);
    EXPECT_EQ(panel->sizeButtons.size(), 4u);
    EXPECT_EQ(panel->captions.size(), 4u);
    EXPECT_TRUE(panel->brightnessSlider);
    EXPECT_TRUE(panel->background);
    EXPECT_TRUE(panel->wifiOnlyButton);
    EXPECT_TRUE(panel->alwaysButton);

    const OrvaneEngine::TransformRef root(OrvaneEngine::MonoBehaviourRef(panel).get_transform());
    // An ASSERT inside the lambda returns from the lambda only. After a failed press the test goes
    // on, and the checks that follow fail as well.
    const auto press = [&root](const char* part)
    {
        const OrvaneEngine::TransformRef found = root.Find(part);
        ASSERT_TRUE(found) << part;
        auto* button = found.get_gameObject().GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
        ASSERT_NE(button, nullptr) << part;
        button->get_onClick()->Invoke();
    };
    // The panel and the test share this one instance. The reference holds until the singleton is
    // released at the end, after the panel is destroyed.
    NovelSettingMgr& settings = *Singleton<NovelSettingMgr>::Get();
    press("Background/Theme2");
    // The expected colour is read from the prefab's own theme image, so restyling the release does
    // not break the test.
    const auto* theme =
        root.Find("Background/Theme2").get_gameObject().GetComponent<OrvaneEngine::UI::Image>().GetWrapper();
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(settings.get_ThemeColor() == theme->get_color());
    EXPECT_TRUE(settings.get_FontColor() == panel->themeFontColors[2]);
    press("Background/Size3");
    EXPECT_EQ(settings.get_FontSize(), panel->fontSizes[3]);
    press("Background/Always");
    EXPECT_FALSE(settings.get_DownLoadWifiOnly());
    auto* slider =
        root.Find("Background/Brightness").get_gameObject().GetComponent<OrvaneEngine::UI::Slider>().GetWrapper();
    ASSERT_NE(slider, nullptr);
    // Forgets levels set while the panel was opening, so that exactly one entry, 0.8, must come
    // from the slider's move.
    brightness.clear();
    slider->set_value(0.8f);
    EXPECT_EQ(brightness, std::vector<float>{0.8f}) << "the screen follows the slider at once";
    panel->BtnCloseClick();
    // A second manager knows only what is in the file, so these checks prove that the choices and
    // the brightness were written, not just held in memory.
    NovelSettingMgr stored;
    ASSERT_TRUE(stored.LoadFromFile());
    EXPECT_EQ(stored.get_FontSize(), panel->fontSizes[3]);
    EXPECT_FLOAT_EQ(stored.get_BrightPercent(), 0.8f);
    PlatFormFunc::SetNatives({});
    OrvaneEngine::ObjectRefBase::DestroyImmediate(reader);
    Singleton<NovelSettingMgr>::Release();
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("");
}
} // namespace
} // namespace ResManagerTesting
