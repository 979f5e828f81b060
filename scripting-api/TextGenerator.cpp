#include "scripting-api/TextGenerator.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/ScriptingTextGenerator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Mathf.h"

#include <algorithm>
#include <bit>

namespace OrvaneEngine
{
static_assert(sizeof(UIVertex) == sizeof(::UI::UIVertex), "the canvas vertex");
static_assert(sizeof(UICharInfo) == sizeof(TextRenderingPrivate::CharInfo), "the caret record");
static_assert(sizeof(UILineInfo) == sizeof(TextRenderingPrivate::LineInfo), "the line record");

namespace
{
// The engine's records copied verbatim into a list, which keeps its storage when it can.
template<class Out, class In>
void CopyRecords(const dynamic_array<In>& from, size_t count, std::vector<Out>* list)
{
    if (list == nullptr)
        throw System::ArgumentException("The results list cannot be null");
    count = std::min(count, from.size());
    list->resize(count);
    for (size_t i = 0; i < count; ++i)
        (*list)[i] = std::bit_cast<Out>(from[i]);
}

// The length a script string of these UTF-8 bytes has: UTF-16 code units.
int ScriptLength(const std::string& text)
{
    // Without branches, so the count runs many bytes a step. A lead byte of four (0xF0 and up)
    // begins a surrogate pair: two units.
    int units = 0;
    for (unsigned char c : text)
        units += static_cast<int>((c & 0xC0) != 0x80) + static_cast<int>(c >= 0xF0);
    return units;
}

uint8_t ToByte(float channel)
{
    // A NaN channel goes over as 0.
    const float clamped = channel > 0.0f ? Mathf::Clamp01(channel) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

TextRenderingPrivate::Font* NativeFont(const ObjectRefBase& font)
{
    if (font.GetWrapper() == nullptr)
        return nullptr;
    return dynamic_cast<TextRenderingPrivate::Font*>(&ObjectRefBase::NativeObjectOrRaise(font.GetWrapper()));
}

// Size, style and best fit need a dynamic font: for any other they fall back, with a warning.
TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings, TextRenderingPrivate::Font* font)
{
    if (font != nullptr && font->IsDynamic())
        return settings;
    TextGenerationSettings v = settings;
    if (v.fontSize != 0 || v.fontStyle != FontStyle::Normal)
    {
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
        v.fontSize = 0;
        v.fontStyle = FontStyle::Normal;
    }
    if (v.resizeTextForBestFit)
    {
        WarningString("BestFit is only supported for dynamic fonts.");
        v.resizeTextForBestFit = false;
    }
    return v;
}
} // namespace

TextGenerator::TextGenerator(int capacity) : m_Native(std::make_unique<TextRenderingPrivate::ScriptingTextGenerator>())
{
    const size_t n = static_cast<size_t>(std::max(capacity, 0)) + 1;
    m_Verts.reserve(n * 4);
    m_Characters.reserve(n);
    m_Lines.reserve(20);
}

TextGenerator::~TextGenerator() = default;

void TextGenerator::Dispose()
{
    m_Native.reset();
}

TextRenderingPrivate::ScriptingTextGenerator& TextGenerator::Native() const
{
    if (!m_Native)
        throw System::NullReferenceException("GetRef");
    return *m_Native;
}

bool TextGenerator::Populate(const std::string& str, const TextGenerationSettings& settings)
{
    if (m_HasGenerated && str == m_LastString && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(const std::string& str, const TextGenerationSettings& settings)
{
    TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    m_LastString = str;
    m_LastStringUnits = -1;
    m_HasGenerated = true;
    m_VertsCurrent = m_CharactersCurrent = m_LinesCurrent = false;
    m_LastSettings = settings;
    TextRenderingPrivate::Font* font = NativeFont(settings.font);
    const TextGenerationSettings v = ValidatedSettings(settings, font);
    TextRenderingPrivate::ScriptingTextGenerator::GetStringRenderInfo(
        native, str, font, ColorRGBA32(ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)),
        v.fontSize, v.scaleFactor, v.lineSpacing, static_cast<int>(v.fontStyle), v.richText, v.resizeTextForBestFit,
        v.resizeTextMinSize, v.resizeTextMaxSize,
        static_cast<TextRenderingPrivate::VerticalWrapMode>(v.verticalOverflow),
        static_cast<TextRenderingPrivate::HorizontalWrapMode>(v.horizontalOverflow), v.updateBounds,
        static_cast<int>(v.textAnchor), Vector2f(v.generationExtents.x, v.generationExtents.y),
        Vector2f(v.pivot.x, v.pivot.y), v.generateOutOfBounds, v.alignByGeometry, true);
    m_LastValid = native.hasGenerated;
    return m_LastValid;
}

float TextGenerator::GetPreferredWidth(const std::string& str, const TextGenerationSettings& settings)
{
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(str, s);
    return get_rectExtents().m_Width;
}

float TextGenerator::GetPreferredHeight(const std::string& str, const TextGenerationSettings& settings)
{
    TextGenerationSettings s = settings;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.updateBounds = true;
    Populate(str, s);
    return get_rectExtents().m_Height;
}

const std::vector<UIVertex>& TextGenerator::get_verts()
{
    if (!m_VertsCurrent)
    {
        GetVertices(&m_Verts);
        m_VertsCurrent = true;
    }
    return m_Verts;
}

const std::vector<UICharInfo>& TextGenerator::get_characters()
{
    if (!m_CharactersCurrent)
    {
        GetCharacters(&m_Characters);
        m_CharactersCurrent = true;
    }
    return m_Characters;
}

const std::vector<UILineInfo>& TextGenerator::get_lines()
{
    if (!m_LinesCurrent)
    {
        GetLines(&m_Lines);
        m_LinesCurrent = true;
    }
    return m_Lines;
}

const ::UI::UIVertex* TextGenerator::GetVertexData(int& count) const
{
    TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    native.ApplyPendingMove();
    count = std::min(get_vertexCount(), static_cast<int>(native.vertices.size()));
    return native.vertices.data();
}

const ::UI::UIVertex* TextGenerator::GetVertexDataUnplaced(int& count, bool& placed, Vector3& move) const
{
    TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    count = std::min(get_vertexCount(), static_cast<int>(native.vertices.size()));
    // Only a move that covers exactly these vertices is handed on; any other is made here.
    placed = native.PendingMoveCount() != count;
    if (placed)
        native.ApplyPendingMove();
    const Vector3f& offset = native.PendingMoveOffset();
    move = Vector3(offset.x, offset.y, offset.z);
    return native.vertices.data();
}

void TextGenerator::GetVertices(std::vector<UIVertex>* list) const
{
    TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    native.ApplyPendingMove();
    CopyRecords(native.vertices, static_cast<size_t>(get_vertexCount()), list);
}

void TextGenerator::GetCharacters(std::vector<UICharInfo>* list) const
{
    CopyRecords(Native().characters, static_cast<size_t>(get_characterCount()), list);
}

void TextGenerator::GetLines(std::vector<UILineInfo>* list) const
{
    CopyRecords(Native().lines, static_cast<size_t>(get_lineCount()), list);
}

std::vector<UIVertex> TextGenerator::GetVerticesArray() const
{
    std::vector<UIVertex> vertices;
    GetVertices(&vertices);
    return vertices;
}

std::vector<UICharInfo> TextGenerator::GetCharactersArray() const
{
    std::vector<UICharInfo> characters;
    GetCharacters(&characters);
    return characters;
}

std::vector<UILineInfo> TextGenerator::GetLinesArray() const
{
    std::vector<UILineInfo> lines;
    GetLines(&lines);
    return lines;
}

int TextGenerator::get_vertexCount() const
{
    const TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    return native.hasGenerated ? native.vertexCount : 0;
}

int TextGenerator::get_characterCount() const
{
    const TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    return native.hasGenerated ? static_cast<int>(native.characters.size()) : 0;
}

int TextGenerator::get_lineCount() const
{
    const TextRenderingPrivate::ScriptingTextGenerator& native = Native();
    return native.hasGenerated ? static_cast<int>(native.lines.size()) : 0;
}

int TextGenerator::get_characterCountVisible() const
{
    if (m_LastString.empty())
        return 0;
    // The input field asks for every caret and line end it works out.
    if (m_LastStringUnits < 0)
        m_LastStringUnits = ScriptLength(m_LastString);
    return std::min(m_LastStringUnits, std::max(0, (get_vertexCount() - 4) / 4));
}

Rect TextGenerator::get_rectExtents() const
{
    const Vector2f& size = Native().extentsSize;
    return Rect(0, 0, size.x, size.y);
}

int TextGenerator::get_fontSizeUsedForBestFit() const
{
    return Native().fontSizeUsedForBestFit;
}
} // namespace OrvaneEngine
