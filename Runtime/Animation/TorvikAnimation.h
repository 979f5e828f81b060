#pragma once
// TorvikAnimation: the animation module's IAnimation. Custom bindings reach the generic binding
// cache; skinned meshes whose animator's hierarchy was optimised away read its skeleton here:
// bone indices by path hash once, then skin matrices from the animator's global pose each frame.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

class TorvikAnimation : public OrvaneEngine::Animation::AnimationBindingInterface
{
public:
    // False while the animator keeps its transform hierarchy (the renderer reads the bones) or
    // has no avatar; a hash missing from the skeleton logs the avatar's text and fails.
    bool PathHashesToIndices(Object& animator, const uint32_t* hashes, int count, uint16_t* indices) override;
    // One matrix per bone: the global pose (posesOnly), else the root's rigid inverse times the
    // global pose times the bind pose. Identities, with a log line, when there is no pose.
    bool CalculateSkinMatrices(const SkinMatricesRequest& request) override;
    JobFence* GetReadWriteGlobalSpaceSkeletonPoseFence(Object& animator) override;
};
