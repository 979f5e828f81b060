// Parameters, layers and state queries of the animator: thin forwards to the controller
// playables of its evaluated graph, which hold the storage. Writers reach every controller
// playable and OR their codes; readers ask the first.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/damp.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

void Animator::CollectControllerPlayables(dynamic_array<IAnimatorControllerAccess*>& out,
                                          std::vector<std::unique_ptr<ControllerPlayableAccess>>& adapters) const
{
    if (m_Playable == nullptr)
        return;
    if (AnimatorControllerCollector collect = GetAnimatorControllerCollector())
    {
        collect(*m_Playable, out);
        return;
    }
    dynamic_array<AnimatorControllerPlayable*> found;
    m_Playable->CollectAnimatorControllerPlayables(found);
    for (AnimatorControllerPlayable* playable : found)
    {
        adapters.push_back(std::make_unique<ControllerPlayableAccess>(*playable));
        out.push_back(adapters.back().get());
    }
}

bool Animator::CollectControllerPlayables()
{
    if (m_Playable == nullptr)
        return false;
    if (!m_ControllerPlayables.empty())
        return true;
    m_ControllerAdapters.clear();
    CollectControllerPlayables(m_ControllerPlayables, m_ControllerAdapters);
    return !m_ControllerPlayables.empty();
}

void ControllerPlayableAccess::SetSpeed(double speed)
{
    if (torvik::animation::ControllerInput* input = m_Playable->GetMemory().m_ControllerInput)
        input->m_Speed = float(speed);
}

void ControllerPlayableAccess::SetInPlayback(bool playback)
{
    if (torvik::animation::ControllerMemory* memory = m_Playable->GetMemory().m_ControllerMemory)
        memory->m_InPlayback = playback;
}

void ControllerPlayableAccess::ClearFirstEvaluationFlag()
{
    m_Playable->ClearFirstEvaluationFlag();
}

bool ControllerPlayableAccess::HasIKPass(int layer) const
{
    const torvik::animation::ControllerConstant* constant = m_Playable->GetMemory().m_ControllerConstant;
    if (!m_Playable->IsInitialized() || constant == nullptr || layer < 0 ||
        static_cast<uint32_t>(layer) >= constant->m_LayerCount)
        return false;
    return constant->m_LayerArray[layer]->m_IKPass;
}

IAnimatorControllerAccess* Animator::FirstControllerPlayable()
{
    return CollectControllerPlayables() ? m_ControllerPlayables[0] : nullptr;
}

IAnimatorControllerAccess* Animator::FirstControllerPlayable() const
{
    return m_ControllerPlayables.empty() ? nullptr : m_ControllerPlayables[0];
}

// ---- Parameters ----

namespace
{
template<class F>
int ForEveryController(const dynamic_array<IAnimatorControllerAccess*>& controllers, F&& f)
{
    int result = 0;
    for (IAnimatorControllerAccess* controller : controllers)
        result |= f(*controller);
    return result;
}
} // namespace

int Animator::SetFloat(int id, float value)
{
    if (m_Playable == nullptr)
        return kAnimatorHasNoController;
    CollectControllerPlayables();
    return ForEveryController(m_ControllerPlayables,
                              [&](IAnimatorControllerAccess& c) { return c.SetFloat(id, value); });
}

int Animator::SetInteger(int id, int value)
{
    if (m_Playable == nullptr)
        return kAnimatorHasNoController;
    CollectControllerPlayables();
    return ForEveryController(m_ControllerPlayables,
                              [&](IAnimatorControllerAccess& c) { return c.SetInteger(id, value); });
}

int Animator::SetBool(int id, bool value)
{
    if (m_Playable == nullptr)
        return kAnimatorHasNoController;
    CollectControllerPlayables();
    return ForEveryController(m_ControllerPlayables,
                              [&](IAnimatorControllerAccess& c) { return c.SetBool(id, value); });
}

int Animator::GetFloat(int id, float& value, bool fromSampleSet)
{
    value = 0.0f;
    if (fromSampleSet)
    {
        Prepare();
        const AutoTorvikDataSet& sample = m_SampleDataSet;
        if (sample.m_BindingsDataSet.m_GenericBindingConstant == nullptr || sample.m_ControllerConstant == nullptr ||
            sample.m_ControllerMemory == nullptr)
            return kAnimatorNotInitialized;
        const torvik::ValueArrayConstant* layout = sample.m_ControllerConstant->m_Values.Get();
        const int32_t index = torvik::FindValueIndex(layout, uint32_t(id));
        if (index < 0)
            return kParameterDoesNotExist;
        const torvik::ValueConstant& entry = layout->m_ValueArray[index];
        const torvik::ValueArray& values = *sample.m_ControllerMemory->m_Values;
        // Only a float parameter can hold a curve's value.
        if (entry.m_Type != torvik::kFloatType || entry.m_Index >= values.m_FloatCount)
            return kParameterMismatchFailure;
        value = values.m_FloatValues[entry.m_Index];
        return kParameterIsValid;
    }
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetFloat(id, value) : int(kAnimatorHasNoController);
}

int Animator::GetInteger(int id, int& value)
{
    value = 0;
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetInteger(id, value) : int(kAnimatorHasNoController);
}

int Animator::GetBool(int id, bool& value)
{
    value = false;
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetBool(id, value) : int(kAnimatorHasNoController);
}

int Animator::SetTrigger(int id)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->SetTrigger(id) : int(kAnimatorHasNoController);
}

int Animator::ResetTrigger(int id)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->ResetTrigger(id) : int(kAnimatorHasNoController);
}

