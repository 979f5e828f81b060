#pragma once
// Where content sits in a rectangle: value % 3 is the column (left, centre, right), value / 3
// the row (upper, middle, lower).
namespace OrvaneEngine
{
enum class TextAnchor : int
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
} // namespace OrvaneEngine
