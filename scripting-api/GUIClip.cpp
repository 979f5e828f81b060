/*
 * Carries script calls over to the clip state inside the GUI state that GetGUIState returns,
 * turning script rectangles, vectors and matrices into native ones on the way in and back on the
 * way out. The calls that change the stack or the matrix also pass that state's current event,
 * while the queries read the clip state alone. Both are looked up again on every call, so nothing
 * here keeps a reference between calls.
 */
#include "scripting-api/GUIClip.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/IMGUI/GUIState.h"
#include "scripting-api/GUIConversions.h"

#include <bit>

namespace OrvaneEngine
{
namespace
{
GUIClipState& ClipState()
{
    return GetGUIState().m_ClipState;
}

InputEvent& ClipEvent()
{
    return GetGUIState().GetCurrentEvent();
}
} // namespace

void GUIClip::Push(const Rect& screenRect, const Vector2& scrollOffset, const Vector2& renderOffset, bool resetOffset)
{
    ClipState().Push(ClipEvent(), GUIRectToNative(screenRect), Vector2f(scrollOffset.x, scrollOffset.y),
                     Vector2f(renderOffset.x, renderOffset.y), resetOffset);
}

void GUIClip::Pop()
{
    ClipState().Pop(ClipEvent());
}

Rect GUIClip::GetTopRect()
{
    return GUIRectToScript(ClipState().GetTopRect());
}

bool GUIClip::get_enabled()
{
    return ClipState().m_Enabled != 0;
}

Vector2 GUIClip::Unclip(const Vector2& pos)
{
    const Vector2f p = ClipState().Unclip(Vector2f(pos.x, pos.y));
    return Vector2(p.x, p.y);
}

Rect GUIClip::Unclip(const Rect& rect)
{
    return GUIRectToScript(ClipState().Unclip(GUIRectToNative(rect)));
}

Vector2 GUIClip::Clip(const Vector2& absolutePos)
{
    const Vector2f p = ClipState().Clip(Vector2f(absolutePos.x, absolutePos.y));
    return Vector2(p.x, p.y);
}

Rect GUIClip::Clip(const Rect& absoluteRect)
{
    return GUIRectToScript(ClipState().Clip(GUIRectToNative(absoluteRect)));
}

Vector2 GUIClip::GetAbsoluteMousePosition()
{
    const Vector2f& p = ClipState().m_AbsoluteMousePosition;
    return Vector2(p.x, p.y);
}

Rect GUIClip::get_topmostRect()
{
    const GUIClipState& clips = ClipState();
    // An empty stack is answered here with a default Rect, so the native call is reached only when
    // there is an entry to read.
    return clips.GetCount() == 0 ? Rect() : GUIRectToScript(clips.GetTopMostPhysicalRect());
}

Rect GUIClip::get_visibleRect()
{
    return GUIRectToScript(ClipState().m_VisibleRect);
}

Matrix4x4 GUIClip::GetMatrix()
{
    static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "script matrices are the engine's sixteen floats");
    // The bits are copied as they stand, with no transposing, so both matrix types must keep their
    // elements in the same order. The size check above would not notice a reordering.
    return std::bit_cast<Matrix4x4>(ClipState().GetMatrix());
}

void GUIClip::SetMatrix(const Matrix4x4& m)
{
    ClipState().SetMatrix(ClipEvent(), std::bit_cast<Matrix4x4f>(m));
}

void GUIClip::Reapply()
{
    ClipState().Reapply(ClipEvent());
}

void GUIClip::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUIClip").Parent(mono_orvane_defaults().objectClass).Sealed();
}
} // namespace OrvaneEngine
