/*
 * Builds, frees, checks and queries the records a state machine runs on: the constant data of
 * states and machines, the memory of one running instance, the scratch workspace and the output.
 * Records come from the caller's allocator and go back to that same allocator through the matching
 * destroy function. The constants only point at the transitions, trees, states and selectors
 * handed to them, so destroying a constant frees its arrays and leaves those objects to their
 * owner. FindStateMachineFault walks a whole constant and names the first broken pointer, count or
 * index, while the small lookups check their own bounds and answer null or -1.
 * ConvertStateLeafInfo rewrites a state whose clip IDs are listed in separate leaf tables, so that
 * its tree nodes hold clip indexes instead.
 */
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <cmath>

namespace torvik
{
namespace statemachine
{
// Named, not anonymous: the engine's sources are compiled many to a unit.
namespace statemachinedetail
{
// Returns raw storage: no constructor runs here. A caller either builds the object in place with
// placement new or assigns the fields by hand.
template<class T>
T* AllocateRecord(memory::Allocator& allocator)
{
    return static_cast<T*>(allocator.Allocate(sizeof(T), alignof(T)));
}

// Like AllocateRecord, this gives uninitialized elements, which the caller must fill before
// reading any.
template<class T>
T* AllocateArray(uint32_t count, memory::Allocator& allocator)
{
    // An empty array is a null pointer, so code that reads one has to go by the count, and the
    // fault checks accept null when the count is 0.
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T)));
}

// Frees the array's storage alone: no element destructor runs and nothing the elements point to is
// freed.
template<class T>
void Release(OffsetPtr<T>& p, memory::Allocator& allocator)
{
    if (!p.IsNull())
        allocator.Deallocate(p.Get());
    // Clearing the pointer makes a second Release on the same field do nothing.
    p.Set(nullptr);
}

// Copies the pointers of a plain array into a newly allocated array of OffsetPtr. The source array
// may go away afterwards, but the objects it points to must outlive the new one.
template<class T>
void SetPointerArray(OffsetPtr<OffsetPtr<T>>& array, T* const* source, uint32_t count, memory::Allocator& allocator)
{
    OffsetPtr<T>* items = AllocateArray<OffsetPtr<T>>(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The storage is raw, so each OffsetPtr has to be constructed before Set is called on it.
        new (&items[i]) OffsetPtr<T>();
        items[i].Set(source[i]);
    }
    array.Set(items);
}

// Tells whether a destination number can be followed. States and selectors share one number range:
// values below kSelectorStateEncoding are state indexes, and values from there on are selector
// indexes with that constant added.
bool IsDestination(uint32_t destination, const StateMachineConstant& constant)
{
    // Tested before the ranges because kNoState is an accepted value, not an index to be bounded.
    if (destination == kNoState)
        return true;
    if (destination < kSelectorStateEncoding)
        return destination < constant.m_StateConstantCount;
    // The test above rules out smaller values, so this unsigned subtraction can't wrap. With 2
    // selectors, kSelectorStateEncoding + 1 passes and kSelectorStateEncoding + 2 fails.
    return destination - kSelectorStateEncoding < constant.m_SelectorStateConstantCount;
}

// Returns null when the list is sound, otherwise a text for the first problem. Only the pointers
// are checked, not what a condition holds.
const char* FindConditionsFault(uint32_t count, const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
{
    if (count != 0 && conditions.IsNull())
        return "a transition's conditions are missing";
    for (uint32_t i = 0; i < count; ++i)
        if (conditions[i].IsNull())
            return "a condition is missing";
    return nullptr;
}

// Shared by the any-state list and the lists of the single states. The constant is needed for its
// state and selector counts, against which destinations are measured.
const char* FindTransitionsFault(uint32_t count, const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions,
                                 const StateMachineConstant& constant)
{
    if (count != 0 && transitions.IsNull())
        return "a transition list is missing";
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* t = transitions[i].Get();
        if (t == nullptr)
            return "a transition is missing";
        if (!IsDestination(t->m_DestinationState, constant))
            return "a transition's destination is neither a state nor a selector";
        // The inner text is passed up unchanged, so the message doesn't tell which transition it
        // belongs to.
        if (const char* fault = FindConditionsFault(t->m_ConditionConstantCount, t->m_ConditionConstantArray))
            return fault;
    }
    return nullptr;
}
} // namespace statemachinedetail

