#pragma once
// Reads and writes humanoid poses straight on a transform hierarchy (no animator), for scripts.
// The script object holds the native handler, which Dispose (or the object's end) destroys; a
// disposed handler, or one whose avatar was rebuilt or destroyed, warns and leaves the pose.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <vector>

namespace OrvaneEngine
{
class Avatar;
struct HumanPose;

class HumanPoseHandler : public MonoObject
{
public:
    // Null root, then null avatar, raise the null-argument error; an avatar that is not valid,
    // then not human, the invalid-argument error.
    HumanPoseHandler(Avatar* avatar, const TransformRef& root);
    // What the runtime makes without running a constructor: no native handler.
    HumanPoseHandler() = default;
    ~HumanPoseHandler() override;
    HumanPoseHandler(const HumanPoseHandler&) = delete;
    HumanPoseHandler& operator=(const HumanPoseHandler&) = delete;

    void Dispose();
    void GetHumanPose(HumanPose& humanPose);
    void SetHumanPose(HumanPose& humanPose);

    static void Register();

    intptr_t m_Ptr = 0; // the native handler; 0 when disposed
};
} // namespace OrvaneEngine
