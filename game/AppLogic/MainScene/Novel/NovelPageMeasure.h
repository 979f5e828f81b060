// The reader's measure of a page: the page text widget's preferred height for a candidate text,
// at the widget's width, font and settings, against the text area's height. The widget's own
// text is left alone while measuring.
#pragma once

#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"

namespace OrvaneEngine::UI
{
class Text;
}

namespace AppLogic::MainScene::Novel
{
// The widget must outlive the measure. A height that is not a finite number fits nothing.
PageFits TextWidgetFits(const OrvaneEngine::UI::Text& pageText, float areaHeight);
// The widget's generator lays the text out once; the guess is the units before the first line
// that ends below the area, with those of its characters that came while they still fitted the
// line above (a page may end inside a word), or before the line feed that opened the line.
PageEndGuess TextWidgetPageEnd(const OrvaneEngine::UI::Text& pageText, float areaHeight);
} // namespace AppLogic::MainScene::Novel