// Registers the name pair so that serialized data which carries this field as m_ID is read into
// m_PathID.
void StateConstant::InitializeClass()
{
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Builds a state from one tree pointer per motion set, where null means the state has no motion
// for that set. Trees are stored without gaps and reached through an index array: for trees {A,
// null, B} the indexes are {0, -1, 1} and the stored trees are {A, B}. The transitions and trees
// stay owned by the caller.
StateConstant* CreateStateConstant(TransitionConstant** transitions, uint32_t transitionCount, float speed,
                                   uint32_t speedParamID, bool ikOnFeet, bool writeDefaults, bool mirror,
                                   uint32_t mirrorParamID, float cycleOffset, uint32_t cycleOffsetParamID,
                                   animation::BlendTreeConstant** trees, uint32_t treeCount, uint32_t nameID,
                                   uint32_t pathID, uint32_t fullPathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator)
{
    using namespace statemachinedetail;
    auto* state = new (AllocateRecord<StateConstant>(allocator)) StateConstant();
    state->m_TransitionConstantCount = transitionCount;
    SetPointerArray(state->m_TransitionConstantArray, transitions, transitionCount, allocator);

    // The trees are counted first because the packed array is allocated at its exact size.
    uint32_t present = 0;
    for (uint32_t i = 0; i < treeCount; ++i)
        present += trees[i] != nullptr ? 1 : 0;
    int32_t* indexes = AllocateArray<int32_t>(treeCount, allocator);
    OffsetPtr<animation::BlendTreeConstant>* placed =
        AllocateArray<OffsetPtr<animation::BlendTreeConstant>>(present, allocator);
    uint32_t next = 0;
    for (uint32_t i = 0; i < treeCount; ++i)
    {
        if (trees[i] == nullptr)
        {
            // -1 marks a motion set without a tree; GetBlendTreeConstant turns it into null and
            // FindStateMachineFault accepts it.
            indexes[i] = -1;
            continue;
        }
        new (&placed[next]) OffsetPtr<animation::BlendTreeConstant>();
        placed[next].Set(trees[i]);
        indexes[i] = int32_t(next++);
    }
    // Two counts are kept: this one is the number of motion sets, gaps included, while
    // m_BlendTreeConstantCount is the number of trees really stored.
    state->m_BlendTreeConstantIndexCount = treeCount;
    state->m_BlendTreeConstantIndexArray.Set(indexes);
    state->m_BlendTreeConstantCount = present;
    state->m_BlendTreeConstantArray.Set(placed);

    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_FullPathID = fullPathID;
    state->m_TagID = tagID;
    state->m_SpeedParamID = speedParamID;
    state->m_MirrorParamID = mirrorParamID;
    state->m_CycleOffsetParamID = cycleOffsetParamID;
    state->m_Speed = speed;
    state->m_CycleOffset = cycleOffset;
    state->m_IKOnFeet = ikOnFeet;
    state->m_WriteDefaultValues = writeDefaults;
    state->m_Loop = loop;
    state->m_Mirror = mirror;
    return state;
}

// Frees the three arrays made by CreateStateConstant and then the record. The transitions and
// trees they pointed to are left alone, so their owner still has to free them.
void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    statemachinedetail::Release(state->m_TransitionConstantArray, allocator);
    statemachinedetail::Release(state->m_BlendTreeConstantIndexArray, allocator);
    statemachinedetail::Release(state->m_BlendTreeConstantArray, allocator);
    allocator.Deallocate(state);
}

