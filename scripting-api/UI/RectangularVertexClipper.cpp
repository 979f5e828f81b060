/*
 * Converts a rectangle's corners from world space to canvas space and builds a Rect from two
 * opposite ones.
 */
#include "scripting-api/UI/RectangularVertexClipper.h"

#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::UI
{
Rect RectangularVertexClipper::GetCanvasRect(const RectTransformRef& t, Canvas& c)
{
    t.GetWorldCorners(m_WorldCorners);
    Transform* canvasTransform = TransformOf(&c);
    for (int i = 0; i < 4; ++i)
        m_CanvasCorners[i] = canvasTransform != nullptr
                                 ? ToScript(canvasTransform->InverseTransformPoint(ToNative(m_WorldCorners[i])))
                                 : m_WorldCorners[i];
    // Corners 0 and 2 are enough because they are diagonal: (-50, -20) and (50, 20) give position
    // (-50, -20) and size 100 by 40.
    return Rect(m_CanvasCorners[0].x, m_CanvasCorners[0].y, m_CanvasCorners[2].x - m_CanvasCorners[0].x,
                m_CanvasCorners[2].y - m_CanvasCorners[0].y);
}
} // namespace OrvaneEngine::UI
