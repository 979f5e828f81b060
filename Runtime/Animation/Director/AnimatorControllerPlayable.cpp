/*
 * Runs an animator controller as one node of the playable graph. Setting a controller builds its
 * runtime memory and a layer mixer at input 0, with a two-input state mixer for each layer below
 * it. On each frame the state machines are stepped first and plug their states into those mixers,
 * then the layer weights are copied over, and the evaluation that follows writes curve-driven
 * values back into the parameters. The queries read that same memory, so they check that it exists
 * and that the controller is still alive. A change of controller constant throws memory and graph
 * away together.
 */
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/statemachine/statemachine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
namespace anim = torvik::animation;
namespace sm = torvik::statemachine;

// Clones of the controller's behaviours are owned by this playable, never saved or shown.
constexpr int kBehaviourCloneHideFlags = 61;

// Triggers are stored among the bools, so the bool setters accept a trigger parameter and the
// trigger setters accept a plain bool.
bool IsBoolType(uint32_t type)
{
    return type == torvik::kBoolType || type == torvik::kTriggerType;
}

// Any type other than float and bool falls to the integer branch, here as in TypedValues and
// TypedCount. The three must agree, since FindValue checks the type with one, the range with
// another and takes the address from the third.
template<class T>
bool TypeMatches(uint32_t type)
{
    if constexpr (std::is_same_v<T, float>)
        return type == torvik::kFloatType;
    else if constexpr (std::is_same_v<T, bool>)
        return IsBoolType(type);
    else
        return type == torvik::kInt32Type;
}

template<class T>
T* TypedValues(torvik::ValueArray& values)
{
    if constexpr (std::is_same_v<T, float>)
        return values.m_FloatValues.Get();
    else if constexpr (std::is_same_v<T, bool>)
        return values.m_BoolValues.Get();
    else
        return values.m_IntValues.Get();
}

template<class T>
uint32_t TypedCount(const torvik::ValueArray& values)
{
    if constexpr (std::is_same_v<T, float>)
        return values.m_FloatCount;
    else if constexpr (std::is_same_v<T, bool>)
        return values.m_BoolCount;
    else
        return values.m_IntCount;
}

void WarnWithContext(const std::string& message, const Object* context)
{
    // The instance id ties the message to the controller; 0 means the message has no context
    // object.
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning,
                      context != nullptr ? context->GetInstanceID() : 0);
}

bool StateHasHash(const sm::StateConstant& state, uint32_t hash)
{
    // A state can be asked for by its full path, its path or its short name, so a match on any one
    // of the three hashes counts.
    return state.m_FullPathID == hash || state.m_NameID == hash || state.m_PathID == hash;
}

const anim::AnimationSet* ControllerAnimationSet(RuntimeAnimatorController* controller)
{
    OrvaneEngine::Animation::AnimationSetBindings* bindings =
        controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
    return bindings != nullptr ? bindings->animationSet : nullptr;
}
} // namespace

// After PrepareForPlayback the controller memory lives in its own block, and deleting that block
// frees it; it must not also go through the allocator, which did not supply it. The constant is
// only dropped, because it belongs to the controller asset. Clearing the pointers lets
// RebuildMemory and IsInitialized see that nothing is left.
void AnimatorControllerPlayable::Memory::Reset(torvik::memory::Allocator& allocator)
{
    anim::DestroyControllerInput(m_ControllerInput, allocator);
    if (m_ControllerMemoryBlock != nullptr)
        delete m_ControllerMemoryBlock; // the serialised memory lives in it
    else
        anim::DestroyControllerMemory(m_ControllerMemory, allocator);
    anim::DestroyControllerWorkspace(m_ControllerWorkspace, allocator);
    m_ControllerConstant = nullptr;
    m_ControllerInput = nullptr;
    m_ControllerMemory = nullptr;
    m_ControllerWorkspace = nullptr;
    m_ControllerMemoryBlock = nullptr;
    m_ControllerMemorySize = 0;
}

AnimatorControllerPlayable::AnimatorControllerPlayable() = default;

AnimatorControllerPlayable::AnimatorControllerPlayable(ScriptingObjectPtr instance) : AnimationPlayable(instance) {}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // The nodes below were made from m_Allocator, which is a member of the base class, so they
    // have to be destroyed here while it still exists.
    m_Controller = nullptr;
    ClearMemory();
    DestroyInputs();
}

// ---- set-up ----

RuntimeAnimatorController* AnimatorControllerPlayable::Controller() const
{
    // The controller is an asset that may be destroyed under this playable: only a live one
    // counts (its user list still holds this playable's node).
    return m_ControllerUser.IsInList() ? m_Controller : nullptr;
}

void AnimatorControllerPlayable::SetControllerReference(RuntimeAnimatorController* controller)
{
    // The pointer and the user node have to change together: Controller trusts the pointer only
    // while the node sits in a list, so a pointer set alone would read as a destroyed controller.
    m_Controller = controller;
    if (controller != nullptr)
        controller->GetObjectUsers().AddUser(m_ControllerUser);
    else
        m_ControllerUser.Clear();
}

const anim::ControllerConstant* AnimatorControllerPlayable::GetControllerConstant() const
{
    return Controller() != nullptr ? Controller()->GetAsset() : nullptr;
}

void AnimatorControllerPlayable::SetAnimatorController(RuntimeAnimatorController* controller)
{
    // The second test catches a destroyed controller. Controller then returns null while
    // m_Controller still holds the old pointer, so setting null must go on and free the memory
    // made for it instead of returning early.
    if (controller == Controller() && controller == m_Controller)
        return;
    SetControllerReference(controller);
    RebuildMemory();
}

void AnimatorControllerPlayable::SetAnimatorControllerObject(Object* controller)
{
    SetAnimatorController(dynamic_object_cast<RuntimeAnimatorController>(controller));
}

void AnimatorControllerPlayable::SetOverrideController(RuntimeAnimatorController* controller)
{
    // Keeps the memory, and with it the parameters and current states, and rebuilds only the
    // nodes. Should the new controller bring another constant, SyncControllerConstant replaces the
    // memory later.
    SetControllerReference(controller);
    GenerateGraph();
}