// Gathers states, any-state transitions and selectors without checking them: a bad default state
// or destination is stored as given and is found only by FindStateMachineFault.
StateMachineConstant* CreateStateMachineConstant(StateConstant** states, uint32_t stateCount, uint32_t defaultState,
                                                 TransitionConstant** anyStateTransitions, uint32_t anyStateCount,
                                                 SelectorStateConstant** selectors, uint32_t selectorCount,
                                                 uint32_t motionSetCount, memory::Allocator& allocator)
{
    using namespace statemachinedetail;
    auto* constant = new (AllocateRecord<StateMachineConstant>(allocator)) StateMachineConstant();
    constant->m_StateConstantCount = stateCount;
    SetPointerArray(constant->m_StateConstantArray, states, stateCount, allocator);
    constant->m_AnyStateTransitionConstantCount = anyStateCount;
    SetPointerArray(constant->m_AnyStateTransitionConstantArray, anyStateTransitions, anyStateCount, allocator);
    constant->m_SelectorStateConstantCount = selectorCount;
    SetPointerArray(constant->m_SelectorStateConstantArray, selectors, selectorCount, allocator);
    constant->m_DefaultState = defaultState;
    constant->m_MotionSetCount = motionSetCount;
    return constant;
}

// The pointer arrays go first because they are reached through the record. The states, transitions
// and selectors themselves are not freed.
void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    statemachinedetail::Release(constant->m_StateConstantArray, allocator);
    statemachinedetail::Release(constant->m_AnyStateTransitionConstantArray, allocator);
    statemachinedetail::Release(constant->m_SelectorStateConstantArray, allocator);
    allocator.Deallocate(constant);
}

// Creates the memory of one running instance, placed in the default state with no transition under
// way.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    using namespace statemachinedetail;
    auto* m = new (AllocateRecord<StateMachineMemory>(allocator)) StateMachineMemory();
    m->m_MotionSetCount = constant.m_MotionSetCount;
    float* weights = AllocateArray<float>(constant.m_MotionSetCount, allocator);
    // The array comes back uninitialized, so the weights are zeroed here. With no motion sets the
    // pointer is null and the count of 0 writes nothing.
    std::fill_n(weights, constant.m_MotionSetCount, 0.0f);
    m->m_MotionSetAutoWeightArray.Set(weights);
    m->m_CurrentStateIndex = constant.m_DefaultState;
    m->m_NextStateIndex = 0;
    m->m_ExitStateIndex = 0;
    // A negative index is what GetTransitionConstant takes as "no transition"; 0 would name the
    // first entry of a list.
    m->m_TransitionIndex = -1;
    m->m_TransitionSourceStateIndex = -1;
    m->m_TransitionType = kTransitionStarted;
    return m;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    statemachinedetail::Release(memory->m_MotionSetAutoWeightArray, allocator);
    allocator.Deallocate(memory);
}

// Allocates one blend tree input, output and workspace per motion set, held in three parallel
// arrays. maxNodeCount must cover the largest tree that will be evaluated with it, since each
// workspace is sized once, here.
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t maxNodeCount, uint32_t blendOutputCapacity,
                                     memory::Allocator& allocator)
{
    using namespace statemachinedetail;
    // No constructor runs on this record, so its fields hold only what is assigned below.
    auto* w = AllocateRecord<StateWorkspace>(allocator);
    w->m_MotionSetCount = motionSetCount;
    w->m_BlendTreeInputs = AllocateArray<animation::BlendTreeInput*>(motionSetCount, allocator);
    w->m_BlendTreeOutputs = AllocateArray<animation::BlendTreeOutput*>(motionSetCount, allocator);
    w->m_BlendTreeWorkspaces = AllocateArray<animation::BlendTreeWorkspace*>(motionSetCount, allocator);
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        w->m_BlendTreeInputs[i] = animation::CreateBlendTreeInput(allocator);
        w->m_BlendTreeOutputs[i] = animation::CreateBlendTreeOutput(blendOutputCapacity, allocator);
        w->m_BlendTreeWorkspaces[i] = animation::CreateBlendTreeWorkspace(maxNodeCount, allocator);
    }
    return w;
}

