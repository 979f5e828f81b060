#include "scripting-api/GUISkin.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GUIStyle.h"

namespace OrvaneEngine
{
namespace
{
ScriptRef<GUISkin> s_CurrentGUISkin;
ScriptRef<GUIStyle> s_GUIErrorStyle;

constexpr const char* kBuiltinKeys[GUISkin::kBuiltinStyleCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};

// The order in which a cache build fills and stores the built-in styles.
constexpr GUISkin::BuiltinStyle kBuildOrder[GUISkin::kBuiltinStyleCount] = {
    GUISkin::kBox,
    GUISkin::kButton,
    GUISkin::kToggle,
    GUISkin::kLabel,
    GUISkin::kWindow,
    GUISkin::kTextField,
    GUISkin::kTextArea,
    GUISkin::kHorizontalSlider,
    GUISkin::kHorizontalSliderThumb,
    GUISkin::kVerticalSlider,
    GUISkin::kVerticalSliderThumb,
    GUISkin::kHorizontalScrollbar,
    GUISkin::kHorizontalScrollbarThumb,
    GUISkin::kHorizontalScrollbarLeftButton,
    GUISkin::kHorizontalScrollbarRightButton,
    GUISkin::kVerticalScrollbar,
    GUISkin::kVerticalScrollbarThumb,
    GUISkin::kVerticalScrollbarUpButton,
    GUISkin::kVerticalScrollbarDownButton,
    GUISkin::kScrollView,
};

const char* SkinEventTypeName()
{
    static const char* const kNames[] = {
        "mouse down", "mouse up",         "mouse move",      "mouse drag",   "key down",     "key up",
        "scroll",     "repaint",          "layout",          "drag updated", "drag perform", "ignore",
        "used",       "validate command", "execute command", "drag exited",  "context click"};
    const int type = GetGUIState().GetCurrentEvent().type;
    return type >= 0 && type < int(std::size(kNames)) ? kNames[type] : "unknown";
}
} // namespace

float GUISettings::get_cursorFlashSpeed() const
{
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : kPlatformCursorFlashSpeed;
}

GUISkin::GUISkin() : m_CustomStyles(std::vector<ScriptRef<GUIStyle>>(1)), m_Settings(new GUISettings()) {}

GUISkin::~GUISkin() = default;

const char* GUISkin::BuiltinKey(BuiltinStyle which)
{
    return which >= 0 && which < kBuiltinStyleCount ? kBuiltinKeys[which] : "";
}

void GUISkin::set_font(const Font& value)
{
    m_Font = value;
    if (s_CurrentGUISkin.Get() == this)
        GUIStyle::SetDefaultFont(value);
    Apply();
}

void GUISkin::SetBuiltin(BuiltinStyle which, GUIStyle* style)
{
    m_Styles[which] = ScriptRef<GUIStyle>(style);
    Apply();
}

void GUISkin::set_customStyles(std::optional<std::vector<ScriptRef<GUIStyle>>> value)
{
    m_CustomStyles = std::move(value);
    Apply();
}

void GUISkin::Apply()
{
    if (!m_CustomStyles.has_value())
        LogString("GUISkin: the custom styles are not set; only the built-in styles are used.");
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    for (BuiltinStyle which : kBuildOrder)
        if (m_Styles[which] == nullptr)
            m_Styles[which] = ScriptRef<GUIStyle>(new GUIStyle());
    m_Cache.emplace();
    for (BuiltinStyle which : kBuildOrder)
    {
        (*m_Cache)[kBuiltinKeys[which]] = m_Styles[which];
        m_Styles[which]->set_name(kBuiltinKeys[which]);
    }
    if (m_CustomStyles.has_value())
        for (const ScriptRef<GUIStyle>& style : *m_CustomStyles)
            if (style != nullptr)
                (*m_Cache)[style->get_name()] = style;
    GUIStyle& error = *get_error();
    error.set_stretchHeight(true);
    error.get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

GUIStyle* GUISkin::GetStyle(const std::string& styleName)
{
    if (GUIStyle* style = FindStyle(styleName))
        return style;
    WarningString(("GUISkin: no style \"" + styleName + "\" in skin \"" + m_Name + "\" (during a " +
                   SkinEventTypeName() + " event); the error style is drawn instead.")
                      .c_str());
    return get_error();
}

GUIStyle* GUISkin::FindStyle(const std::string& styleName)
{
    if (m_Destroyed)
    {
        ErrorString("GUISkin: the skin was destroyed; it has no styles to find.");
        return nullptr;
    }
    if (!m_Cache.has_value())
        BuildStyleCache();
    auto found = m_Cache->find(styleName);
    return found != m_Cache->end() ? found->second.Get() : nullptr;
}

void GUISkin::MakeCurrent()
{
    s_CurrentGUISkin = ScriptRef<GUISkin>(this);
    GUIStyle::SetDefaultFont(m_Font);
}

std::vector<ScriptRef<GUIStyle>> GUISkin::GetEnumerator()
{
    if (!m_Cache.has_value())
        BuildStyleCache();
    std::vector<ScriptRef<GUIStyle>> styles;
    styles.reserve(m_Cache->size());
    for (const auto& entry : *m_Cache)
        styles.push_back(entry.second);
    return styles;
}

GUISkin* GUISkin::get_current()
{
    return s_CurrentGUISkin.Get();
}

GUIStyle* GUISkin::get_error()
{
    if (s_GUIErrorStyle == nullptr)
        s_GUIErrorStyle = ScriptRef<GUIStyle>(new GUIStyle());
    return s_GUIErrorStyle.Get();
}

void GUISkin::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUISettings")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .Serializable()
        .CppType<GUISettings>();
    ManagedClassBuilder(image, "OrvaneEngine", "GUISkin")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<GUISkin>()
        .Method<&GUISkin::OnEnable>("OnEnable")
        .Method<&GUISkin::Apply>("Apply");
}

void GUISkin::ResetForTests()
{
    s_CurrentGUISkin = nullptr;
    s_GUIErrorStyle = nullptr;
}
} // namespace OrvaneEngine

