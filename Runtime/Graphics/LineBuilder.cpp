/*
 * Expands a polyline into pairs of vertices, one on each side of a point, and gives both the same
 * colour. Build3DLine works in camera space, where the eye is the origin, and takes the results
 * back through fromCamera. The position along the line is counted in points, not distance, and
 * sets width, colour and the u coordinate together.
 */
#include "Runtime/Graphics/LineBuilder.h"

#include <cmath>

ColorRGBA32 LineGradientColor(const ColorRGBA32* keys, float t)
{
    // Kept inside the keys whatever the caller's t.
    t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // 262143 = 4 * 65536 - 1: the key index in the top bits, the fraction below.
    const auto f = static_cast<uint32_t>(t * 262143.0f);
    // At t = 1 this is 262143 >> 16 = 3, so keys[k + 1] ends at the fifth key. At t = 0.5, 131071
    // gives key 1 with fraction 255, just short of key 2.
    const uint32_t k = f >> 16;
    const auto q = static_cast<int>((f >> 8) & 255u);
    const uint8_t* a = &keys[k].r;
    const uint8_t* b = &keys[k + 1].r;
    ColorRGBA32 out;
    uint8_t* o = &out.r;
    for (int c = 0; c < 4; ++c)
    {
        // An arithmetic shift: the step rounds towards minus infinity.
        const int step = ((int(b[c]) - int(a[c])) * q) >> 8;
        // The step never exceeds the gap between the keys, so the byte cannot wrap. With fraction
        // 255, 0 to 255 gives 254, while 255 to 0 gives 0.
        o[c] = static_cast<uint8_t>(int(a[c]) + step);
    }
    return out;
}

ColorRGBA32 LineLerpColor(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    const ColorRGBAf a = start;
    const ColorRGBAf b = end;
    const float u = 1.0f - t;
    ColorRGBA32 out;
    out.r = ColorRGBA32::ToByte(a.r * u + b.r * t);
    out.g = ColorRGBA32::ToByte(a.g * u + b.g * t);
    out.b = ColorRGBA32::ToByte(a.b * u + b.b * t);
    out.a = ColorRGBA32::ToByte(a.a * u + b.a * t);
    return out;
}

void Build3DLine(const LineParameters& parameters, const Vector3f* points, int count)
{
    if (count < 2 || parameters.outVertices == nullptr)
        return;
    LineVertex* out = parameters.outVertices;
    const float last = float(count - 1);
    Vector3f c = parameters.toCamera.MultiplyPoint3(points[0]);
    Vector3f direction;
    for (int i = 0; i < count; ++i)
    {
        // The last point keeps the direction of the segment before it.
        Vector3f next = c;
        if (i + 1 < count)
        {
            next = parameters.toCamera.MultiplyPoint3(points[i + 1]);
            // Two equal points give a zero direction; the side then becomes zero too and the strip
            // pinches to its centre there.
            direction = c - next;
        }
        // The camera-space position is the view direction: the side is across both.
        const float sx = c.y * direction.z - c.z * direction.y;
        const float sy = c.z * direction.x - c.x * direction.z;
        const float length = sx * sx + sy * sy;
        const float scale = length == 0.0f ? 0.0f : 1.0f / std::sqrt(length);
        const Vector3f side(sx * scale, sy * scale, 0.0f);

        const float t = float(i) / last;
        const float half = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const ColorRGBA32 color = parameters.useGradient
                                      ? LineGradientColor(parameters.gradient, t)
                                      : LineLerpColor(parameters.m_StartColor, parameters.m_EndColor, t);
        out[2 * i].pos = parameters.fromCamera.MultiplyPoint3(c - side * half);
        out[2 * i].color = color;
        out[2 * i].uv = Vector2f(t, 1.0f);
        out[2 * i + 1].pos = parameters.fromCamera.MultiplyPoint3(c + side * half);
        out[2 * i + 1].color = color;
        out[2 * i + 1].uv = Vector2f(t, 0.0f);
        // Carries the transformed point over, so each point goes through toCamera once.
        c = next;
    }
}
