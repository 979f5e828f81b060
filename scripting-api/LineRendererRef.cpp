/*
 * Forwards script calls to the native line and trail renderers, converting script vectors and
 * colours to the native types on the way. The line is changed through its parameter block and its
 * point methods, and a change of width must be followed by BoundsChanged(). The trail's values are
 * plain fields of the component, read and written directly. Both resolve the native object on each
 * call.
 */
#include "scripting-api/LineRendererRef.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
// ---- LineRenderer ----

LineRendererRef LineRendererRef::From(::LineRenderer* renderer)
{
    return FaceOf<LineRendererRef>(renderer);
}

::LineRenderer& LineRendererRef::Native() const
{
    return static_cast<::LineRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

void LineRendererRef::SetWidth(float start, float end) const
{
    ::LineRenderer& native = Native();
    native.GetParameters().startWidth = start;
    native.GetParameters().endWidth = end;
    // The widths were written straight into the parameters, which tells the renderer nothing.
    // Without this call the bounds would stay those of the old width.
    native.BoundsChanged();
}

void LineRendererRef::SetColors(const Color& start, const Color& end) const
{
    // Colours do not change the line's extent, so no bounds call follows. The conversion loses
    // precision: 0.5 times 255 is 127.5, kept as 128, which is about 0.502.
    LineParameters& parameters = Native().GetParameters();
    parameters.m_StartColor = ColorRGBA32(ColorRGBAf(start.r, start.g, start.b, start.a));
    parameters.m_EndColor = ColorRGBA32(ColorRGBAf(end.r, end.g, end.b, end.a));
}

void LineRendererRef::SetVertexCount(int count) const
{
    ::LineRenderer& native = Native();
    // The points are made (and zeroed) at once: a count near the int limit would ask for tens of
    // gigabytes. The bound is far above any line drawn (two vertices a point, every frame).
    if (count > kMaxScriptVertexCount)
        throw System::ArgumentException(
            Format("LineRenderer.SetVertexCount: %d is more than the %d points a line can hold.", count,
                   kMaxScriptVertexCount));
    // The limit itself is allowed: 16777216 points get here, 16777217 raise. Negative counts also
    // pass the check above and are refused by the native call.
    native.SetVertexCount(count);
}

void LineRendererRef::SetPosition(int index, const Vector3& position) const
{
    Native().SetPosition(index, Vector3f(position.x, position.y, position.z));
}

void LineRendererRef::SetPositions(const std::vector<Vector3>& positions) const
{
    const std::vector<Vector3f> points = ToNativeArray(positions);
    // The pointer leads into a local array that is freed on return, so it is good only during this
    // call. An empty list passes a count of 0.
    Native().SetPositions(points.data(), static_cast<int>(points.size()));
}

bool LineRendererRef::get_useWorldSpace() const
{
    return Native().GetUseWorldSpace();
}

void LineRendererRef::set_useWorldSpace(bool value) const
{
    Native().SetUseWorldSpace(value);
}

void LineRendererRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "LineRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}

// ---- TrailRenderer ----

TrailRendererRef TrailRendererRef::From(::TrailRenderer* renderer)
{
    return FaceOf<TrailRendererRef>(renderer);
}

::TrailRenderer& TrailRendererRef::Native() const
{
    // As with the line, the cast is unchecked: the handle must wrap a trail renderer.
    return static_cast<::TrailRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

float TrailRendererRef::get_time() const
{
    return Native().m_Time;
}

void TrailRendererRef::set_time(float value) const
{
    // Stored as given, with no range check or notification.
    Native().m_Time = value;
}

float TrailRendererRef::get_startWidth() const
{
    return Native().m_Parameters.startWidth;
}

void TrailRendererRef::set_startWidth(float value) const
{
    Native().m_Parameters.startWidth = value;
}

float TrailRendererRef::get_endWidth() const
{
    return Native().m_Parameters.endWidth;
}

void TrailRendererRef::set_endWidth(float value) const
{
    Native().m_Parameters.endWidth = value;
}

bool TrailRendererRef::get_autodestruct() const
{
    return Native().m_Autodestruct;
}

void TrailRendererRef::set_autodestruct(bool value) const
{
    Native().m_Autodestruct = value;
}

void TrailRendererRef::Clear() const
{
    Native().Clear();
}

void TrailRendererRef::Register()
{
    // Line and trail are separate sealed children of Renderer, so neither can be cast to the other
    // in a script.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "TrailRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