int Animator::SetFloatDamp(int id, float value, float dampTime, float deltaTime)
{
    if (m_Playable == nullptr)
        return kAnimatorHasNoController;
    CollectControllerPlayables();
    float target = value;
    if (dampTime > 0.0f)
    {
        torvik::dynamics::ScalDamp damper;
        damper.m_DampTime = dampTime;
        for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
            controller->GetFloat(id, damper.m_Value);
        damper.Evaluate(value, deltaTime);
        target = damper.m_Value;
    }
    return ForEveryController(m_ControllerPlayables,
                              [&](IAnimatorControllerAccess& c) { return c.SetFloat(id, target); });
}

int Animator::ParameterControlledByCurve(int id)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->ParameterControlledByCurve(id) : int(kAnimatorHasNoController);
}

std::vector<AnimatorControllerParameter> Animator::GetParameters()
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetParameters() : std::vector<AnimatorControllerParameter>();
}

// ---- Layers ----

int Animator::GetLayerCount()
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetLayerCount() : 0;
}

std::string Animator::GetLayerName(int layer)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetLayerName(layer) : std::string();
}

int Animator::GetLayerIndex(const std::string& name)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetLayerIndex(name) : -1;
}

float Animator::GetLayerWeight(int layer)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr ? controller->GetLayerWeight(layer) : -1.0f;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (!std::isfinite(weight))
    {
        LogWarning(Format("SetLayerWeight refused a weight that is not finite for layer %d.", layer));
        return;
    }
    CollectControllerPlayables();
    for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
        controller->SetLayerWeight(layer, weight);
}

// ---- States and transitions ----

bool Animator::IsInTransition(int layer)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr && controller->IsInTransition(layer);
}

bool Animator::GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr && controller->GetAnimatorStateInfo(layer, which, info);
}

bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr && controller->GetAnimatorTransitionInfo(layer, info);
}

bool Animator::GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    const size_t first = clips.size();
    if (controller == nullptr || !controller->GetAnimatorClipInfo(layer, next, clips))
        return false;
    // Scripts turn the ID back into the clip: one destroyed since reads as none.
    for (size_t i = first; i < clips.size(); ++i)
        if (dynamic_object_cast<AnimationClip>(Object::IDToPointer(clips[i].m_ClipInstanceID)) == nullptr)
            clips[i].m_ClipInstanceID = 0;
    return true;
}

bool Animator::HasState(int layer, int stateHash)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    return controller != nullptr && controller->HasState(layer, stateHash);
}

std::string Animator::ResolveHash(int hash)
{
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    if (controller == nullptr || GetRuntimeAnimatorController() == nullptr)
        return std::string();
    return controller->ResolveHash(hash);
}

void Animator::GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration, float transitionTime)
{
    if (GetRuntimeAnimatorController() == nullptr || !CollectControllerPlayables())
        return;
    for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
        controller->GotoState(layer, stateHash, normalizedTime, transitionDuration, transitionTime);
}

void Animator::GotoStateInFixedTime(int layer, int stateHash, float fixedTime, float transitionDuration,
                                    float transitionTime)
{
    if (GetRuntimeAnimatorController() == nullptr || !CollectControllerPlayables())
        return;
    for (IAnimatorControllerAccess* controller : m_ControllerPlayables)
        controller->GotoStateInFixedTime(layer, stateHash, fixedTime, transitionDuration, transitionTime);
}

// ---- State machine behaviours ----

MonoBehaviour* Animator::GetBehaviour(ScriptingClassPtr klass)
{
    // Asked afresh: a script may have changed the graph since the list was collected.
    dynamic_array<IAnimatorControllerAccess*> controllers;
    std::vector<std::unique_ptr<ControllerPlayableAccess>> adapters;
    CollectControllerPlayables(controllers, adapters);
    for (IAnimatorControllerAccess* controller : controllers)
        if (MonoBehaviour* behaviour = controller->GetBehaviour(klass))
            return behaviour;
    return nullptr;
}

void Animator::GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& behaviours)
{
    dynamic_array<IAnimatorControllerAccess*> controllers;
    std::vector<std::unique_ptr<ControllerPlayableAccess>> adapters;
    CollectControllerPlayables(controllers, adapters);
    for (IAnimatorControllerAccess* controller : controllers)
        controller->GetBehaviours(klass, behaviours);
}

// ---- Speed ----

void Animator::SetSpeed(float speed)
{
    if (!std::isfinite(speed))
    {
        LogWarning("Animator speed refused: it must be finite.");
        return;
    }
    // Only a recording may be replayed backwards.
    m_Speed = m_RecorderMode == 0 && speed <= 0.0f ? 0.0f : speed;
    IAnimatorControllerAccess* controller = FirstControllerPlayable();
    if (controller == nullptr || GetRuntimeAnimatorController() == nullptr)
        return;
    controller->SetInPlayback(m_RecorderMode == 2 && m_Speed < 0.0f);
    controller->SetSpeed(m_Speed);
}

// ---- Diagnostics ----

namespace
{
std::string ParameterDiagnostic(int result, const std::string& name)
{
    switch (result)
    {
    case kParameterIsControlledByCurve:
        return Format("Parameter '%s' is controlled by a curve.", name.c_str());
    case kParameterDoesNotExist:
        return Format("Parameter '%s' does not exist.", name.c_str());
    case kParameterMismatchFailure:
        return Format("Parameter type '%s' does not match.", name.c_str());
    default:
        return std::string();
    }
}
} // namespace

std::string Animator::ValidateParameterString(int result, const std::string& name) const
{
    std::string text = ParameterDiagnostic(result, name);
    // A misspelt parameter would otherwise fail without a word.
    if (m_LogWarnings && !text.empty())
        LogWarning(text);
    return text;
}

std::string Animator::ValidateParameterID(int result, int id) const
{
    return ValidateParameterString(result, Format("Hash %d", id));
}