void AnimatorControllerPlayable::RebuildMemory()
{
    // Old memory and mixer tables go first, because GenerateGraph makes its tables only where none
    // exist and would otherwise keep ones sized for the former controller. Parameters, layer
    // weights and states start over. Without a controller the node ends up with no memory and no
    // inputs.
    ClearMemory();
    if (const anim::ControllerConstant* constant = GetControllerConstant())
    {
        m_Memory.m_ControllerConstant = constant;
        m_Memory.m_ControllerInput = anim::CreateControllerInput(*constant, m_Allocator);
        m_Memory.m_ControllerMemory = anim::CreateControllerMemory(*constant, m_Allocator);
        m_Memory.m_ControllerWorkspace = anim::CreateControllerWorkspace(*constant, m_Allocator);
    }
    GenerateGraph();
}

void AnimatorControllerPlayable::FreeStateMixers()
{
    if (m_StateMixers == nullptr)
        return;
    // Only the pointer arrays are freed here. The mixers they name are graph nodes and are
    // destroyed through DestroyInputs.
    for (uint32_t i = 0; i < m_StateMixerCount; ++i)
        if (m_StateMixers[i].m_Mixers != nullptr)
            m_Allocator.Deallocate(m_StateMixers[i].m_Mixers);
    m_Allocator.Deallocate(m_StateMixers);
    m_StateMixers = nullptr;
    m_StateMixerCount = 0;
    if (m_LayerHumanMasks != nullptr)
        m_Allocator.Deallocate(m_LayerHumanMasks);
    m_LayerHumanMasks = nullptr;
}

void AnimatorControllerPlayable::ClearMemory()
{
    m_Memory.Reset(m_Allocator);
    FreeStateMixers();
}

void AnimatorControllerPlayable::SyncControllerConstant()
{
    // Compares addresses, so it notices when the live controller now hands out another constant
    // than the memory was built from. A rebuild replaces memory, workspace and inputs, so pointers
    // taken before this call must be read again.
    if (GetControllerConstant() != m_Memory.m_ControllerConstant)
        RebuildMemory();
}

void AnimatorControllerPlayable::DestroyInputs()
{
    for (int i = GetInputCount() - 1; i >= 0; --i)
        DestroyInputAt(*this, i);
}

void AnimatorControllerPlayable::DestroyInputAt(AnimationPlayable& parent, int port)
{
    // The node is read before the disconnect, which empties the port. Resources are released
    // before the destruction, because DestroyRecursive cuts the connections the release would
    // walk. Everything below the port must have come from m_Allocator, since the memory is handed
    // back to it.
    AnimationPlayable* node = parent.GetAnimationInput(port);
    DisconnectNoTopologyChange(&parent, port);
    if (node == nullptr)
        return;
    node->DeallocateResourcesRecursive();
    node->DestroyRecursive(m_Allocator);
}

void AnimatorControllerPlayable::GenerateGraph()
{
    // The old graph goes before the constant is checked, so losing the controller also removes its
    // nodes.
    DestroyInputs();
    const anim::ControllerConstant* constant = GetControllerConstant();
    if (constant == nullptr)
        return;
    auto* layerMixer = Create<AnimationLayerMixerPlayable>(m_Allocator, 0);
    if (layerMixer == nullptr)
        return;
    // Reuses port 0 if the node still has one and appends a port otherwise. Either way the layer
    // mixer sits at input 0, where GetLayerMixer and PrepareFrame look for it.
    ConnectNoTopologyChange(layerMixer, this, GetInputCount() > 0 ? 0 : -1);

    // The tables belong to the memory rather than to the graph: SetOverrideController regenerates
    // the nodes without clearing them, and they are then reused.
    if (m_StateMixers == nullptr && constant->m_StateMachineCount != 0)
    {
        m_StateMixerCount = constant->m_StateMachineCount;
        m_StateMixers = static_cast<StateMixers*>(
            m_Allocator.Allocate(uint32_t(sizeof(StateMixers) * m_StateMixerCount), alignof(StateMixers)));
        for (uint32_t i = 0; i < m_StateMixerCount; ++i)
        {
            StateMixers& entry = *new (m_StateMixers + i) StateMixers();
            // One slot for each motion set of the machine. Set 0 belongs to the layer that drives
            // the machine, the higher ones to layers synchronised with it.
            entry.m_Count = constant->m_StateMachineArray[i]->m_MotionSetCount;
            if (entry.m_Count == 0)
                continue;
            entry.m_Mixers = static_cast<AnimationMixerPlayable**>(m_Allocator.Allocate(
                uint32_t(sizeof(AnimationMixerPlayable*) * entry.m_Count), alignof(AnimationMixerPlayable*)));
        }
    }
    if (m_LayerHumanMasks == nullptr && constant->m_LayerCount != 0)
    {
        m_LayerHumanMasks = static_cast<torvik::human::HumanPoseMask*>(
            m_Allocator.Allocate(uint32_t(sizeof(torvik::human::HumanPoseMask) * constant->m_LayerCount),
                                 alignof(torvik::human::HumanPoseMask)));
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            torvik::human::HumanPoseMask& mask = *new (m_LayerHumanMasks + l) torvik::human::HumanPoseMask();
            const anim::HumanPoseMask& body = constant->m_LayerArray[l]->m_BodyMask;
            const uint32_t words[3] = {body.word0, body.word1, body.word2};
            // Unpacks three 32-bit words into 66 flags. Bit 40 is bit 8 of word 1, since 40 / 32
            // is 1 and 40 % 32 is 8; of the third word only bits 0 and 1 are read.
            for (uint32_t bit = 0; bit < 66; ++bit)
                mask.set(bit, ((words[bit / 32] >> (bit % 32)) & 1u) != 0);
        }
    }
    // Reused tables still name the mixers destroyed above, so each slot is emptied before the new
    // ones go in. Slots that no layer claims stay null, and readers have to expect that.
    for (uint32_t i = 0; i < m_StateMixerCount; ++i)
        std::fill_n(m_StateMixers[i].m_Mixers, m_StateMixers[i].m_Count, nullptr);

    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const anim::LayerConstant& layer = *constant->m_LayerArray[l];
        auto* stateMixer = Create<AnimationMixerPlayable>(m_Allocator, 2);
        if (stateMixer == nullptr)
            continue;
        // Appended in layer order, because UpdateGraph and PreProcessAnimation address the layer
        // mixer's inputs by layer index. The two inputs of each state mixer are for the current
        // and the next state.
        ConnectNoTopologyChange(stateMixer, layerMixer, -1);
        // A layer whose indices lie outside the tables keeps its mixer in the graph, but no state
        // machine is given it, so nothing gets plugged in.
        if (layer.m_StateMachineIndex < m_StateMixerCount &&
            layer.m_StateMachineMotionSetIndex < m_StateMixers[layer.m_StateMachineIndex].m_Count)
            m_StateMixers[layer.m_StateMachineIndex].m_Mixers[layer.m_StateMachineMotionSetIndex] = stateMixer;
    }
}

