#pragma once
// GUISkin: a named set of GUI styles (twenty built-in ones and any number of custom ones) and
// the text-editing settings of its controls. Styles are found by name through a cache built
// on demand and rebuilt by every change; names compare without regard to letter case.
// A skin is a scriptable object: its font, styles, custom styles and settings are script
// fields, so a stored skin is read by the engine's script-field transfer like any other.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/WebRequest/Helpers/HttpHelper.h"
#include "scripting-api/Color.h"
#include "scripting-api/Font.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class GUIStyle;

// The fields' order is the stored order: double click, triple click, cursor colour, flash
// speed, selection colour.
class GUISettings : public MonoObject
{
public:
    bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
    void set_doubleClickSelectsWord(bool value) { m_DoubleClickSelectsWord = value; }
    bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
    void set_tripleClickSelectsLine(bool value) { m_TripleClickSelectsLine = value; }
    Color get_cursorColor() const { return m_CursorColor; }
    void set_cursorColor(const Color& value) { m_CursorColor = value; }
    // A negative stored speed means the platform's.
    float get_cursorFlashSpeed() const;
    void set_cursorFlashSpeed(float value) { m_CursorFlashSpeed = value; }
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(const Color& value) { m_SelectionColor = value; }

    static constexpr float kPlatformCursorFlashSpeed = 2.0f;
    // The value as set, a negative one included (what a stored skin keeps).
    float GetStoredCursorFlashSpeed() const { return m_CursorFlashSpeed; }

    static void Register();

private:
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    Color m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};
};

class GUISkin : public ScriptableObject
{
public:
    // The built-in styles, in the order of the skin's fields.
    enum BuiltinStyle : int
    {
        kBox,
        kButton,
        kToggle,
        kLabel,
        kTextField,
        kTextArea,
        kWindow,
        kHorizontalSlider,
        kHorizontalSliderThumb,
        kVerticalSlider,
        kVerticalSliderThumb,
        kHorizontalScrollbar,
        kHorizontalScrollbarThumb,
        kHorizontalScrollbarLeftButton,
        kHorizontalScrollbarRightButton,
        kVerticalScrollbar,
        kVerticalScrollbarThumb,
        kVerticalScrollbarUpButton,
        kVerticalScrollbarDownButton,
        kScrollView,
        kBuiltinStyleCount
    };
    using StyleCache = std::map<std::string, ScriptRef<GUIStyle>, CaseInsensitiveLess>;

    GUISkin();
    ~GUISkin() override;

    void OnEnable() { Apply(); }
    const std::string& get_name() const { return m_Name; }
    void set_name(const std::string& value) { m_Name = value; }
    const Font& get_font() const { return m_Font; }
    void set_font(const Font& value);

    GUIStyle* GetBuiltin(BuiltinStyle which) const { return m_Styles[which].Get(); }
    void SetBuiltin(BuiltinStyle which, GUIStyle* style);
    // The fixed key (and name) of a built-in style.
    static const char* BuiltinKey(BuiltinStyle which);

    GUIStyle* get_box() const { return GetBuiltin(kBox); }
    void set_box(GUIStyle* s) { SetBuiltin(kBox, s); }
    GUIStyle* get_button() const { return GetBuiltin(kButton); }
    void set_button(GUIStyle* s) { SetBuiltin(kButton, s); }
    GUIStyle* get_toggle() const { return GetBuiltin(kToggle); }
    void set_toggle(GUIStyle* s) { SetBuiltin(kToggle, s); }
    GUIStyle* get_label() const { return GetBuiltin(kLabel); }
    void set_label(GUIStyle* s) { SetBuiltin(kLabel, s); }
    GUIStyle* get_textField() const { return GetBuiltin(kTextField); }
    void set_textField(GUIStyle* s) { SetBuiltin(kTextField, s); }
    GUIStyle* get_textArea() const { return GetBuiltin(kTextArea); }
    void set_textArea(GUIStyle* s) { SetBuiltin(kTextArea, s); }
    GUIStyle* get_window() const { return GetBuiltin(kWindow); }
    void set_window(GUIStyle* s) { SetBuiltin(kWindow, s); }
    GUIStyle* get_scrollView() const { return GetBuiltin(kScrollView); }
    void set_scrollView(GUIStyle* s) { SetBuiltin(kScrollView, s); }

    // Absent when a script set none; an element may be null.
    std::optional<std::vector<ScriptRef<GUIStyle>>> get_customStyles() const;
    void set_customStyles(std::optional<std::vector<ScriptRef<GUIStyle>>> value);
    GUISettings* get_settings() const { return m_Settings.Get(); }

    void Apply();
    // FindStyle, or the error style with a warning.
    GUIStyle* GetStyle(const std::string& styleName);
    // Null for an unknown name, and (with an error) on a destroyed skin.
    GUIStyle* FindStyle(const std::string& styleName);
    void MakeCurrent();
    std::vector<ScriptRef<GUIStyle>> GetEnumerator();

    // Whether every built-in style was given (set or read, none made empty by a cache build)
    // and the custom-style list and the settings are present: a stored skin read whole has
    // them all, one missing any is damaged.
    bool HasEveryPart() const;

    // A destroyed skin answers no style.
    void MarkDestroyed() { m_Destroyed = true; }
    bool IsDestroyed() const { return m_Destroyed; }

    static GUISkin* get_current();
    // The visible style of names no skin knows: red text, stretching vertically.
    static GUIStyle* get_error();

    static void Register();
    static void ResetForTests();

private:
    void set_customStyles(std::optional<std::vector<ScriptRef<GUIStyle>>> value, bool apply);
    void BuildStyleCache();

    std::string m_Name;
    // The script fields, in stored order (registered in Register).
    Font m_Font{nullptr}; // the default Font constructor would make a new engine font
    std::array<ScriptRef<GUIStyle>, kBuiltinStyleCount> m_Styles;
    ScriptRef<MonoArray> m_CustomStyles; // GUIStyle[]; null when a script set none
    ScriptRef<GUISettings> m_Settings;
    std::optional<StyleCache> m_Cache;
    bool m_MadeMissingStyle = false; // a cache build made a built-in style nobody gave
    bool m_Destroyed = false;
};
} // namespace OrvaneEngine
