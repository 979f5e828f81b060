#pragma once
// Where a laid-out text block sits in its rectangle, and how its lines align.
namespace TextRendering
{
// Row x 3 + column; rows upper, middle, lower; columns left, centre, right.
enum TextAnchor : int
{
    kUpperLeft = 0,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight,
    // Asks the generator cache for any anchor and alignment.
    kDontCare
};

enum TextAlignment : int
{
    kLeft = 0,
    kCenter,
    kRight,
    // Follows the anchor's column.
    kAuto
};
} // namespace TextRendering
