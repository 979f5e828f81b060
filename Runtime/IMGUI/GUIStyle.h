#pragma once
// The native value of an immediate-mode GUI style: its name, the background and text colour
// of each of the eight states, four insets, font and text settings. The GUI module gives it
// its behaviour; this is the serialized part, whose defaults are the start of every read.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <string>

class GUIState;
class Texture;
class UTF16String;
struct GUIContent;
namespace Orvane
{
class Material;
}
namespace TextRenderingPrivate
{
class Font;
class TextMeshGenerator;
} // namespace TextRenderingPrivate

struct GUIStyleState
{
    DECLARE_SERIALIZE(GUIStyleState)

    PPtr<Object> m_Background; // a Texture2D
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};
};

enum ImagePosition : int
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

class GUIStyle
{
public:
    DECLARE_SERIALIZE(GUIStyle)
    using Font = TextRenderingPrivate::Font;
    using TextMeshGenerator = TextRenderingPrivate::TextMeshGenerator;

    // ---- drawing ----
    // The look from the GUI state: hover, press and keyboard focus of controlID.
    void Draw(GUIState& state, const Rectf& rect, GUIContent& content, int controlID, bool on) const;
    void Draw(GUIState& state, const Rectf& rect, GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    const GUIStyleState* GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on,
                                          bool hasKeyboardFocus) const;
    void DrawBackground(GUIState& state, const Rectf& box, const GUIStyleState* styleState) const;
    void DrawContent(GUIState& state, const Rectf& box, GUIContent& content, const GUIStyleState* styleState) const;
    // Draws the generated text placed in rect; its colour travels in the mesh.
    void RenderText(const Rectf& rect, TextMeshGenerator& generator) const;
    static void CalcContentRects(const Rectf& contentRect, Vector2f& imageSize, Vector2f textSize, Rectf& imageRect,
                                 Rectf& textRect, float& contentWidth, float& contentHeight, int imagePosition,
                                 int alignment, Vector2f contentOffset);

    // ---- measuring ----
    Vector2f CalcSize(GUIContent& content) const { return DoCalcSize(content, Vector2f(0.0f, 0.0f)); }
    Vector2f CalcSizeWithConstraints(GUIContent& content, const Vector2f& constraints) const
    {
        return DoCalcSize(content, constraints);
    }
    float CalcHeight(GUIContent& content, float width) const;
    void CalcMinMaxWidth(GUIContent& content, float* minWidth, float* maxWidth) const;
    float GetLineHeight() const;

    // ---- fonts and text ----
    Font* GetCurrentFont() const;
    static Font* GetBuiltinFont();
    static void SetDefaultFont(Font* font);
    // Null without a text module or a font.
    TextMeshGenerator* GetGenerator(const Rectf& rect, GUIContent& content) const;
    TextMeshGenerator* GetGenerator(const Rectf& rect, GUIContent& content, ColorRGBA32 color) const;

    // ---- text editing: caret, selection, composition underline ----
    // In rect's padded area; (0, 0) and 0 without a generator.
    Vector2f GetCursorPixelPosition(const Rectf& rect, GUIContent& content, int cursorIndex) const;
    int GetCursorStringIndex(const Rectf& rect, GUIContent& content, const Vector2f& position) const;
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;
    void DrawCursor(GUIState& state, const Rectf& rect, GUIContent& content, int cursorIndex,
                    const ColorRGBAf& cursorColor) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int firstSelectedCharacter, int lastSelectedCharacter, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;
    void DrawTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawTextUnderline(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                           const GUIStyleState* styleState) const;
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    // Runtime only: added to the clip rectangle and to cursor positions.
    Vector2f m_ClipOffset;

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Object> m_Font; // a Font
    int m_FontSize = 0;
    int m_FontStyle = 0;
    int m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int m_TextClipping = 0;
    int m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // After a read: non-finite floats and colours take their defaults, insets and the font size
    // are held to a range whose sums cannot overflow, each with one warning.
    void CheckStoredValues();

private:
    // The clip set for the text area: true when it was narrowed (and must be reset).
    bool ClipToTextArea(GUIState& state, const Rectf& rect, Rectf& area) const;
    Vector2f DoCalcSize(GUIContent& content, Vector2f constraints) const;
};

namespace IMGUI
{
TextRenderingPrivate::TextMeshGenerator* GetGenerator(const Rectf& rect, const GUIContent& content,
                                                      TextRenderingPrivate::Font* font, int anchor, bool wordWrap,
                                                      bool richText, ColorRGBA32 color, float pixelsPerPoint,
                                                      int fontSize, int fontStyle, int imagePosition);
} // namespace IMGUI

// The GUI's materials, made on first use from the built-in shaders (each call also makes the
// clip texture); null when the shader cannot be found.
Orvane::Material* GetGUIBlitMaterial();
Orvane::Material* GetGUIBlendMaterial();
Orvane::Material* GetGUITextMaterial();
// The built-in skin table; entry 0 is the game skin, which the script API provides through
// the provider it installs (null before).
ScriptingObjectPtr GetBuiltinSkin(int index);
using BuiltinSkinProvider = ScriptingObjectPtr (*)(int index);
void SetBuiltinSkinProvider(BuiltinSkinProvider provider);
ScriptingObjectPtr GetDefaultSkin(int skinMode);
// Tests: forget the materials and the fonts (the object model that owned them is gone).
void ResetGUIStyleResourcesForTests();

template<class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_Background, "m_Background", "PPtr<Texture2D>");
    transfer.Transfer(m_TextColor, "m_TextColor");
}

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckStoredValues();
}

// The readers' copies are made once, in GUIStyle.cpp, not in every unit that reads a style: a
// skin reads twenty-odd styles of about a hundred values each, and that file is built with the
// hot-path options where a build has them (the unoptimised instrumented build), so each value's
// chain of small transfer templates folds into one loop-free body.
extern template void GUIStyle::Transfer(StreamedBinaryRead<false>&);
extern template void GUIStyle::Transfer(StreamedBinaryRead<true>&);
extern template void GUIStyle::Transfer(SafeBinaryRead&);
