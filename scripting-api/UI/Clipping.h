#pragma once
// Clipping: the rectangle arithmetic of rectangle masks.
#include "scripting-api/Rect.h"

#include <vector>

namespace OrvaneEngine::UI
{
class RectMask2D;

namespace Clipping
{
// The intersection of the masks' canvas rectangles; invalid (and all zero) for no masks, for
// a mask without a canvas, and for an intersection without area.
Rect FindCullAndClipWorldRect(const std::vector<RectMask2D*>& rectMaskParents, bool& validRect);
// The overlap of a and b, possibly without width or height; all zero when they are apart.
Rect RectIntersect(const Rect& a, const Rect& b);
} // namespace Clipping
} // namespace OrvaneEngine::UI
