// The drawing and measuring a script text field asks of its style: character positions in the
// laid-out text, the caret, the selection and the composition underline.
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// Alpha is multiplied along with the other channels, so a cursor color with alpha 0.5 under a GUI
// color with alpha 0.5 is drawn with alpha 0.25.
ColorRGBAf Times(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Insets a style's outer rectangle to the area its text is laid out in. With a left padding of 4,
// an x of 10 becomes 14. The size is not clamped, so padding larger than the rectangle gives a
// negative width or height.
Rectf Padded(const Rectf& rect, const RectOffset& padding)
{
    return Rectf(rect.x + float(padding.m_Left), rect.y + float(padding.m_Top), rect.width - padding.Horizontal(),
                 rect.height - padding.Vertical());
}

void Fill(const Rectf& rect, const ColorRGBAf& color)
{
    // The negated comparisons also catch NaN, so a clip rectangle with no usable area ends the
    // call before any material or texture is fetched.
    if (!(GetGUIClipRect().width > 0.0f) || !(GetGUIClipRect().height > 0.0f))
        return;
    Orvane::Material* material = GetGUIBlendMaterial();
    Texture2D* white = builtintex::GetWhiteTexture();
    if (material == nullptr || white == nullptr)
        return;
    DrawGUITexture(rect, white, 0, 0, 0, 0, ColorRGBA32(color), material);
}
} // namespace

// The generator answers for the padded rectangle alone; the content and clip offsets are added
// afterwards. Without a generator or text module the result is a plain (0, 0) with no offsets. The
// drawing methods below subtract m_ClipOffset from the result again.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, GUIContent& content, int cursorIndex) const
{
    TextMeshGenerator* generator = GetGenerator(rect, content);
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (generator == nullptr || text == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = text->TMGenGetCursorPosition(generator, Padded(rect, m_Padding), cursorIndex);
    return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, GUIContent& content, const Vector2f& position) const
{
    TextMeshGenerator* generator = GetGenerator(rect, content);
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (generator == nullptr || text == nullptr)
        return 0;
    // Takes off the same two offsets that GetCursorPixelPosition adds, so a position from that
    // method maps back to its place in the layout. The two must change together.
    const Vector2f local(position.x - (m_ContentOffset.x + m_ClipOffset.x),
                         position.y - (m_ContentOffset.y + m_ClipOffset.y));
    return text->TMGenGetCursorIndexAtPosition(generator, Padded(rect, m_Padding), local);
}

// The width passed in is that of the whole field: with 6 units of horizontal padding, a width of
// 100 leaves 94 for the text. It asks the font directly and needs no generator.
int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& string, float width) const
{
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    if (text == nullptr)
        return 0;
    return text->FontGetNumCharactersThatFitWithinWidth(GetCurrentFont(), string, width - m_Padding.Horizontal(),
                                                        m_FontSize, m_FontStyle);
}

// Draws under whatever clip rectangle is already set, unlike DrawTextSelection, which sets one
// through ClipToTextArea first.
void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, GUIContent& content, int cursorIndex,
                          const ColorRGBAf& cursorColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(rect, content, cursorIndex);
    Fill(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
         Times(cursorColor, state.m_OnGUIState.m_Color));
}

