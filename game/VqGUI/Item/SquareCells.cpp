/*
 * Computes the side of a square grid cell from the view's width and applies it to the grid.
 * FitSquareCells reads the measures from the live objects and leaves the arithmetic to
 * SquareCellSide, counting a missing view or padding as 0.
 */
#include "game/VqGUI/Item/SquareCells.h"

#include "scripting-api/ComponentRef.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/UI/GridLayoutGroup.h"

#include <cmath>

namespace VqGUI::ItemGui
{
float SquareCellSide(float viewWidth, float paddingLeft, float paddingRight, float spacingX, int columns)
{
    if (columns < 1)
        return 0.0f;
    const float n = static_cast<float>(columns);
    // n columns have n - 1 gaps: width 600, paddings 10 and 10, spacing 5 and 5 columns give (600
    // - 20 - 20) / 5 = 112.
    const float side = (viewWidth - paddingLeft - paddingRight - spacingX * (n - 1.0f)) / n;
    return std::isfinite(side) && side > 0.0f ? side : 0.0f;
}

float FitSquareCells(OrvaneEngine::UI::GridLayoutGroup* grid, const OrvaneEngine::RectTransformRef& view)
{
    if (grid == nullptr)
        return 0.0f;
    const float width = view ? view.get_rect().get_width() : 0.0f;
    const ScriptRef<OrvaneEngine::RectOffset>& padding = grid->get_padding();
    const float left = padding ? static_cast<float>(padding->get_left()) : 0.0f;
    const float right = padding ? static_cast<float>(padding->get_right()) : 0.0f;
    const float side = SquareCellSide(width, left, right, grid->get_spacing().x, grid->get_constraintCount());
    const OrvaneEngine::RectTransformRef rect =
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::ComponentRef(grid).get_transform());
    if (rect)
        rect.set_anchoredPosition(OrvaneEngine::Vector2(rect.get_anchoredPosition().x, 0.0f));
    grid->set_cellSize(OrvaneEngine::Vector2(side, side));
    return side;
}
} // namespace VqGUI::ItemGui
