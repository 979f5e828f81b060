#pragma once
// What an animator asks of the controller playables of its evaluated graph: parameters, layers,
// state queries and jumps, and the playback speed. The animator owns no parameter storage; it
// forwards every operation through this interface, writing to every controller playable and
// reading from the first. The controller playable implements it; graphs find theirs through the
// collector the animation module installs.
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class AnimationPlayable;

class IAnimatorControllerAccess
{
public:
    virtual ~IAnimatorControllerAccess() = default;

    virtual int GetFloat(int id, float& value) = 0;
    virtual int SetFloat(int id, const float& value) = 0;
    virtual int GetInteger(int id, int& value) = 0;
    virtual int SetInteger(int id, const int& value) = 0;
    virtual int GetBool(int id, bool& value) = 0;
    virtual int SetBool(int id, const bool& value) = 0;
    virtual int SetTrigger(int id) = 0;
    virtual int ResetTrigger(int id) = 0;
    // 16 when a curve drives the parameter, 1 when none does, another code on error.
    virtual int ParameterControlledByCurve(int id) = 0;

    virtual int GetLayerCount() const = 0;
    virtual std::string GetLayerName(int layer) const = 0;
    virtual int GetLayerIndex(const std::string& name) const = 0;
    virtual float GetLayerWeight(int layer) const = 0;
    virtual void SetLayerWeight(int layer, float weight) = 0;

    virtual bool IsInTransition(int layer) const = 0;
    // False for an invalid layer, a layer without states, or no such state (the next state
    // outside a transition).
    virtual bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimationClipStateInfo& info) const = 0;
    virtual bool HasState(int layer, int stateHash) const = 0;
    virtual std::string ResolveHash(int hash) const = 0;
    virtual void GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration,
                           float transitionTime) = 0;
    virtual void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                                      float transitionTime) = 0;

    virtual void SetSpeed(double speed) = 0;
    // The controller memory's playback flag (a negative speed replays a recording).
    virtual void SetInPlayback(bool playback) = 0;
};

// Appends the controller playables found in the graph under root, in graph order.
using AnimatorControllerCollector = void (*)(AnimationPlayable& root, dynamic_array<IAnimatorControllerAccess*>& out);
void SetAnimatorControllerCollector(AnimatorControllerCollector collector);
AnimatorControllerCollector GetAnimatorControllerCollector();
