#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"

#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/Text.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AppLogic::MainScene::Novel
{
namespace
{
// The generator reads a character above U+FFFF as one replacement character, so its character
// indexes count code points; the chapter's count UTF-16 units.
struct CharacterPlace
{
    // UTF-16 units before the character.
    size_t units = 0;
    // The character's first byte (0 past the end).
    char lead = 0;
};
CharacterPlace PlaceOfCharacter(std::string_view text, size_t character)
{
    CharacterPlace place;
    size_t seen = 0;
    for (const char byte : text)
    {
        const auto lead = static_cast<unsigned char>(byte);
        if ((lead & 0xC0) == 0x80)
            continue;
        if (seen == character)
        {
            place.lead = byte;
            return place;
        }
        ++seen;
        place.units += lead >= 0xF0 ? 2 : 1;
    }
    return place;
}
} // namespace

PageFits TextWidgetFits(const OrvaneEngine::UI::Text& pageText, float areaHeight)
{
    if (!std::isfinite(areaHeight))
        return [](std::string_view) { return false; };
    // The settings are read at each measure: a font size set after the measure was made holds.
    return [&pageText, areaHeight](std::string_view candidate)
    {
        const OrvaneEngine::TextGenerationSettings settings = pageText.GetGenerationSettings(
            OrvaneEngine::Vector2(pageText.get_rectTransform().get_rect().get_size().x, 0.0f));
        const float pixelsPerUnit = pageText.get_pixelsPerUnit();
        const float height =
            pageText.get_cachedTextGeneratorForLayout().GetPreferredHeight(std::string(candidate), settings) /
            pixelsPerUnit;
        return height <= areaHeight;
    };
}
PageEndGuess TextWidgetPageEnd(const OrvaneEngine::UI::Text& pageText, float areaHeight)
{
    if (!std::isfinite(areaHeight))
        return nullptr;
    return [&pageText, areaHeight](std::string_view window) -> size_t
    {
        // Laid out as the preferred height measures it: every line, none cut at the area.
        OrvaneEngine::TextGenerationSettings settings = pageText.GetGenerationSettings(
            OrvaneEngine::Vector2(pageText.get_rectTransform().get_rect().get_size().x, 0.0f));
        settings.verticalOverflow = OrvaneEngine::VerticalWrapMode::Overflow;
        settings.updateBounds = true;
        const float pixelsPerUnit = pageText.get_pixelsPerUnit();
        OrvaneEngine::TextGenerator& generator = pageText.get_cachedTextGeneratorForLayout();
        if (!generator.Populate(std::string(window), settings))
            return 0;
        const std::vector<OrvaneEngine::UILineInfo>& lines = generator.get_lines();
        if (lines.empty())
            return 0;
        const float top = lines.front().topY;
        size_t below = 0;
        while (below < lines.size() &&
               (top - lines[below].topY + static_cast<float>(lines[below].height)) / pixelsPerUnit <= areaHeight)
            ++below;
        if (below == lines.size())
            return UTF16UnitCount(window);
        if (below == 0)
            return 0;
        // The generator lays text out in one pass, so a shorter text is laid out as this one up
        // to its end: the page holds every line above the area and, of the first line below
        // it, the characters that had arrived before one of them pushed the line down. With
        // wrapping, that is the character whose advance ran past the width; after a line
        // feed, the feed itself belongs to the next page (it would open an empty line).
        const std::vector<OrvaneEngine::UICharInfo>& characters = generator.get_characters();
        // One caret a character and one past the end.
        const size_t count = characters.empty() ? 0 : characters.size() - 1;
        const size_t lineStart = static_cast<size_t>(std::max(lines[below].startCharIdx, 0));
        if (lineStart == 0 || lineStart > count)
            return PlaceOfCharacter(window, lineStart).units;
        if (PlaceOfCharacter(window, lineStart - 1).lead == '\n')
            return PlaceOfCharacter(window, lineStart - 1).units;
        const size_t previousStart = static_cast<size_t>(std::max(lines[below - 1].startCharIdx, 0));
        const size_t lineEnd =
            below + 1 < lines.size() ? static_cast<size_t>(std::max(lines[below + 1].startCharIdx, 0)) : count;
        if (lineEnd > count || previousStart >= lineStart ||
            settings.horizontalOverflow != OrvaneEngine::HorizontalWrapMode::Wrap)
            return PlaceOfCharacter(window, lineStart).units;
        // The width the generator wraps at, in its own units, and where the pen stood on the
        // line above when the first character of this line came.
        const float width = settings.generationExtents.x * settings.scaleFactor + 0.0001f;
        const float penBefore = characters[lineStart - 1].cursorPos.x + characters[lineStart - 1].charWidth -
                                characters[previousStart].cursorPos.x;
        const float lineLeft = characters[lineStart].cursorPos.x;
        for (size_t c = lineStart; c < lineEnd; ++c)
        {
            const float after =
                c + 1 < lineEnd ? characters[c + 1].cursorPos.x : characters[c].cursorPos.x + characters[c].charWidth;
            if (penBefore + (after - lineLeft) > width)
                return PlaceOfCharacter(window, c).units;
        }
        return PlaceOfCharacter(window, lineStart).units;
    };
}
} // namespace AppLogic::MainScene::Novel