// Returns true when it has narrowed the clip rectangle to the text area; the caller must then set
// it back to m_VisibleRect when done. The area is filled in either way, because callers take the
// left and right edges of multi-line bars from it.
bool GUIStyle::ClipToTextArea(GUIState& state, const Rectf& rect, Rectf& area) const
{
    const Rectf& visible = state.m_ClipState.m_VisibleRect;
    SetGUIClipRect(visible);
    area = Padded(rect, m_Padding);
    if (m_TextClipping == 0)
        return false;
    // Intersects the text area with the visible rectangle. A text area from 10 to 110 in a visible
    // range from 0 to 60 leaves 10 to 60, a width of 50.
    const float x0 = std::max(area.x, visible.x), y0 = std::max(area.y, visible.y);
    const float x1 = std::min(area.x + area.width, visible.x + visible.width);
    const float y1 = std::min(area.y + area.height, visible.y + visible.height);
    // Rectangles that don't overlap would give a negative size here, so it stops at 0, which Fill
    // treats as nothing to draw.
    area = Rectf(x0 + m_ContentOffset.x + m_ClipOffset.x, y0 + m_ContentOffset.y + m_ClipOffset.y,
                 std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    SetGUIClipRect(area);
    return true;
}

void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                                 const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    Rectf area;
    const bool clipped = ClipToTextArea(state, rect, area);
    const float lineH = GetLineHeight();
    const Vector2f clip = m_ClipOffset;
    // Equal indices mean there is no selection, so this branch draws a one-unit caret.
    // DrawWithTextSelection relies on that during composition by passing the same index twice.
    if (first == last)
    {
        Vector2f p = GetCursorPixelPosition(rect, content, first) - clip;
        // A caret after the last character of a full field stays visible inside it.
        if (first == content.m_Text.length && p.x >= rect.x + rect.width)
            p.x -= 1.0f;
        Fill(Rectf(p.x, p.y, 1.0f, lineH), Times(cursorColor, state.m_OnGUIState.m_Color));
    }
    else
    {
        const ColorRGBAf color = Times(selectionColor, state.m_OnGUIState.m_Color);
        // The indices may come in either order, as a selection can be dragged backwards; a is the
        // end nearer the start of the text.
        const Vector2f a = GetCursorPixelPosition(rect, content, std::min(first, last)) - clip;
        const Vector2f b = GetCursorPixelPosition(rect, content, std::max(first, last)) - clip;
        if (a.y == b.y)
            Fill(Rectf(a.x, a.y, b.x - a.x + 1.0f, lineH), color);
        else
        {
            // A selection over several lines takes up to three bars: the first line to the right
            // edge, the full lines between, and the start of the last line. With a.y 10, b.y 50
            // and a line height of 20, the middle bar starts at 30 and is 20 high; for
            // neighbouring lines its height is 0.
            Fill(Rectf(a.x, a.y, area.x + area.width - a.x, lineH), color);
            Fill(Rectf(area.x, a.y + lineH, area.width, b.y - a.y - lineH), color);
            if (b.x != area.x)
                Fill(Rectf(area.x, b.y, b.x - area.x + 1.0f, lineH), color);
        }
    }
    if (clipped)
        SetGUIClipRect(state.m_ClipState.m_VisibleRect);
}

void GUIStyle::DrawTextUnderline(GUIState& state, const Rectf& rect, GUIContent& content, int first, int last,
                                 const GUIStyleState* styleState) const
{
    if (state.m_OnGUIState.m_Enabled == 0 || styleState == nullptr)
        return;
    Rectf area;
    const bool clipped = ClipToTextArea(state, rect, area);
    // The underline follows the text color and the content color, while the caret and selection
    // take only the general GUI color.
    const ColorRGBAf color =
        Times(Times(styleState->m_TextColor, state.m_OnGUIState.m_Color), state.m_OnGUIState.m_ContentColor);
    const Vector2f clip = m_ClipOffset;
    const Vector2f a = GetCursorPixelPosition(rect, content, std::min(first, last)) - clip;
    const Vector2f b = GetCursorPixelPosition(rect, content, std::max(first, last)) - clip;
    const float lineH = GetLineHeight();
    // At a line height of 20 the line is 1 thick and sits 18 below the top of the text line; at 40
    // it is 1.2 thick and sits 36.8 below.
    const float thickness = std::max(1.0f, lineH * 0.03f);
    const float offset = lineH * 0.95f - thickness;
    float x = a.x, y = a.y;
    // A line height of 0 or less would never reach the last line.
    const float step = std::ceil(lineH);
    // Underlines the lines before the last one out to the right edge. The 0.01 margin keeps a y
    // that differs from b.y by rounding alone from underlining the last line twice.
    if (step > 0.0f)
        while (double(y) < double(b.y) - 0.01)
        {
            Fill(Rectf(x, y + offset, area.x + area.width - x + 1.0f, thickness), color);
            y += step;
            x = area.x;
        }
    // When both ends share a line the loop has not run and x is still a.x; otherwise x is the left
    // edge of the area.
    Fill(Rectf(x, y + offset, b.x - x + 1.0f, thickness), color);
    if (clipped)
        SetGUIClipRect(state.m_ClipState.m_VisibleRect);
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, GUIContent& content, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool composition, int first,
                                     int last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Rounds to whole units with halves going up, so 10.5 becomes 11 and -0.5 becomes 0.
    // Background, selection and text all use this one box and stay aligned.
    const Rectf box(std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(w + 0.5f), std::floor(h + 0.5f));
    const GUIStyleState* styleState = GetGUIStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, box, styleState);
    if (hasKeyboardFocus)
    {
        if (composition)
        {
            DrawTextUnderline(state, box, content, first, last, styleState);
            // While text is being composed, the range is underlined instead of highlighted and the
            // caret stands at last.
            DrawTextSelection(state, box, content, last, last, cursorColor, selectionColor);
        }
        else
            DrawTextSelection(state, box, content, first, last, cursorColor, selectionColor);
    }
    // The text comes after the selection so that the highlight lies behind the characters.
    DrawContent(state, box, content, styleState);
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}
