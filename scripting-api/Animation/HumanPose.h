#pragma once
// A humanoid pose as scripts hold it: the body's position and rotation and the 92 muscles. A
// pose is initialised before the handler reads or writes it.
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <optional>
#include <vector>

namespace OrvaneEngine
{
struct HumanPose
{
    Vector3 bodyPosition;
    Quaternion bodyRotation;
    std::optional<std::vector<float>> muscles; // null until initialised

    // A muscle array of another length than the muscle count raises the invalid-argument error;
    // a null one becomes that many zeros, and a zero rotation the identity.
    void Init();
};
} // namespace OrvaneEngine
