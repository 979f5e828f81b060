// Fits the cells of a grid to the width of the view that shows it: as many square cells per
// row as the grid's column count, with the grid's paddings and spacing between them. Every
// pet grid and both item packages size their cells this way before they fill them.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"

namespace OrvaneEngine::UI
{
class GridLayoutGroup;
}

namespace VqGUI::ItemGui
{
// The side of one cell. A view narrower than its paddings and spacing, a column count below
// 1 or a width that is no finite number gives 0, never a negative size.
float SquareCellSide(float viewWidth, float paddingLeft, float paddingRight, float spacingX, int columns);
// Sets the grid's cell size to the square side for the view's width and scrolls the grid back
// to its top (anchored y 0, x kept); returns the side. Nothing happens without a grid.
float FitSquareCells(OrvaneEngine::UI::GridLayoutGroup* grid, const OrvaneEngine::RectTransformRef& view);
} // namespace VqGUI::ItemGui