void AnimatorControllerPlayable::AddObjectUser(UserList& list)
{
    if (Controller() != nullptr)
        list.AddUser(Controller()->GetObjectUsers());
    AnimationPlayable::AddObjectUser(list);
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return Controller();
}

void AnimatorControllerPlayable::GetAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (Controller() == nullptr || !IsInitialized())
        return;
    // Taken from the controller's own list without calling the base walk, so clips of states that
    // have no nodes at the moment are included. References that resolve to null are skipped.
    for (const PPtr<AnimationClip>& reference : Controller()->GetAnimationClips())
        if (AnimationClip* clip = reference)
            clips.push_back(clip);
}

void AnimatorControllerPlayable::DeallocateResources()
{
    if (IsAllocated() && Controller() != nullptr)
    {
        // The reference is dropped first so that RebuildMemory finds no controller: it then frees
        // the memory and the graph and builds nothing in their place.
        SetControllerReference(nullptr);
        RebuildMemory();
    }
    AnimationPlayable::DeallocateResources();
}

void AnimatorControllerPlayable::ClearBindings()
{
    // Comes before the base call, because a rebuild replaces the inputs that the base then walks.
    SyncControllerConstant();
    AnimationPlayable::ClearBindings();
}

void AnimatorControllerPlayable::CollectAnimatorControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    // Adds itself before its inputs, so the list runs from parent to child.
    list.push_back(this);
    AnimationPlayable::CollectAnimatorControllerPlayables(list);
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    // Input 0 is only ever the layer mixer this node made.
    return m_StateMixers != nullptr || GetControllerConstant() != nullptr
               ? static_cast<AnimationLayerMixerPlayable*>(GetAnimationInput(0))
               : nullptr;
}

AnimationMixerPlayable* AnimatorControllerPlayable::GetStateMixer(int layer) const
{
    // Uses the constant the memory was built from. A layer on machine 1 with motion set 2 finds
    // its mixer at m_StateMixers[1].m_Mixers[2]. The result may still be null where no mixer was
    // made.
    const anim::ControllerConstant* constant = m_Memory.m_ControllerConstant;
    if (constant == nullptr || layer < 0 || uint32_t(layer) >= constant->m_LayerCount)
        return nullptr;
    const anim::LayerConstant& l = *constant->m_LayerArray[layer];
    if (l.m_StateMachineIndex >= m_StateMixerCount ||
        l.m_StateMachineMotionSetIndex >= m_StateMixers[l.m_StateMachineIndex].m_Count)
        return nullptr;
    return m_StateMixers[l.m_StateMachineIndex].m_Mixers[l.m_StateMachineMotionSetIndex];
}

// ---- frame ----

void AnimatorControllerPlayable::PrepareFrame(const FrameData& frameData, Playable*, bool forced)
{
    // A raw pointer that is set while Controller returns null means the asset was destroyed, as
    // opposed to none having been set.
    if (m_Controller != nullptr && Controller() == nullptr)
    {
        // Destroyed since the last frame: the memory and graph made for it go too.
        SetControllerReference(nullptr);
        RebuildMemory();
    }
    if (Controller() == nullptr || GetAnimationInput(0) == nullptr || m_Memory.m_ControllerMemory == nullptr)
        return;
    SyncControllerConstant();
    // Read only after the sync, which may have freed the old memory. It can be null if the new
    // controller has no constant.
    anim::ControllerMemory* memory = m_Memory.m_ControllerMemory;
    // In playback the memory holds recorded data, so an ordinary frame must not step it; only a
    // forced one does.
    if (memory == nullptr || (!forced && memory->m_InPlayback))
        return;
    const float step = float(frameData.m_Time - frameData.m_LastTime);
    // Stays 0 through steps of zero length and becomes 1 on the first step that moves time.
    // ClearFirstEvaluationFlag later turns the 1 into 2, so the value 1 marks just that first
    // stretch.
    if (memory->m_FirstEval == 0 && step != 0.0f)
        memory->m_FirstEval = 1;
    UpdateGraph(step);
}

void AnimatorControllerPlayable::UpdateGraph(float step)
{
    // One lookup of the controller serves the whole step.
    RuntimeAnimatorController* controller = Controller();
    const anim::ControllerConstant* constant = m_Memory.m_ControllerConstant;
    // A constant that no longer matches the asset means the memory belongs to an older layout, so
    // the step is skipped rather than run against the wrong arrays.
    if (controller == nullptr || constant == nullptr || constant != controller->GetAsset() ||
        m_Memory.m_ControllerMemory == nullptr)
        return;
    anim::ControllerWorkspace& workspace = *m_Memory.m_ControllerWorkspace;
    // The machines put their state nodes into these mixers during the evaluation. The pointers are
    // handed over on each step because a rebuild makes both the workspace and the tables anew.
    for (uint32_t k = 0; k < constant->m_StateMachineCount && k < m_StateMixerCount; ++k)
        workspace.m_StateMachineOutput[k]->m_LayerMixers = m_StateMixers[k].m_Mixers;

    anim::ControllerFrame frame{};
    // The record borrows the animation set, the overrides, the behaviour player and the allocator
    // for this one call. Without overrides the pointer is null and the count 0.
    frame.m_DeltaTime = step;
    frame.m_AnimationSet = ControllerAnimationSet(controller);
    const AnimationClipOverrideVector* overrides = controller->GetAnimationClipOverrideVector();
    frame.m_ClipOverrides = overrides != nullptr ? overrides->data() : nullptr;
    frame.m_ClipOverrideCount = overrides != nullptr ? uint32_t(overrides->size()) : 0;
    frame.m_BehaviourPlayer = &m_BehaviourPlayer;
    frame.m_PlayableAllocator = &m_Allocator;
    anim::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    anim::EvaluateControllerStateMachines(*constant, *m_Memory.m_ControllerInput, memory, workspace, frame);
    // A behaviour callback may have changed the controller and rebuilt everything.
    if (m_Memory.m_ControllerConstant != constant || m_Memory.m_ControllerMemory != &memory)
        return;

    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (layerMixer == nullptr)
        return;
    // Bounded by both counts, so a layer mixer with fewer inputs than the controller has layers is
    // not written past its end.
    for (uint32_t l = 0; l < constant->m_LayerCount && int(l) < layerMixer->GetInputCount(); ++l)
    {
        const anim::LayerConstant& layer = *constant->m_LayerArray[l];
        // Layer 0 plays at full weight whatever SetLayerWeight stored for it. For the others the
        // stored weight is scaled by the machine's automatic weight: 0.5 times 0.8 gives 0.4. A
        // motion set the machine does not have counts as 0 and silences the layer.
        float weight = 1.0f;
        if (l != 0)
        {
            const sm::StateMachineMemory& machine = *memory.m_StateMachineMemory[layer.m_StateMachineIndex];
            const float autoWeight = layer.m_StateMachineMotionSetIndex < machine.m_MotionSetCount
                                         ? machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex]
                                         : 0.0f;
            weight = memory.m_LayerWeights[l] * autoWeight;
        }
        layerMixer->SetInputWeight(int(l), weight);
        // Blending mode 1 is additive; any other value replaces what the layers below wrote.
        layerMixer->GetParameters(l).m_Additive = layer.m_LayerBlendingMode == 1;
    }
}

