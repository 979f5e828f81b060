// The input field's label (what part of the text the Text shows), the visible window kept around
// the caret, the caret's blink, and the caret and selection mesh drawn on the companion object.
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Input.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Screen.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/InputFieldLayout.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/VertexHelper.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvaneEngine::UI
{
using namespace InputFieldLayout;
namespace
{
// Hidden and not saved, as editor-made helpers are.
constexpr int kCaretHideFlags = 52;

// Each pair replaced, then converted.
std::string LayoutPairsAndRest(std::u16string_view units)
{
    // Finds the first high half that is directly followed by a low half. A lone half does not stop
    // the scan.
    size_t first = 0;
    while (first + 1 < units.size() && !(IsHigh(units[first]) && IsLow(units[first + 1])))
        ++first;
    // Without a pair the units are converted directly and no working copy is made. Texts of zero
    // or one unit end here too.
    if (first + 1 >= units.size())
        return UTF16UnitsToUTF8(units);
    std::u16string shown(units);
    for (size_t i = first; i + 1 < shown.size(); ++i)
        if (IsHigh(shown[i]) && IsLow(shown[i + 1]))
        {
            // Each half gets one unit in its place, so the count is kept: "a", high, low, "b" is
            // still four units and "b" is still at index 3.
            shown[i] = 0xFFFD;
            shown[i + 1] = 0x200B;
            ++i;
        }
    return UTF16UnitsToUTF8(shown);
}

// What the generator lays out: the renderer draws no character beyond the basic plane, so a
// pair shows as the replacement mark followed by a zero-width space, which keeps one layout
// record per UTF-16 unit and every position of the field valid in the layout. Typed text is
// mostly ASCII: its leading run, which holds no pair, is narrowed eight units at a time in the
// pass that finds where it ends.
std::string LayoutText(std::u16string_view units)
{
    const size_t count = units.size();
    // ASCII takes one byte per unit, so this size is exact when the whole text is ASCII, and the
    // loops can write by index.
    std::string out(count, '\0');
    const char16_t* from = units.data();
    size_t ascii = 0;
#if defined(__SSE2__)
    // A unit with any of these bits set is 0x80 or more.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; ascii + 8 <= count; ascii += 8)
    {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + ascii));
        // Each ASCII lane compares equal to zero and sets two mask bits. Anything but 0xFFFF means
        // one of the eight units is not ASCII, and the block goes to the scalar loop.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        // All eight values are below 0x80 here, so the saturating pack changes none of them. Only
        // its low eight bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.data() + ascii), _mm_packus_epi16(eight, eight));
    }
#endif
    // Takes the tail of fewer than eight units, or the ASCII units at the front of the block that
    // stopped the loop above.
    for (; ascii < count && from[ascii] < 0x80; ++ascii)
        out[ascii] = static_cast<char>(from[ascii]);
    if (ascii == count)
        return out;
    // The cut cannot split a pair: both halves are above 0x7F, so they go to the slower path
    // together.
    out.resize(ascii);
    out += LayoutPairsAndRest(units.substr(ascii));
    return out;
}
} // namespace

// Inserts the input method's unfinished text at the stored caret without changing m_Text. With
// "abcd", caret 2 and composition "xy" the result is "abxycd"; caretPositionInternal then reads 4,
// just after the insertion.
std::u16string InputField::TextWithComposition() const
{
    if (CompositionLength() == 0)
        return m_Text;
    const std::string composition = Input::get_compositionString();
    // Malformed UTF-8 is left out, and the field shows its own text alone.
    if (composition.empty() || !IsWellFormedUTF8(composition))
        return m_Text;
    const size_t at = static_cast<size_t>(ClampPos(m_CaretPos));
    return m_Text.substr(0, at) + UTF8ToUTF16Units(composition) + m_Text.substr(at);
}

// ---- Label ----

