#pragma once
// The value structs of the 3D joints that other faces share: a spring towards a target, as the
// wheel's suspension and the hinge's spring read it. The layout is the engine's own record's.

namespace OrvaneEngine
{
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
};
} // namespace OrvaneEngine
