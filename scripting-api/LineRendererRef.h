#pragma once
// The script faces of the strip renderers: LineRenderer (a polyline given point by point) and
// TrailRenderer (the path its object leaves behind). Thin handles over the native components;
// a null or destroyed one raises the null-reference exception.
#include "scripting-api/Color.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Vector3.h"

#include <vector>

class LineRenderer;
class TrailRenderer;

namespace OrvaneEngine
{
class LineRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static LineRendererRef From(::LineRenderer* renderer);
    ::LineRenderer& Native() const;

    void SetWidth(float start, float end) const;
    // Kept as 32-bit colours: each component clamped to 0..1, times 255, rounded half up.
    void SetColors(const Color& start, const Color& end) const;
    // The most points a script may ask for.
    static constexpr int kMaxScriptVertexCount = 1 << 24;

    // A negative count and an index outside the points are refused with a logged error; a count
    // above kMaxScriptVertexCount raises ArgumentException and keeps the points.
    void SetVertexCount(int count) const;
    void SetPosition(int index, const Vector3& position) const;
    void SetPositions(const std::vector<Vector3>& positions) const;
    bool get_useWorldSpace() const;
    void set_useWorldSpace(bool value) const;

    static void Register();
};

class TrailRendererRef : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static TrailRendererRef From(::TrailRenderer* renderer);
    ::TrailRenderer& Native() const;

    float get_time() const;
    void set_time(float value) const;
    float get_startWidth() const;
    void set_startWidth(float value) const;
    float get_endWidth() const;
    void set_endWidth(float value) const;
    bool get_autodestruct() const;
    void set_autodestruct(bool value) const;
    void Clear() const;

    static void Register();
};
} // namespace OrvaneEngine
