/*
 * Answers the controller-access interface from plain data that a test fills in, so code that talks
 * to controllers can run without a real one. Parameter calls go through the shared Set and Get,
 * which turn a failed check into a result code, while layer queries share one range check and give
 * a neutral answer for a bad index. Jumps, speeds and playback changes alter no state and are only
 * written to the journal. InstallFakeControllers keeps a root and a list in function-local
 * statics, which CollectInstalledFakes reads when the collector runs.
 */
#pragma once
// Test stand-in for a controller playable: parameters by hash with their types and the ones a
// curve drives, layers with names and weights, one current (and next) state per layer, and a
// journal of the jumps and speeds it was given. InstallFakeControllers makes the collector
// answer the listed fakes for the given root.
#include "Runtime/Animation/AnimatorControllerAccess.h"

#include <map>
#include <string>
#include <vector>

namespace AnimatorTesting
{
class FakeControllerPlayable : public IAnimatorControllerAccess
{
public:
    enum Type
    {
        kFloat = 1,
        kInt = 3,
        kBool = 4,
        kTrigger = 9,
    };
    struct Parameter
    {
        Type type = kFloat;
        // One float holds every type: a bool or trigger is 1 or 0, and an int is cast both ways,
        // so use ints that a float holds exactly (up to 16777216 in magnitude).
        float value = 0.0f;
        // Makes Set refuse the parameter, while Get still reads it.
        bool curve = false;
    };
    struct Layer
    {
        std::string name;
        float weight = 1.0f;
        bool inTransition = false;
        // When false, GetAnimatorStateInfo fails for the layer whatever current holds.
        bool hasStates = true;
        bool ikPass = false;
        AnimatorStateInfo current;
        AnimatorStateInfo next;
        AnimatorTransitionInfo transition; // answered while inTransition
        std::vector<AnimatorClipInfo> currentClips;
        std::vector<AnimatorClipInfo> nextClips;
    };

    std::map<int, Parameter> parameters;
    // Starts with one default layer, so layer 0 is valid before a test adds anything.
    std::vector<Layer> layers = std::vector<Layer>(1);
    std::map<int, std::string> names;
    std::vector<std::string> journal;
    // When false, Set and Get fail before they look at the id and GetParameters gives an empty
    // list; the layer queries ignore it.
    bool initialized = true;
    // Independent of the parameters map: a test that needs both views has to fill both.
    std::vector<AnimatorControllerParameter> parameterList;
    std::map<ScriptingClassPtr, std::vector<MonoBehaviour*>> behaviours;

    // The checks run in a fixed order and the first failure decides the code: a curve-driven int
    // set as a float reports the type mismatch, not the curve. Nothing is written unless all of
    // them pass.
    int Set(int id, Type type, float value)
    {
        if (!initialized)
            return kAnimatorNotInitialized;
        auto found = parameters.find(id);
        if (found == parameters.end())
            return kParameterDoesNotExist;
        if (found->second.type != type)
            return kParameterMismatchFailure;
        if (found->second.curve)
            return kParameterIsControlledByCurve;
        found->second.value = value;
        return kParameterIsValid;
    }
    // Has no curve check, unlike Set, so a curve-driven parameter stays readable. On failure value
    // keeps what the caller had in it.
    int Get(int id, Type type, float& value) const
    {
        if (!initialized)
            return kAnimatorNotInitialized;
        auto found = parameters.find(id);
        if (found == parameters.end())
            return kParameterDoesNotExist;
        if (found->second.type != type)
            return kParameterMismatchFailure;
        value = found->second.value;
        return kParameterIsValid;
    }

    int GetFloat(int id, float& value) override { return Get(id, kFloat, value); }
    int SetFloat(int id, const float& value) override { return Set(id, kFloat, value); }
    int GetInteger(int id, int& value) override
    {
        // Reads into a local so that a failed Get leaves the caller's int alone. The cast cuts
        // toward zero: a stored 2.9 reads as 2.
        float v = 0.0f;
        const int result = Get(id, kInt, v);
        if (result == kParameterIsValid)
            value = int(v);
        return result;
    }
    int SetInteger(int id, const int& value) override { return Set(id, kInt, float(value)); }
    int GetBool(int id, bool& value) override
    {
        float v = 0.0f;
        const int result = Get(id, kBool, v);
        if (result == kParameterIsValid)
            value = v != 0.0f;
        return result;
    }
    int SetBool(int id, const bool& value) override { return Set(id, kBool, value ? 1.0f : 0.0f); }
    int SetTrigger(int id) override { return Set(id, kTrigger, 1.0f); }
    int ResetTrigger(int id) override { return Set(id, kTrigger, 0.0f); }
    // Answers from the map alone, without looking at initialized or at the parameter's type.
    int ParameterControlledByCurve(int id) override
    {
        auto found = parameters.find(id);
        if (found == parameters.end())
            return kParameterDoesNotExist;
        return found->second.curve ? kParameterIsControlledByCurve : kParameterIsValid;
    }

