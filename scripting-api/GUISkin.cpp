/*
 * Holds a skin's built-in and custom styles and finds them by name through a cache. The setters
 * for styles and font call Apply, which rebuilds the cache, and a lookup made before the first
 * build triggers one itself. A build creates missing built-in styles, gives every built-in its
 * fixed name and then adds the custom styles, which win over built-ins of the same name. One skin
 * at a time is current and supplies the default font, while all skins share one error style for
 * names that are not found. Registration exposes the stored fields to the script runtime.
 */
#include "scripting-api/GUISkin.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GUIStyle.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace OrvaneEngine
{
namespace
{
ScriptRef<GUISkin> s_CurrentGUISkin;
ScriptRef<GUIStyle> s_GUIErrorStyle;

// Indexed by BuiltinStyle, as are kBuiltinFieldNames and m_Styles, so all of them must keep the
// enumerator order. A swapped pair would store one style under another's name.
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

// The script fields of the built-in styles, in the skin's field order.
constexpr const char* kBuiltinFieldNames[GUISkin::kBuiltinStyleCount] = {
    "m_box",
    "m_button",
    "m_toggle",
    "m_label",
    "m_textField",
    "m_textArea",
    "m_window",
    "m_horizontalSlider",
    "m_horizontalSliderThumb",
    "m_verticalSlider",
    "m_verticalSliderThumb",
    "m_horizontalScrollbar",
    "m_horizontalScrollbarThumb",
    "m_horizontalScrollbarLeftButton",
    "m_horizontalScrollbarRightButton",
    "m_verticalScrollbar",
    "m_verticalScrollbarThumb",
    "m_verticalScrollbarUpButton",
    "m_verticalScrollbarDownButton",
    "m_scrollView",
};

// The built-in styles in the cache's key order: a build places each key after the last one, one
// comparison each, where a search from the root took about six.
const std::array<GUISkin::BuiltinStyle, GUISkin::kBuiltinStyleCount>& BuiltinKeyOrder()
{
    // Sorted once, on first use, and then shared by every cache build.
    static const std::array<GUISkin::BuiltinStyle, GUISkin::kBuiltinStyleCount> order = []
    {
        std::array<GUISkin::BuiltinStyle, GUISkin::kBuiltinStyleCount> sorted{};
        std::copy(std::begin(kBuildOrder), std::end(kBuildOrder), sorted.begin());
        // The cache's own comparison is used so that this order cannot drift from the map's. It
        // differs from kBuildOrder: "textarea" sorts before "textfield", though the text field is
        // built first.
        const GUISkin::StyleCache::key_compare before{};
        std::sort(sorted.begin(), sorted.end(), [&](GUISkin::BuiltinStyle a, GUISkin::BuiltinStyle b)
                  { return before(kBuiltinKeys[a], kBuiltinKeys[b]); });
        return sorted;
    }();
    return order;
}

constexpr int kStyleSlotSize = int(sizeof(MonoObject*));

MonoObject*& StyleSlot(MonoArray* array, uintptr_t index)
{
    // Gives the slot itself, not a copy, so it serves for reading and as the address for the write
    // barrier. Stores should go through the barrier, as set_customStyles does.
    return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, kStyleSlotSize, index));
}

const char* SkinEventTypeName()
{
    static const char* const kNames[] = {
        "mouse down", "mouse up",         "mouse move",      "mouse drag",   "key down",     "key up",
        "scroll",     "repaint",          "layout",          "drag updated", "drag perform", "ignore",
        "used",       "validate command", "execute command", "drag exited",  "context click"};
    const int type = GetGUIState().GetCurrentEvent().type;
    // The table is indexed by the raw event number, 0 to 16; anything outside it reads as
    // "unknown" instead of running past the end.
    return type >= 0 && type < int(std::size(kNames)) ? kNames[type] : "unknown";
}
} // namespace

float GUISettings::get_cursorFlashSpeed() const
{
    // A negative speed means "use the platform's default"; zero counts as a chosen value and is
    // returned as it is.
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : kPlatformCursorFlashSpeed;
}

GUISkin::GUISkin() : m_Settings(new GUISettings())
{
    // Starts with a list of one empty slot. Passing false skips Apply, so constructing a skin
    // neither builds the cache nor creates blank built-in styles, which would make HasEveryPart
    // answer false.
    set_customStyles(std::vector<ScriptRef<GUIStyle>>(1), false);
}

GUISkin::~GUISkin() = default;

const char* GUISkin::BuiltinKey(BuiltinStyle which)
{
    return which >= 0 && which < kBuiltinStyleCount ? kBuiltinKeys[which] : "";
}

void GUISkin::set_font(const Font& value)
{
    m_Font = value;
    // Only the current skin may change the shared default font; another skin's font takes effect
    // when MakeCurrent is called on it.
    if (s_CurrentGUISkin.Get() == this)
        GUIStyle::SetDefaultFont(value);
    Apply();
}

