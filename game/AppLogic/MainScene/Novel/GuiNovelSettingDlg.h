// The novel reader's settings panel, placed under the reader dialog: page colour themes, font
// sizes, the download mode and the brightness slider. Each choice made here is saved at once
// and announced as event 91; while the panel shows the current values (isInitialising) the
// choices change values and frames but neither save nor announce.
//
// Parts are found by name below the panel: "Background", "Theme<i>" (its colour is the theme),
// "ThemeFrame<i>", "Size<i>", "SizeFrame<i>", "WifiOnly", "Always", "Caption<i>", "Brightness".
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "scripting-api/Color.h"
#include "scripting-api/TransformRef.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Sprite;
}

namespace AppLogic::MainScene::Novel
{
class GuiNovelSettingDlg : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "group/gui/novel/GuiNovelSettingDlg.prefab";

    // The panel from its prefab under parent, shown; null when the prefab does not load.
    static GuiNovelSettingDlg* AddDlg(const OrvaneEngine::TransformRef& parent);
    void Awake();
    void Start();
    void OnEnable();
    void OnDestroy();

    void InitCtrl();
    void SetDefaultValue();
    void BtnCloseClick();
    void BtnThemeColorClick(int index);
    void BtnFontSizeClick(int index);
    void BtnWifiOnlyClick();
    void BtnDownloadAlway();
    void SetWifiBtn();
    void SettingChange(AppLogic::Novel::SettingType type);

    // ---- Fields (parts are bound by name in Awake) ----
    std::vector<ScriptRef<MonoObject>> themeButtons;
    std::vector<OrvaneEngine::Color> themeFontColors{
        {0.0f, 0.0f, 0.0f, 1.0f}, {0.23f, 0.18f, 0.1f, 1.0f}, {0.1f, 0.2f, 0.1f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}};
    std::vector<int> fontSizes{24, 28, 32, 36};
    std::vector<ScriptRef<MonoObject>> themeFrames;
    std::vector<ScriptRef<MonoObject>> sizeFrames;
    std::vector<ScriptRef<MonoObject>> sizeButtons;
    ScriptRef<MonoObject> normalThemeSprite, selectedThemeSprite, normalSizeSprite, selectedSizeSprite;
    ScriptRef<MonoObject> wifiOnlyButton, alwaysButton;
    ScriptRef<MonoObject> offSprite, onSprite;
    ScriptRef<MonoObject> brightnessSlider;
    ScriptRef<MonoObject> background;
    std::vector<ScriptRef<MonoObject>> captions;
    int defaultFontSize = 28;
    bool isInitialising = false;

    static MonoClass* Register(MonoImage* image);

private:
    static AppLogic::Novel::NovelSettingMgr& Settings();
    void BindParts();
    void SaveAndAnnounce(AppLogic::Novel::SettingType type);
    static void ShowFrames(const std::vector<ScriptRef<MonoObject>>& frames, int selected,
                           const ScriptRef<MonoObject>& normal, const ScriptRef<MonoObject>& chosen);
};
} // namespace AppLogic::MainScene::Novel