void AnimatorControllerPlayable::PreProcessAnimation(const AnimationPlayableEvaluationConstant* constant,
                                                     const torvik::animation::AnimationNodeState* previous)
{
    AnimationPlayable::PreProcessAnimation(constant, previous);
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    const anim::ControllerConstant* controller = m_Memory.m_ControllerConstant;
    if (Controller() == nullptr || layerMixer == nullptr || controller == nullptr || m_LayerHumanMasks == nullptr)
        return;
    // Set again before each evaluation, since a regenerated graph starts with a new layer mixer.
    // The mixer keeps a pointer into m_LayerHumanMasks, so that table must not be freed while the
    // mixer can still evaluate.
    for (uint32_t l = 0; l < controller->m_LayerCount && int(l) < layerMixer->GetInputCount(); ++l)
        layerMixer->GetParameters(l).m_HumanMask = &m_LayerHumanMasks[l];
}

void AnimatorControllerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                                  const AnimationPlayableEvaluationInput& input,
                                                  AnimationPlayableEvaluationOutput& output)
{
    // The inputs go first, because the parameters below are read from the values they have just
    // written.
    AnimationPlayable::ProcessAnimation(constant, input, output);
    const anim::ControllerConstant* controller = m_Memory.m_ControllerConstant;
    const anim::AnimationSet* set = ControllerAnimationSet(Controller());
    // A controller without driven parameters, or an output without values, is an ordinary case and
    // leaves the parameters as they were. Copied values are seen by the state machines at their
    // next step, not by the one that led to this evaluation.
    if (controller == nullptr || m_Memory.m_ControllerMemory == nullptr || set == nullptr ||
        set->m_ParameterValueIndex == nullptr || output.m_NodeState == nullptr ||
        output.m_NodeState->m_Values == nullptr)
        return;
    // Curves that drive parameters: their evaluated values become the parameters' values.
    anim::CopyCurveDrivenParameters(*set, *controller->m_Values, *output.m_NodeState->m_Values,
                                    *m_Memory.m_ControllerMemory->m_Values);
}

// ---- parameters ----

int AnimatorControllerPlayable::ParameterControlledByCurve(int id) const
{
    if (!IsInitialized())
        return kAnimatorNotInitialized;
    // The id is the hash of the name, looked up in the controller's own layout. The resulting
    // index is then used in the animation set's table, where an entry of 0 or more names the value
    // that drives the parameter and a negative one means none does.
    const int32_t index = torvik::FindValueIndex(m_Memory.m_ControllerConstant->m_Values.Get(), uint32_t(id));
    if (index < 0)
        return kParameterDoesNotExist;
    const anim::AnimationSet* set = ControllerAnimationSet(Controller());
    if (set != nullptr && set->m_ParameterValueIndex != nullptr && uint32_t(index) < set->m_ParameterCount &&
        set->m_ParameterValueIndex[index] >= 0)
        return kParameterIsControlledByCurve;
    return kParameterIsValid;
}

template<class T>
int AnimatorControllerPlayable::FindValue(int id, T*& slot) const
{
    // Stays null unless the result is kParameterIsValid, so callers must test the result before
    // they use the slot. The slot points into the controller memory and is void once that is
    // rebuilt.
    slot = nullptr;
    if (!IsInitialized())
        return kAnimatorNotInitialized;
    const torvik::ValueArrayConstant* layout = m_Memory.m_ControllerConstant->m_Values.Get();
    const int32_t index = torvik::FindValueIndex(layout, uint32_t(id));
    if (index < 0)
        return kParameterDoesNotExist;
    // Two indices are in play: one into the layout across types, and entry.m_Index into the array
    // of the parameter's own type. With a layout of float, bool, float, the last entry has layout
    // index 2 but can sit at 1 among the floats.
    const torvik::ValueConstant& entry = layout->m_ValueArray[index];
    if (!TypeMatches<T>(entry.m_Type))
        return kParameterMismatchFailure;
    torvik::ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    // Checked against the live array rather than the layout, so an index the memory has no room
    // for is reported as missing instead of being read.
    if (entry.m_Index >= TypedCount<T>(values))
        return kParameterDoesNotExist;
    slot = &TypedValues<T>(values)[entry.m_Index];
    return kParameterIsValid;
}

template<class T>
int AnimatorControllerPlayable::SetValue(int id, const T& value)
{
    T* slot = nullptr;
    const int found = FindValue(id, slot);
    // The order decides which fault is reported. A missing parameter comes first, then control by
    // a curve, and only then a wrong type, so setting a curve-driven float as a bool reports the
    // curve.
    if (found == kAnimatorNotInitialized || found == kParameterDoesNotExist)
        return found;
    // A curve drives the parameter whatever its type.
    if (ParameterControlledByCurve(id) == kParameterIsControlledByCurve)
        return kParameterIsControlledByCurve;
    if (found != kParameterIsValid)
        return found;
    // Only floats can hold a NaN or an infinity, so the other types skip this check.
    if constexpr (std::is_same_v<T, float>)
    {
        // A NaN would reach every condition and blend the parameter feeds.
        if (!std::isfinite(value))
        {
            WarnWithContext(Format("Parameter 'Hash %d' cannot be set to %f.", id, double(value)), Controller());
            // The warning has been given here, and 0 carries none of the fault bits, so
            // ValidateParameterString adds no second message for it.
            return 0;
        }
    }
    *slot = value;
    return kParameterIsValid;
}

