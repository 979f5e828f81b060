#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"

#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/Text.h"

#include "Runtime/Utilities/UTF8.h"

#include <cmath>
#include <vector>

namespace AppLogic::MainScene::Novel
{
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
        for (const OrvaneEngine::UILineInfo& line : lines)
        {
            const float bottom = (top - line.topY + static_cast<float>(line.height)) / pixelsPerUnit;
            if (bottom > areaHeight)
                return line.startCharIdx > 0 ? static_cast<size_t>(line.startCharIdx) : 0;
        }
        return UTF16UnitCount(window);
    };
}
} // namespace AppLogic::MainScene::Novel