void GUISkin::SetBuiltin(BuiltinStyle which, GUIStyle* style)
{
    // The index is used directly, so it must be a real built-in style, below kBuiltinStyleCount. A
    // null style is accepted: Apply puts a new blank one in its place and records that in
    // m_MadeMissingStyle.
    m_Styles[which] = ScriptRef<GUIStyle>(style);
    Apply();
}

std::optional<std::vector<ScriptRef<GUIStyle>>> GUISkin::get_customStyles() const
{
    MonoArray* array = m_CustomStyles.Get();
    // No list at all is reported as nullopt, which is different from a list with no entries.
    if (array == nullptr)
        return std::nullopt;
    std::vector<ScriptRef<GUIStyle>> styles;
    styles.reserve(size_t(array->length));
    // Empty slots, and objects that are not styles, come back as null references, so positions
    // match the stored array. The vector is a copy, but its entries are the skin's own style
    // objects.
    for (uintptr_t i = 0; i < array->length; ++i)
        styles.emplace_back(dynamic_cast<GUIStyle*>(StyleSlot(array, i)));
    return styles;
}

void GUISkin::set_customStyles(std::optional<std::vector<ScriptRef<GUIStyle>>> value)
{
    set_customStyles(std::move(value), true);
}

void GUISkin::set_customStyles(std::optional<std::vector<ScriptRef<GUIStyle>>> value, bool apply)
{
    if (!value.has_value())
        m_CustomStyles = nullptr;
    else if (MonoClass* styleClass = mono_orvane_class_for_cpp_type(typeid(GUIStyle)); styleClass == nullptr)
    {
        // Only before the GUI's script classes are registered, when no list can be made.
        ErrorString("GUISkin: the GUIStyle script class is not registered; the custom styles are left unset.");
        m_CustomStyles = nullptr;
    }
    else
    {
        // The reference holds the new array while it is being filled; m_CustomStyles changes only
        // once every slot is written.
        ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), styleClass, value->size()));
        // Slots are written through the write barrier so that the garbage collector learns of each
        // reference stored in the array.
        for (size_t i = 0; i < value->size(); ++i)
            mono_gc_wbarrier_set_arrayref(array.Get(), &StyleSlot(array.Get(), i), (*value)[i].Get());
        m_CustomStyles = std::move(array);
    }
    if (apply)
        Apply();
}

bool GUISkin::HasEveryPart() const
{
    for (const ScriptRef<GUIStyle>& style : m_Styles)
        if (style == nullptr)
            return false;
    // A build fills empty slots, so checking the slots alone would pass afterwards. The flag
    // remembers that at least one style was a blank made by the build.
    return !m_MadeMissingStyle && m_CustomStyles != nullptr && m_Settings != nullptr;
}

void GUISkin::Apply()
{
    // A missing list is only logged; the cache is still built from the built-in styles.
    if (m_CustomStyles == nullptr)
        LogString("GUISkin: the custom styles are not set; only the built-in styles are used.");
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // This has to come first, because the loops below use every built-in slot without a null test.
    for (BuiltinStyle which : kBuildOrder)
        if (m_Styles[which] == nullptr)
        {
            m_Styles[which] = ScriptRef<GUIStyle>(new GUIStyle());
            m_MadeMissingStyle = true;
        }
    // Replaces the whole cache, so names of removed or renamed styles do not linger.
    StyleCache& cache = m_Cache.emplace();
    // Keys arrive in ascending order, so the end is always the right hint. Another order would
    // still give a correct map but lose the cheap insertion.
    for (BuiltinStyle which : BuiltinKeyOrder())
        cache.emplace_hint(cache.end(), kBuiltinKeys[which], m_Styles[which]);
    // Names are forced onto the style objects themselves. One object set as both button and toggle
    // is found under both keys but ends up named "toggle", the later in build order.
    for (BuiltinStyle which : kBuildOrder)
        m_Styles[which]->set_name(kBuiltinKeys[which]);
    // Runs after the built-ins so that a custom style named "box" replaces the built-in in
    // lookups, while m_Styles keeps its own. Among custom styles with equal names the last wins.
    // Names are read here, so renaming a style later needs another Apply.
    if (MonoArray* custom = m_CustomStyles.Get())
        for (uintptr_t i = 0; i < custom->length; ++i)
            if (auto* style = dynamic_cast<GUIStyle*>(StyleSlot(custom, i)))
                cache[style->get_name()] = ScriptRef<GUIStyle>(style);
    // The error style is shared by all skins, so each build sets the same red text and stretching
    // on the same object again.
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
    // Callers always get a style to draw with, never null; FindStyle is the variant that reports a
    // miss.
    return get_error();
}

GUIStyle* GUISkin::FindStyle(const std::string& styleName)
{
    if (m_Destroyed)
    {
        ErrorString("GUISkin: the skin was destroyed; it has no styles to find.");
        return nullptr;
    }
    // Covers a skin whose setters have not run yet, such as one just constructed.
    if (!m_Cache.has_value())
        BuildStyleCache();
    auto found = m_Cache->find(styleName);
    return found != m_Cache->end() ? found->second.Get() : nullptr;
}

