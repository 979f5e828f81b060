/*
 * Works out how much light one kit light gives an input point. A light is first reduced to a
 * PreparedLight, which settles once whether its values are usable, picks the fields of its type
 * and derives the cone cosines. Each point is then lit from that copy alone, by facing, distance
 * falloff and, for spots, its place in the cone. Nothing is kept between calls, so a light has to
 * be prepared again after its values change.
 */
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
    // With distance 5 and range 10, s is 0.25, which the loop finds at i = 9 with t = 1, so the
    // result is values[9], 0.138 on the default curve. The search starts at the pair 2 and 3, so
    // the reserved entries are never blended in.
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
} // namespace

PreparedLight PrepareLight(const KitLight& light)
{
    PreparedLight out;
    out.type = light.type;
    const bool directional = light.type == LIGHT_TYPE_DIRECTIONAL;
    const bool spot = light.type == LIGHT_TYPE_SPOT;
    const float* colour = directional ? light.directional.colour : spot ? light.spot.colour : light.point.colour;
    const float* direction = directional ? light.directional.direction : light.spot.direction;
    const float* position = spot ? light.spot.position : light.point.position;
    for (int k = 0; k < 3; ++k)
    {
        out.colour[k] = std::max(0.0f, colour[k]);
        out.direction[k] = direction[k];
        out.position[k] = position[k];
    }
    out.directionLength = std::sqrt(Dot(direction, direction));
    // The source colour is tested, not the copy: std::max(0.0f, NaN) gives 0, so the clamp above
    // would hide a NaN channel.
    out.lights = Finite(colour, 3);
    if (directional || spot)
        out.lights = out.lights && Finite(direction, 3) && out.directionLength > 0.0f;
    if (directional)
        return out;
    out.lights = out.lights && Finite(position, 3);
    out.range = spot ? light.spot.range : light.point.range;
    out.falloff = spot ? light.spot.falloff : light.point.falloff;
    if (spot)
    {
        const Spotlight& s = light.spot;
        out.lights = out.lights && std::isfinite(s.outerAngle) && std::isfinite(s.innerAngle);
        if (out.lights)
        {
            out.cosOuter = std::cos(std::clamp(s.outerAngle, 0.0f, 3.14159265f) * 0.5f);
            // A negative outer angle lights nothing (cosOuter is 1); it must not invert the clamp.
            out.cosInner = std::cos(std::clamp(s.innerAngle, 0.0f, std::max(0.0f, s.outerAngle)) * 0.5f);
        }
    }
    return out;
}

void LightInputPoint(const PreparedLight& light, const float position[3], const float normal[3], float rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (!light.lights)
        return;
    float scale;
    if (light.type == LIGHT_TYPE_DIRECTIONAL)
    {
        // The direction is where the light travels, so it is negated to face the light. It need
        // not be unit length, as its length is divided out; the normal is used as given, so a
        // longer one brightens the result.
        scale = -Dot(normal, light.direction) / light.directionLength;
        if (!(scale > 0.0f))
            return;
    }
    else
    {
        if (!Finite(position, 3))
            return;
        float toLight[3] = {light.position[0] - position[0], light.position[1] - position[1],
                            light.position[2] - position[2]};
        const float distance = std::sqrt(Dot(toLight, toLight));
        if (!(distance > 0.0f))
            return;
        for (float& v : toLight)
            v /= distance;
        const float ndotl = Dot(normal, toLight);
        if (!(ndotl > 0.0f))
            return;
        scale = ndotl * light.falloff.Evaluate(distance, light.range);
        if (light.type == LIGHT_TYPE_SPOT)
        {
            const float cosAxis = -Dot(toLight, light.direction) / light.directionLength;
            if (!(cosAxis > light.cosOuter))
                return;
            // Fades linearly in the cosine between the two cones: with cosOuter 0.8 and cosInner
            // 0.9, a cosAxis of 0.85 halves the light. Equal cones give a hard edge, since no
            // cosAxis lies between them.
            if (cosAxis < light.cosInner && light.cosInner > light.cosOuter)
                scale *= (cosAxis - light.cosOuter) / (light.cosInner - light.cosOuter);
        }
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = light.colour[k] * scale;
}

void LightInputPoint(const KitLight& light, const float position[3], const float normal[3], float rgb[3])
{
    // Prepares the light anew on each call; a loop over many points should call PrepareLight once
    // and pass its result.
    LightInputPoint(PrepareLight(light), position, normal, rgb);
}
} // namespace Enlighten
