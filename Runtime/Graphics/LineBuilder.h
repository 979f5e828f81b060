#pragma once
// The line builder: turns a polyline into a camera-facing triangle strip, two vertices per
// point, whose width and colour run from a start value at the first point to an end value at
// the last (or, for trails, through five colour keys). Shared by lines and trails.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Position, colour, first texture coordinate: 24 bytes.
struct LineVertex
{
    Vector3f pos;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24, "line vertices are packed");

// The channels of a line vertex: position, colour and first texture coordinate.
constexpr uint32_t kLineVertexChannelMask = (1u << 0) | (1u << 2) | (1u << 3);

struct LineParameters
{
    static constexpr int kGradientKeys = 5;

    LineVertex* outVertices = nullptr;
    ColorRGBA32 gradient[kGradientKeys] = {};
    ColorRGBA32 m_StartColor{0, 0, 0, 0};
    ColorRGBA32 m_EndColor{0, 0, 0, 0};
    Matrix4x4f toCamera;
    Matrix4x4f fromCamera;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    bool useGradient = false;

    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(m_StartColor, "m_StartColor");
        transfer.Transfer(m_EndColor, "m_EndColor");
    }
};

// Writes 2 * count vertices to parameters.outVertices; count must be at least 2.
void Build3DLine(const LineParameters& parameters, const Vector3f* points, int count);

// The colour at t of the five keys: key k plus its step towards k + 1 in 1/256ths, so the last
// key is approached but not reached.
ColorRGBA32 LineGradientColor(const ColorRGBA32* keys, float t);
// start * (1 - t) + end * t in float, back to bytes.
ColorRGBA32 LineLerpColor(const ColorRGBA32& start, const ColorRGBA32& end, float t);