void GUISkin::MakeCurrent()
{
    // The skin reference and the default font change together; set_font relies on this when it
    // compares itself with the current skin.
    s_CurrentGUISkin = ScriptRef<GUISkin>(this);
    GUIStyle::SetDefaultFont(m_Font);
}

std::vector<ScriptRef<GUIStyle>> GUISkin::GetEnumerator()
{
    if (!m_Cache.has_value())
        BuildStyleCache();
    std::vector<ScriptRef<GUIStyle>> styles;
    styles.reserve(m_Cache->size());
    // The styles come in key order, not build order, and a style stored under two keys appears
    // twice. The result is a snapshot that later rebuilds do not change.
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
    // Made on first request and left plain until a cache build gives it its red text.
    if (s_GUIErrorStyle == nullptr)
        s_GUIErrorStyle = ScriptRef<GUIStyle>(new GUIStyle());
    return s_GUIErrorStyle.Get();
}

void GUISettings::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder settings(image, "OrvaneEngine", "GUISettings");
    settings.Parent(mono_orvane_defaults().objectClass).Sealed().Serializable().CppType<GUISettings>();
    MonoClass* boolean = mono_class_from_name(mono_get_corlib(), "System", "Boolean");
    MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
    MonoClass* color = mono_class_from_name(image, "OrvaneEngine", "Color");
    // Private fields the skin's asset stores.
    const std::vector<MonoCustomAttribute> stored = {mono_class_from_name(image, "OrvaneEngine", "SerializeField")};
    const uint32_t kPrivate = FIELD_ATTRIBUTE_PRIVATE;
    // Each field is described by its offset in the C++ object, so scripts and native code share
    // the same memory.
    settings.AddField({"m_doubleClickSelectsWord", MONO_TYPE_BOOLEAN, boolean,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISettings, m_DoubleClickSelectsWord), kPrivate, stored});
    settings.AddField({"m_tripleClickSelectsLine", MONO_TYPE_BOOLEAN, boolean,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISettings, m_TripleClickSelectsLine), kPrivate, stored});
    settings.AddField({"m_cursorColor", MONO_TYPE_VALUETYPE, color,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISettings, m_CursorColor), kPrivate, stored});
    settings.AddField({"m_cursorFlashSpeed", MONO_TYPE_R4, single,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISettings, m_CursorFlashSpeed), kPrivate, stored});
    settings.AddField({"m_selectionColor", MONO_TYPE_VALUETYPE, color,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISettings, m_SelectionColor), kPrivate, stored});
}

void GUISkin::Register()
{
    // The settings class must exist before the m_settings field below looks it up by name.
    GUISettings::Register();
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder skin(image, "OrvaneEngine", "GUISkin");
    skin.Parent(mono_class_from_name(image, "OrvaneEngine", "ScriptableObject"))
        .Sealed()
        .CppType<GUISkin>()
        .Method<&GUISkin::OnEnable>("OnEnable")
        .Method<&GUISkin::Apply>("Apply");
    const std::vector<MonoCustomAttribute> stored = {mono_class_from_name(image, "OrvaneEngine", "SerializeField")};
    const uint32_t kPrivate = FIELD_ATTRIBUTE_PRIVATE;
    MonoClass* style = mono_orvane_class_for_cpp_type(typeid(GUIStyle));
    skin.AddField({"m_font", MONO_TYPE_CLASS, mono_class_from_name(image, "OrvaneEngine", "Font"),
                   ORVANE_SCRIPT_FIELD_OFFSET(GUISkin, m_Font), kPrivate, stored});
    // The built-in styles are separate script fields laid over one contiguous array. With 8-byte
    // references, index 3 places m_label 24 bytes after the start of m_Styles.
    for (int i = 0; i < kBuiltinStyleCount; ++i)
        skin.AddField({kBuiltinFieldNames[i], MONO_TYPE_CLASS, style,
                       ORVANE_SCRIPT_FIELD_OFFSET(GUISkin, m_Styles) + i * int(sizeof(ScriptRef<GUIStyle>)), kPrivate,
                       stored});
    skin.AddField({"m_customStyles", MONO_TYPE_SZARRAY, style, ORVANE_SCRIPT_FIELD_OFFSET(GUISkin, m_CustomStyles),
                   kPrivate, stored, nullptr, 1});
    skin.AddField({"m_settings", MONO_TYPE_CLASS, mono_class_from_name(image, "OrvaneEngine", "GUISettings"),
                   ORVANE_SCRIPT_FIELD_OFFSET(GUISkin, m_Settings), kPrivate, stored});
}

void GUISkin::ResetForTests()
{
    s_CurrentGUISkin = nullptr;
    // The next get_error() makes a fresh error style, so changes made to the old one do not carry
    // over between tests.
    s_GUIErrorStyle = nullptr;
}
} // namespace OrvaneEngine