void InputField::UpdateLabel()
{
    Text* text = m_TextComponent.Get();
    if (!AliveScript(text) || !text->get_font() || m_PreventFontCallback)
        return;
    // Guards against re-entry: while this is set, a nested call returns at the test above. It is
    // cleared on the last line, so a return added in between would block later updates.
    m_PreventFontCallback = true;
    const std::u16string full = TextWithComposition();
    std::u16string masked;
    // One mask character per UTF-16 unit keeps caret and window positions equal in the masked and
    // the real text.
    if (m_InputType == PasswordInput)
        masked.assign(full.size(), m_AsteriskChar);
    const std::u16string& processed = m_InputType == PasswordInput ? masked : full;
    // Taken from the text with the composition, so the placeholder disappears as soon as composing
    // starts in an empty field.
    const bool isEmpty = full.empty();
    if (Graphic* placeholder = m_Placeholder.Get(); AliveScript(placeholder))
        BehaviourRef(placeholder).set_enabled(isEmpty);
    if (!m_AllowInput)
    {
        // Without focus the window starts from the whole text rather than from where editing had
        // scrolled it.
        m_DrawStart = 0;
        m_DrawEnd = static_cast<int>(m_Text.size());
    }
    std::string shown;
    if (!isEmpty)
    {
        const Vector2 extents = text->get_rectTransform().get_rect().get_size();
        TextGenerationSettings settings = text->GetGenerationSettings(extents);
        // The whole text is laid out, including what does not fit the rectangle, because the
        // window is chosen by measuring characters and lines that may not be shown yet.
        settings.generateOutOfBounds = true;
        get_cachedInputTextGenerator().Populate(LayoutText(processed), settings);
        // The window follows the select position, the moving end of a selection. It needs the
        // Populate call above, since it reads that layout.
        SetDrawRangeToContainCaretPosition(caretSelectPositionInternal());
        const int length = static_cast<int>(processed.size());
        // The start is clamped first because it is the lower bound for the end; the substring
        // length below then cannot be negative.
        m_DrawStart = std::clamp(m_DrawStart, 0, length);
        m_DrawEnd = std::clamp(m_DrawEnd, m_DrawStart, length);
        // The window never starts or ends inside a pair.
        if (m_DrawStart > 0 && IsLow(processed[m_DrawStart]) && IsHigh(processed[m_DrawStart - 1]))
            --m_DrawStart;
        if (m_DrawEnd > 0 && m_DrawEnd < length && IsLow(processed[m_DrawEnd]) && IsHigh(processed[m_DrawEnd - 1]))
            ++m_DrawEnd;
        shown = LayoutText(std::u16string_view(processed).substr(
            static_cast<size_t>(m_DrawStart), static_cast<size_t>(std::min(m_DrawEnd, length) - m_DrawStart)));
        // Restarts the blink, so the caret is lit right after an edit or a move. It does nothing
        // without focus.
        SetCaretVisible();
    }
    text->set_text(shown);
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

// True when both ends of the selection lie within the window, its two borders included.
bool InputField::IsSelectionVisible() const
{
    const int caret = caretPositionInternal();
    const int select = caretSelectPositionInternal();
    if (m_DrawStart > caret || m_DrawStart > select)
        return false;
    if (m_DrawEnd < caret || m_DrawEnd < select)
        return false;
    return true;
}

// Moves the window [m_DrawStart, m_DrawEnd) as little as needed to include the target, measuring
// with the layout of the whole text. UpdateLabel fills that generator first and clamps the result
// afterwards.
void InputField::SetDrawRangeToContainCaretPosition(int target)
{
    TextGenerator& gen = get_cachedInputTextGenerator();
    if (LineCount(gen) <= 0)
        return;
    const Vector2 extents = gen.get_rectExtents().get_size();
    if (get_multiLine())
    {
        const int caretLine = DetermineCharacterLine(target, gen);
        if (target > m_DrawEnd)
        {
            m_DrawEnd = GetLineEndPosition(gen, caretLine);
            const float bottom = LineAt(gen, caretLine).topY - static_cast<float>(LineAt(gen, caretLine).height);
            int start = caretLine;
            while (start > 0)
            {
                if (LineAt(gen, start - 1).topY - bottom > extents.y)
                    break;
                --start;
            }
            m_DrawStart = GetLineStartPosition(gen, start);
            return;
        }
        // The caret went above the window, so its line becomes the first one.
        if (target < m_DrawStart)
            m_DrawStart = GetLineStartPosition(gen, caretLine);
        int start = DetermineCharacterLine(m_DrawStart, gen);
        int end = start;
        float top = LineAt(gen, start).topY;
        float bottom = LineAt(gen, end).topY - static_cast<float>(LineAt(gen, end).height);
        while (end < LineCount(gen) - 1)
        {
            // The bottom moves before the test. If the line does not fit, bottom keeps the
            // overflowing value and the upward loop below stops at once; lines above are added
            // only when the text ran out first.
            bottom = LineAt(gen, end + 1).topY - static_cast<float>(LineAt(gen, end + 1).height);
            if (top - bottom > extents.y)
                break;
            ++end;
        }
        m_DrawEnd = GetLineEndPosition(gen, end);
        while (start > 0)
        {
            top = LineAt(gen, start - 1).topY;
            if (top - bottom > extents.y)
                break;
            --start;
        }
        m_DrawStart = GetLineStartPosition(gen, start);
        return;
    }
    const int visible = gen.get_characterCountVisible();
    float width = 0.0f;
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    // At the right border with text hidden on the left, the window is rebuilt backwards from the
    // caret, so deleting at the end brings hidden characters back.
    if (target > m_DrawEnd || (target == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = target;
        m_DrawStart = target - 1;
        // With widths of 10, extent 35 and target 8, characters 7, 6 and 5 are taken. Character 4
        // would make 40, so the loop stops there and the increment below sets the start to 5.
        while (m_DrawStart >= 0)
        {
            const float advance = CharAt(gen, m_DrawStart).charWidth;
            if (width + advance > extents.x)
                break;
            width += advance;
            --m_DrawStart;
        }
        ++m_DrawStart;
    }
    else
    {
        if (target < m_DrawStart)
            m_DrawStart = target;
        // The end is measured again from the start, because text or widths may have changed since
        // the last call.
        m_DrawEnd = m_DrawStart;
    }
    // Fills the space left on the right. The width carries over from the backward walk, so both
    // parts share one limit.
    while (m_DrawEnd < visible)
    {
        width += CharAt(gen, m_DrawEnd).charWidth;
        if (width > extents.x)
            break;
        ++m_DrawEnd;
    }
}

// ---- Caret blink ----

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Setting the phase origin to now puts the caret at the beginning of its lit half.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    // A rate of zero or less means a steady caret.
    if (m_CaretBlinkRate > 0.0f)
        m_Blinking = true;
    else
        m_CaretVisible = true;
}

// Once a frame from the late update while focused: the blink's phase from the unscaled time.
void InputField::StepCaretBlink()
{
    if (!m_Blinking)
        return;
    // Written as a negated comparison, so a NaN rate stops the blink too instead of reaching the
    // division.
    if (!m_AllowInput || !(m_CaretBlinkRate > 0.0f))
    {
        m_Blinking = false;
        return;
    }
    // The rate is in blinks per second: 2 gives a period of 0.5 s, lit for the first 0.25 s.
    const float period = 1.0f / m_CaretBlinkRate;
    const bool on = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period / 2.0f;
    if (on == m_CaretVisible)
        return;
    m_CaretVisible = on;
    // With a selection the mesh holds the highlight and no caret, so a change of phase needs no
    // rebuild.
    if (!get_hasTextSelection())
        MarkGeometryAsDirty();
}

// ---- Geometry ----

void InputField::MarkGeometryAsDirty()
{
    // Only queues the field. The mesh is built when the registry calls Rebuild with
    // LateBeforeRender.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void InputField::Rebuild(CanvasUpdate update)
{
    if (update == CanvasUpdate::LateBeforeRender)
        UpdateGeometry();
}

RectTransformRef InputField::CaretRect() const
{
    return StoredRect(m_CaretRectTransform);
}

// Creates the companion object on first need, then refills its mesh. A live m_CaretRenderer marks
// the companion as present; if it was destroyed, the next call makes another.
void InputField::UpdateGeometry()
{
    if (!get_shouldHideMobileInput())
        return;
    Text* text = m_TextComponent.Get();
    if (!AliveScript(m_CaretRenderer.Get()) && AliveScript(text))
    {
        const GameObjectRef own = MonoBehaviourRef(this).get_gameObject();
        const GameObjectRef go = GameObjectRef::New(own.get_name() + kCaretSuffix);
        go.set_hideFlags(kCaretHideFlags);
        const RectTransformRef rect = RectTransformRef::From(go.AddComponent("RectTransform"));
        // Sharing the text's parent lets AssignPositioningIfNeeded copy local values straight
        // across. As first sibling the companion is drawn before the text, so the highlight lies
        // behind the glyphs.
        rect.SetParent(text->get_rectTransform().get_parent());
        rect.SetAsFirstSibling();
        go.set_layer(own.get_layer());
        m_CaretRectTransform = StoreRect(rect);
        m_CaretRenderer = go.AddComponent<CanvasRenderer>().GetWrapper();
        // With a plain white texture the vertex colours alone decide what is seen.
        if (CanvasRenderer* renderer = m_CaretRenderer.Get())
            renderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture());
        // Keeps a layout group on the shared parent from giving the companion a place of its own.
        if (auto* layout = go.AddComponent<LayoutElement>().GetWrapper())
            layout->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    CanvasRenderer* renderer = m_CaretRenderer.Get();
    if (!AliveScript(renderer))
        return;
    Mesh mesh = get_mesh();
    OnFillVBO(mesh);
    renderer->SetMesh(mesh);
}

// Makes the companion's rectangle match the text's. Everything is compared first, so an unchanged
// transform is not written to.
void InputField::AssignPositioningIfNeeded()
{
    Text* text = m_TextComponent.Get();
    const RectTransformRef caret = CaretRect();
    if (!AliveScript(text) || !caret)
        return;
    const RectTransformRef from = text->get_rectTransform();
    if (caret.get_localPosition() == from.get_localPosition() &&
        caret.get_localRotation() == from.get_localRotation() && caret.get_localScale() == from.get_localScale() &&
        caret.get_anchorMin() == from.get_anchorMin() && caret.get_anchorMax() == from.get_anchorMax() &&
        caret.get_anchoredPosition() == from.get_anchoredPosition() && caret.get_sizeDelta() == from.get_sizeDelta() &&
        caret.get_pivot() == from.get_pivot())
        return;
    caret.set_localPosition(from.get_localPosition());
    caret.set_localRotation(from.get_localRotation());
    caret.set_localScale(from.get_localScale());
    // The anchors go before the anchored position and size delta, which are measured relative to
    // them.
    caret.set_anchorMin(from.get_anchorMin());
    caret.set_anchorMax(from.get_anchorMax());
    caret.set_anchoredPosition(from.get_anchoredPosition());
    caret.set_sizeDelta(from.get_sizeDelta());
    caret.set_pivot(from.get_pivot());
}

void InputField::OnFillVBO(Mesh& mesh)
{
    VertexHelper helper;
    Text* text = m_TextComponent.Get();
    if (!m_AllowInput || !AliveScript(text))
    {
        // Filling from an empty helper clears the caret or highlight drawn earlier.
        helper.FillMesh(mesh);
        helper.Dispose();
        return;
    }
    const Rect rect = text->get_rectTransform().get_rect();
    const Vector2 pivot = Text::GetTextAnchorPivot(text->get_alignment());
    const Vector2 ref(Mathf::Lerp(rect.get_xMin(), rect.get_xMax(), pivot.x),
                      Mathf::Lerp(rect.get_yMin(), rect.get_yMax(), pivot.y));
    const Vector2 size = rect.get_size();
    Vector2 offset = text->PixelAdjustPoint(ref) - ref + Vector2(size.x * pivot.x, size.y * pivot.y);
    // Keeps only the distance to the nearest whole number: 3.7 becomes -0.3 and 3.2 becomes 0.2.
    // The caret is thus shifted by less than a unit, to match the text's pixel alignment.
    offset.x = offset.x - std::floor(0.5f + offset.x);
    offset.y = offset.y - std::floor(0.5f + offset.y);
    if (get_hasTextSelection())
        GenerateHightlight(helper, offset);
    else
        GenerateCaret(helper, offset);
    helper.FillMesh(mesh);
    helper.Dispose();
}

void InputField::GenerateCaret(VertexHelper& vbo, Vector2 offset)
{
    if (!m_CaretVisible)
        return;
    Text* text = m_TextComponent.Get();
    // This is the Text's own generator, which laid out only the shown window; positions in the
    // field must have m_DrawStart subtracted before they index it.
    TextGenerator& gen = text->get_cachedTextGenerator();
    if (LineCount(gen) == 0)
        return;
    const float ppu = text->get_pixelsPerUnit();
    const float width = static_cast<float>(m_CaretWidth);
    const int p = std::max(0, caretPositionInternal() - m_DrawStart);
    float x = p < static_cast<int>(gen.get_characters().size()) ? CharAt(gen, p).cursorPos.x : 0.0f;
    // The generator works in pixels; dividing by pixels per unit gives the rectangle's local
    // units.
    x /= ppu;
    const float xMax = text->get_rectTransform().get_rect().get_xMax();
    if (x > xMax)
        x = xMax;
    const UILineInfo& line = LineAt(gen, DetermineCharacterLine(p, gen));
    const float y = line.topY / ppu;
    const float h = static_cast<float>(line.height) / ppu;
    const Color32 color(get_caretColor());
    for (UIVertex& v : m_CursorVerts)
    {
        v = UIVertex::simpleVert;
        v.uv0 = Vector2(0.0f, 0.0f);
        v.color = color;
    }
    // The corners run bottom left, bottom right, top right, top left. topY is the line's upper
    // edge, so the height is subtracted.
    m_CursorVerts[0].position = Vector3(x, y - h, 0.0f);
    m_CursorVerts[1].position = Vector3(x + width, y - h, 0.0f);
    m_CursorVerts[2].position = Vector3(x + width, y, 0.0f);
    m_CursorVerts[3].position = Vector3(x, y, 0.0f);
    if (offset != Vector2(0.0f, 0.0f))
        for (UIVertex& v : m_CursorVerts)
        {
            v.position.x += offset.x;
            v.position.y += offset.y;
        }
    vbo.AddUIVertexQuad(m_CursorVerts);
    Input::set_compositionCursorPos(Vector2(x, static_cast<float>(Screen::get_height()) - y));
}

void InputField::GenerateHightlight(VertexHelper& vbo, Vector2 offset)
{
    Text* text = m_TextComponent.Get();
    TextGenerator& gen = text->get_cachedTextGenerator();
    if (LineCount(gen) == 0)
        return;
    int startChar = std::max(0, caretPositionInternal() - m_DrawStart);
    int endChar = std::max(0, caretSelectPositionInternal() - m_DrawStart);
    // The anchor may stand after the focus, as SelectAll leaves it, so the ends are put in order.
    if (startChar > endChar)
        std::swap(startChar, endChar);
    // Makes the end inclusive: positions 2 and 5 cover characters 2 to 4.
    endChar -= 1;
    const float ppu = text->get_pixelsPerUnit();
    const Rect rect = text->get_rectTransform().get_rect();
    int line = DetermineCharacterLine(startChar, gen);
    int lineEnd = GetLineEndPosition(gen, line);
    UIVertex vert = UIVertex::simpleVert;
    vert.uv0 = Vector2(0.0f, 0.0f);
    vert.color = Color32(m_SelectionColor);
    const int count = static_cast<int>(gen.get_characters().size());
    for (int c = startChar; c <= endChar && c < count; ++c)
    {
        // One quad is added per line, when the loop reaches the line's end or the selection's last
        // character; the characters between only advance the loop.
        if (c != lineEnd && c != endChar)
            continue;
        const UICharInfo startInfo = CharAt(gen, startChar);
        const UICharInfo endInfo = CharAt(gen, c);
        const float sx = startInfo.cursorPos.x / ppu;
        const float sy = LineAt(gen, line).topY / ppu;
        float ex = (endInfo.cursorPos.x + endInfo.charWidth) / ppu;
        const float ey = sy - static_cast<float>(LineAt(gen, line).height) / ppu;
        // A right edge outside the rectangle is drawn at its right border.
        if (ex > rect.get_xMax() || ex < rect.get_xMin())
            ex = rect.get_xMax();
        const int first = vbo.get_currentVertCount();
        for (const Vector2 corner : {Vector2(sx, ey), Vector2(ex, ey), Vector2(ex, sy), Vector2(sx, sy)})
        {
            vert.position = Vector3(corner.x + offset.x, corner.y + offset.y, 0.0f);
            vbo.AddVert(vert);
        }
        vbo.AddTriangle(first, first + 1, first + 2);
        vbo.AddTriangle(first + 2, first + 3, first);
        // The next quad starts at the first character of the following line.
        startChar = c + 1;
        ++line;
        lineEnd = GetLineEndPosition(gen, line);
    }
}
} // namespace OrvaneEngine::UI