template<class T>
int AnimatorControllerPlayable::GetValue(int id, T& value) const
{
    T* slot = nullptr;
    const int found = FindValue(id, slot);
    // A failed lookup still writes a zero value, so a caller that ignores the result reads 0 or
    // false rather than leftover data.
    value = found == kParameterIsValid ? *slot : T();
    return found;
}

int AnimatorControllerPlayable::GetFloat(int id, float& value) const
{
    return GetValue(id, value);
}
int AnimatorControllerPlayable::SetFloat(int id, const float& value)
{
    return SetValue(id, value);
}
int AnimatorControllerPlayable::GetInteger(int id, int& value) const
{
    // Goes through an int32_t so that the template is used with the element type of the integer
    // array; the copy back also passes on the 0 of a failed lookup.
    int32_t v = 0;
    const int result = GetValue(id, v);
    value = v;
    return result;
}
int AnimatorControllerPlayable::SetInteger(int id, const int& value)
{
    return SetValue(id, int32_t(value));
}
int AnimatorControllerPlayable::GetBool(int id, bool& value) const
{
    return GetValue(id, value);
}
int AnimatorControllerPlayable::SetBool(int id, const bool& value)
{
    return SetValue(id, value);
}
int AnimatorControllerPlayable::ResetTrigger(int id)
{
    // Shares the path of SetBool, so a trigger driven by a curve is refused in the same way and a
    // plain bool is set to false.
    return SetValue(id, false);
}
int AnimatorControllerPlayable::SetTrigger(int id)
{
    return SetValue(id, true);
}

void AnimatorControllerPlayable::ValidateParameterID(int result, int id) const
{
    ValidateParameterString(result, Format("Hash %d", id));
}

void AnimatorControllerPlayable::ValidateParameterString(int result, const std::string& name) const
{
    // The bits are tested one by one rather than as alternatives, so a result that combines faults
    // gives one warning for each. A valid result passes through silently.
    if (result & kParameterMismatchFailure)
        WarnWithContext(Format("Parameter type '%s' does not match.", name.c_str()), Controller());
    if (result & kParameterDoesNotExist)
        WarnWithContext(Format("Parameter '%s' does not exist.", name.c_str()), Controller());
    if (result & kAnimatorNotInitialized)
        WarnWithContext("Animator has not been initialized.", Controller());
    if (result & kParameterIsControlledByCurve)
        WarnWithContext(Format("Parameter '%s' is controlled by a curve.", name.c_str()), Controller());
}

std::vector<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameters() const
{
    std::vector<AnimatorControllerParameter> parameters;
    if (!IsInitialized())
        return parameters;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const torvik::ValueArrayConstant& layout = *constant.m_Values;
    // These are the defaults stored in the controller, not the values the parameters hold now;
    // GetValue reads those.
    const torvik::ValueArray& defaults = *constant.m_DefaultValues;
    for (uint32_t i = 0; i < layout.m_Count; ++i)
    {
        const torvik::ValueConstant& entry = layout.m_ValueArray[i];
        AnimatorControllerParameter parameter;
        parameter.m_Name = ResolveHash(int(entry.m_ID));
        parameter.m_Type = int32_t(entry.m_Type);
        // An index outside the array of its type leaves the default fields as the record was
        // constructed, while the parameter itself is still listed. Triggers report through the
        // bool field.
        if (entry.m_Type == torvik::kFloatType && entry.m_Index < defaults.m_FloatCount)
            parameter.m_DefaultFloat = defaults.m_FloatValues[entry.m_Index];
        else if (entry.m_Type == torvik::kInt32Type && entry.m_Index < defaults.m_IntCount)
            parameter.m_DefaultInt = defaults.m_IntValues[entry.m_Index];
        else if (IsBoolType(entry.m_Type) && entry.m_Index < defaults.m_BoolCount)
            parameter.m_DefaultBool = defaults.m_BoolValues[entry.m_Index];
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

int AnimatorControllerPlayable::GetParameterCount() const
{
    return IsInitialized() ? int(m_Memory.m_ControllerConstant->m_Values->m_Count) : 0;
}

std::string AnimatorControllerPlayable::ResolveHash(int hash) const
{
    // Only hashes are stored at run time, so names have to come from the controller's string
    // table; without a live controller the name is empty.
    return Controller() != nullptr ? Controller()->StringFromID(uint32_t(hash)) : std::string();
}

// ---- layers ----

bool AnimatorControllerPlayable::ValidateLayerIndex(int index) const
{
    // The methods that take a layer index call this before they index m_LayerArray or the layer
    // weights. It also covers a missing controller, whose layer count is 0, and it warns in each
    // case where it returns false.
    if (IsInitialized() && index >= 0 && index < GetLayerCount())
        return true;
    WarnWithContext(Format("Invalid Layer Index '%d'", index), Controller());
    return false;
}

int AnimatorControllerPlayable::GetLayerCount() const
{
    return IsInitialized() ? int(m_Memory.m_ControllerConstant->m_LayerCount) : 0;
}

std::string AnimatorControllerPlayable::GetLayerName(int index) const
{
    if (!ValidateLayerIndex(index))
        return std::string();
    return ResolveHash(int(m_Memory.m_ControllerConstant->m_LayerArray[index]->m_Binding));
}

int AnimatorControllerPlayable::GetLayerIndex(const char* name) const
{
    // A failed search is an ordinary answer here and gives -1 without a warning, unlike the
    // methods that take an index.
    if (!IsInitialized() || name == nullptr)
        return -1;
    // Layer names are hashed from at most their first 127 bytes.
    char buffer[128] = {};
    // The buffer is zeroed and one byte longer than the copy, so the text is terminated even when
    // the name is cut. Two names that differ only after byte 127 get the same hash.
    std::strncpy(buffer, name, 127);
    const uint32_t hash = torvik::crc32(buffer);
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_Memory.m_ControllerConstant->m_LayerArray[i]->m_Binding == hash)
            return i;
    return -1;
}

float AnimatorControllerPlayable::GetLayerWeight(int index) const
{
    // A bad index answers as an untouched layer would: full weight for layer 0 and none for the
    // others.
    if (!ValidateLayerIndex(index))
        return index == 0 ? 1.0f : 0.0f;
    // This is the weight as it was set, without the automatic weight that UpdateGraph multiplies
    // in, so a layer can blend at less than the value returned here.
    return m_Memory.m_ControllerMemory->m_LayerWeights[index];
}

void AnimatorControllerPlayable::SetLayerWeight(int index, float weight)
{
    if (!ValidateLayerIndex(index))
        return;
    // A NaN would reach every blend of the layer.
    if (!std::isfinite(weight))
    {
        WarnWithContext(
            Format("Layer weight %f of layer %d is not a finite number and is ignored.", double(weight), index),
            Controller());
        return;
    }
    // Stored as given, without clamping, and passed to the layer mixer at the next UpdateGraph.
    // For layer 0 the value can be read back but does not affect the blend.
    m_Memory.m_ControllerMemory->m_LayerWeights[index] = weight;
}

// ---- states, transitions and clips ----

bool AnimatorControllerPlayable::GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const anim::LayerConstant& l = *constant.m_LayerArray[layer];
    const sm::StateMachineConstant& machine = *constant.m_StateMachineArray[l.m_StateMachineIndex];
    const sm::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[l.m_StateMachineIndex];
    // Starts as no state, so an unknown selector, or a next state asked for outside a transition,
    // fails the range check below. In those cases the method returns false and leaves info
    // untouched.
    uint32_t index = sm::kNoState;
    if (which == kCurrentState)
        index = memory.m_CurrentStateIndex;
    else if (which == kNextState)
        index = memory.m_InTransition ? memory.m_NextStateIndex : sm::kNoState;
    else if (which == kInterruptedState)
        index = memory.m_ExitStateIndex;
    if (index >= machine.m_StateConstantCount)
        return false;
    const sm::StateConstant& state = *machine.m_StateConstantArray[index];
    info.m_ShortNameHash = int32_t(state.m_NameID);
    info.m_NameHash = int32_t(state.m_PathID);
    info.m_FullPathHash = int32_t(state.m_FullPathID);
    if (which == kInterruptedState)
    {
        // The interrupted state reports a fixed time of 1 in place of a stored one, so callers
        // cannot learn from it how far the state had played.
        info.m_NormalizedTime = 1.0f;
        info.m_Length = memory.m_ExitStateDuration;
        info.m_SpeedMultiplier = memory.m_ExitStateSpeedModifier;
    }
    else if (which == kNextState)
    {
        // The time is the one the machine kept as the previous time, paired with the duration and
        // speed modifier of the same state. Mixing in fields of the current state would describe
        // neither.
        info.m_NormalizedTime = memory.m_NextStatePreviousTime;
        info.m_Length = memory.m_NextStateDuration;
        info.m_SpeedMultiplier = memory.m_NextStateSpeedModifier;
    }
    else
    {
        info.m_NormalizedTime = memory.m_CurrentStatePreviousTime;
        info.m_Length = memory.m_CurrentStateDuration;
        info.m_SpeedMultiplier = memory.m_CurrentStateSpeedModifier;
    }
    info.m_Speed = state.m_Speed;
    info.m_TagHash = int32_t(state.m_TagID);
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const anim::LayerConstant& l = *m_Memory.m_ControllerConstant->m_LayerArray[layer];
    // Layers that share a state machine share this flag, so a synchronised layer reports the
    // transition of the layer it follows.
    return m_Memory.m_ControllerMemory->m_StateMachineMemory[l.m_StateMachineIndex]->m_InTransition;
}