// m_MotionSetCount must still be the value given at creation, as it decides how many entries are
// destroyed. The entries go before the arrays that hold their pointers.
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputs[i], allocator);
        animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputs[i], allocator);
        animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaces[i], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeInputs);
    allocator.Deallocate(workspace->m_BlendTreeOutputs);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaces);
    allocator.Deallocate(workspace);
}

// Sizes the scratch data for the whole machine by its largest tree, so one workspace serves
// whichever state is evaluated. Trees of 3, 7 and 5 nodes give a size of 7; a machine without
// trees gives 0.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t blendOutputCapacity,
                                                   memory::Allocator& allocator)
{
    uint32_t maxNodes = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant* state = constant.m_StateConstantArray[s].Get();
        // Missing states and trees are skipped here, not reported; reporting them is the work of
        // FindStateMachineFault.
        if (state == nullptr)
            continue;
        for (uint32_t t = 0; t < state->m_BlendTreeConstantCount; ++t)
        {
            const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get();
            if (tree != nullptr)
                maxNodes = std::max(maxNodes, tree->m_NodeCount);
        }
    }
    auto* w = statemachinedetail::AllocateRecord<StateMachineWorkspace>(allocator);
    w->m_StateWorkspace = CreateStateWorkspace(constant.m_MotionSetCount, maxNodes, blendOutputCapacity, allocator);
    // These start out empty because the caller supplies them before the step runs.
    w->m_ValueLayout = nullptr;
    w->m_TriggerResets = nullptr;
    w->m_TriggerResetCount = 0;
    return w;
}

// Frees the nested state workspace and the record. The value layout and trigger flags belong to
// the caller and are not touched.
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyStateWorkspace(workspace->m_StateWorkspace, allocator);
    allocator.Deallocate(workspace);
}

