#pragma once
// ICanvasRaycastFilter: a component that can refuse a raycast at a screen point. The event
// camera is the script camera the raycast sees through, or null for overlay canvases.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
class ICanvasRaycastFilter
{
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera) = 0;
};
} // namespace OrvaneEngine
