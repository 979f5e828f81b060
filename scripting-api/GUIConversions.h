#pragma once
// Value conversions between the GUI script classes and the native GUI, shared by them.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "scripting-api/Color.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/Rect.h"

namespace OrvaneEngine
{
inline Rectf GUIRectToNative(const Rect& r)
{
    return Rectf(r.m_XMin, r.m_YMin, r.m_Width, r.m_Height);
}

inline Rect GUIRectToScript(const Rectf& r)
{
    return Rect(r.x, r.y, r.width, r.height);
}

inline ColorRGBAf GUIColorToNative(const Color& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}

inline Color GUIColorToScript(const ColorRGBAf& c)
{
    return Color(c.r, c.g, c.b, c.a);
}

// The native content of a script content (strings copied); null gives empty content.
inline ::GUIContent NativeGUIContent(const GUIContent* content)
{
    ::GUIContent native;
    if (content != nullptr)
        content->ToNative(native);
    return native;
}
} // namespace OrvaneEngine
