#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"

#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace AppLogic::MainScene::Novel
{
PageFits TextWidgetFits(const OrvaneEngine::UI::Text& pageText, float areaHeight)
{
    if (!std::isfinite(areaHeight))
        return [](std::string_view) { return false; };
    const OrvaneEngine::TextGenerationSettings settings = pageText.GetGenerationSettings(
        OrvaneEngine::Vector2(pageText.get_rectTransform().get_rect().get_size().x, 0.0f));
    const float pixelsPerUnit = pageText.get_pixelsPerUnit();
    return [&pageText, settings, pixelsPerUnit, areaHeight](std::string_view candidate)
    {
        const float height =
            pageText.get_cachedTextGeneratorForLayout().GetPreferredHeight(std::string(candidate), settings) /
            pixelsPerUnit;
        return height <= areaHeight;
    };
}
} // namespace AppLogic::MainScene::Novel
