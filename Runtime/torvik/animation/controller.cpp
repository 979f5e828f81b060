/*
 * Builds and frees the records of an animator controller, checks a controller that was loaded, and
 * steps its state machines once per frame. The constant is shared input: memory, input and
 * workspace are sized from its counts, and the frame step then indexes them by those same counts
 * without checking again. A loaded constant therefore has to pass FindControllerFault before the
 * other records are made from it. Between frames the memory holds the parameters, weights and
 * machine states, while the workspace holds scratch data that is cleared or refilled as the
 * machines run. Each record goes back to the allocator that made it.
 */
#include "Runtime/torvik/animation/controller.h"

#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/statemachine/statemachine.h"

#include <algorithm>
#include <new>

namespace torvik
{
namespace animation
{
// Named, not anonymous: the engine's sources are compiled many to a unit.
namespace controllerdetail
{
// Allocates count records in one block and value-initialises each, so plain fields such as counts,
// flags and raw pointers start at zero. The creators below rely on this for fields they don't set,
// such as a layer's m_SkeletonMask. Release goes through Deallocate alone, with no destructor
// call.
template<class T>
T* MakeControllerRecords(memory::Allocator& allocator, uint32_t count = 1)
{
    // An empty list is a null pointer and not an empty block, which is why the Destroy functions
    // test these arrays for null before releasing them.
    if (count == 0)
        return nullptr;
    auto* p = static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (p + i) T();
    return p;
}

// Makes an array of count pointers and aims each at the matching item. With a null items list the
// array still has its full length but every entry is null, which FindControllerFault later reports
// as a missing layer or state machine.
template<class T>
void SetPointers(OffsetPtr<OffsetPtr<T>>& array, T* const* items, uint32_t count, memory::Allocator& allocator)
{
    OffsetPtr<T>* pointers = MakeControllerRecords<OffsetPtr<T>>(allocator, count);
    for (uint32_t i = 0; i < count; ++i)
        pointers[i].Set(items != nullptr ? items[i] : nullptr);
    array.Set(pointers);
}

// Releases only the block p points at, not what its entries point to, and leaves p null so that a
// second call does nothing.
template<class T>
void Free(OffsetPtr<T>& p, memory::Allocator& allocator)
{
    if (!p.IsNull())
        allocator.Deallocate(p.Get());
    p.Set(nullptr);
}

// Counts the values kept in the bool array. Triggers are stored there beside the bools, so a
// layout of bool, float, trigger gives 2, the number of reset flags the workspace needs.
uint32_t CountBooleans(const ValueArrayConstant* layout)
{
    uint32_t n = 0;
    if (layout == nullptr)
        return 0;
    for (uint32_t i = 0; i < layout->m_Count; ++i)
        if (layout->m_ValueArray[i].m_Type == kBoolType || layout->m_ValueArray[i].m_Type == kTriggerType)
            ++n;
    return n;
}

// The values' arrays hold exactly the layout's values of each type, and every index is inside
// its array, so no parameter lookup reads past one.
const char* FindValuesFault(const ValueArrayConstant& layout, const ValueArray& values)
{
    if (layout.m_Count != 0 && layout.m_ValueArray.IsNull())
        return "the parameter layout's entries are missing";
    // The six slots stand for bools with triggers, ints, floats, positions, quaternions and
    // scales. The sizes and present tables below use the same order and must change together with
    // the switch.
    uint32_t counts[6] = {};
    for (uint32_t i = 0; i < layout.m_Count; ++i)
    {
        const ValueConstant& v = layout.m_ValueArray[i];
        int slot = -1;
        switch (v.m_Type)
        {
        case kBoolType:
        case kTriggerType:
            slot = 0;
            break;
        case kInt32Type:
            slot = 1;
            break;
        case kFloatType:
            slot = 2;
            break;
        case kPositionType:
            slot = 3;
            break;
        case kQuaternionType:
            slot = 4;
            break;
        case kScaleType:
            slot = 5;
            break;
        // A type with no value array is neither counted nor checked for its index.
        default:
            continue;
        }
        ++counts[slot];
        const uint32_t sizes[6] = {values.m_BoolCount,     values.m_IntCount,        values.m_FloatCount,
                                   values.m_PositionCount, values.m_QuaternionCount, values.m_ScaleCount};
        // m_Index is a position in the array of the value's own type, not in the layout. With
        // bool, float, trigger the bool array holds 2 values, so the trigger's index may be 0 or
        // 1.
        if (v.m_Index >= sizes[slot])
            return "a parameter's index is outside its value array";
    }
    const uint32_t sizes[6] = {values.m_BoolCount,     values.m_IntCount,        values.m_FloatCount,
                               values.m_PositionCount, values.m_QuaternionCount, values.m_ScaleCount};
    const bool present[6] = {!values.m_BoolValues.IsNull(),       !values.m_IntValues.IsNull(),
                             !values.m_FloatValues.IsNull(),      !values.m_PositionValues.IsNull(),
                             !values.m_QuaternionValues.IsNull(), !values.m_ScaleValues.IsNull()};
    for (int i = 0; i < 6; ++i)
    {
        // The match must be exact. Two float parameters against an array of three floats are
        // refused, even though both indices would fit.
        if (sizes[i] != counts[i])
            return "the default values are not made for the parameter layout";
        // An array that holds no values may be null.
        if (sizes[i] != 0 && !present[i])
            return "a default value array is missing";
    }
    return nullptr;
}
} // namespace controllerdetail

// Takes effect only for data read after it has run. The count and the array are separate fields,
// so each needs its own conversion.
void ControllerConstant::InitializeClass()
{
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

// Stores the given pointers without checking them; the unnamed count is ignored. The layers,
// machines, layout and values must outlive the constant, since only the two pointer arrays are
// allocated here.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant** layers, uint32_t stateMachineCount,
                                             statemachine::StateMachineConstant** stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues, uint32_t,
                                             memory::Allocator& allocator)
{
    using namespace controllerdetail;
    ControllerConstant* c = MakeControllerRecords<ControllerConstant>(allocator);
    c->m_LayerCount = layerCount;
    SetPointers(c->m_LayerArray, layers, layerCount, allocator);
    c->m_StateMachineCount = stateMachineCount;
    SetPointers(c->m_StateMachineArray, stateMachines, stateMachineCount, allocator);
    c->m_Values.Set(values);
    c->m_DefaultValues.Set(defaultValues);
    return c;
}

// The arrays go first because the pointers to them live inside the record released last.
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    controllerdetail::Free(constant->m_LayerArray, allocator);
    controllerdetail::Free(constant->m_StateMachineArray, allocator);
    allocator.Deallocate(constant);
}

// The layer starts with no skeleton mask and a default weight of 0. CreateControllerMemory copies
// that weight into the animator's memory, so another starting weight must be set on the layer
// before the memory is made.
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator)
{
    LayerConstant* layer = controllerdetail::MakeControllerRecords<LayerConstant>(allocator);
    layer->m_StateMachineIndex = stateMachineIndex;
    layer->m_StateMachineMotionSetIndex = motionSetIndex;
    layer->m_BodyMask = HumanPoseMask{0, 0, 0};
    layer->m_Binding = 0;
    layer->m_LayerBlendingMode = 0;
    layer->m_DefaultWeight = 0.0f;
    layer->m_IKPass = true;
    layer->m_SyncedLayerAffectsTiming = false;
    return layer;
}

