#pragma once
// The state synchronisation's view of a legacy Animation component: per state, in the
// component's current order, its enabled flag, weight and time.
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override;
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) override;
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) override;
};

void InitializeAnimationStateNetworkProvider();
void CleanupAnimationStateNetworkProvider();
