#pragma once
// IClippable: an element a rectangle mask clips. IMaskable: an element that draws inside the
// stencil masks above it.
#include "scripting-api/Rect.h"

namespace OrvaneEngine
{
class RectTransformRef;
}

namespace OrvaneEngine::UI
{
class IClippable
{
public:
    virtual ~IClippable() = default;
    // Finds the rectangle mask it belongs to again.
    virtual void RecalculateClipping() = 0;
    virtual RectTransformRef get_rectTransform() const = 0;
    // Culled when the clip is invalid or the element lies wholly outside the rectangle.
    virtual void Cull(const Rect& clipRect, bool validRect) = 0;
    // The rectangle is in the canvas's space; an invalid one switches clipping off.
    virtual void SetClipRect(const Rect& clipRect, bool validRect) = 0;
};

class IMaskable
{
public:
    virtual ~IMaskable() = default;
    virtual void RecalculateMasking() = 0;
};
} // namespace OrvaneEngine::UI
