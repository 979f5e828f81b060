#pragma once
// GUIClip: the script face of the current display's GUI clip stack (groups, scroll views and
// windows push and pop it; the GUI matrix lives there too). Every member is a thin call into
// the clip state; the class holds nothing itself.
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
class GUIClip
{
public:
    GUIClip() = delete;

    static void Push(const Rect& screenRect, const Vector2& scrollOffset, const Vector2& renderOffset,
                     bool resetOffset);
    static void Pop();
    // The top entry as pushed; all zero for an empty stack.
    static Rect GetTopRect();
    // The mouse lies inside the visible area of the top entry.
    static bool get_enabled();
    // Points go through the GUI matrix; rectangles only move.
    static Vector2 Unclip(const Vector2& pos);
    static Rect Unclip(const Rect& rect);
    static Vector2 Clip(const Vector2& absolutePos);
    static Rect Clip(const Rect& absoluteRect);
    static Vector2 GetAbsoluteMousePosition();
    static Rect get_topmostRect();
    static Rect get_visibleRect();
    static Matrix4x4 GetMatrix();
    // A matrix that cannot be inverted is refused with an error.
    static void SetMatrix(const Matrix4x4& m);
    static void Reapply();

    static void Register();
};
} // namespace OrvaneEngine
