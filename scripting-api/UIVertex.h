#pragma once
// UIVertex: the vertex a UI graphic builds and the canvas renderer receives, laid out byte for
// byte as the engine's canvas vertex so that streams convert by copying.
#include "scripting-api/Color.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <cstddef>

namespace OrvaneEngine
{
struct UIVertex
{
    Vector3 position;
    Vector3 normal = Vector3(0.0f, 0.0f, -1.0f);
    Color32 color = Color32(255, 255, 255, 255);
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);

    // Position 0, normal (0, 0, -1), white, both coordinates 0, tangent (1, 0, 0, -1).
    static const UIVertex simpleVert;
};
static_assert(sizeof(UIVertex) == 60, "the UI vertex is 60 bytes");
static_assert(offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, tangent) == 44,
              "the UI vertex keeps the canvas vertex layout");

inline const UIVertex UIVertex::simpleVert{};
} // namespace OrvaneEngine
