#pragma once
// GUIStyle: the look of an immediate-mode GUI control, over the native style record it owns:
// eight visual states (GUIStyleState), four insets (RectOffset), font and text settings. The
// states and insets it hands out are views into its record, made on first read and cached;
// assigning one copies its values in. Drawing and measuring are the native style's.
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "scripting-api/Color.h"
#include "scripting-api/Font.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/Vector2.h"

#include <memory>
#include <string>

namespace OrvaneEngine
{
class GUIContent;
class GUIStyle;
class Texture;
class Texture2D;

class GUIStyleState : public MonoObject
{
public:
    // A record of its own: no background, text colour (0, 0, 0, 1).
    GUIStyleState();
    GUIStyleState(const GUIStyleState&) = delete;
    GUIStyleState& operator=(const GUIStyleState&) = delete;
    ~GUIStyleState() override;

    static ScriptRef<GUIStyleState> GetGUIStyleState(GUIStyle* style, ::GUIStyleState* record);
    // The same while assets load: the background is resolved without the loading checks.
    static ScriptRef<GUIStyleState> ProduceGUIStyleStateFromDeserialization(GUIStyle* style, ::GUIStyleState* record);

    // Looked up on every read: null when none is set or the texture is gone.
    ObjectRef<Texture2D> get_background() const;
    void set_background(const ObjectRef<Texture2D>& value);
    Color get_textColor() const;
    void set_textColor(const Color& value);

    // The record; a handle without one raises the null-reference error "GetRef".
    ::GUIStyleState& Record() const;
    bool IsView() const { return m_Owned == nullptr; }

    static void Register();

private:
    friend class GUIStyle;
    std::unique_ptr<::GUIStyleState> m_Owned;
    ::GUIStyleState* m_Record = nullptr;
    // A view keeps its style alive; the style's cache slot is cleared when the view goes.
    ScriptRef<GUIStyle> m_SourceStyle;
    int m_StateIndex = -1;
};

enum class ImagePosition : int
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

class GUIStyle : public ScriptingGUIStyle
{
public:
    GUIStyle() = default;
    // Every property of other's record: name, states, insets, font and flags.
    GUIStyle(const GUIStyle& other);
    GUIStyle& operator=(const GUIStyle&) = delete;
    // The copy constructor of scripts: a null other raises the null-reference error "GetRef".
    static ScriptRef<GUIStyle> Copy(const GUIStyle* other);
    // Implicit conversion from a style name: the current skin's style of that name.
    static GUIStyle* FromName(const std::string& styleName);
    static GUIStyle* get_none();

    // ---- states and insets (index order of the native record) ----
    ScriptRef<GUIStyleState> GetState(int index);
    void SetState(int index, const GUIStyleState* value);
    ScriptRef<GUIStyleState> get_normal() { return GetState(0); }
    void set_normal(const GUIStyleState* v) { SetState(0, v); }
    ScriptRef<GUIStyleState> get_hover() { return GetState(1); }
    void set_hover(const GUIStyleState* v) { SetState(1, v); }
    ScriptRef<GUIStyleState> get_active() { return GetState(2); }
    void set_active(const GUIStyleState* v) { SetState(2, v); }
    ScriptRef<GUIStyleState> get_focused() { return GetState(3); }
    void set_focused(const GUIStyleState* v) { SetState(3, v); }
    ScriptRef<GUIStyleState> get_onNormal() { return GetState(4); }
    void set_onNormal(const GUIStyleState* v) { SetState(4, v); }
    ScriptRef<GUIStyleState> get_onHover() { return GetState(5); }
    void set_onHover(const GUIStyleState* v) { SetState(5, v); }
    ScriptRef<GUIStyleState> get_onActive() { return GetState(6); }
    void set_onActive(const GUIStyleState* v) { SetState(6, v); }
    ScriptRef<GUIStyleState> get_onFocused() { return GetState(7); }
    void set_onFocused(const GUIStyleState* v) { SetState(7, v); }

    ScriptRef<RectOffset> GetOffset(int index);
    void SetOffset(int index, const RectOffset* value);
    ScriptRef<RectOffset> get_border() { return GetOffset(0); }
    void set_border(const RectOffset* v) { SetOffset(0, v); }
    ScriptRef<RectOffset> get_margin() { return GetOffset(1); }
    void set_margin(const RectOffset* v) { SetOffset(1, v); }
    ScriptRef<RectOffset> get_padding() { return GetOffset(2); }
    void set_padding(const RectOffset* v) { SetOffset(2, v); }
    ScriptRef<RectOffset> get_overflow() { return GetOffset(3); }
    void set_overflow(const RectOffset* v) { SetOffset(3, v); }