bool AnimatorControllerPlayable::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const anim::LayerConstant& l = *constant.m_LayerArray[layer];
    const sm::StateMachineConstant& machine = *constant.m_StateMachineArray[l.m_StateMachineIndex];
    const sm::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[l.m_StateMachineIndex];
    if (!memory.m_InTransition)
        return false;
    const sm::TransitionConstant* transition = sm::GetTransitionConstant(machine, memory);
    // A running transition need not have a constant. It then reports zero hashes and counts as
    // coming from any state, while its time is still valid.
    info.m_FullPathHash = transition != nullptr ? int32_t(transition->m_FullPathID) : 0;
    info.m_UserNameHash = transition != nullptr ? int32_t(transition->m_UserID) : 0;
    info.m_NameHash = transition != nullptr ? int32_t(transition->m_ID) : 0;
    info.m_NormalizedTime = memory.m_TransitionTime;
    info.m_AnyState = transition == nullptr || sm::IsCurrentTransitionAnyState(memory);
    // Other bits of the type are internal to the state machine; only the entry and exit selector
    // bits are passed on.
    info.m_TransitionType =
        int32_t(memory.m_TransitionType & (sm::kTransitionEntrySelector | sm::kTransitionExitSelector));
    return true;
}

bool AnimatorControllerPlayable::GetAnimatorClipInfo(int layer, bool next, dynamic_array<AnimatorClipInfo>& clips) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    AnimationMixerPlayable* stateMixer = GetStateMixer(layer);
    // The state machines keep the current state at input 0 and the next one at input 1.
    const int port = next ? 1 : 0;
    AnimationPlayable* state = stateMixer != nullptr ? stateMixer->GetAnimationInput(port) : nullptr;
    if (state == nullptr)
        return false;
    // Read from the graph nodes, so the answer reflects the last step of the state machines rather
    // than the controller's asset.
    const float stateWeight = stateMixer->GetInputWeight(port);
    // Only the direct inputs of the state's node are looked at, and inputs that are not clip
    // playables are passed over.
    for (int i = 0; i < state->GetInputCount(); ++i)
    {
        AnimationPlayable* input = state->GetAnimationInput(i);
        AnimationClipPlayable* clip = input != nullptr ? input->AsClipPlayable() : nullptr;
        const float weight = state->GetInputWeight(i);
        // Clips that do not contribute are left out. The test is for exactly 0, so a very small
        // weight is still reported.
        if (clip == nullptr || weight == 0.0f)
            continue;
        AnimatorClipInfo info;
        info.m_ClipInstanceID = clip->GetClip() != nullptr ? clip->GetClip()->GetInstanceID() : 0;
        // The weight includes the cross-fade: a clip at 0.5 in a state blended at 0.6 reports 0.3.
        // The layer's own weight is not part of it.
        info.m_Weight = weight * stateWeight;
        // Appended without clearing, so a caller that reuses its array has to empty it first.
        clips.push_back(info);
    }
    return true;
}