// The record is raw storage, so each starting value is assigned by hand. The constant and the
// number are accepted but not used.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant&, uint32_t, memory::Allocator& allocator)
{
    auto* o = statemachinedetail::AllocateRecord<StateMachineOutput>(allocator);
    o->m_FootIK = false;
    o->m_CurrentStateMessage = kNoMessage;
    o->m_NextStateMessage = kNoMessage;
    // The caller fills this in before the step; DestroyStateMachineOutput doesn't free what it
    // points to.
    o->m_LayerMixers = nullptr;
    o->m_Interrupted = false;
    return o;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// Finds a state by any of its three IDs, or returns -1. The states are scanned in order and the
// first match of any kind wins: if state 0 matches by name ID and state 3 by full path ID, the
// answer is 0.
int32_t GetStateIndex(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantCount; ++i)
    {
        const StateConstant* s = constant.m_StateConstantArray[i].Get();
        if (s != nullptr && (s->m_FullPathID == id || s->m_PathID == id || s->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

// Resolves the transition recorded in the memory, or returns null if there is none or the indexes
// don't fit this constant. The index alone is ambiguous: index 2 with source -1 is the third
// any-state transition, while index 2 with source 4 is the third transition of state 4.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant& constant, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t at = uint32_t(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceStateIndex == -1)
        return at < constant.m_AnyStateTransitionConstantCount ? constant.m_AnyStateTransitionConstantArray[at].Get()
                                                               : nullptr;
    // A source below -1 becomes a very large unsigned number and is turned away by the count test
    // that follows.
    const uint32_t source = uint32_t(memory.m_TransitionSourceStateIndex);
    if (source >= constant.m_StateConstantCount)
        return nullptr;
    const StateConstant* state = constant.m_StateConstantArray[source].Get();
    if (state == nullptr || at >= state->m_TransitionConstantCount)
        return nullptr;
    return state->m_TransitionConstantArray[at].Get();
}

// Looks at the source alone. Fresh memory also has -1 there, so a true result doesn't mean that a
// transition is running; m_TransitionIndex tells that.
bool IsCurrentTransitionAnyState(const StateMachineMemory& memory)
{
    return memory.m_TransitionSourceStateIndex == -1;
}

// An input without a behaviour player counts as enabled.
bool IsDisabled(const StateMachineInput& input)
{
    return input.m_BehaviourPlayer != nullptr && !input.m_BehaviourPlayer->IsSenderEnabled();
}

// Goes from motion set to packed tree through the index array. With indexes {0, -1, 1}, motion set
// 2 gives tree 1 and motion set 1 gives null. Callers must expect null, as a state may have no
// motion for a set.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexCount)
        return nullptr;
    const int32_t at = state.m_BlendTreeConstantIndexArray[motionSet];
    // The sign is tested before the cast, since -1 as unsigned would be a huge index.
    if (at < 0 || uint32_t(at) >= state.m_BlendTreeConstantCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(at)].Get();
}

// Returns null for a usable constant, otherwise a fixed text for the first fault met, which the
// caller must not free. Each pointer is tested before it is followed, so the order of the checks
// matters: lists first, then their entries, then what the entries hold.
const char* FindStateMachineFault(const StateMachineConstant& constant, uint32_t clipCount)
{
    using namespace statemachinedetail;
    if (constant.m_StateConstantCount != 0 && constant.m_StateConstantArray.IsNull())
        return "the state list is missing";
    // Both list checks come ahead of the loops that index these arrays. An empty list may be null.
    if (constant.m_SelectorStateConstantCount != 0 && constant.m_SelectorStateConstantArray.IsNull())
        return "the selector list is missing";
    // A machine without states (an empty layer) keeps default 0; the step plays nothing for it.
    if (constant.m_DefaultState >= std::max(constant.m_StateConstantCount, 1u))
        return "the default state is not a state";
    if (const char* fault = FindTransitionsFault(constant.m_AnyStateTransitionConstantCount,
                                                 constant.m_AnyStateTransitionConstantArray, constant))
        return fault;
    for (uint32_t i = 0; i < constant.m_StateConstantCount; ++i)
    {
        const StateConstant* state = constant.m_StateConstantArray[i].Get();
        if (state == nullptr)
            return "a state is missing";
        if (const char* fault =
                FindTransitionsFault(state->m_TransitionConstantCount, state->m_TransitionConstantArray, constant))
            return fault;
        // Each state needs an entry for every motion set of the machine, even if that entry is -1
        // for no motion.
        if (state->m_BlendTreeConstantIndexCount != constant.m_MotionSetCount)
            return "a state's motion indexes are not one per motion set";
        if (state->m_BlendTreeConstantIndexCount != 0 && state->m_BlendTreeConstantIndexArray.IsNull())
            return "a state's motion indexes are missing";
        if (state->m_BlendTreeConstantCount != 0 && state->m_BlendTreeConstantArray.IsNull())
            return "a state's motions are missing";
        for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexCount; ++m)
        {
            const int32_t at = state->m_BlendTreeConstantIndexArray[m];
            // Only -1 may stand for "no motion". With 2 trees the allowed values are -1, 0 and 1.
            if (at < -1 || (at >= 0 && uint32_t(at) >= state->m_BlendTreeConstantCount))
                return "a state's motion index is outside its motions";
        }
        for (uint32_t t = 0; t < state->m_BlendTreeConstantCount; ++t)
        {
            const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get();
            if (tree == nullptr)
                return "a state's motion is missing";
            // Nodes inside the tree are checked by the blend tree code, which is given clipCount
            // for that purpose.
            if (const char* fault = animation::FindBlendTreeFault(*tree, clipCount))
                return fault;
        }
    }
    // Selectors have their own transition type, so their lists are walked here instead of by
    // FindTransitionsFault, with the same destination and condition rules.
    for (uint32_t i = 0; i < constant.m_SelectorStateConstantCount; ++i)
    {
        const SelectorStateConstant* selector = constant.m_SelectorStateConstantArray[i].Get();
        if (selector == nullptr)
            return "a selector is missing";
        if (selector->m_TransitionConstantCount != 0 && selector->m_TransitionConstantArray.IsNull())
            return "a selector's transitions are missing";
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant* st = selector->m_TransitionConstantArray[t].Get();
            if (st == nullptr)
                return "a selector transition is missing";
            if (!IsDestination(st->m_Destination, constant))
                return "a selector transition's destination is neither a state nor a selector";
            if (const char* fault = FindConditionsFault(st->m_ConditionConstantCount, st->m_ConditionConstantArray))
                return fault;
        }
    }
    return nullptr;
}

