#pragma once
// How the network layer reads and writes the states of a legacy Animation component without
// linking to the animation module.
class Animation;

struct AnimationStateForNetwork
{
    bool enabled = false;
    float weight = 0;
    float time = 0;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    virtual void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) = 0;
    virtual void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) = 0;
};
