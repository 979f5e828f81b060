#pragma once
// GridLayoutGroup: children in a grid of equal cells, filled along rows or columns from a
// corner. Every child gets exactly the cell size. The column or row count is fixed by the
// constraint or follows from the group's size. Counts from floats saturate, so sizes and
// spacings of any value (NaN, infinite, negative) give a bounded grid.
#include "scripting-api/UI/LayoutGroup.h"

namespace OrvaneEngine::UI
{
class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner : int
    {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
    };
    enum class Axis : int
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int
    {
        Free = 0,
        FixedColumns = 1,
        FixedRows = 2,
    };

    // Unknown corners, axes and constraints take their defaults, sizes that are not finite too.
    void OnAfterDeserialize() override;

    Corner get_startCorner() const { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() const { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() const { return m_CellSize; }
    void set_cellSize(const Vector2& value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() const { return m_Spacing; }
    void set_spacing(const Vector2& value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() const { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int get_constraintCount() const { return m_ConstraintCount; }
    // Stores at least 1.
    void set_constraintCount(int value);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

    static MonoClass* Register(MonoClass* parent);

private:
    void SetCellsAlongAxis(int axis);
    // Cells of size plus spacing that fit in the space; unlimited when size plus spacing is
    // not positive.
    int FreeCount(float space, float padding, float cell, float spacing) const;
    int ConstraintCount() const { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }

    Corner m_StartCorner = Corner::TopLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing{0.0f, 0.0f};
    Constraint m_Constraint = Constraint::Free;
    int m_ConstraintCount = 2;
};

// Float to int, rounding down or up, saturating at the int range; NaN gives 0.
int FloorToIntSaturated(float value);
int CeilToIntSaturated(float value);
} // namespace OrvaneEngine::UI
