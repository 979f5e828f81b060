#include "Platform/GI/Lights.h"

#include <algorithm>
#include <cmath>

namespace Enlighten
{
// Entries 0 and 1 are reserved; 2 to 15 sample the curve, denser near the light where it
// changes fastest, the last at the range itself.
const float InputLightFalloffTable::g_TableSampleIndices[kSize] = {
    0.0f, 0.0f, 0.0f, 0.01f, 0.0225f, 0.04f, 0.0625f, 0.09f,
    0.16f, 0.25f, 0.36f, 0.49f, 0.64f, 0.81f, 0.9025f, 1.0f};

InputLightFalloffTable::InputLightFalloffTable()
{
    // Inverse square softened near the light until the engine sets its own curve; nothing at
    // the range.
    for (int i = 0; i < kSize; ++i)
        values[i] = i < kFirstSample || i == kSize - 1 ? 0.0f : 1.0f / (1.0f + 25.0f * g_TableSampleIndices[i]);
}

float InputLightFalloffTable::Evaluate(float distance, float range) const
{
    if (!(range > 0.0f) || !std::isfinite(range) || !std::isfinite(distance))
        return 0.0f;
    const float s = (distance / range) * (distance / range);
    if (!(s < 1.0f))
        return 0.0f;
    for (int i = kFirstSample + 1; i < kSize; ++i)
    {
        const float a = g_TableSampleIndices[i - 1], b = g_TableSampleIndices[i];
        if (s <= b)
        {
            const float t = b > a ? (s - a) / (b - a) : 0.0f;
            return values[i - 1] + (values[i] - values[i - 1]) * t;
        }
    }
    return 0.0f;
}

namespace
{
bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Scaled(const float colour[4], float scale, float rgb[3])
{
    for (int k = 0; k < 3; ++k)
        rgb[k] = std::max(0.0f, colour[k]) * scale;
}
} // namespace

void LightInputPoint(const KitLight& light, const float position[3], const float normal[3], float rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (light.type == LIGHT_TYPE_DIRECTIONAL)
    {
        const DirectionalLight& d = light.directional;
        const float length = std::sqrt(Dot(d.direction, d.direction));
        if (!Finite(d.direction, 3) || !Finite(d.colour, 3) || !(length > 0.0f))
            return;
        const float ndotl = -Dot(normal, d.direction) / length;
        if (ndotl > 0.0f)
            Scaled(d.colour, ndotl, rgb);
        return;
    }
    const bool spot = light.type == LIGHT_TYPE_SPOT;
    const float* lightPosition = spot ? light.spot.position : light.point.position;
    const float* colour = spot ? light.spot.colour : light.point.colour;
    const float range = spot ? light.spot.range : light.point.range;
    const InputLightFalloffTable& table = spot ? light.spot.falloff : light.point.falloff;
    if (!Finite(lightPosition, 3) || !Finite(colour, 3) || !Finite(position, 3))
        return;
    float toLight[3] = {lightPosition[0] - position[0], lightPosition[1] - position[1], lightPosition[2] - position[2]};
    const float distance = std::sqrt(Dot(toLight, toLight));
    if (!(distance > 0.0f))
        return;
    for (float& v : toLight)
        v /= distance;
    const float ndotl = Dot(normal, toLight);
    if (!(ndotl > 0.0f))
        return;
    float scale = ndotl * table.Evaluate(distance, range);
    if (spot)
    {
        const Spotlight& s = light.spot;
        const float length = std::sqrt(Dot(s.direction, s.direction));
        if (!Finite(s.direction, 3) || !(length > 0.0f) || !std::isfinite(s.outerAngle) || !std::isfinite(s.innerAngle))
            return;
        const float cosAxis = -Dot(toLight, s.direction) / length;
        const float cosOuter = std::cos(std::clamp(s.outerAngle, 0.0f, 3.14159265f) * 0.5f);
        const float cosInner = std::cos(std::clamp(s.innerAngle, 0.0f, s.outerAngle) * 0.5f);
        if (!(cosAxis > cosOuter))
            return;
        if (cosAxis < cosInner && cosInner > cosOuter)
            scale *= (cosAxis - cosOuter) / (cosInner - cosOuter);
    }
    Scaled(colour, scale, rgb);
}
} // namespace Enlighten
