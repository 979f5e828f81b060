#include "Runtime/TextRendering/ScriptingTextGenerator.h"

#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextSizeConversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextRenderingPrivate
{
namespace
{
// Truncation of the product after adding -0.99999994 when it is negative; saturating.
int FloorTextPixels(float value)
{
    if (value < 0.0f)
        value += -0.99999994f;
    return SaturatingTextInt(value);
}

int PixelSizeCapped(int size, float scaleFactor)
{
    return std::min(FloorTextPixels(static_cast<float>(size) * scaleFactor), kMaxFontSize);
}
} // namespace

// Each vertex moved by the offset and its y negated (y up). Every position is read and written
// as one four-lane word with the normal's first component beside it, which goes back as it was:
// the same single-precision sums and sign flips as a coordinate at a time, in one load and one
// store a vertex.
void ScriptingTextGenerator::MoveAndFlip(UI::UIVertex* vertices, int count, const Vector3f& offset)
{
    int i = 0;
#if defined(__SSE2__)
    static_assert(offsetof(UI::UIVertex, position) == 0 && offsetof(UI::UIVertex, normal) == 12,
                  "the position and the normal's first component make one four-lane word");
    const __m128 add = _mm_setr_ps(offset.x, offset.y, offset.z, 0.0f);
    const __m128 negateY = _mm_castsi128_ps(_mm_setr_epi32(0, static_cast<int>(0x80000000u), 0, 0));
    const __m128 position = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (; i < count; ++i)
    {
        float* at = vertices[i].position;
        const __m128 word = _mm_loadu_ps(at);
        const __m128 moved = _mm_xor_ps(_mm_add_ps(word, add), negateY);
        _mm_storeu_ps(at, _mm_or_ps(_mm_and_ps(position, moved), _mm_andnot_ps(position, word)));
    }
#endif
    for (; i < count; ++i)
    {
        UI::UIVertex& v = vertices[i];
        v.position[0] += offset.x;
        v.position[1] = -(v.position[1] + offset.y);
        v.position[2] += offset.z;
    }
}

int NextBestFitTrial(int& low, int& high, bool fits, int trial)
{
    if (!fits)
        high = trial - 1;
    else
        low = trial;
    const float d = static_cast<float>(high - low) / 2.0f;
    return low + static_cast<int>(d + 0.99999994f);
}

void ScriptingTextGenerator::InitCharAndLineInfo(int lineCount, int characterCount)
{
    lines.resize_initialized(static_cast<size_t>(std::max(lineCount, 0)), LineInfo());
    characters.resize_initialized(static_cast<size_t>(std::max(characterCount, 0)), CharInfo());
}

Vector3f ScriptingTextGenerator::GetTextOffset(const Vector2f& extents, float freeHeight, int anchor,
                                               const Vector2f& pivot, bool pixelSnap)
{
    float x = 0.0f;
    float y = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        const int column = anchor % 3;
        const int row = anchor / 3;
        x = column == 0 ? 0.0f : column == 1 ? extents.x / 2.0f : extents.x;
        y = row == 0 ? 0.0f : row == 1 ? freeHeight / 2.0f : freeHeight;
    }
    if (pixelSnap)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    x -= pivot.x * extents.x;
    y -= (1.0f - pivot.y) * extents.y;
    return Vector3f(x, y, 0.0f);
}