int AnimatorControllerPlayable::GetAnimatorClipInfoCount(int layer, bool next) const
{
    dynamic_array<AnimatorClipInfo> clips;
    // Builds the whole list just to count it, which keeps the count in step with the filter above.
    // A bad layer or an empty port gives 0.
    GetAnimatorClipInfo(layer, next, clips);
    return int(clips.size());
}

bool AnimatorControllerPlayable::HasState(int layer, int stateHash) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    return sm::GetStateIndex(*constant.m_StateMachineArray[constant.m_LayerArray[layer]->m_StateMachineIndex],
                             uint32_t(stateHash)) >= 0;
}

// ---- cross-fades ----

bool AnimatorControllerPlayable::ValidateGoToState(int& layer, int stateHash) const
{
    if (!IsInitialized())
        return false;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    // Layer -1 asks for a search. The layer is passed by reference so that the caller goes on with
    // the one found here.
    if (layer == -1)
    {
        if (stateHash == 0)
            layer = 0;
        else
        {
            for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
            {
                const anim::LayerConstant& candidate = *constant.m_LayerArray[l];
                // Synchronised layers are passed over: they share a machine with another layer,
                // and a cross-fade on them is refused further down anyway.
                if (candidate.m_StateMachineMotionSetIndex != 0 ||
                    candidate.m_StateMachineIndex >= constant.m_StateMachineCount)
                    continue;
                if (sm::GetStateIndex(*constant.m_StateMachineArray[candidate.m_StateMachineIndex],
                                      uint32_t(stateHash)) >= 0)
                {
                    layer = int(l);
                    break;
                }
            }
            // The layer stays -1 in this case, so the index check that follows fails and ends the
            // call with its own warning as well.
            if (layer == -1)
                WarnWithContext("Animator.GotoState: State could not be found", Controller());
        }
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const anim::LayerConstant& target = *constant.m_LayerArray[layer];
    if (target.m_StateMachineIndex >= constant.m_StateMachineCount)
    {
        WarnWithContext("Animator.GotoState: Cannot find statemachine", Controller());
        return false;
    }
    // A machine without states has nowhere to go, and that is refused without a warning.
    if (constant.m_StateMachineArray[target.m_StateMachineIndex]->m_StateConstantCount == 0)
        return false;
    // A synchronised layer has no state of its own to change; the request has to go to the layer
    // that uses motion set 0 of the same machine.
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        WarnWithContext("Calling Animator.GotoState on Synchronize layer", Controller());
        return false;
    }
    return true;
}

bool AnimatorControllerPlayable::ValidateGoToTimes(float time, float transitionDuration, float transitionTime) const
{
    // Minus infinity asks for the start; any other non-finite time would reach every clip's time.
    if ((std::isfinite(time) || time == -std::numeric_limits<float>::infinity()) && std::isfinite(transitionDuration) &&
        std::isfinite(transitionTime))
        return true;
    WarnWithContext("Animator.GotoState: the times must be finite numbers", Controller());
    return false;
}

void AnimatorControllerPlayable::GotoState(int layer, int stateHash, float normalizedTime, float transitionDuration,
                                           float transitionTime)
{
    // The second check may replace a layer of -1 with a real index, so it has to pass before layer
    // is used below. Bad times are rejected first, without a search.
    if (!ValidateGoToTimes(normalizedTime, transitionDuration, transitionTime) || !ValidateGoToState(layer, stateHash))
        return;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const uint32_t machineIndex = constant.m_LayerArray[layer]->m_StateMachineIndex;
    const sm::StateMachineConstant& machine = *constant.m_StateMachineArray[machineIndex];
    sm::StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[machineIndex];
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        // From the start, unless the layer is there already.
        if (memory.m_CurrentStateIndex < machine.m_StateConstantCount &&
            StateHasHash(*machine.m_StateConstantArray[memory.m_CurrentStateIndex], uint32_t(stateHash)))
            return;
        normalizedTime = 0.0f;
    }
    // The request is only stored, and the state machine takes it up at its next step. It is kept
    // by layer, so a second call for the same layer before that step replaces the first.
    m_Memory.m_ControllerInput->m_GotoStateInfos[layer] =
        sm::GotoStateInfo{uint32_t(stateHash), normalizedTime, transitionDuration, transitionTime, 0.0f, false};
    // The flag sits on the machine while the request sits on the layer. Both are needed, so they
    // have to be written together.
    memory.m_ActiveGotoState = true;
}

void AnimatorControllerPlayable::GotoStateInFixedTime(int layer, int stateHash, float fixedTime,
                                                      float transitionDuration, float transitionTime)
{
    if (!ValidateGoToTimes(fixedTime, transitionDuration, transitionTime) || !ValidateGoToState(layer, stateHash))
        return;
    const anim::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const uint32_t machineIndex = constant.m_LayerArray[layer]->m_StateMachineIndex;
    // Unlike in GotoState, minus infinity just becomes 0 here, with no test for a layer that is
    // already in the state, so the request is made even then.
    if (fixedTime == -std::numeric_limits<float>::infinity())
        fixedTime = 0.0f;
    m_Memory.m_ControllerInput->m_GotoStateInfos[layer] =
        sm::GotoStateInfo{uint32_t(stateHash), 0.0f, transitionDuration, transitionTime, fixedTime, true};
    m_Memory.m_ControllerMemory->m_StateMachineMemory[machineIndex]->m_ActiveGotoState = true;
}

// ---- state machine behaviours ----

void AnimatorControllerPlayable::SetupStateMachineBehaviours(Object* animator)
{
    // The test for an empty list keeps a second call from cloning the behaviours again. The inputs
    // are forwarded to in either case, as they keep lists of their own.
    if (Controller() != nullptr && GetControllerConstant() != nullptr && m_StateMachineBehaviours.empty())
        SetupOwnStateMachineBehaviours(animator);
    AnimationPlayable::SetupStateMachineBehaviours(animator);
}

