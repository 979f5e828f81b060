#pragma once
// The vertex the canvas draws and the text generator writes, 60 bytes.
#include "Runtime/Math/Color.h"

namespace UI
{
struct UIVertex
{
    float position[3];
    float normal[3];
    ColorRGBA32 color;
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(UIVertex) == 60, "the canvas vertex is 60 bytes");
} // namespace UI
