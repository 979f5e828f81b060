/*
 * Declares the script-facing class that drives a native controller node. Its methods hold no state
 * of their own: they forward to the node found through the inherited pointer, so two calls in a
 * row can see different values if the graph has advanced between them. Names and hashes are
 * interchangeable for parameters and states, with StringToHash linking the two forms.
 */
#pragma once
// A controller in a script's graph: the controller's parameters, layers, states, transitions and
// clips, and its cross-fades. Parameter calls that fail log the controller's warnings and read 0.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Animation/AnimatorControllerParameter.h"
#include "scripting-api/Animation/AnimatorInfo.h"
#include "scripting-api/Director/AnimationPlayable.h"

#include <limits>
#include <string>
#include <vector>

// The native node class, declared in the global namespace. It shares its name with the script
// class below, so code inside the namespace needs the leading :: to reach it.
class AnimatorControllerPlayable;

namespace OrvaneEngine::Experimental::Director
{
class AnimatorControllerPlayable : public AnimationPlayable
{
public:
    // Still creates a native node, one with no controller assigned.
    AnimatorControllerPlayable() : AnimatorControllerPlayable(nullptr) {}
    // controller: the script object of a runtime animator controller, or null.
    explicit AnimatorControllerPlayable(OrvaneEngine::Object* controller);
    ::AnimatorControllerPlayable& Native() const;

    OrvaneEngine::Object* get_animatorController() const;
    int get_layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    // Const although it changes the blend: the weight belongs to the native node, not to this
    // object. The same holds for the parameter setters and play calls below.
    void SetLayerWeight(int layer, float weight) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // Takes the state's hash, as produced by StringToHash, not an index.
    bool HasState(int layer, int stateHash) const;
    std::string ResolveHash(int hash) const;
    int get_parameterCount() const;
    // Returns a new vector on each call, so hold on to the result when reading several entries.
    std::vector<ScriptRef<AnimatorControllerParameter>> get_parameters() const;
    // An index outside the list raises the index exception.
    ScriptRef<AnimatorControllerParameter> GetParameter(int index) const;
    static int StringToHash(const std::string& name);

    float GetFloat(const std::string& name) const;
    float GetFloat(int id) const;
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const;
    int GetInteger(const std::string& name) const;
    int GetInteger(int id) const;
    void SetFloat(const std::string& name, float value) const;
    void SetFloat(int id, float value) const;
    void SetBool(const std::string& name, bool value) const;
    void SetBool(int id, bool value) const;
    void SetInteger(const std::string& name, int value) const;
    void SetInteger(int id, int value) const;
    void SetTrigger(const std::string& name) const;
    void SetTrigger(int id) const;
    void ResetTrigger(const std::string& name) const;
    void ResetTrigger(int id) const;
    bool IsParameterControlledByCurve(const std::string& name) const;
    // False also covers statuses other than "controlled by curve", so it is no test for whether
    // the parameter exists.
    bool IsParameterControlledByCurve(int id) const;

    // Negative infinity equals no finite time, so a call that leaves the start time out stays
    // distinct from one that asks for 0. It is handed to the node unchanged; avoid arithmetic on
    // it, since adding an offset leaves it infinite.
    static constexpr float kFromStart = -std::numeric_limits<float>::infinity();
    // The default layer of -1 is not resolved here; it reaches the node as it is.
    void Play(const std::string& state, int layer = -1, float normalizedTime = kFromStart) const;
    void Play(int stateHash, int layer = -1, float normalizedTime = kFromStart) const;
    void PlayInFixedTime(const std::string& state, int layer = -1, float fixedTime = kFromStart) const;
    void PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = kFromStart) const;
    void CrossFade(const std::string& state, float transitionDuration, int layer = -1,
                   float normalizedTime = kFromStart) const;
    void CrossFade(int stateHash, float transitionDuration, int layer = -1, float normalizedTime = kFromStart) const;
    // The start time defaults to 0 here, unlike the other play and cross-fade calls, which default
    // to kFromStart.
    void CrossFadeInFixedTime(const std::string& state, float transitionDuration, int layer = -1,
                              float fixedTime = 0.0f) const;
    void CrossFadeInFixedTime(int stateHash, float transitionDuration, int layer = -1, float fixedTime = 0.0f) const;

    // Input edits are refused: these log an error and return -1 or false.
    int AddInput(AnimationPlayable* source) override;
    bool SetInput(AnimationPlayable* source, int index) override;
    bool SetInputs(const std::vector<AnimationPlayable*>& sources) override;
    bool RemoveInput(int index) override;
    bool RemoveInput(AnimationPlayable* source) override;
    bool RemoveAllInputs() override;

    // Called from AnimationPlayable::Register once the parent class exists.
    static void Register();
};
} // namespace OrvaneEngine::Experimental::Director
