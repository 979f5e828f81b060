#pragma once
// A renderer's cached placement: what culling and the render loops read instead of walking
// the transform hierarchy again.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // Bit 2 set for an odd number of negative scale axes.
    uint32_t transformType = kNoScaleTransform;
};
