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

    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override;
};