void ScriptingTextGenerator::GetStringRenderInfo(ScriptingTextGenerator& result, const std::string& text, Font* font,
                                                 ColorRGBA32 color, int fontSize, float scaleFactor, float lineSpacing,
                                                 int fontStyle, bool richText, bool resizeTextForBestFit,
                                                 int resizeTextMinSize, int resizeTextMaxSize,
                                                 VerticalWrapMode verticalOverflow,
                                                 HorizontalWrapMode horizontalOverflow, bool updateExtentsOnOverflow,
                                                 int anchor, const Vector2f& extents, const Vector2f& pivot,
                                                 bool generateBeyondExtents, bool alignByGeometry, bool deferMove)
{
    // A reader of the last run's vertices copies them before anything here changes them.
    result.RecallVertices();
    result.hasGenerated = false;
    if (font == nullptr)
        return;
    // A move the last run left pending goes with its vertices: the layout below writes the
    // position of every quad it keeps.
    result.pendingMoveCount = 0;
    resizeTextMaxSize = std::max(resizeTextMinSize, resizeTextMaxSize);
    const int alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const Vector2f scaled(extents.x * scaleFactor + 0.0001f, extents.y * scaleFactor + 0.0001f);
    const Vector2f layoutExtents(horizontalOverflow == kHorizontalOverflow ? FLT_MAX : scaled.x,
                                 verticalOverflow == kVerticalOverflow ? FLT_MAX : scaled.y);
    const int size = PixelSizeCapped(fontSize, scaleFactor);
    const int minSize = PixelSizeCapped(resizeTextMinSize, scaleFactor);
    const int maxSize = PixelSizeCapped(resizeTextMaxSize, scaleFactor);
    const bool bestFit =
        resizeTextForBestFit && !(horizontalOverflow == kHorizontalOverflow && verticalOverflow == kVerticalOverflow);
    int trial = bestFit ? std::clamp(size, std::min(minSize, maxSize), maxSize) : size;
    int low = minSize;
    int high = maxSize;
    const int requested = trial;
    // The text's UTF-16 units go into a buffer kept from run to run (the generator copies what
    // it lays out), which spares the conversion an allocation under the string label each run.
    // A run started from inside this one (a font callback) converts into a buffer of its own.
    static std::vector<UTF16> s_Units;
    static bool s_UnitsInUse = false;
    std::vector<UTF16> ownUnits;
    const bool shared = !s_UnitsInUse;
    std::vector<UTF16>& units = shared ? s_Units : ownUnits;
    struct Release
    {
        bool shared;
        ~Release()
        {
            if (shared)
                s_UnitsInUse = false;
        }
    } release{shared};
    s_UnitsInUse = true;
    // As the string's own conversion reads it: up to the first NUL, an illegal sequence giving no
    // units at all.
    const size_t bytes = std::strlen(text.c_str());
    UTF16String utf16;
    if (bytes != 0)
    {
        if (units.size() < bytes)
            units.resize(bytes);
        int converted = 0;
        ConvertUTF8toUTF16(text.c_str(), bytes, units.data(), converted);
        utf16.text = units.data();
        utf16.length = converted;
    }

    const UI::UIVertex fresh = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, ColorRGBA32(255, 255, 255, 255),
                                {0.0f, 0.0f},       {0.0f, 0.0f},        {1.0f, 0.0f, 0.0f, -1.0f}};
    std::unique_ptr<NativeTextGenerator> generator;
    for (;;)
    {
        result.vertices.resize_initialized(text.size() * 4 + 4, fresh);
        const float sizeScale = requested != 0 ? static_cast<float>(trial) / static_cast<float>(requested) : 1.0f;
        generator = std::make_unique<NativeTextGenerator>(
            utf16, font, color, requested, scaleFactor, layoutExtents, richText, fontStyle, lineSpacing, alignment, 4,
            true, 1.0f, sizeScale, generateBeyondExtents, alignByGeometry, &result.vertices);
        // The run's index lists are the text mesh's; nothing here reads them.
        generator->SetBuildsIndexLists(false);
        generator->UseGlyphTable(&result.placedGlyphs);
        bool fits = generator->Setup();
        if (fits)
            fits = generator->ProcessString();
        if (!(bestFit && low < high))
            break;
        trial = NextBestFitTrial(low, high, fits, trial);
    }

    result.fontSizeUsedForBestFit = trial;
    if (generator->GetCurrentLineHeight() > layoutExtents.y && anchor >= 3 && anchor <= 8)
        anchor %= 3;
    const Rectf bounds = generator->GetBounds();
    const Vector2f used(horizontalOverflow == kHorizontalOverflow && updateExtentsOnOverflow ? bounds.width : scaled.x,
                        verticalOverflow == kVerticalOverflow && updateExtentsOnOverflow ? bounds.height : scaled.y);
    result.extentsSize = used;
    const Vector3f offset = GetTextOffset(used, used.y - bounds.height, anchor, pivot, true);

    const int written = std::min(generator->GetQuadCount() * 4, static_cast<int>(result.vertices.size()));
    if (deferMove)
    {
        result.pendingMoveCount = written;
        result.pendingMoveOffset = offset;
    }
    else
        MoveAndFlip(result.vertices.data(), written, offset);
    const std::vector<Vector2f>& cursors = generator->GetCursorPositions();
    const std::vector<float>& advances = generator->GetAdvances();
    const std::vector<LineInfo>& lineInfos = generator->GetLineInfos();
    result.InitCharAndLineInfo(static_cast<int>(lineInfos.size()), static_cast<int>(cursors.size()));
    size_t i = 0;
#if defined(__SSE2__)
    // Four records at a time: the same single-precision sum and sign flip per coordinate, the
    // advances beside them, stored as the three four-lane words the four packed records fill.
    static_assert(sizeof(CharInfo) == 12 && offsetof(CharInfo, caretPosition) == 0 && offsetof(CharInfo, advance) == 8,
                  "a caret record is its position and advance, packed");
    const __m128 by = _mm_setr_ps(offset.x, offset.y, offset.x, offset.y);
    const __m128 flipY = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
    const size_t grouped = std::min(cursors.size(), advances.size()) / 4 * 4;
    float* out = reinterpret_cast<float*>(result.characters.data());
    for (; i < grouped; i += 4, out += 12)
    {
        const __m128 r01 = _mm_xor_ps(_mm_add_ps(_mm_loadu_ps(&cursors[i].x), by), flipY);
        const __m128 r23 = _mm_xor_ps(_mm_add_ps(_mm_loadu_ps(&cursors[i + 2].x), by), flipY);
        const __m128 a = _mm_loadu_ps(&advances[i]);
        const __m128 u = _mm_shuffle_ps(a, r01, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 v = _mm_shuffle_ps(r01, a, _MM_SHUFFLE(1, 1, 3, 3));
        const __m128 w1 = _mm_shuffle_ps(a, r23, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 w2 = _mm_shuffle_ps(r23, a, _MM_SHUFFLE(3, 3, 3, 3));
        _mm_storeu_ps(out, _mm_shuffle_ps(r01, u, _MM_SHUFFLE(2, 0, 1, 0)));
        _mm_storeu_ps(out + 4, _mm_shuffle_ps(v, r23, _MM_SHUFFLE(1, 0, 2, 0)));
        _mm_storeu_ps(out + 8, _mm_shuffle_ps(w1, w2, _MM_SHUFFLE(2, 0, 2, 0)));
    }
#endif
    for (; i < cursors.size(); ++i)
    {
        result.characters[i].caretPosition = Vector2f(cursors[i].x + offset.x, -(cursors[i].y + offset.y));
        result.characters[i].advance = i < advances.size() ? advances[i] : 0.0f;
    }
    for (size_t i = 0; i < lineInfos.size(); ++i)
    {
        result.lines[i] = lineInfos[i];
        result.lines[i].top = -(lineInfos[i].top + offset.y);
    }
    result.vertexCount = written;
    result.vertices.resize_initialized(static_cast<size_t>(written), fresh);
    result.hasGenerated = true;
}
} // namespace TextRenderingPrivate
