#pragma once
// A mixer: its inputs blended by their port weights (a cross-fade between two states, a blend
// between clips), never normalised, so weights summing below 1 leave the rest to the defaults.
#include "Runtime/Animation/Director/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    // inputCount empty inputs to start with (the layer mixers hold two).
    explicit AnimationMixerPlayable(int inputCount = 0);
    // A node a script object owns, without inputs.
    explicit AnimationMixerPlayable(ScriptingObjectPtr instance) : AnimationPlayable(instance) {}

    ~AnimationMixerPlayable() override;

    // The blend's scratch node state and weights are made here, once per binding, rather than on
    // every evaluation.
    void AnimationPlayableAllocate(const AnimationPlayableEvaluationConstant* constant) override;
    void DeallocateResources() override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;

private:
    void DestroyScratch();

    // Made for one layout and set of flags; an evaluation against another makes temporaries.
    torvik::animation::AnimationNodeState* m_Scratch = nullptr;
    torvik::ValueArrayWeight* m_ScratchWeights = nullptr;
    const torvik::ValueArrayConstant* m_ScratchLayout = nullptr;
    bool m_ScratchRootMotion = false;
    bool m_ScratchHuman = false;
    bool m_ScratchMassCenter = false;
};
