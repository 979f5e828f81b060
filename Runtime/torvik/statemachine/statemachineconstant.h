#pragma once
// The state machine of one controller layer: states playing a blend tree per motion set,
// transitions guarded by exit times and conditions on the parameters, transitions from any state
// and selectors routing into and out of sub-state-machines; the per-animator memory, input,
// output and workspace records the per-frame step works on.
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cstdint>

class StateMachineBehaviourPlayer;
class AnimationMixerPlayable;
struct AnimationClipOverride;

namespace torvik
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct AnimationSet;
}

namespace statemachine
{
// A destination at or above this is a selector: selector position + kSelectorStateEncoding.
constexpr uint32_t kSelectorStateEncoding = 30000;
constexpr uint32_t kNoState = 0xFFFFFFFFu;

enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7,
};

enum TransitionTypeFlags : uint32_t
{
    kTransitionStarted = 1,
    kTransitionEntrySelector = 2,
    kTransitionExitSelector = 4,
};

enum StateMachineMessage : uint32_t
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
    kNoMessage = 128,
};

struct ConditionConstant
{
    uint32_t m_ConditionMode;
    uint32_t m_EventID;
    float m_EventThreshold;
    float m_ExitTime; // carried, never read by evaluation
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState;
    uint32_t m_FullPathID;
    uint32_t m_ID;
    uint32_t m_UserID;
    float m_TransitionDuration;
    float m_TransitionOffset;
    float m_ExitTime;
    bool m_HasExitTime;
    bool m_HasFixedDuration;
    uint32_t m_InterruptionSource; // 0 none, 1 source, 2 destination, 3 source then destination, 4 the reverse
    bool m_OrderedInterruption;
    bool m_CanTransitionToSelf;
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination;
    uint32_t m_ConditionConstantCount;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
};

struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID;
    bool m_IsEntry;
};

// Older stored states named the clips of each motion set by ID; read only to turn their blend
// tree nodes' clip IDs into clip indices.
struct LeafInfoConstant
{
    uint32_t m_Count;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset;
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_BlendTreeConstantIndexCount;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_BlendTreeConstantCount;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID;
    uint32_t m_PathID;
    uint32_t m_FullPathID;
    uint32_t m_TagID;
    uint32_t m_SpeedParamID;
    uint32_t m_MirrorParamID;
    uint32_t m_CycleOffsetParamID;
    float m_Speed;
    float m_CycleOffset;
    bool m_IKOnFeet;
    bool m_WriteDefaultValues;
    bool m_Loop;
    bool m_Mirror;

    // Old data named the path id "m_ID".
    static void InitializeClass();
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState;
    uint32_t m_MotionSetCount; // the owning layer and its synchronised layers
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex;
    uint32_t m_NextStateIndex;
    uint32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;            // -1 for a go-to request
    int32_t m_TransitionSourceStateIndex; // -1 for any state
    uint32_t m_TransitionType;            // TransitionTypeFlags
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_ExitStateDuration;
    float m_CurrentStateSpeedModifier;
    float m_NextStateSpeedModifier;
    float m_ExitStateSpeedModifier;
    float m_TransitionStartTime;
    float m_TransitionTime;
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition;
    bool m_ActiveGotoState;
    bool m_FixedTransition;
    // Not stored: a transition finished, so the next step first removes the old state's playables.
    bool m_EndTransition;
};

// A layer's start request: a state id (full path, path or name; 0 for none) and how to enter it.
struct GotoStateInfo
{
    uint32_t m_StateID;
    float m_NormalizedTime;
    float m_TransitionDuration;
    float m_TransitionTime;
    float m_TimeOffset; // seconds
    bool m_FixedDuration;
};

struct StateMachineInput
{
    float m_DeltaTime;
    const AnimationClipOverride* m_ClipOverrides; // may be null
    uint32_t m_ClipOverrideCount;
    const animation::AnimationSet* m_AnimationSet;
    float m_AnimatorSpeed;
    ValueArray* m_Values;
    const float* m_MotionSetWeights; // one per motion set
    GotoStateInfo* m_GotoStateInfo;
    uint32_t m_FirstEval;
    StateMachineBehaviourPlayer* m_BehaviourPlayer; // may be null
    int32_t m_LayerIndex;
    memory::Allocator* m_PlayableAllocator;
};

struct StateMachineOutput
{
    bool m_FootIK;
    uint32_t m_CurrentStateMessage;
    uint32_t m_NextStateMessage;
    AnimationMixerPlayable** m_LayerMixers; // one two-input mixer per motion set
    bool m_Interrupted;
};

struct StateWorkspace
{
    uint32_t m_MotionSetCount;
    animation::BlendTreeInput** m_BlendTreeInputs;
    animation::BlendTreeOutput** m_BlendTreeOutputs;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaces;
};

struct StateMachineWorkspace
{
    StateWorkspace* m_StateWorkspace;
    const ValueArrayConstant* m_ValueLayout;
    bool* m_TriggerResets; // one per boolean value, by its index in the bool array
    uint32_t m_TriggerResetCount;
};

struct StateOutput
{
    uint32_t* m_Message;
    AnimationMixerPlayable** m_LayerMixers;
};

// ---- creation (Destroy functions accept null) ----
StateConstant* CreateStateConstant(TransitionConstant** transitions, uint32_t transitionCount, float speed,
                                   uint32_t speedParamID, bool ikOnFeet, bool writeDefaults, bool mirror,
                                   uint32_t mirrorParamID, float cycleOffset, uint32_t cycleOffsetParamID,
                                   animation::BlendTreeConstant** trees, uint32_t treeCount, uint32_t nameID,
                                   uint32_t pathID, uint32_t fullPathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator);
void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator);
StateMachineConstant* CreateStateMachineConstant(StateConstant** states, uint32_t stateCount, uint32_t defaultState,
                                                 TransitionConstant** anyStateTransitions, uint32_t anyStateCount,
                                                 SelectorStateConstant** selectors, uint32_t selectorCount,
                                                 uint32_t motionSetCount, memory::Allocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t maxNodeCount, uint32_t blendOutputCapacity,
                                     memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t blendOutputCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t capacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

// ---- queries ----
// The first state whose full path, path or name id (in that order) is id, or -1.
int32_t GetStateIndex(const StateMachineConstant& constant, uint32_t id);
// The running transition, or null for a go-to request.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateMachineMemory& memory);
bool IsCurrentTransitionAnyState(const StateMachineMemory& memory);
// A behaviour callback de-initialised the animator.
bool IsDisabled(const StateMachineInput& input);
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSet);

// Checks a state machine read from outside: every record present, destinations a state, a
// selector or -1, the default state a state, one tree index per motion set pointing into the
// state's trees, and every tree passing its own check against clipCount. The first fault, or null.
const char* FindStateMachineFault(const StateMachineConstant& constant, uint32_t clipCount);
bool ValidateStateMachineConstant(const StateMachineConstant& constant, uint32_t clipCount);
} // namespace statemachine
} // namespace torvik