#include "scripting-api/GUISkinStoredForm.h"

#include <cmath>

namespace OrvaneEngine
{
ScriptRef<GUISkin> MakeGUISkin(const GUISkinStoredForm& stored)
{
    ScriptRef<GUISkin> skin(new GUISkin());
    for (int i = 0; i < GUISkinStoredForm::kBuiltinStyles; ++i)
    {
        ScriptRef<GUIStyle> style(new GUIStyle());
        style->m_Native = stored.m_Styles[i];
        skin->m_Styles[size_t(i)] = style;
    }
    std::vector<ScriptRef<GUIStyle>> custom;
    custom.reserve(stored.m_CustomStyles.size());
    for (const ::GUIStyle& record : stored.m_CustomStyles)
    {
        ScriptRef<GUIStyle> style(new GUIStyle());
        style->m_Native = record;
        custom.push_back(style);
    }
    GUISettings& settings = *skin->m_Settings;
    settings.set_doubleClickSelectsWord(stored.m_DoubleClickSelectsWord);
    settings.set_tripleClickSelectsLine(stored.m_TripleClickSelectsLine);
    const auto color = [](const ColorRGBAf& c, const Color& fallback)
    {
        const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
        return finite ? Color(c.r, c.g, c.b, c.a) : fallback;
    };
    settings.set_cursorColor(color(stored.m_CursorColor, Color(1, 1, 1, 1)));
    settings.set_selectionColor(color(stored.m_SelectionColor, Color(0.5f, 0.5f, 1, 1)));
    settings.set_cursorFlashSpeed(std::isfinite(stored.m_CursorFlashSpeed) ? stored.m_CursorFlashSpeed : -1.0f);
    skin->set_customStyles(std::move(custom));
    return skin;
}
} // namespace OrvaneEngine
