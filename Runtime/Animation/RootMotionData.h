#pragma once
// RootMotionData: the animator's root motion of one frame as the physics applies it: the
// position change, the target rotation, how much of the body's own vertical velocity is kept
// (gravity weight) and whether a receiver has applied it already.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf targetRotation;
    float gravityWeight = 0.0f;
    bool didApply = false;
};
