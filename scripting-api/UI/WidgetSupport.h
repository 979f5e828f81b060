#pragma once
// Small helpers the value widgets share: the liveness test of script objects, rectangles held
// as stored engine references, and the repair of non-finite numbers that stored data or a
// script handed in.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/RectTransformRef.h"

#include <string>

namespace OrvaneEngine::UI
{
// Not null and its engine object not destroyed.
bool AliveScript(const MonoObject* object);
// The stored reference as a rectangle; empty when it is none or not a rectangle.
RectTransformRef StoredRect(const ScriptRef<MonoObject>& stored);
ScriptRef<MonoObject> StoreRect(const RectTransformRef& rect);
// The parent's rectangle; empty without a parent or when it is not a rectangle.
RectTransformRef ParentRect(const RectTransformRef& rect);

// Component 0 (x) or 1 (y) of a vector: the widgets' axes index them.
inline float& AxisPart(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
inline float AxisPart(const Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

// "name (type)" of an engine object's script wrapper, "null" for none, for messages.
std::string DescribeObject(const MonoObject* object);

// For values a widget must not take: true for NaN, after logging a warning naming the widget
// and the value, once per widget (the flag).
bool RefuseNaN(float value, const char* what, const MonoObject* widget, bool& warned);
// Infinities to the largest finite floats of their sign; finite values unchanged.
float ClampInfinity(float value);
} // namespace OrvaneEngine::UI
