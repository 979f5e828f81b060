#include "scripting-api/GUIBuiltinSkin.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogErrorCount.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/SliderHandler.h"
#include "scripting-api/TextEditor.h"
#include "scripting-api/UserAuthorizationDialog.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
namespace
{
ScriptRef<GUISkin> s_GameSkin;
GameSkinTextureSource s_TextureSource;

} // namespace

::Texture2D* FindBuiltinGUITexture(const char* name)
{
    if (s_TextureSource)
        return s_TextureSource(name);
    if (!BuiltinResourceManager::AreResourcesInitialized())
        return nullptr;
    const int id = GetBuiltinResourceManager().GetResourceInstanceID(kClassTexture2D, name);
    return id != 0 ? dynamic_object_cast<::Texture2D>(static_cast<::Object*>(PPtr<::Object>::FromInstanceID(id)))
                   : nullptr;
}

namespace
{

void SetBackground(::GUIStyleState& state, const char* textureName)
{
    if (textureName == nullptr)
        return;
    ::Texture2D* texture = FindBuiltinGUITexture(textureName);
    state.m_Background = PPtr<::Object>::FromInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

// The eight states' textures (null: none) and text colours of one style.
struct StyleLook
{
    const char* backgrounds[8];
    ColorRGBAf text;
    ColorRGBAf onText;
};

void Look(GUIStyle& style, const StyleLook& look, ::RectOffset border, ::RectOffset margin, ::RectOffset padding,
          int alignment)
{
    ::GUIStyle& native = style.m_Native;
    ::GUIStyleState* states[8] = {&native.m_Normal,   &native.m_Hover,   &native.m_Active,   &native.m_Focused,
                                  &native.m_OnNormal, &native.m_OnHover, &native.m_OnActive, &native.m_OnFocused};
    for (int i = 0; i < 8; ++i)
    {
        SetBackground(*states[i], look.backgrounds[i]);
        states[i]->m_TextColor = i < 4 ? look.text : look.onText;
    }
    native.m_Border = border;
    native.m_Margin = margin;
    native.m_Padding = padding;
    native.m_Alignment = alignment;
}

constexpr int kUpperLeft = 0, kUpperCenter = 1, kMiddleLeft = 3, kMiddleCenter = 4;
const ColorRGBAf kLightText(0.88f, 0.90f, 0.94f, 1.0f);
const ColorRGBAf kBrightText(1.0f, 1.0f, 1.0f, 1.0f);

ScriptRef<GUIStyle> MakeStyle(const StyleLook& look, ::RectOffset border, ::RectOffset margin, ::RectOffset padding,
                              int alignment)
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    Look(*style, look, border, margin, padding, alignment);
    return style;
}

ScriptRef<GUISkin> BuildGameSkin()
{
    ScriptRef<GUISkin> skin(new GUISkin());
    skin->set_name("GameSkin");
    const ::RectOffset two{2, 2, 2, 2}, four{4, 4, 4, 4}, none{0, 0, 0, 0};
    const char* button[8] = {
        "GameSkin/button.png",    "GameSkin/button hover.png",    "GameSkin/button active.png", nullptr,
        "GameSkin/button on.png", "GameSkin/button on hover.png", "GameSkin/button on.png",     nullptr};
    const char* toggle[8] = {
        "GameSkin/toggle.png",    "GameSkin/toggle hover.png",    "GameSkin/toggle active.png",    nullptr,
        "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png", nullptr};
    const char* field[8] = {"GameSkin/textfield.png",
                            "GameSkin/textfield hover.png",
                            nullptr,
                            "GameSkin/textfield on.png",
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
    const auto only = [](const char* normal)
    {
        StyleLook look{
            {normal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, kLightText, kBrightText};
        return look;
    };
    skin->set_box(MakeStyle(only("GameSkin/box.png"), two, four, four, kUpperCenter).Get());
    skin->set_button(
        MakeStyle(StyleLook{{button[0], button[1], button[2], button[3], button[4], button[5], button[6], button[7]},
                            kLightText,
                            kBrightText},
                  two, four, ::RectOffset{6, 6, 3, 3}, kMiddleCenter)
            .Get());
    skin->set_toggle(
        MakeStyle(StyleLook{{toggle[0], toggle[1], toggle[2], toggle[3], toggle[4], toggle[5], toggle[6], toggle[7]},
                            kLightText,
                            kBrightText},
                  two, four, ::RectOffset{6, 6, 3, 3}, kMiddleLeft)
            .Get());
    ScriptRef<GUIStyle> label = MakeStyle(only(nullptr), none, four, ::RectOffset{2, 2, 3, 3}, kUpperLeft);
    label->set_wordWrap(true);
    skin->set_label(label.Get());
    const StyleLook fieldLook{
        {field[0], field[1], field[2], field[3], field[4], field[5], field[6], field[7]}, kLightText, kBrightText};
    skin->set_textField(MakeStyle(fieldLook, two, four, ::RectOffset{3, 3, 3, 3}, kUpperLeft).Get());
    ScriptRef<GUIStyle> area = MakeStyle(fieldLook, two, four, ::RectOffset{3, 3, 3, 3}, kUpperLeft);
    area->set_wordWrap(true);
    skin->set_textArea(area.Get());
    StyleLook window = only("GameSkin/window.png");
    window.backgrounds[4] = "GameSkin/window on.png";
    // Borders stay inside the 12-texel texture. The top padding is the title bar's room: the
    // window's controls are laid out below it, so the title's line is lifted by the whole
    // padding, to the window's top edge, and its ink (descenders too) stays in the bar instead
    // of sharing the first control's row.
    ScriptRef<GUIStyle> windowStyle = MakeStyle(window, four, none, ::RectOffset{6, 6, 18, 6}, kUpperCenter);
    windowStyle->set_contentOffset(Vector2(0, -18));
    skin->set_window(windowStyle.Get());
    // Bars and thumbs have a fixed thickness: a scroll view reserves a bar's width from it, so a
    // bar without one would take no room and never show.
    const struct
    {
        GUISkin::BuiltinStyle which;
        const char* normal;
        const char* hover;
        const char* active;
        float fixedWidth;
        float fixedHeight;
    } bars[] = {
        {GUISkin::kHorizontalSlider, "GameSkin/horizontalslider.png", nullptr, nullptr, 0, 12},
        {GUISkin::kHorizontalSliderThumb, "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png",
         "GameSkin/slider thumb active.png", 10, 12},
        {GUISkin::kVerticalSlider, "GameSkin/verticalslider.png", nullptr, nullptr, 12, 0},
        {GUISkin::kVerticalSliderThumb, "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png",
         "GameSkin/slider thumb active.png", 12, 10},
        {GUISkin::kHorizontalScrollbar, "GameSkin/horizontal scrollbar.png", nullptr, nullptr, 0, 15},
        {GUISkin::kHorizontalScrollbarThumb, "GameSkin/horizontal scrollbar thumb.png", nullptr, nullptr, 0, 15},
        {GUISkin::kVerticalScrollbar, "GameSkin/vertical scrollbar.png", nullptr, nullptr, 15, 0},
        {GUISkin::kVerticalScrollbarThumb, "GameSkin/vertical scrollbar thumb.png", nullptr, nullptr, 15, 0},
    };
    for (const auto& bar : bars)
    {
        StyleLook look = only(bar.normal);
        look.backgrounds[1] = bar.hover;
        look.backgrounds[2] = bar.active;
        // A scroll view gives its content the view less the bar's width plus its margin, so bars
        // keep no margin and never overlap what they scroll.
        const bool scrollbar = bar.which >= GUISkin::kHorizontalScrollbar;
        ScriptRef<GUIStyle> style = MakeStyle(look, two, scrollbar ? none : four, two, kUpperLeft);
        style->set_fixedWidth(bar.fixedWidth);
        style->set_fixedHeight(bar.fixedHeight);
        skin->SetBuiltin(bar.which, style.Get());
    }
    skin->set_customStyles(std::vector<ScriptRef<GUIStyle>>());
    return skin;
}

// The skin stored in the built-in resources, read through the script-field transfer when the
// resources load it (on this thread); null, with an error, when it is missing or damaged: a
// style not read, or an error while reading. The reader reports what it refuses (a count past
// the data, a cut object) and reads zeros from there on, so a skin read with errors is damaged.
ScriptRef<GUISkin> StoredGameSkin()
{
    const unsigned errorsBefore = ErrorEntriesLoggedOnThisThread();
    // The skin's script first: the loader gives a stored scriptable object its script instance
    // as it makes it only when the script is loaded already.
    GetBuiltinResourceManager().GetResource(kClassMonoScript, kGameSkinScriptResourceName);
    ::Object* resource = GetBuiltinResourceManager().GetResource(kClassMonoBehaviour, kGameSkinResourceName);
    const bool readWithErrors = ErrorEntriesLoggedOnThisThread() != errorsBefore;
    auto* behaviour = dynamic_object_cast<::MonoBehaviour>(resource);
    auto* skin = behaviour != nullptr ? dynamic_cast<GUISkin*>(behaviour->GetInstance()) : nullptr;
    if (skin == nullptr)
    {
        ErrorString("GUISkin: the built-in skin is missing from the built-in resources or is not a skin; the skin "
                    "made in code is used instead.");
        return nullptr;
    }
    if (!skin->HasEveryPart() || readWithErrors)
    {
        ErrorString("GUISkin: the built-in skin's stored values are damaged (a style, the custom styles or the "
                    "settings could not be read); the skin made in code is used instead.");
        return nullptr;
    }
    skin->set_name(behaviour->GetName());
    return ScriptRef<GUISkin>(skin);
}

ScriptingObjectPtr ProvideBuiltinSkin(int index)
{
    return index == 0 ? GetBuiltinGameSkin() : nullptr;
}
} // namespace

GUISkin* GetBuiltinGameSkin()
{
    // Tools and tests that run without the built-in resources (or give the textures
    // themselves) use the skin made in code.
    if (s_GameSkin == nullptr && !s_TextureSource && BuiltinResourceManager::AreResourcesInitialized())
        s_GameSkin = StoredGameSkin();
    if (s_GameSkin == nullptr)
        s_GameSkin = BuildGameSkin();
    return s_GameSkin.Get();
}

ScriptRef<GUISkin> BuildGameSkinInCode()
{
    return BuildGameSkin();
}

void SetGameSkinTextureSourceForTests(GameSkinTextureSource source)
{
    s_TextureSource = std::move(source);
    s_GameSkin = nullptr;
}

void ResetBuiltinGameSkinForTests()
{
    s_GameSkin = nullptr;
    s_TextureSource = nullptr;
}

void RegisterIMGUIScriptClasses()
{
    Event::Register();
    GUIUtility::Register();
    GUIClip::Register();
    GUIContent::Register();
    GUIStyleState::Register();
    GUIStyle::Register();
    GUISkin::Register();
    GUI::Register();
    SliderState::Register();
    TextEditor::Register();
    GUI::RegisterContainers();
    GUILayoutUtility::Register();
    // The access dialog's built-in script names this class; the authorization manager attaches it.
    UserAuthorizationDialog::Register(mono_orvane_register_image("OrvaneEngine.dll"));
    SetBuiltinSkinProvider(&ProvideBuiltinSkin);
}
} // namespace OrvaneEngine
