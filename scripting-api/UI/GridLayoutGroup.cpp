/*
 * Computes how much room a grid of equal cells asks for and then places the children in it. The
 * horizontal input pass turns the constraint into a minimum and preferred column count, and the
 * vertical one into a row count, which for a free grid depends on the group's current width.
 * SetCellsAlongAxis then sizes the children in its horizontal pass and positions them on both axes
 * in its vertical pass, so widths must be settled before either vertical step runs. Counts pass
 * through the saturating conversions, as casting an out-of-range float to int is undefined.
 */
#include "scripting-api/UI/GridLayoutGroup.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace OrvaneEngine::UI
{
namespace
{
int GridSaturate(float rounded)
{
    // NaN fails both range comparisons below, so without this test it would reach the cast.
    if (std::isnan(rounded))
        return 0;
    // As a float this limit is 2147483648; the next float below it is 2147483520, which fits an
    // int, so >= catches exactly the values that do not.
    if (rounded >= 2147483647.0f)
        return INT_MAX;
    if (rounded <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(rounded);
}

// Clamped as the script math clamps: below the minimum gives the minimum, else above the
// maximum the maximum (so an empty range gives the maximum).
int GridClamp(int value, int min, int max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

// ceil(n / count - 0.001): exact multiples do not round up to one more.
int GridLinesFor(int n, int count)
{
    return CeilToIntSaturated(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
}
} // namespace

int FloorToIntSaturated(float value)
{
    return GridSaturate(std::floor(value));
}

int CeilToIntSaturated(float value)
{
    return GridSaturate(std::ceil(value));
}

void GridLayoutGroup::set_constraintCount(int value)
{
    SetProperty(m_ConstraintCount, std::max(1, value));
}

int GridLayoutGroup::FreeCount(float space, float padding, float cell, float spacing) const
{
    // Written as a negated > so that a NaN pitch also counts as unlimited, and so that the
    // division below never sees zero.
    if (!(cell + spacing > 0.0f))
        return INT_MAX;
    // N cells have only N - 1 gaps, hence the one spacing added to the space. With space 320,
    // padding 20, cell 100 and spacing 10 this is 310.001 / 110, so 2 cells. The 0.001 keeps an
    // exact fit from losing a cell to rounding, and a group too small for one cell still gets 1.
    return std::max(1, FloorToIntSaturated((space - padding + spacing + 0.001f) / (cell + spacing)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(m_RectChildren.size());
    int minColumns = 0;
    int preferredColumns = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumns:
        minColumns = preferredColumns = ConstraintCount();
        break;
    case Constraint::FixedRows:
        minColumns = preferredColumns = GridLinesFor(n, ConstraintCount());
        break;
    default:
        // A free grid can shrink to one column and prefers a roughly square shape: 10 children
        // give ceil(3.16) = 4 columns.
        minColumns = 1;
        preferredColumns = CeilToIntSaturated(std::sqrt(static_cast<float>(n)));
        break;
    }
    const float padding = PaddingOnAxis(0);
    // Each column is counted with a spacing after it, so the last one is taken off. Padding 20,
    // cell 100, spacing 10 and 4 columns give 20 + 440 - 10 = 450.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x,
                          -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int n = static_cast<int>(m_RectChildren.size());
    int rows = 0;
    switch (m_Constraint)
    {
    case Constraint::FixedColumns:
        rows = GridLinesFor(n, ConstraintCount());
        break;
    case Constraint::FixedRows:
        rows = ConstraintCount();
        break;
    default:
    {
        // FreeCount returns at least 1, so the division below is defined. An unlimited count puts
        // all children in one row.
        const int columns = FreeCount(OwnSize(0), PaddingOnAxis(0), m_CellSize.x, m_Spacing.x);
        rows = CeilToIntSaturated(static_cast<float>(n) / static_cast<float>(columns));
        break;
    }
    }
    const float height = PaddingOnAxis(1) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) - m_Spacing.y;
    SetLayoutInputForAxis(height, height, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis)
{
    const int n = static_cast<int>(m_RectChildren.size());
    if (axis == 0)
    {
        // Sizes only; positions follow in the vertical pass.
        for (const RectTransformRef& child : m_RectChildren)
        {
            // Both anchors sit at the parent's top left corner, so the size delta set below is the
            // child's size itself rather than an offset from a stretched one.
            child.set_anchorMin(Vector2(0.0f, 1.0f));
            child.set_anchorMax(Vector2(0.0f, 1.0f));
            child.set_sizeDelta(m_CellSize);
        }
        return;
    }
    const float width = OwnSize(0);
    const float height = OwnSize(1);
    int columns = 1;
    int rows = 1;
    switch (m_Constraint)
    {
    case Constraint::FixedColumns:
        columns = ConstraintCount();
        rows = GridLinesFor(n, columns);
        break;
    case Constraint::FixedRows:
        rows = ConstraintCount();
        columns = GridLinesFor(n, rows);
        break;
    default:
        columns = FreeCount(width, PaddingOnAxis(0), m_CellSize.x, m_Spacing.x);
        rows = FreeCount(height, PaddingOnAxis(1), m_CellSize.y, m_Spacing.y);
        break;
    }
    // The corner's value holds two flags: the remainder says right, the quotient says bottom.
    // BottomRight is 3, giving 1 and 1; TopRight is 1, giving 1 and 0.
    const int cornerX = static_cast<int>(m_StartCorner) % 2;
    const int cornerY = static_cast<int>(m_StartCorner) / 2;
    int cellsPerMainAxis = 0;
    int actualColumns = 0;
    int actualRows = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        // The wrap length stays as computed, while the actual counts are cut to the cells in use,
        // so that alignment works on the occupied block. With 5 children, 3 columns and room for
        // 10 rows, the block is 3 by 2. With no children the upper bound is 0, below the minimum,
        // which GridClamp accepts and std::clamp would not.
        cellsPerMainAxis = std::max(1, columns);
        actualColumns = GridClamp(columns, 1, n);
        actualRows =
            GridClamp(rows, 1, CeilToIntSaturated(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    else
    {
        cellsPerMainAxis = std::max(1, rows);
        actualRows = GridClamp(rows, 1, n);
        actualColumns =
            GridClamp(columns, 1, CeilToIntSaturated(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    const Vector2 requiredSpace(
        static_cast<float>(actualColumns) * m_CellSize.x + static_cast<float>(actualColumns - 1) * m_Spacing.x,
        static_cast<float>(actualRows) * m_CellSize.y + static_cast<float>(actualRows - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
    for (int i = 0; i < n; ++i)
    {
        int positionX = 0;
        int positionY = 0;
        if (m_StartAxis == Axis::Horizontal)
        {
            // With 3 cells per row, child 3 lands in column 0 of row 1.
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Starting from the right or bottom mirrors the index within the occupied block: column 0
        // of 3 becomes column 2.
        if (cornerX == 1)
            positionX = actualColumns - 1 - positionX;
        if (cornerY == 1)
            positionY = actualRows - 1 - positionY;
        const RectTransformRef& child = m_RectChildren[static_cast<size_t>(i)];
        SetChildAlongAxis(child, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX),
                          m_CellSize.x);
        SetChildAlongAxis(child, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY),
                          m_CellSize.y);
    }
}

void GridLayoutGroup::OnAfterDeserialize()
{
    LayoutGroup::OnAfterDeserialize();
    // Each later check stands to the left of ||, so it runs even when an earlier field was already
    // repaired. The constraint count is not touched here; ConstraintCount() raises it to 1
    // wherever it is used.
    bool repaired = StoredRepair::InRange(m_StartCorner, Corner::TopLeft, Corner::BottomRight, Corner::TopLeft);
    repaired = StoredRepair::InRange(m_StartAxis, Axis::Horizontal, Axis::Vertical, Axis::Horizontal) || repaired;
    repaired =
        StoredRepair::InRange(m_Constraint, Constraint::Free, Constraint::FixedRows, Constraint::Free) || repaired;
    repaired = StoredRepair::Finite(m_CellSize, Vector2(100.0f, 100.0f)) || repaired;
    repaired = StoredRepair::Finite(m_Spacing, Vector2(0.0f, 0.0f)) || repaired;
    StoredRepair::Report(repaired, this);
}

MonoClass* GridLayoutGroup::Register(MonoClass* parent)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                                "GridLayoutGroup");
    builder.Parent(parent).CppType<GridLayoutGroup>();
    StoredFields fields(builder);
    fields.Int("m_StartCorner", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_StartCorner));
    fields.Int("m_StartAxis", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_StartAxis));
    fields.EngineValue("m_CellSize", "Vector2", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_CellSize));
    fields.EngineValue("m_Spacing", "Vector2", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_Spacing));
    fields.Int("m_Constraint", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_Constraint));
    fields.Int("m_ConstraintCount", ORVANE_SCRIPT_FIELD_OFFSET(GridLayoutGroup, m_ConstraintCount));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
