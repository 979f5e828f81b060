#pragma once
// RectangularVertexClipper: a rectangle transform's rectangle in the space of a canvas, with
// its corner arrays kept between calls.
#include "scripting-api/Rect.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
class Canvas;
class RectTransformRef;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{
class RectangularVertexClipper
{
public:
    // Corner 0 as position, corner 2 minus corner 0 as size. The canvas must not be null.
    Rect GetCanvasRect(const RectTransformRef& t, Canvas& c);

private:
    Vector3 m_WorldCorners[4];
    Vector3 m_CanvasCorners[4];
};
} // namespace OrvaneEngine::UI
