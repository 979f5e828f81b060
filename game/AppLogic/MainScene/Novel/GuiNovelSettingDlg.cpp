#include "game/AppLogic/MainScene/Novel/GuiNovelSettingDlg.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"

#include <string>

namespace AppLogic::MainScene::Novel
{
using AppLogic::Novel::NovelSettingMgr;
using AppLogic::Novel::SettingType;
using OrvaneEngine::TransformRef;
using VqGUI::GUICtrl::LivePart;

namespace
{
// The panel is shallow; a deeper walk means a malformed hierarchy.
constexpr int kPartDepth = 16;
// Choices of one kind the panel looks for.
constexpr int kMaxChoices = 16;

TransformRef FindBelow(const TransformRef& parent, const std::string& name, int depth)
{
    if (!parent || depth > kPartDepth)
        return TransformRef();
    const int count = parent.get_childCount();
    for (int i = 0; i < count; ++i)
        if (parent.GetChild(i).get_gameObject().get_name() == name)
            return parent.GetChild(i);
    for (int i = 0; i < count; ++i)
        if (const TransformRef found = FindBelow(parent.GetChild(i), name, depth + 1))
            return found;
    return TransformRef();
}

template<class T>
ScriptRef<MonoObject> ComponentOf(const TransformRef& part)
{
    if (!part)
        return ScriptRef<MonoObject>();
    return ScriptRef<MonoObject>(part.get_gameObject().GetComponent<T>().GetWrapper());
}

// Every text on the part and below it.
void CollectTexts(const TransformRef& part, int depth, std::vector<OrvaneEngine::UI::Text*>& texts)
{
    if (!part || depth > kPartDepth)
        return;
    if (auto* text = part.get_gameObject().GetComponent<OrvaneEngine::UI::Text>().GetWrapper())
        texts.push_back(text);
    for (int i = 0; i < part.get_childCount(); ++i)
        CollectTexts(part.GetChild(i), depth + 1, texts);
}

TransformRef TransformOf(const ScriptRef<MonoObject>& part)
{
    const OrvaneEngine::GameObjectRef object = VqGUI::GUICtrl::PartObject(part);
    return object ? TransformRef(object.get_transform()) : TransformRef();
}

OrvaneEngine::Sprite* SpriteOf(const ScriptRef<MonoObject>& sprite)
{
    return dynamic_cast<OrvaneEngine::Sprite*>(sprite.Get());
}
} // namespace

NovelSettingMgr& GuiNovelSettingDlg::Settings()
{
    return *Singleton<NovelSettingMgr>::Get();
}

GuiNovelSettingDlg* GuiNovelSettingDlg::AddDlg(const TransformRef& parent)
{
    const OrvaneEngine::GameObjectRef panel = InstantiateDialogPrefab(kPrefabPath, parent, "GuiNovelSettingDlg");
    if (!panel)
        return nullptr;
    panel.SetActive(true);
    return panel.GetComponent<GuiNovelSettingDlg>().GetWrapper();
}

void GuiNovelSettingDlg::BindParts()
{
    const TransformRef root(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    const auto part = [&root](const std::string& name) { return FindBelow(root, name, 0); };
    if (themeButtons.empty())
        for (int i = 0; i < kMaxChoices; ++i)
        {
            const TransformRef theme = part("Theme" + std::to_string(i));
            if (!theme)
                break;
            themeButtons.push_back(ComponentOf<OrvaneEngine::UI::Image>(theme));
            themeFrames.push_back(ComponentOf<OrvaneEngine::UI::Image>(part("ThemeFrame" + std::to_string(i))));
        }
    if (sizeButtons.empty())
        for (int i = 0; i < kMaxChoices; ++i)
        {
            const TransformRef size = part("Size" + std::to_string(i));
            if (!size)
                break;
            sizeButtons.push_back(ComponentOf<OrvaneEngine::UI::Image>(size));
            sizeFrames.push_back(ComponentOf<OrvaneEngine::UI::Image>(part("SizeFrame" + std::to_string(i))));
        }
    if (captions.empty())
        for (int i = 0; i < kMaxChoices; ++i)
        {
            const TransformRef caption = part("Caption" + std::to_string(i));
            if (!caption)
                break;
            captions.push_back(ComponentOf<OrvaneEngine::UI::Text>(caption));
        }
    if (!wifiOnlyButton)
        wifiOnlyButton = ComponentOf<OrvaneEngine::UI::Image>(part("WifiOnly"));
    if (!alwaysButton)
        alwaysButton = ComponentOf<OrvaneEngine::UI::Image>(part("Always"));
    if (!background)
        background = ComponentOf<OrvaneEngine::UI::Image>(part("Background"));
    if (!brightnessSlider)
    {
        const TransformRef bar = part("Brightness");
        brightnessSlider = ComponentOf<VqGUI::GUICtrl::BrightnessSlider>(bar);
        auto* slider = LivePart<VqGUI::GUICtrl::BrightnessSlider>(brightnessSlider);
        if (slider != nullptr)
            slider->SetSlider(LivePart<OrvaneEngine::UI::Slider>(ComponentOf<OrvaneEngine::UI::Slider>(bar)));
    }
}

void GuiNovelSettingDlg::Awake()
{
    BindParts();
    MessageHelper::AddListener(MessageName::NovelSettingChanged,
                               MessageHandler<SettingType>::Bind<&GuiNovelSettingDlg::SettingChange>(this));
}

void GuiNovelSettingDlg::OnDestroy()
{
    MessageHelper::RemoveListener(MessageName::NovelSettingChanged,
                                  MessageHandler<SettingType>::Bind<&GuiNovelSettingDlg::SettingChange>(this));
    // The slider's change event holds its brightness control, which this panel made hold the
    // slider: the pair would keep each other alive after the panel is gone.
    if (auto* control = dynamic_cast<VqGUI::GUICtrl::BrightnessSlider*>(brightnessSlider.Get()))
        control->SetSlider(nullptr);
    brightnessSlider = ScriptRef<MonoObject>();
}

void GuiNovelSettingDlg::Start()
{
    InitCtrl();
}

void GuiNovelSettingDlg::OnEnable()
{
    InitCtrl();
    SettingChange(SettingType::All);
}

void GuiNovelSettingDlg::InitCtrl()
{
    isInitialising = true;
    const NovelSettingMgr& settings = Settings();
    for (size_t i = 0; i < themeButtons.size(); ++i)
    {
        const auto* image = LivePart<OrvaneEngine::UI::Image>(themeButtons[i]);
        if (image != nullptr && image->get_color() == settings.get_ThemeColor())
        {
            BtnThemeColorClick(static_cast<int>(i));
            break;
        }
    }
    for (size_t i = 0; i < fontSizes.size(); ++i)
        if (fontSizes[i] == settings.get_FontSize())
        {
            BtnFontSizeClick(static_cast<int>(i));
            break;
        }
    SetWifiBtn();
    isInitialising = false;
}

void GuiNovelSettingDlg::SaveAndAnnounce(SettingType type)
{
    if (isInitialising)
        return;
    Settings().SaveToFile();
    MessageHelper::Broadcast<SettingType>(MessageName::NovelSettingChanged, type);
}

void GuiNovelSettingDlg::ShowFrames(const std::vector<ScriptRef<MonoObject>>& frames, int selected,
                                    const ScriptRef<MonoObject>& normal, const ScriptRef<MonoObject>& chosen)
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (auto* frame = LivePart<OrvaneEngine::UI::Image>(frames[i]))
            frame->set_sprite(SpriteOf(static_cast<int>(i) == selected ? chosen : normal));
}

void GuiNovelSettingDlg::BtnThemeColorClick(int index)
{
    NovelSettingMgr& settings = Settings();
    if (index >= 0 && index < static_cast<int>(themeButtons.size()))
        if (const auto* image = LivePart<OrvaneEngine::UI::Image>(themeButtons[index]))
            settings.set_ThemeColor(image->get_color());
    if (index >= 0 && index < static_cast<int>(themeFontColors.size()))
        settings.set_FontColor(themeFontColors[index]);
    ShowFrames(themeFrames, index, normalThemeSprite, selectedThemeSprite);
    SaveAndAnnounce(SettingType::ThemeAndFontColor);
}

void GuiNovelSettingDlg::BtnFontSizeClick(int index)
{
    if (index >= 0 && index < static_cast<int>(fontSizes.size()))
        Settings().set_FontSize(fontSizes[index]);
    ShowFrames(sizeFrames, index, normalSizeSprite, selectedSizeSprite);
    SaveAndAnnounce(SettingType::FontSize);
}

void GuiNovelSettingDlg::BtnWifiOnlyClick()
{
    Settings().set_DownLoadWifiOnly(true);
    SetWifiBtn();
    SaveAndAnnounce(SettingType::DownloadMode);
}

void GuiNovelSettingDlg::BtnDownloadAlway()
{
    Settings().set_DownLoadWifiOnly(false);
    SetWifiBtn();
    SaveAndAnnounce(SettingType::DownloadMode);
}

void GuiNovelSettingDlg::SetWifiBtn()
{
    OrvaneEngine::Sprite* off = SpriteOf(offSprite);
    OrvaneEngine::Sprite* on = SpriteOf(onSprite);
    if (off == nullptr || on == nullptr)
        return;
    const bool wifiOnly = Settings().get_DownLoadWifiOnly();
    if (auto* button = LivePart<OrvaneEngine::UI::Image>(wifiOnlyButton))
        button->set_sprite(wifiOnly ? on : off);
    if (auto* button = LivePart<OrvaneEngine::UI::Image>(alwaysButton))
        button->set_sprite(wifiOnly ? off : on);
}

void GuiNovelSettingDlg::BtnCloseClick()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
    NovelSettingMgr& settings = Settings();
    if (const auto* slider = LivePart<VqGUI::GUICtrl::BrightnessSlider>(brightnessSlider))
        settings.set_BrightPercent(slider->GetSliderValue());
    settings.SaveToFile();
}