void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator)
{
    if (layer != nullptr)
        allocator.Deallocate(layer);
}

// Speed starts at 1, since a zeroed record would hand the state machines a speed of 0. The go-to
// records are indexed by layer, not by state machine, and the pointer stays null for a controller
// without layers.
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerInput* input = controllerdetail::MakeControllerRecords<ControllerInput>(allocator);
    input->m_Speed = 1.0f;
    input->m_GotoStateInfos =
        controllerdetail::MakeControllerRecords<statemachine::GotoStateInfo>(allocator, constant.m_LayerCount);
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    if (input->m_GotoStateInfos != nullptr)
        allocator.Deallocate(input->m_GotoStateInfos);
    allocator.Deallocate(input);
}

// Builds one animator's state from a checked constant. Each layer and machine entry is
// dereferenced, so a missing one must have been refused earlier.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    using namespace controllerdetail;
    ControllerMemory* m = MakeControllerRecords<ControllerMemory>(allocator);
    m->m_StateMachineCount = constant.m_StateMachineCount;
    m->m_LayerCount = constant.m_LayerCount;
    m->m_StateMachineMemory.Set(
        MakeControllerRecords<OffsetPtr<statemachine::StateMachineMemory>>(allocator, constant.m_StateMachineCount));
    float* weights = MakeControllerRecords<float>(allocator, constant.m_LayerCount);
    m->m_LayerWeights.Set(weights);
    // The array is shaped by the parameter layout and then filled from the defaults. The two agree
    // because FindValuesFault compares their counts type by type.
    ValueArray* values = CreateValueArray(constant.m_Values.Get(), allocator);
    ValueArrayCopy(constant.m_DefaultValues.Get(), values);
    m->m_Values.Set(values);
    // From here on the animator has its own weights, and the frame step reads these and not the
    // layers' defaults.
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
        weights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
        m->m_StateMachineMemory[i].Set(
            statemachine::CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator));
    m->m_FirstEval = 0;
    m->m_InPlayback = false;
    return m;
}

