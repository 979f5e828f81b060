#pragma once
// One light as per-vertex lighting consumes it: position (w 0 for a direction), spot axis,
// colour, range, quadratic attenuation, spot angle in degrees (-1 when not a spot light) and
// the light type.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"

struct GfxVertexLight
{
    Vector4f position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    Vector4f spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f;
    int type = 1;
};