void AnimatorControllerPlayable::SetupOwnStateMachineBehaviours(Object* animator)
{
    const StateMachineBehaviourVector& behaviours = Controller()->GetBehaviours();
    m_StateMachineBehaviours.reserve(behaviours.size());
    m_BehaviourPlayer.Bind(animator, this);
    // One entry is added for each behaviour of the controller, in the same order and even for a
    // null reference, so that an index into the controller's list also holds for this one.
    for (const PPtr<MonoBehaviour>& reference : behaviours)
    {
        MonoBehaviour* behaviour = reference;
        const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
        // A behaviour is cloned when it has a script instance and its class is not marked as
        // shared between animators; an unknown class counts as not shared. Each animator then
        // keeps its own field values.
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr &&
            (cache == nullptr || !cache->IsSharedBetweenAnimators()))
        {
            Object* clone = CloneObject(*behaviour);
            if (clone != nullptr)
            {
                clone->SetHideFlags(kBehaviourCloneHideFlags);
                m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(dynamic_object_cast<MonoBehaviour>(clone)));
                continue;
            }
        }
        m_StateMachineBehaviours.push_back(reference);
    }
}

void AnimatorControllerPlayable::CleanupStateMachineBehaviours()
{
    // Run this while the controller is still set. Its list is what tells shared behaviours from
    // clones, and without it each live entry is treated as a clone and destroyed.
    const StateMachineBehaviourVector* shared = Controller() != nullptr ? &Controller()->GetBehaviours() : nullptr;
    for (const PPtr<MonoBehaviour>& reference : m_StateMachineBehaviours)
    {
        MonoBehaviour* behaviour = reference;
        if (behaviour == nullptr)
            continue;
        // The controller's own behaviours are shared; only the clones are this playable's.
        const bool isControllers =
            shared != nullptr && std::find(shared->begin(), shared->end(), reference) != shared->end();
        if (!isControllers)
            DestroyObjectHighLevel(behaviour);
    }
    // Emptying the list also allows SetupStateMachineBehaviours to make new clones later.
    m_StateMachineBehaviours.clear();
    AnimationPlayable::CleanupStateMachineBehaviours();
}

MonoBehaviour* AnimatorControllerPlayable::GetBehaviour(ScriptingClassPtr klass) const
{
    for (const PPtr<MonoBehaviour>& reference : m_StateMachineBehaviours)
    {
        MonoBehaviour* behaviour = reference;
        // The first match in the controller's order wins. Entries destroyed in the meantime
        // resolve to null and are skipped, as are those whose script class is not available.
        if (behaviour != nullptr && behaviour->GetClass() != nullptr &&
            scripting_class_has_parent(behaviour->GetClass(), klass))
            return behaviour;
    }
    return nullptr;
}

void AnimatorControllerPlayable::GetBehaviours(ScriptingClassPtr klass, dynamic_array<MonoBehaviour*>& behaviours) const
{
    for (const PPtr<MonoBehaviour>& reference : m_StateMachineBehaviours)
    {
        MonoBehaviour* behaviour = reference;
        if (behaviour != nullptr && behaviour->GetClass() != nullptr &&
            scripting_class_has_parent(behaviour->GetClass(), klass))
            behaviours.push_back(behaviour);
    }
}

bool AnimatorControllerPlayable::IsInitialized() const
{
    // Both tests are needed: when the controller is destroyed its memory stays until the next
    // PrepareFrame, and its constant must not be read in between.
    return m_Memory.m_ControllerMemory != nullptr && Controller() != nullptr;
}

const StateMachineBehaviourVectorDescription*
AnimatorControllerPlayable::GetStateMachineBehaviourVectorDescription() const
{
    return Controller() != nullptr ? &Controller()->GetStateMachineBehaviourVectorDescription() : nullptr;
}

// ---- recorder ----

void AnimatorControllerPlayable::PrepareForPlayback()
{
    // A block that is already set means the memory has been moved before, so repeated calls do
    // nothing.
    if (m_Memory.m_ControllerMemory == nullptr || m_Memory.m_ControllerMemoryBlock != nullptr)
        return;
    const BlobWrite::container blob =
        anim::WriteControllerMemoryBlob(*m_Memory.m_ControllerMemory, sizeof(void*) == 8 ? 19 : -2, false);
    // Sized at twice the blob but at least 256 bytes: a blob of 100 bytes gets 256 and one of 1000
    // gets 2000.
    auto* block = new torvik::memory::ChainedAllocator(uint32_t(std::max<size_t>(blob.size() * 2, 256)));
    anim::ControllerMemory* read =
        anim::ReadControllerMemoryBlob(blob.data(), blob.size(), sizeof(void*) == 8, false, *block);
    // A failed read leaves the live memory in place, which is why that memory is destroyed only
    // after this point.
    if (read == nullptr)
    {
        delete block;
        return;
    }
    anim::DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    m_Memory.m_ControllerMemory = read;
    // From here on the block owns the memory, and Memory::Reset looks at this pointer to choose
    // how to free it.
    m_Memory.m_ControllerMemoryBlock = block;
    m_Memory.m_ControllerMemorySize = uint32_t(blob.size());
}

void AnimatorControllerPlayable::SetRecorderData(const anim::ControllerMemory& memory)
{
    if (!IsInitialized())
        return;
    // Checked before the copy, so a record made for another controller is refused while the live
    // memory is still unchanged.
    if (const char* fault = anim::FindControllerMemoryFault(*m_Memory.m_ControllerConstant, memory))
    {
        WarnWithContext(Format("Recorded animator data does not fit the controller: %s.", fault), Controller());
        return;
    }
    anim::CopyControllerMemory(memory, *m_Memory.m_ControllerMemory);
    // Set after the copy, which could overwrite it with the recorded flag. While it is true
    // PrepareFrame steps the machines only when forced.
    m_Memory.m_ControllerMemory->m_InPlayback = true;
    // What the state machines built hangs on their old states: the next step starts afresh.
    for (uint32_t k = 0; k < m_StateMixerCount; ++k)
        for (uint32_t s = 0; s < m_StateMixers[k].m_Count; ++s)
        {
            AnimationMixerPlayable* stateMixer = m_StateMixers[k].m_Mixers[s];
            if (stateMixer == nullptr)
                continue;
            // Only the states plugged into the two ports are destroyed. The state mixers stay,
            // since the tables and the layer mixer still refer to them.
            for (int port : {1, 0})
                DestroyInputAt(*stateMixer, port);
        }
}

void AnimatorControllerPlayable::ClearFirstEvaluationFlag()
{
    // Only 1 moves on to 2. A 0 must stay, or the first step that moves time would never be marked
    // as the first evaluation.
    if (Controller() != nullptr && m_Memory.m_ControllerMemory != nullptr &&
        m_Memory.m_ControllerMemory->m_FirstEval == 1)
        m_Memory.m_ControllerMemory->m_FirstEval = 2;
}
