#pragma once
// Lights the kit lights input points with. Only the light's indirect share travels here (its
// colour already carries the bounce intensity); the kit never draws direct light itself.
#include "Platform/GI/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
// Distance falloff of point and spot lights: samples 2 to 15 over the squared normalised
// distance (distance / range)², read with linear interpolation; entries 0 and 1 are reserved.
struct InputLightFalloffTable
{
    static constexpr int kSize = 16;
    static constexpr int kFirstSample = 2;
    // The squared normalised distance each entry is sampled at.
    static const float g_TableSampleIndices[kSize];
    InputLightFalloffTable();
    float values[kSize];
    // The falloff at `distance` for `range` (0 beyond the range, for a range ≤ 0 or non-finite).
    float Evaluate(float distance, float range) const;
};

struct PointLight
{
    float position[4];
    float colour[4];
    int32_t flags = 0;
    float range = 0.0f;
    InputLightFalloffTable falloff;
    Geo::GeoGuid guid;
};

struct Spotlight
{
    float position[4];
    float direction[4];
    float colour[4];
    int32_t flags = 0;
    float range = 0.0f;
    float outerAngle = 0.0f; // full cone, radians
    float innerAngle = 0.0f;
    InputLightFalloffTable falloff;
    Geo::GeoGuid guid;
};

struct DirectionalLight
{
    float direction[4]; // where the light travels
    float colour[4];
    int32_t flags = -1;
    Geo::GeoGuid guid;
};

struct UpdateLightInfo
{
    bool isDirectional = false;
    bool isVisible = true;
    int32_t reserved0 = 0;
    int32_t reserved1 = 1;
};

enum LightType
{
    LIGHT_TYPE_SPOT = 0,
    LIGHT_TYPE_POINT = 1,
    LIGHT_TYPE_DIRECTIONAL = 2
};

// One light as the kit keeps it.
struct KitLight
{
    int type = LIGHT_TYPE_POINT;
    Geo::GeoGuid guid;
    PointLight point;
    Spotlight spot;
    DirectionalLight directional;
    UpdateLightInfo info;
};

// A light as the points see it: its checks, clamped colour, direction length and cone cosines
// taken once, for a solve that lights every input point by it.
struct PreparedLight
{
    int type = LIGHT_TYPE_POINT;
    bool lights = false; // false: the light's values are not usable and it gives nothing
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, 0.0f};
    float directionLength = 0.0f;
    float colour[3] = {0.0f, 0.0f, 0.0f}; // negative channels clamped to 0
    float range = 0.0f;
    float cosOuter = 1.0f, cosInner = 1.0f;
    InputLightFalloffTable falloff;
};
PreparedLight PrepareLight(const KitLight& light);

// What the light gives a point at `position` with `normal` (linear RGB); zero for a light whose
// values are not finite, a zero direction or a point outside a spot's cone.
void LightInputPoint(const PreparedLight& light, const float position[3], const float normal[3], float rgb[3]);
void LightInputPoint(const KitLight& light, const float position[3], const float normal[3], float rgb[3]);
} // namespace Enlighten