    int GetLayerCount() const override { return int(layers.size()); }
    std::string GetLayerName(int layer) const override
    {
        return ValidLayer(layer) ? layers[size_t(layer)].name : std::string();
    }
    int GetLayerIndex(const std::string& name) const override
    {
        // With duplicate names the lowest index wins.
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name == name)
                return int(i);
        return -1;
    }
    float GetLayerWeight(int layer) const override { return ValidLayer(layer) ? layers[size_t(layer)].weight : 0.0f; }
    void SetLayerWeight(int layer, float weight) override
    {
        if (ValidLayer(layer))
            layers[size_t(layer)].weight = weight;
    }
    bool IsInTransition(int layer) const override { return ValidLayer(layer) && layers[size_t(layer)].inTransition; }
    bool GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const override
    {
        if (!ValidLayer(layer) || !layers[size_t(layer)].hasStates)
            return false;
        const Layer& l = layers[size_t(layer)];
        // A next state counts only during a transition, so a filled-in next is ignored until
        // inTransition is set. On a false return info is untouched.
        if (which == kNextState && !l.inTransition)
            return false;
        info = which == kNextState ? l.next : l.current;
        return true;
    }
    bool HasState(int layer, int stateHash) const override
    {
        // Only the current state is compared, by its short-name hash; next is not looked at.
        return ValidLayer(layer) && int(layers[size_t(layer)].current.m_ShortNameHash) == stateHash;
    }
    std::string ResolveHash(int hash) const override
    {
        auto found = names.find(hash);
        return found != names.end() ? found->second : std::string();
    }
    void GotoState(int layer, int stateHash, float normalizedTime, float, float) override
    {
        // The layer is not range-checked and the last two arguments are dropped. std::to_string
        // prints six decimals, so a jump on layer 0 to hash 42 at 0.25 reads "GotoState 0 42
        // 0.250000".
        journal.push_back("GotoState " + std::to_string(layer) + " " + std::to_string(stateHash) + " " +
                          std::to_string(normalizedTime));
    }
    void GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float, float) override
    {
        journal.push_back("GotoStateInFixedTime " + std::to_string(layer) + " " + std::to_string(stateHash) + " " +
                          std::to_string(fixedTime));
    }
    void SetSpeed(double speed) override { journal.push_back("SetSpeed " + std::to_string(speed)); }
    void SetInPlayback(bool playback) override { journal.emplace_back(playback ? "InPlayback 1" : "InPlayback 0"); }
    void ClearFirstEvaluationFlag() override { journal.emplace_back("ClearFirstEvaluationFlag"); }
    bool HasIKPass(int layer) const override { return ValidLayer(layer) && layers[size_t(layer)].ikPass; }
    std::vector<AnimatorControllerParameter> GetParameters() const override
    {
        return initialized ? parameterList : std::vector<AnimatorControllerParameter>();
    }
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const override
    {
        if (!ValidLayer(layer) || !layers[size_t(layer)].inTransition)
            return false;
        info = layers[size_t(layer)].transition;
        return true;
    }
    bool GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips) const override
    {
        if (!ValidLayer(layer))
            return false;
        // Appends without clearing, so entries already in clips stay. The next list is given
        // whether or not the layer is in transition.
        for (const AnimatorClipInfo& clip : next ? layers[size_t(layer)].nextClips : layers[size_t(layer)].currentClips)
            clips.push_back(clip);
        return true;
    }
    MonoBehaviour* GetBehaviour(ScriptingClassPtr klass) const override
    {
        // The class has to be the exact key; a base class of a listed one finds nothing.
        auto found = behaviours.find(klass);
        return found != behaviours.end() && !found->second.empty() ? found->second.front() : nullptr;
    }
    void GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& out) const override
    {
        auto found = behaviours.find(klass);
        if (found != behaviours.end())
            for (MonoBehaviour* behaviour : found->second)
                out.push_back(behaviour);
    }

private:
    bool ValidLayer(int layer) const { return layer >= 0 && size_t(layer) < layers.size(); }
};

// The fakes the collector hands out for `root` (every root when it is null); any other root has
// none.
inline std::vector<IAnimatorControllerAccess*>& InstalledFakes()
{
    // The pointers are borrowed, so each fake has to outlive its installation.
    static std::vector<IAnimatorControllerAccess*> s_Fakes;
    return s_Fakes;
}
// Returns the pointer by reference so that InstallFakeControllers can assign through the call.
inline const AnimationPlayable*& InstalledRoot()
{
    static const AnimationPlayable* s_Root = nullptr;
    return s_Root;
}
inline void CollectInstalledFakes(AnimationPlayable& root, dynamic_array<IAnimatorControllerAccess*>& out)
{
    if (InstalledRoot() != nullptr && &root != InstalledRoot())
        return;
    for (IAnimatorControllerAccess* fake : InstalledFakes())
        out.push_back(fake);
}
// Each call replaces the previous root and list. An empty list takes the collector away again,
// which a test can use before its fakes are destroyed.
inline void InstallFakeControllers(const AnimationPlayable* root, std::vector<IAnimatorControllerAccess*> fakes)
{
    InstalledRoot() = root;
    InstalledFakes() = std::move(fakes);
    SetAnimatorControllerCollector(!InstalledFakes().empty() ? &CollectInstalledFakes : nullptr);
}
} // namespace AnimatorTesting