// The yes-or-no form of FindStateMachineFault, for callers that don't need the reason.
bool ValidateStateMachineConstant(const StateMachineConstant& constant, uint32_t clipCount)
{
    return FindStateMachineFault(constant, clipCount) == nullptr;
}
} // namespace statemachine
} // namespace torvik

namespace torvik
{
namespace statemachine
{
// Replaces the clip IDs in the state's trees with indexes. Each leaf entry lists IDs, and an ID at
// position k becomes k plus that entry's offset: with lists {50, 60} at offset 0 and {70} at
// offset 2, a node holding 70 ends up with 2. Call it once per state, because a second call would
// look up the new indexes as if they were IDs. Without leaf entries the state is left as it is.
void ConvertStateLeafInfo(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount,
                          memory::Allocator& allocator)
{
    if (leaves == nullptr || leafCount == 0)
        return;
    // One motion set per leaf entry; an index array of another length is remade, keeping the
    // entries it had and naming the trees in motion-set order past them.
    if (state.m_BlendTreeConstantIndexCount != leafCount)
    {
        void* memory = allocator.Allocate(uint32_t(leafCount * sizeof(int32_t)), alignof(int32_t));
        // The state has not been changed yet at this point, so a failed allocation leaves it as it
        // was.
        if (memory == nullptr)
            return;
        auto* indices = static_cast<int32_t*>(memory);
        for (uint32_t i = 0; i < leafCount; ++i)
        {
            // With old indexes {0}, two trees and three leaf entries, the result is {0, 1, -1}:
            // the first is kept, the second names tree 1, and the third has no tree left.
            if (i < state.m_BlendTreeConstantIndexCount && !state.m_BlendTreeConstantIndexArray.IsNull())
                indices[i] = state.m_BlendTreeConstantIndexArray[i];
            else
                indices[i] = i < state.m_BlendTreeConstantCount ? int32_t(i) : -1;
        }
        // Set only after the loop, which still reads the old array through this same field; the
        // count follows for the same reason.
        state.m_BlendTreeConstantIndexArray.Set(indices);
        state.m_BlendTreeConstantIndexCount = leafCount;
    }
    for (uint32_t t = 0; t < state.m_BlendTreeConstantCount && !state.m_BlendTreeConstantArray.IsNull(); ++t)
    {
        animation::BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        if (tree == nullptr || tree->m_NodeArray.IsNull())
            continue;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            animation::BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // The ID is copied before the search because the loops below overwrite m_ClipID.
            // Comparing against the field itself could match a new index with some other listed ID
            // and convert it twice.
            const uint32_t read = node->m_ClipID;
            for (uint32_t j = 0; j < leafCount; ++j)
                for (uint32_t k = 0; k < leaves[j].m_Count && !leaves[j].m_IDArray.IsNull(); ++k)
                    if (leaves[j].m_IDArray[k] == read)
                        node->m_ClipID = k + leaves[j].m_IndexOffset;
        }
    }
}
} // namespace statemachine
} // namespace torvik