// The machine memories are destroyed first, because they are reached through the pointer array
// released further down.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    controllerdetail::Free(memory->m_LayerWeights, allocator);
    controllerdetail::Free(memory->m_StateMachineMemory, allocator);
    allocator.Deallocate(memory);
}

// Missing states and trees are skipped, and a machine without trees gives 0. Trees of 3, 7 and 5
// nodes give 7, enough room for whichever tree is being evaluated.
uint32_t GetMaxBlendTreeNodeCount(const statemachine::StateMachineConstant& constant)
{
    uint32_t n = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const statemachine::StateConstant* state = constant.m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexCount; ++m)
            if (const BlendTreeConstant* tree = statemachine::GetBlendTreeConstant(*state, m))
                n = std::max(n, tree->m_NodeCount);
    }
    return n;
}

// Makes the scratch records for one animator. Like CreateControllerMemory it dereferences every
// state machine, so the constant must have been checked.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    using namespace controllerdetail;
    ControllerWorkspace* w = MakeControllerRecords<ControllerWorkspace>(allocator);
    const uint32_t n = constant.m_StateMachineCount;
    w->m_StateMachineCount = n;
    w->m_StateMachineWorkspace = MakeControllerRecords<statemachine::StateMachineWorkspace*>(allocator, n);
    w->m_StateMachineOutput = MakeControllerRecords<statemachine::StateMachineOutput*>(allocator, n);
    // One weight array serves all machines in turn, so it takes the largest motion set count.
    // Machines with 1 and 3 motion sets share an array of 3 floats.
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < n; ++i)
        motionSets = std::max(motionSets, constant.m_StateMachineArray[i]->m_MotionSetCount);
    w->m_MotionSetWeightCount = motionSets;
    w->m_MotionSetWeights = MakeControllerRecords<float>(allocator, motionSets);
    for (uint32_t i = 0; i < n; ++i)
    {
        const statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        // Output and workspace are sized with the same node count, taken from this machine's own
        // largest tree.
        const uint32_t nodes = GetMaxBlendTreeNodeCount(machine);
        w->m_StateMachineOutput[i] = statemachine::CreateStateMachineOutput(machine, nodes, allocator);
        w->m_StateMachineWorkspace[i] = statemachine::CreateStateMachineWorkspace(machine, nodes, allocator);
    }
    w->m_TriggerResetCount = CountBooleans(constant.m_Values.Get());
    w->m_TriggerResets = MakeControllerRecords<bool>(allocator, w->m_TriggerResetCount);
    w->m_FootIK = false;
    return w;
}

// Each machine's output and workspace are destroyed before the two arrays that list them.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
    }
    if (workspace->m_MotionSetWeights != nullptr)
        allocator.Deallocate(workspace->m_MotionSetWeights);
    if (workspace->m_TriggerResets != nullptr)
        allocator.Deallocate(workspace->m_TriggerResets);
    if (workspace->m_StateMachineWorkspace != nullptr)
        allocator.Deallocate(workspace->m_StateMachineWorkspace);
    if (workspace->m_StateMachineOutput != nullptr)
        allocator.Deallocate(workspace->m_StateMachineOutput);
    allocator.Deallocate(workspace);
}

// The order of the checks matters: lists before their entries, and machines before layers, because
// the layer check reads the motion set count of the machine it names. Creation and the frame step
// follow these pointers and indices directly.
const char* FindControllerFault(const ControllerConstant& constant, uint32_t clipCount)
{
    if (constant.m_LayerCount != 0 && constant.m_LayerArray.IsNull())
        return "the layer list is missing";
    if (constant.m_StateMachineCount != 0 && constant.m_StateMachineArray.IsNull())
        return "the state machine list is missing";
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineConstant* machine = constant.m_StateMachineArray[i].Get();
        if (machine == nullptr)
            return "a state machine is missing";
        // Each motion set is a layer playing the machine: more would make per-animator records
        // sized by a number no bytes back.
        if (machine->m_MotionSetCount > constant.m_LayerCount)
            return "a state machine has more motion sets than the controller has layers";
        if (const char* fault = statemachine::FindStateMachineFault(*machine, clipCount))
            return fault;
    }
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const LayerConstant* layer = constant.m_LayerArray[i].Get();
        if (layer == nullptr)
            return "a layer is missing";
        // This must come before the motion set check, which uses the index to reach into the
        // machine array. In a machine with 2 motion sets a layer may then name set 0 or 1.
        if (layer->m_StateMachineIndex >= constant.m_StateMachineCount)
            return "a layer's state machine is not in the controller";
        if (layer->m_StateMachineMotionSetIndex >=
            constant.m_StateMachineArray[layer->m_StateMachineIndex]->m_MotionSetCount)
            return "a layer's motion set is not in its state machine";
    }
    // Both records are passed by reference below, so they have to exist first.
    if (constant.m_Values.IsNull() || constant.m_DefaultValues.IsNull())
        return "the parameter layout or its default values are missing";
    return controllerdetail::FindValuesFault(*constant.m_Values, *constant.m_DefaultValues);
}

bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    return FindControllerFault(constant, clipCount) == nullptr;
}
} // namespace animation
} // namespace torvik

namespace torvik
{
namespace animation
{
// Runs the machines in array order over one shared parameter array. The memory and workspace must
// have been created from this same constant, since its machine and layer counts index their
// arrays.
void EvaluateControllerStateMachines(const ControllerConstant& constant, const ControllerInput& input,
                                     ControllerMemory& memory, ControllerWorkspace& workspace,
                                     const ControllerFrame& frame)
{
    // The workspace lives on between frames, so flags left from the last step would turn off
    // triggers again.
    std::fill_n(workspace.m_TriggerResets, workspace.m_TriggerResetCount, false);
    workspace.m_FootIK = false;
    ValueArray* values = memory.m_Values.Get();
    for (uint32_t k = 0; k < constant.m_StateMachineCount; ++k)
    {
        const statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[k];
        // The array still holds the weights of the previous machine.
        std::fill_n(workspace.m_MotionSetWeights, workspace.m_MotionSetWeightCount, 0.0f);
        // The first layer that plays motion set 0 owns the machine; -1 means none has been found.
        int32_t owner = -1;
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant.m_LayerArray[l];
            if (layer.m_StateMachineIndex != k ||
                layer.m_StateMachineMotionSetIndex >= workspace.m_MotionSetWeightCount)
                continue;
            const uint32_t set = layer.m_StateMachineMotionSetIndex;
            if (set == 0)
            {
                owner = owner < 0 ? int32_t(l) : owner;
                // The owning set always counts fully towards timing, whatever its layer's weight.
                // A synchronised layer counts by its current weight, or not at all: with set 0,
                // and set 1 affecting timing at weight 0.5, the weights are 1 and 0.5.
                workspace.m_MotionSetWeights[0] = 1.0f;
            }
            else
                workspace.m_MotionSetWeights[set] = layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f;
        }
        statemachine::StateMachineInput in{};
        in.m_DeltaTime = frame.m_DeltaTime;
        in.m_ClipOverrides = frame.m_ClipOverrides;
        in.m_ClipOverrideCount = frame.m_ClipOverrideCount;
        in.m_AnimationSet = frame.m_AnimationSet;
        in.m_AnimatorSpeed = input.m_Speed;
        in.m_Values = values;
        in.m_MotionSetWeights = workspace.m_MotionSetWeights;
        // Go-to requests are read from the owning layer alone. Without an owner the machine gets
        // no request and a layer index of -1.
        in.m_GotoStateInfo = owner >= 0 && input.m_GotoStateInfos != nullptr ? &input.m_GotoStateInfos[owner] : nullptr;
        in.m_FirstEval = memory.m_FirstEval;
        in.m_BehaviourPlayer = frame.m_BehaviourPlayer;
        in.m_LayerIndex = owner;
        in.m_PlayableAllocator = frame.m_PlayableAllocator;

        // All machines raise flags in the same array, and the triggers are turned off only after
        // the loop. A trigger used by one machine is thus not cleared here before a later machine
        // has run.
        statemachine::StateMachineWorkspace& smWorkspace = *workspace.m_StateMachineWorkspace[k];
        smWorkspace.m_ValueLayout = constant.m_Values.Get();
        smWorkspace.m_TriggerResets = workspace.m_TriggerResets;
        smWorkspace.m_TriggerResetCount = workspace.m_TriggerResetCount;
        statemachine::StateMachineOutput& output = *workspace.m_StateMachineOutput[k];
        statemachine::EvaluateStateMachine(machine, in, output, *memory.m_StateMachineMemory[k], smWorkspace);
        // Later machines are not stepped, and the triggers flagged so far in this call stay on
        // because the pass below is skipped.
        if (statemachine::IsDisabled(in))
            return;
        // Foot IK is on for the controller once one machine asks for it.
        workspace.m_FootIK = workspace.m_FootIK || output.m_FootIK;
    }
    if (values == nullptr)
        return;
    // Flag i belongs to bool value i, so flags false, true turn off only value 1. The smaller
    // count keeps the loop inside both arrays.
    for (uint32_t i = 0; i < std::min(workspace.m_TriggerResetCount, values->m_BoolCount); ++i)
        if (workspace.m_TriggerResets[i])
            values->m_BoolValues[i] = false;
}
} // namespace animation
} // namespace torvik
