#pragma once
// A compiled animator controller: its layers, the state machines they run, the parameter layout
// and default values; and per animator the input (speed, go-to requests), the memory (state
// machine memories, layer weights, current parameters) with its blob form for recording and
// playback, and the workspace the per-frame step uses.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <cstdint>

namespace torvik
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct HumanPoseMask
{
    uint32_t word0;
    uint32_t word1;
    uint32_t word2;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash;
    float m_Weight;
};

struct SkeletonMask
{
    uint32_t m_Count;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex;
    uint32_t m_StateMachineMotionSetIndex; // 0 for the owning layer, above 0 for a synchronised layer
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding;
    uint32_t m_LayerBlendingMode;
    float m_DefaultWeight;
    bool m_IKPass;
    bool m_SyncedLayerAffectsTiming;
};

struct ControllerConstant
{
    uint32_t m_LayerCount;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    // Old data named the layers "m_HumanLayerCount" and "m_HumanLayerArray".
    static void InitializeClass();
};

struct ControllerInput
{
    float m_Speed;
    statemachine::GotoStateInfo* m_GotoStateInfos; // one per layer
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_FirstEval;
    bool m_InPlayback;

    // The blob form (BlobWrite, BlobSize, BlobRead; see controllertransfer.h).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspace;
    statemachine::StateMachineOutput** m_StateMachineOutput;
    bool* m_TriggerResets; // one per bool or trigger value, indexed like the bool array
    uint32_t m_TriggerResetCount;
    uint32_t m_StateMachineCount;
    float* m_MotionSetWeights; // as many as the largest motion set count
    uint32_t m_MotionSetWeightCount;
    bool m_FootIK;
};

// ---- creation (Destroy functions accept null) ----
// The pointer arrays are the constant's; layers, machines, layout and values stay the caller's.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant** layers, uint32_t stateMachineCount,
                                             statemachine::StateMachineConstant** stateMachines,
                                             ValueArrayConstant* values, ValueArray* defaultValues,
                                             uint32_t unusedCount, memory::Allocator& allocator);
void DestroyControllerConstant(ControllerConstant* constant, memory::Allocator& allocator);
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator);
void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// The largest node count of every tree of every state and motion set of the machine.
uint32_t GetMaxBlendTreeNodeCount(const statemachine::StateMachineConstant& constant);

// Checks a controller read from outside: every record present, each layer's state machine and
// motion set in range, every state machine passing its own check against clipCount, and default
// values made for the layout. The first fault, or null.
const char* FindControllerFault(const ControllerConstant& constant, uint32_t clipCount);
bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount);
} // namespace animation
} // namespace torvik

class StateMachineBehaviourPlayer;
struct AnimationClipOverride;

namespace torvik
{
namespace animation
{
// What one frame of a controller needs besides its records.
struct ControllerFrame
{
    float m_DeltaTime;
    const AnimationSet* m_AnimationSet;
    const AnimationClipOverride* m_ClipOverrides;
    uint32_t m_ClipOverrideCount;
    StateMachineBehaviourPlayer* m_BehaviourPlayer;
    memory::Allocator* m_PlayableAllocator;
};

// Steps every state machine of the controller once, as the controller playable does each frame:
// clears the trigger flags, runs each machine with the motion-set weights of its layers and the
// go-to record of its owning layer, stops at a machine that reports the animator disabled, and
// then turns off every trigger a taken transition consumed. Each machine's output must already
// point at its layer mixers.
void EvaluateControllerStateMachines(const ControllerConstant& constant, const ControllerInput& input,
                                     ControllerMemory& memory, ControllerWorkspace& workspace,
                                     const ControllerFrame& frame);
} // namespace animation
} // namespace torvik