    // ---- record properties ----
    const std::string& get_name() const { return m_Native.m_Name; }
    void set_name(const std::string& value) { m_Native.m_Name = value; }
    ImagePosition get_imagePosition() const { return static_cast<ImagePosition>(m_Native.m_ImagePosition); }
    void set_imagePosition(ImagePosition value) { m_Native.m_ImagePosition = static_cast<int>(value); }
    int get_alignment() const { return m_Native.m_Alignment; }
    void set_alignment(int value) { m_Native.m_Alignment = value; }
    bool get_wordWrap() const { return m_Native.m_WordWrap; }
    void set_wordWrap(bool value) { m_Native.m_WordWrap = value; }
    int get_clipping() const { return m_Native.m_TextClipping; }
    void set_clipping(int value) { m_Native.m_TextClipping = value; }
    Vector2 get_contentOffset() const { return Vector2(m_Native.m_ContentOffset.x, m_Native.m_ContentOffset.y); }
    void set_contentOffset(const Vector2& v) { m_Native.m_ContentOffset = Vector2f(v.x, v.y); }
    Vector2 get_clipOffset() const { return Vector2(m_Native.m_ClipOffset.x, m_Native.m_ClipOffset.y); }
    void set_clipOffset(const Vector2& v) { m_Native.m_ClipOffset = Vector2f(v.x, v.y); }
    float get_fixedWidth() const { return m_Native.m_FixedWidth; }
    void set_fixedWidth(float value) { m_Native.m_FixedWidth = value; }
    float get_fixedHeight() const { return m_Native.m_FixedHeight; }
    void set_fixedHeight(float value) { m_Native.m_FixedHeight = value; }
    bool get_stretchWidth() const { return m_Native.m_StretchWidth; }
    void set_stretchWidth(bool value) { m_Native.m_StretchWidth = value; }
    bool get_stretchHeight() const { return m_Native.m_StretchHeight; }
    void set_stretchHeight(bool value) { m_Native.m_StretchHeight = value; }
    int get_fontSize() const { return m_Native.m_FontSize; }
    void set_fontSize(int value) { m_Native.m_FontSize = value; }
    int get_fontStyle() const { return m_Native.m_FontStyle; }
    void set_fontStyle(int value) { m_Native.m_FontStyle = value; }
    bool get_richText() const { return m_Native.m_RichText; }
    void set_richText(bool value) { m_Native.m_RichText = value; }
    Font get_font() const;
    void set_font(const Font& value);
    float get_lineHeight() const;

    // After a read from an asset: the state views are made again from the new record.
    void InternalOnAfterDeserialize();

    // ---- drawing ----
    void Draw(const Rect& position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(const Rect& position, const std::string& text, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(const Rect& position, const ObjectRef<Texture>& image, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(const Rect& position, const GUIContent* content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // Hover, press and focus from the control id, the hot and keyboard controls and the mouse.
    void Draw(const Rect& position, const GUIContent* content, int controlID, bool on = false);
    void DrawCursor(const Rect& position, const GUIContent* content, int controlID, int character);
    void DrawWithTextSelection(const Rect& position, const GUIContent* content, int controlID,
                               int firstSelectedCharacter, int lastSelectedCharacter,
                               bool drawSelectionAsComposition = false);
    static void SetDefaultFont(const Font& font);
    // A prefix label: drawn as Draw with a control id, from a content copied for the native side.
    static void Internal_DrawPrefixLabel(GUIStyle& style, const Rect& position, const GUIContent* content,
                                         int controlID, bool on);

    // ---- measuring ----
    Vector2 GetCursorPixelPosition(const Rect& position, const GUIContent* content, int cursorStringIndex) const;
    int GetCursorStringIndex(const Rect& position, const GUIContent* content, const Vector2& cursorPixelPosition) const;
    Vector2 CalcSize(const GUIContent* content) const;
    Vector2 CalcSizeWithConstraints(const GUIContent* content, const Vector2& constraints) const;
    int GetNumCharactersThatFitWithinWidth(const std::string& text, float width) const;
    float CalcHeight(const GUIContent* content, float width) const;
    void CalcMinMaxWidth(const GUIContent* content, float& minWidth, float& maxWidth) const;
    Vector2 CalcScreenSize(const Vector2& contentSize);
    bool get_isHeightDependantOnWidth() const;

    std::string ToString() const;

    static void Register();

private:
    friend class GUIStyleState;
    ::GUIStyleState& StateRecord(int index);
    ::RectOffset& OffsetRecord(int index);
    // Raw: a cached view holds the style, not the other way round, so no cycle keeps both.
    GUIStyleState* m_States[8] = {};
    RectOffset* m_Offsets[4] = {};
    Font m_Font{nullptr}; // the default Font constructor would make a new engine font
};
} // namespace OrvaneEngine
