#pragma once
// What an animator asks of the controller playables of its evaluated graph: parameters, layers,
// state queries and jumps, and the playback speed. The animator owns no parameter storage; it
// forwards every operation through this interface, writing to every controller playable and
// reading from the first. The controller playable implements it; graphs find theirs through the
// collector the animation module installs.
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimationPlayable;
class MonoBehaviour;

// The code of an accessor on an animator that has no graph, or whose graph has no controller
// playable (the controller playable's own codes are GetSetValueResult bits).
constexpr int kAnimatorHasNoController = 64;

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
    virtual bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const = 0;
    virtual bool HasState(int layer, int stateHash) const = 0;
    virtual std::string ResolveHash(int hash) const = 0;
    virtual void GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration,
                           float transitionTime) = 0;
    virtual void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                                      float transitionTime) = 0;

    virtual void SetSpeed(double speed) = 0;
    // The controller memory's playback flag (a negative speed replays a recording).
    virtual void SetInPlayback(bool playback) = 0;
    // After the animator's first evaluated frame.
    virtual void ClearFirstEvaluationFlag() {}
    // The controller is initialised, has more than layer layers and that layer asks for IK.
    virtual bool HasIKPass(int) const { return false; }

    // Empty when not initialised.
    virtual std::vector<AnimatorControllerParameter> GetParameters() const { return {}; }
    // False for an invalid layer or outside a transition.
    virtual bool GetAnimatorTransitionInfo(int, AnimatorTransitionInfo&) const { return false; }
    // Appends the clips of the layer's current (or next) state with their weights.
    virtual bool GetAnimatorClipInfo(int, bool, dynamic_array<AnimatorClipInfo>&) const { return false; }
    // The state machine behaviours of a script class (or one derived from it).
    virtual MonoBehaviour* GetBehaviour(ScriptingClassPtr) const { return nullptr; }
    virtual void GetBehaviours(ScriptingClassPtr, dynamic_array<MonoBehaviour*>&) const {}
};

// The interface over a real controller playable: speed and the playback flag go to its
// controller input and memory.
class ControllerPlayableAccess final : public IAnimatorControllerAccess
{
public:
    explicit ControllerPlayableAccess(AnimatorControllerPlayable& playable) : m_Playable(&playable) {}

    int GetFloat(int id, float& value) override { return m_Playable->GetFloat(id, value); }
    int SetFloat(int id, const float& value) override { return m_Playable->SetFloat(id, value); }
    int GetInteger(int id, int& value) override { return m_Playable->GetInteger(id, value); }
    int SetInteger(int id, const int& value) override { return m_Playable->SetInteger(id, value); }
    int GetBool(int id, bool& value) override { return m_Playable->GetBool(id, value); }
    int SetBool(int id, const bool& value) override { return m_Playable->SetBool(id, value); }
    int SetTrigger(int id) override { return m_Playable->SetTrigger(id); }
    int ResetTrigger(int id) override { return m_Playable->ResetTrigger(id); }
    int ParameterControlledByCurve(int id) override { return m_Playable->ParameterControlledByCurve(id); }
    int GetLayerCount() const override { return m_Playable->GetLayerCount(); }
    std::string GetLayerName(int layer) const override { return m_Playable->GetLayerName(layer); }
    int GetLayerIndex(const std::string& name) const override { return m_Playable->GetLayerIndex(name.c_str()); }
    float GetLayerWeight(int layer) const override { return m_Playable->GetLayerWeight(layer); }
    void SetLayerWeight(int layer, float weight) override { m_Playable->SetLayerWeight(layer, weight); }
    bool IsInTransition(int layer) const override { return m_Playable->IsInTransition(layer); }
    bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const override
    {
        return m_Playable->GetAnimatorStateInfo(layer, which, info);
    }
    bool HasState(int layer, int stateHash) const override { return m_Playable->HasState(layer, stateHash); }
    std::string ResolveHash(int hash) const override { return m_Playable->ResolveHash(hash); }
    void GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration,
                   float transitionTime) override
    {
        m_Playable->GotoState(layer, stateHash, normalizedTime, transitionDuration, transitionTime);
    }
    void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                              float transitionTime) override
    {
        m_Playable->GotoStateInFixedTime(layer, stateHash, fixedTime, transitionDuration, transitionTime);
    }
    std::vector<AnimatorControllerParameter> GetParameters() const override { return m_Playable->GetParameters(); }
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const override
    {
        return m_Playable->GetAnimatorTransitionInfo(layer, info);
    }
    bool GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips) const override
    {
        return m_Playable->GetAnimatorClipInfo(layer, next, clips);
    }
    MonoBehaviour* GetBehaviour(ScriptingClassPtr klass) const override { return m_Playable->GetBehaviour(klass); }
    void GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& behaviours) const override
    {
        m_Playable->GetBehaviours(klass, behaviours);
    }
    void SetSpeed(double speed) override;
    void SetInPlayback(bool playback) override;
    void ClearFirstEvaluationFlag() override;
    bool HasIKPass(int layer) const override;

    AnimatorControllerPlayable* GetPlayable() const { return m_Playable; }

private:
    AnimatorControllerPlayable* m_Playable;
};

// Appends the controller playables found in the graph under root, in graph order. Without one
// installed the animator asks the graph itself.
using AnimatorControllerCollector = void (*)(AnimationPlayable& root, dynamic_array<IAnimatorControllerAccess*>& out);
void SetAnimatorControllerCollector(AnimatorControllerCollector collector);
AnimatorControllerCollector GetAnimatorControllerCollector();