void GuiNovelSettingDlg::SetDefaultValue()
{
    NovelSettingMgr& settings = Settings();
    settings.set_FontSize(defaultFontSize);
    if (!themeButtons.empty())
        if (const auto* image = LivePart<OrvaneEngine::UI::Image>(themeButtons.front()))
            settings.set_ThemeColor(image->get_color());
    if (!themeFontColors.empty())
        settings.set_FontColor(themeFontColors.front());
}

void GuiNovelSettingDlg::SettingChange(SettingType type)
{
    if (type != SettingType::All && type != SettingType::ThemeAndFontColor)
        return;
    const NovelSettingMgr& settings = Settings();
    if (auto* image = LivePart<OrvaneEngine::UI::Image>(background))
    {
        const OrvaneEngine::Color& theme = settings.get_ThemeColor();
        image->set_color(OrvaneEngine::Color(theme.r, theme.g, theme.b, image->get_color().a));
    }
    std::vector<OrvaneEngine::UI::Text*> texts;
    for (const ScriptRef<MonoObject>& caption : captions)
        if (auto* text = LivePart<OrvaneEngine::UI::Text>(caption))
            texts.push_back(text);
    for (const ScriptRef<MonoObject>& size : sizeButtons)
        CollectTexts(TransformOf(size), 0, texts);
    CollectTexts(TransformOf(wifiOnlyButton), 0, texts);
    CollectTexts(TransformOf(alwaysButton), 0, texts);
    for (OrvaneEngine::UI::Text* text : texts)
        text->set_color(settings.get_FontColor());
}

MonoClass* GuiNovelSettingDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GuiNovelSettingDlg")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiNovelSettingDlg>()
        .Method<&GuiNovelSettingDlg::Awake>("Awake")
        .Method<&GuiNovelSettingDlg::Start>("Start")
        .Method<&GuiNovelSettingDlg::OnEnable>("OnEnable")
        .Method<&GuiNovelSettingDlg::OnDestroy>("OnDestroy")
        .Method<&GuiNovelSettingDlg::BtnCloseClick>("BtnCloseClick")
        .Method<&GuiNovelSettingDlg::BtnThemeColorClick>("BtnThemeColorClick")
        .Method<&GuiNovelSettingDlg::BtnFontSizeClick>("BtnFontSizeClick")
        .Method<&GuiNovelSettingDlg::BtnWifiOnlyClick>("BtnWifiOnlyClick")
        .Method<&GuiNovelSettingDlg::BtnDownloadAlway>("BtnDownloadAlway");
}
} // namespace AppLogic::MainScene::Novel
