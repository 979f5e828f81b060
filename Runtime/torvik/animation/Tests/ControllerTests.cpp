// Controller constants, input, memory and workspace: creation from a built controller, release
// back to zero, the loaded-controller check, old field names, and the memory's blob form for
// both pointer widths and byte orders.
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/BlobRead.h"
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/controllertransfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ControllerTests
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;
using torvik_testing::BlendNodeSpec;
using torvik_testing::BlendTreeBuilder;
using torvik_testing::ControllerBuilder;
using torvik_testing::LayerSpec;
using torvik_testing::LeafSpec;
using torvik_testing::ParameterSpec;
using torvik_testing::StateMachineBuilder;

// Ids for the parameters that TwoMachines lists in this same order. kSpeedID has a second use as
// the blend input of the tree's root node, so it stays in the tree even when the controller is
// built without parameters.
constexpr uint32_t kSpeedID = 21, kJumpID = 22, kGroundedID = 23, kCountID = 24;

// Two machines: the first with three states over a 1D tree of three clips and two motion sets
// (a synchronised layer), the second with one state and no motion.
struct TwoMachines
{
    // Builds bottom-up inside blob: nodes, tree, states, machines, then the controller that points
    // at them. With withParameters false the parameter list stays empty while machines and layers
    // are the same, which gives a second controller that differs in its value layout alone.
    explicit TwoMachines(bool withParameters = true)
    {
        StateMachineBuilder machines(blob);
        // The children are positions in the node list passed to Tree, where the root is node 0 and
        // the leaves for clips 0, 1 and 2 are nodes 1, 2 and 3. The thresholds pair with the
        // children by position, so clip 2 sits at threshold 2.0. These four nodes are the 4 that
        // the workspace checks expect.
        BlendNodeSpec root;
        root.x = kSpeedID;
        root.children = {1, 2, 3};
        root.thresholds = {0.0f, 1.0f, 2.0f};
        auto* tree = BlendTreeBuilder::Tree({root, LeafSpec(0), LeafSpec(1), LeafSpec(2)}, blob);
        // All three states share one tree, used for both motion sets. The three ids of a state lie
        // 1000 apart, so state 2 gets 102, 1102 and 2102 and a test can tell when two of them were
        // exchanged.
        std::vector<sm::StateConstant*> states;
        for (int i = 0; i < 3; ++i)
            states.push_back(machines.State({}, {tree, tree}, 100 + i, 1100 + i, 2100 + i));
        // Three states, default state 1 and two motion sets. A default other than 0 lets a test
        // tell a default that was applied from memory that was merely zeroed.
        first = sm::CreateStateMachineConstant(states.data(), 3, 1, nullptr, 0, nullptr, 0, 2, blob);
        // One motion set whose tree is null: the state exists and can be current, but has nothing
        // to blend.
        sm::StateConstant* empty = machines.State({}, {nullptr});
        second = sm::CreateStateMachineConstant(&empty, 1, 0, nullptr, 0, nullptr, 0, 1, blob);
        // One parameter of each kind. Trigger and bool values share the bool array in list order,
        // so kJumpID lands at bool 0 (true) and kGroundedID at bool 1 (false), while the float and
        // the int are each at index 0 of their own array.
        std::vector<ParameterSpec> parameters;
        if (withParameters)
            parameters = {{kSpeedID, torvik::kFloatType, 1.5f},
                          {kJumpID, torvik::kTriggerType, 1.0f},
                          {kGroundedID, torvik::kBoolType, 0.0f},
                          {kCountID, torvik::kInt32Type, 7.0f}};
        // Each layer names a machine, a motion set, a default weight and whether it affects the
        // synchronised timing. Layers 0 and 1 both run machine 0 with motion sets 0 and 1; layer 2
        // runs machine 1. Three layers over two machines keep the two kinds of index from being
        // confused.
        constant = ControllerBuilder(blob).Controller({first, second},
                                                      {{0, 0, 1.0f}, {0, 1, 0.25f, true}, {1, 0, 0.5f}}, parameters);
    }
    // Holds everything the three pointers below refer to, so they are valid just as long as this
    // object is, and the tests do not destroy them one by one.
    torvik::memory::ChainedAllocator blob{4096};
    sm::StateMachineConstant* first = nullptr;
    sm::StateMachineConstant* second = nullptr;
    a::ControllerConstant* constant = nullptr;
};

TEST(Controller, ANewMemoryStartsAtTheDefaultsAndEveryRecordIsReleased)
{
    TwoMachines c;
    torvik_testing::CountingAllocator allocator;
    // The three records come from the counting allocator while the constant stays in c.blob, so
    // the live count covers these records and nothing of the controller itself.
    a::ControllerInput* input = a::CreateControllerInput(*c.constant, allocator);
    a::ControllerMemory* memory = a::CreateControllerMemory(*c.constant, allocator);
    a::ControllerWorkspace* workspace = a::CreateControllerWorkspace(*c.constant, allocator);

    EXPECT_EQ(input->m_Speed, 1.0f);
    // The input has an entry for each of the three layers, not for each of the two machines.
    for (uint32_t l = 0; l < 3; ++l)
        EXPECT_EQ(input->m_GotoStateInfos[l].m_StateID, 0u);
    ASSERT_EQ(memory->m_LayerCount, 3u);
    EXPECT_EQ(memory->m_LayerWeights[0], 1.0f);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    EXPECT_EQ(memory->m_LayerWeights[2], 0.5f);
    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    // Machine 0 starts in state 1, the default it was built with, and machine 1 in its single
    // state 0.
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_MotionSetCount, 2u);
    EXPECT_EQ(memory->m_StateMachineMemory[1]->m_CurrentStateIndex, 0u);
    const torvik::ValueArray& values = *memory->m_Values;
    // Values are read by type and index, not by parameter position: the trigger's default of 1.0
    // becomes true at bool 0, and the fourth parameter is int 0.
    EXPECT_EQ(values.m_FloatValues[0], 1.5f);
    EXPECT_TRUE(values.m_BoolValues[0]);
    EXPECT_FALSE(values.m_BoolValues[1]);
    EXPECT_EQ(values.m_IntValues[0], 7);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    EXPECT_FALSE(memory->m_InPlayback);

    // One flag per bool or trigger; scratch weights for the largest motion set count; each
    // machine's blend workspaces sized for its largest tree.
    EXPECT_EQ(workspace->m_TriggerResetCount, 2u);
    EXPECT_EQ(workspace->m_MotionSetWeightCount, 2u);
    // One root and three leaves make 4 nodes. The output checked next is that of motion set 1,
    // which uses the same tree and so needs the same capacity.
    EXPECT_EQ(workspace->m_StateMachineWorkspace[0]->m_StateWorkspace->m_BlendTreeWorkspaces[0]->m_NodeCount, 4u);
    EXPECT_EQ(workspace->m_StateMachineWorkspace[0]->m_StateWorkspace->m_BlendTreeOutputs[1]->m_Capacity, 4u);
    // A machine without trees gets workspaces and outputs for 0 nodes.
    EXPECT_EQ(workspace->m_StateMachineWorkspace[1]->m_StateWorkspace->m_BlendTreeWorkspaces[0]->m_NodeCount, 0u);
    EXPECT_EQ(workspace->m_StateMachineWorkspace[1]->m_StateWorkspace->m_BlendTreeOutputs[0]->m_Capacity, 0u);

    // All three records have to be released before the live count is read. The count of bad
    // releases is checked as well, because a balanced live count alone does not show that each
    // release was a proper one.
    a::DestroyControllerWorkspace(workspace, allocator);
    a::DestroyControllerMemory(memory, allocator);
    a::DestroyControllerInput(input, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(allocator.BadReleases(), 0);
    // Null is accepted by each of the destroy functions. The counters were already read above, so
    // these calls pass simply by returning.
    a::DestroyControllerWorkspace(nullptr, allocator);
    a::DestroyControllerMemory(nullptr, allocator);
    a::DestroyControllerInput(nullptr, allocator);
    a::DestroyControllerConstant(nullptr, allocator);
    a::DestroyLayerConstant(nullptr, allocator);
}

TEST(Controller, AControllerWithoutParametersHasAnEmptyLayoutAndNoTriggerFlags)
{
    TwoMachines c(false);
    torvik_testing::CountingAllocator allocator;
    a::ControllerMemory* memory = a::CreateControllerMemory(*c.constant, allocator);
    a::ControllerWorkspace* workspace = a::CreateControllerWorkspace(*c.constant, allocator);
    EXPECT_EQ(c.constant->m_Values->m_Count, 0u);
    const torvik::ValueArray& v = *memory->m_Values;
    // The counts are unsigned and cannot cancel each other, so one sum of 0 stands for six empty
    // arrays.
    EXPECT_EQ(v.m_BoolCount + v.m_IntCount + v.m_FloatCount + v.m_PositionCount + v.m_QuaternionCount + v.m_ScaleCount,
              0u);
    EXPECT_EQ(workspace->m_TriggerResetCount, 0u);
    // With no bool or trigger there is no flag array at all, so code that walks the flags has to
    // go by the count and not by the pointer.
    EXPECT_EQ(workspace->m_TriggerResets, nullptr);
    // The tree's blend input kSpeedID is not among the parameters here, and the check still
    // accepts the controller: an id without a parameter is not a fault.
    EXPECT_TRUE(a::ValidateControllerConstant(*c.constant, 3));
    a::DestroyControllerWorkspace(workspace, allocator);
    a::DestroyControllerMemory(memory, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(Controller, TheConstantOwnsOnlyItsPointerArrays)
{
    TwoMachines c;
    torvik_testing::CountingAllocator allocator;
    // A layer made from just a machine and a motion set index has a default weight of 0 and its IK
    // pass on; a caller that wants the layer to count must set the weight.
    a::LayerConstant* layer = a::CreateLayerConstant(0, 0, allocator);
    EXPECT_TRUE(layer->m_IKPass);
    EXPECT_FALSE(layer->m_SyncedLayerAffectsTiming);
    EXPECT_EQ(layer->m_LayerBlendingMode, 0u);
    EXPECT_EQ(layer->m_DefaultWeight, 0.0f);
    // The layer comes from the counting allocator, while the machine, the value layout and the
    // default values are borrowed from c. Borrowed parts do not show up in the live count.
    a::ControllerConstant* constant = a::CreateControllerConstant(1, &layer, 1, &c.first, c.constant->m_Values.Get(),
                                                                  c.constant->m_DefaultValues.Get(), 0, allocator);
    EXPECT_EQ(allocator.LiveCount(), 4u); // the layer, the record and its two pointer arrays
    EXPECT_EQ(constant->m_LayerArray[0].Get(), layer);
    // Destroying the constant frees the record and its two arrays but not what the arrays point
    // at. The layer therefore needs its own release below, or the final count would be 1.
    a::DestroyControllerConstant(constant, allocator);
    a::DestroyLayerConstant(layer, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(Controller, TheLoadedControllerCheckRefusesEachFault)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing and
        // get the controller to change as their argument.
        void (*spoil)(TwoMachines&);
        const char* fault; // null: accepted
    };
    // Each row changes one thing, mostly by the smallest step that breaks a bound: machine 2 of 2,
    // motion set 2 of 2, default state 3 of 3, 4 motion sets for 3 layers. A float count of 0
    // leaves the speed parameter's index 0 outside its array. An int count of 2 keeps every index
    // valid but no longer matches the layout's single int, hence the different message. Value 3 is
    // the int parameter, whose array has the one index 0.
    const Case cases[] = {
        {"as built", [](TwoMachines&) {}, nullptr},
        {"layer machine out of range", [](TwoMachines& c) { c.constant->m_LayerArray[2]->m_StateMachineIndex = 2; },
         "a layer's state machine is not in the controller"},
        {"motion set out of range",
         [](TwoMachines& c) { c.constant->m_LayerArray[1]->m_StateMachineMotionSetIndex = 2; },
         "a layer's motion set is not in its state machine"},
        {"missing layer", [](TwoMachines& c) { c.constant->m_LayerArray[0].Set(nullptr); }, "a layer is missing"},
        {"missing machine", [](TwoMachines& c) { c.constant->m_StateMachineArray[1].Set(nullptr); },
         "a state machine is missing"},
        {"more motion sets than layers", [](TwoMachines& c) { c.second->m_MotionSetCount = 4; },
         "a state machine has more motion sets than the controller has layers"},
        {"machine fault", [](TwoMachines& c) { c.first->m_DefaultState = 3; }, "the default state is not a state"},
        {"default values short", [](TwoMachines& c) { c.constant->m_DefaultValues->m_FloatCount = 0; },
         "a parameter's index is outside its value array"},
        {"default values long", [](TwoMachines& c) { c.constant->m_DefaultValues->m_IntCount = 2; },
         "the default values are not made for the parameter layout"},
        {"default values missing", [](TwoMachines& c) { c.constant->m_DefaultValues.Set(nullptr); },
         "the parameter layout or its default values are missing"},
        {"index past its array", [](TwoMachines& c) { c.constant->m_Values->m_ValueArray[3].m_Index = 1; },
         "a parameter's index is outside its value array"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // A new controller for each row, because spoil changes it in place and one fault would
        // otherwise hide the next.
        TwoMachines c;
        k.spoil(c);
        // The 3 is the number of clips the controller may play; the tree uses clips 0 to 2, so it
        // is the smallest count that passes.
        const char* fault = a::FindControllerFault(*c.constant, 3);
        if (k.fault == nullptr)
            EXPECT_EQ(fault, nullptr) << fault;
        else
            EXPECT_STREQ(fault, k.fault);
        // The yes-or-no check has to agree with the one that names the fault, in both directions.
        EXPECT_EQ(a::ValidateControllerConstant(*c.constant, 3), k.fault == nullptr);
    }
    TwoMachines c;
    EXPECT_NE(a::FindControllerFault(*c.constant, 2), nullptr) << "clip 2 is outside a two-clip set";
}

// ---- The stored constant ----

// The constant as a stored field of its own, read into and written from an allocator.
struct StoredController
{
    // StoredOldController returns the same string, so data written through it presents itself as
    // this type when it is read back here.
    static const char* GetTypeString() { return "StoredController"; }
    // Must point at a constructed record before any transfer, reading included, because Transfer
    // dereferences it without a test.
    a::ControllerConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The allocator travels as the transfer's user data while the constant is handled. The
        // earlier value is put back afterwards, so an enclosing transfer finds what it had set.
        void* outer = transfer.GetUserData();
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Controller");
        transfer.SetUserData(outer);
    }
};

// Returns the stream form of any record that has a Transfer method. The root is named "Base" here
// and in the matching reads.
template<class Stored>
dynamic_array<uint8_t> WriteStreamedRecord(Stored& stored)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(stored, "Base");
    // Writing has to be completed before bytes is returned, since the data passes through the
    // cache on its way into the array.
    cache.CompleteWriting();
    return bytes;
}

dynamic_array<uint8_t> WriteStreamed(a::ControllerConstant& constant, torvik::memory::Allocator& allocator)
{
    StoredController stored{&constant, &allocator};
    return WriteStreamedRecord(stored);
}

a::ControllerConstant* NewConstant(torvik::memory::Allocator& allocator)
{
    // Constructed in place in the allocator's memory, so the result belongs to that allocator and
    // must not be passed to delete.
    return new (allocator.Allocate(sizeof(a::ControllerConstant), alignof(a::ControllerConstant)))
        a::ControllerConstant();
}

// The counterpart of WriteStreamed: it makes an empty constant and fills it from bytes. The result
// lives in the given allocator, which therefore has to outlive it.
a::ControllerConstant* ReadStreamed(const dynamic_array<uint8_t>& bytes, torvik::memory::Allocator& allocator)
{
    a::ControllerConstant* constant = NewConstant(allocator);
    StoredController stored{constant, &allocator};
    // The cast is there because the reader takes a non-const reference, while the callers keep
    // their bytes const to compare them later.
    MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
    StreamedBinaryRead<false> reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(stored, "Base");
    reader.GetCachedReader().End();
    return constant;
}

TEST(ControllerStoredForm, AStreamedControllerReadsBackAndPassesItsCheck)
{
    TwoMachines c;
    const dynamic_array<uint8_t> bytes = WriteStreamed(*c.constant, c.blob);
    // A second allocator keeps the read constant apart from c.blob, so the values checked below
    // come from the bytes.
    torvik::memory::ChainedAllocator read(4096);
    a::ControllerConstant* constant = ReadStreamed(bytes, read);
    EXPECT_EQ(a::FindControllerFault(*constant, 3), nullptr);
    ASSERT_EQ(constant->m_LayerCount, 3u);
    EXPECT_EQ(constant->m_LayerArray[1]->m_DefaultWeight, 0.25f);
    EXPECT_TRUE(constant->m_LayerArray[1]->m_SyncedLayerAffectsTiming);
    ASSERT_EQ(constant->m_StateMachineCount, 2u);
    const sm::StateMachineConstant& first = *constant->m_StateMachineArray[0];
    EXPECT_EQ(first.m_DefaultState, 1u);
    EXPECT_EQ(first.m_StateConstantArray[2]->m_NameID, 102u);
    // Asks for motion set 1 of state 0. It uses the same tree as motion set 0, so threshold 2 is
    // 2.0 again; reaching it follows the pointers from controller to machine, state, tree and
    // node.
    const a::BlendTreeConstant* tree = sm::GetBlendTreeConstant(*first.m_StateConstantArray[0], 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray[2], 2.0f);
    EXPECT_EQ(constant->m_DefaultValues->m_IntValues[0], 7);
    // Written again, the read constant gives the same bytes.
    const dynamic_array<uint8_t> again = WriteStreamed(*constant, read);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The fuzz target's seeds pass the checks once read, so its runs reach the step.
TEST(ControllerStoredForm, TheSampleControllerReadsBackAndPasses)
{
    torvik::memory::ChainedAllocator blob(4096);
    a::ControllerConstant* sample = torvik_testing::SampleController(blob);
    const dynamic_array<uint8_t> bytes = WriteStreamed(*sample, blob);
    torvik::memory::ChainedAllocator read(4096);
    a::ControllerConstant* constant = ReadStreamed(bytes, read);
    // The sample needs one clip more than TwoMachines: its highest clip is 3, so 4 clips pass and
    // 3 do not.
    EXPECT_EQ(a::FindControllerFault(*constant, 4), nullptr);
    EXPECT_NE(a::FindControllerFault(*constant, 3), nullptr) << "the tree plays clip 3";
    EXPECT_EQ(constant->m_StateMachineArray[0]->m_SelectorStateConstantCount, 1u);
}

// Writes the record, describes it with its own tree, and reads that through the checked read
// into another record (the current form, when the written one uses old names).
template<class Written, class Read>
void ReadThroughItsTree(Written& written, Read& read, TypeTree& tree)
{
    const dynamic_array<uint8_t> bytes = WriteStreamedRecord(written);
    // The tree is built from the same record that was just written, so its field names and order
    // describe exactly these bytes. The caller passes the tree in and can look at the names
    // afterwards.
    ProxyTransfer proxy(tree, 0, &written, 0);
    proxy.Transfer(written, "Base");
    MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
    SafeBinaryRead reader;
    // The reader starts from the root of the written record's tree, while Transfer below asks for
    // the fields of Read. Where the two use different names, the old one has to be recognised for
    // the value to arrive.
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(read, "Base");
    cache.End();
}

// The layer fields under the names old data used, for the tree and the data alike.
struct OldNamedController
{
    // Gives the name of the current class, not of this struct, so the tree shows old data of the
    // same type.
    static const char* GetTypeString() { return "ControllerConstant"; }
    a::ControllerConstant* constant = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stores the current layer array under its old name. The data itself is the same; what the
        // test varies is the name in the tree.
        TransferOffsetPtr(constant->m_LayerArray, "m_HumanLayerArray", constant->m_LayerCount, transfer);
        TransferOffsetPtr(constant->m_StateMachineArray, "m_StateMachineArray", constant->m_StateMachineCount,
                          transfer);
        TransferOffsetPtrRecord(constant->m_Values, "m_Values", transfer);
        TransferOffsetPtrRecord(constant->m_DefaultValues, "m_DefaultValues", transfer);
    }
};

struct StoredOldController
{
    static const char* GetTypeString() { return "StoredController"; }
    OldNamedController old;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Set without restoring the earlier value, as this record is the outermost one in each
        // transfer it takes part in.
        transfer.SetUserData(allocator);
        transfer.Transfer(old, "m_Controller");
    }
};

TEST(ControllerStoredForm, OldLayerFieldNamesReadAsTheCurrentOnes)
{
    // Called ahead of the read through the tree, which has to accept the old layer name.
    a::ControllerConstant::InitializeClass();
    TwoMachines c;
    StoredOldController stored{{c.constant}, &c.blob};
    torvik::memory::ChainedAllocator read(4096);
    a::ControllerConstant* constant = NewConstant(read);
    StoredController current{constant, &read};
    TypeTree tree;
    ReadThroughItsTree(stored, current, tree);
    // Proves that the tree really contains the old name. Without this, the test could pass on data
    // that used current names and would say nothing about the conversion.
    bool oldName = false;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        oldName = oldName || std::strcmp(tree.GetString(tree.GetNode(i).m_NameStrOffset), "m_HumanLayerArray") == 0;
    ASSERT_TRUE(oldName);
    ASSERT_EQ(constant->m_LayerCount, 3u);
    // Layer 2 was built as machine 1, motion set 0, weight 0.5. Its index and weight differ from
    // those of layer 0, so a mixed-up order would show.
    EXPECT_EQ(constant->m_LayerArray[2]->m_StateMachineIndex, 1u);
    EXPECT_EQ(constant->m_LayerArray[2]->m_DefaultWeight, 0.5f);
    EXPECT_EQ(a::FindControllerFault(*constant, 3), nullptr);
}

// A state whose path id is stored under the name old data used.
struct OldNamedState
{
    static const char* GetTypeString() { return "StateConstant"; }
    sm::StateConstant* state = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        sm::StateConstant& data = *state;
        TransferOffsetPtr(data.m_TransitionConstantArray, "m_TransitionConstantArray", data.m_TransitionConstantCount,
                          transfer);
        TransferOffsetPtr(data.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray",
                          data.m_BlendTreeConstantIndexCount, transfer);
        TransferOffsetPtr(data.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", data.m_BlendTreeConstantCount,
                          transfer);
        transfer.Transfer(data.m_NameID, "m_NameID");
        // The path id goes out as m_ID, between the two other ids, which use the names of their
        // members.
        transfer.Transfer(data.m_PathID, "m_ID");
        transfer.Transfer(data.m_FullPathID, "m_FullPathID");
    }
};

template<class State>
struct StoredState
{
    static const char* GetTypeString() { return "StoredState"; }
    // Holds a pointer wrapper when State is OldNamedState and the state record itself when it is
    // sm::StateConstant. The type and field names are the same for both, so one can be written and
    // the other read.
    State state;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(allocator);
        transfer.Transfer(state, "m_State");
    }
};

TEST(ControllerStoredForm, AStateStoredWithTheOldPathIdNameReadsItsPathId)
{
    sm::StateConstant::InitializeClass();
    TwoMachines c;
    // State 2 carries the ids 102, 1102 and 2102, so the checks at the end can tell whether the
    // path id arrived and whether it was swapped with a neighbour.
    sm::StateConstant* source = c.first->m_StateConstantArray[2].Get();
    ASSERT_EQ(source->m_PathID, 1102u);
    StoredState<OldNamedState> stored{{source}, &c.blob};
    torvik::memory::ChainedAllocator read(4096);
    StoredState<sm::StateConstant> current{};
    current.allocator = &read;
    TypeTree tree;
    ReadThroughItsTree(stored, current, tree);
    EXPECT_EQ(current.state.m_PathID, 1102u);
    EXPECT_EQ(current.state.m_NameID, 102u);
    EXPECT_EQ(current.state.m_FullPathID, 2102u);
    EXPECT_EQ(current.state.m_BlendTreeConstantIndexCount, 2u);
}

// ---- The memory blob ----

TEST(ControllerMemoryBlob, TheBlobReadsBackForEveryPointerWidthAndByteOrder)
{
    TwoMachines c;
    torvik_testing::CountingAllocator allocator;
    a::ControllerMemory* memory = a::CreateControllerMemory(*c.constant, allocator);
    sm::StateMachineMemory& m = *memory->m_StateMachineMemory[0];
    // The values set from here on differ from what a new memory starts with wherever a test above
    // shows the start value, such as current state 2 instead of 1. A field that is dropped by the
    // writer or the reader then fails its check and does not pass by matching the default.
    m.m_CurrentStateIndex = 2;
    m.m_NextStateIndex = 1;
    m.m_TransitionIndex = -1;
    m.m_TransitionTime = 0.375f;
    m.m_InTransition = true;
    m.m_FixedTransition = true;
    m.m_MotionSetAutoWeightArray[1] = 0.75f;
    memory->m_LayerWeights[2] = 0.125f;
    memory->m_Values->m_FloatValues[0] = -3.5f;
    memory->m_Values->m_BoolValues[1] = true;
    memory->m_FirstEval = 1;
    memory->m_InPlayback = true;
    // Target -2 gives the 32-bit form and 19 the 64-bit one; with both byte orders that makes four
    // blobs of the same memory.
    for (int target : {-2, 19})
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(std::to_string(target) + (swapped ? " swapped" : ""));
            const bool wide = BlobWrite::IsBuildTarget64BitBlob(target);
            const BlobWrite::container blob = a::WriteControllerMemoryBlob(*memory, target, swapped);
            // The root: three counts, four pointers of the width, the flag.
            EXPECT_EQ(BlobSize::CalculateSize(*memory, wide), wide ? 40u : 32u);
            uint32_t count = 0;
            // The blob begins with the machine count, 2. Its bytes reversed read as 0x02000000,
            // which shows that the swap took place without relying on the reader to undo it.
            std::memcpy(&count, blob.data(), 4);
            EXPECT_EQ(count, swapped ? 0x02000000u : 2u);

            torvik::memory::ChainedAllocator read(1024);
            // Pointer width and byte order are given by the caller and must be the ones the blob
            // was written with.
            a::ControllerMemory* back = a::ReadControllerMemoryBlob(blob.data(), blob.size(), wide, swapped, read);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(a::FindControllerMemoryFault(*c.constant, *back), nullptr);
            const sm::StateMachineMemory& r = *back->m_StateMachineMemory[0];
            EXPECT_EQ(r.m_CurrentStateIndex, 2u);
            EXPECT_EQ(r.m_TransitionIndex, -1);
            EXPECT_EQ(r.m_TransitionTime, 0.375f);
            EXPECT_TRUE(r.m_InTransition);
            EXPECT_TRUE(r.m_FixedTransition);
            EXPECT_FALSE(r.m_ActiveGotoState);
            EXPECT_EQ(r.m_MotionSetAutoWeightArray[1], 0.75f);
            EXPECT_EQ(back->m_LayerWeights[2], 0.125f);
            EXPECT_EQ(back->m_Values->m_FloatValues[0], -3.5f);
            EXPECT_TRUE(back->m_Values->m_BoolValues[1]);
            // Not touched above, so it is still the default 7 and shows that unchanged values are
            // carried along too.
            EXPECT_EQ(back->m_Values->m_IntValues[0], 7);
            EXPECT_EQ(back->m_FirstEval, 1u);
            EXPECT_TRUE(back->m_InPlayback);

            // Cut short anywhere, it is refused.
            for (size_t cut : {size_t(0), size_t(3), blob.size() / 2, blob.size() - 1})
                EXPECT_EQ(a::ReadControllerMemoryBlob(blob.data(), cut, wide, swapped, read), nullptr) << cut;
        }
    a::DestroyControllerMemory(memory, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(ControllerMemoryBlob, AFarWidePointerIsRefusedWithoutOverflowingItsPosition)
{
    TwoMachines c;
    torvik_testing::CountingAllocator allocator;
    a::ControllerMemory* memory = a::CreateControllerMemory(*c.constant, allocator);
    const BlobWrite::container blob = a::WriteControllerMemoryBlob(*memory, 19, false);
    // 64-bit root: machine count 0, its array's 64-bit offset at 4.
    for (uint64_t offset : {uint64_t(INT64_MAX), uint64_t(INT64_MIN), uint64_t(1) << 40})
    {
        // Each offset goes into a fresh copy, so exactly one pointer is wrong at a time.
        BlobWrite::container spoilt = blob;
        // Offsets count from the pointer's own position, here 4. Adding INT64_MAX to 4 would
        // overflow a signed 64-bit sum, INT64_MIN points far before the start, and 2^40 adds up
        // without overflow but lies far past the end. The low 32 bits of 2^40 are 0, so a reader
        // that kept just those would miss it. The copy goes through memcpy because position 4 is
        // not a multiple of 8.
        std::memcpy(spoilt.data() + 4, &offset, 8);
        torvik::memory::ChainedAllocator read(1024);
        EXPECT_EQ(a::ReadControllerMemoryBlob(spoilt.data(), spoilt.size(), true, false, read), nullptr) << offset;
    }
    a::DestroyControllerMemory(memory, allocator);
}

TEST(ControllerMemoryBlob, CountsLargerThanTheBlobAreRefusedBeforeAllocating)
{
    TwoMachines c;
    torvik_testing::CountingAllocator allocator;
    a::ControllerMemory* memory = a::CreateControllerMemory(*c.constant, allocator);
    BlobWrite::container blob = a::WriteControllerMemoryBlob(*memory, -2, false);
    struct Case
    {
        const char* name;
        // Byte position in the root where the 32-bit value is written over the original.
        size_t at;
        uint32_t value;
    };
    // 32-bit root: machine count 0, its array 4, layer count 8, weights 12, values 16.
    const Case cases[] = {
        {"machine count", 0, 0x40000000u},
        {"layer count", 8, 0xFFFFFFFFu},
        {"layer count zero with weights", 8, 0u},
        {"weights pointer past the end", 12, 0x7FFFFFF0u},
        {"values pointer backwards to the root", 16, uint32_t(-16)},
    };
    // A machine count of 0x40000000 times 4-byte pointers is 2^32 bytes, which would wrap to 0 in
    // 32-bit arithmetic. A layer count of 0 is refused because the weights pointer is still set.
    // The pointer at 12 would lead to about 2 GB past the end, and -16 at position 16 leads to 0,
    // the root itself.
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // blob itself stays intact, since it is read once more after the loop.
        BlobWrite::container spoilt = blob;
        std::memcpy(spoilt.data() + k.at, &k.value, 4);
        torvik::memory::ChainedAllocator read(1024);
        EXPECT_EQ(a::ReadControllerMemoryBlob(spoilt.data(), spoilt.size(), false, false, read), nullptr);
    }
    // A memory of another controller reads, but does not fit this one.
    TwoMachines other(false);
    torvik::memory::ChainedAllocator read(1024);
    // The reader gets bytes and no controller, so it can check the blob's structure but not
    // whether it suits a given controller. That is the job of FindControllerMemoryFault, which has
    // to run before the memory is used with one.
    a::ControllerMemory* back = a::ReadControllerMemoryBlob(blob.data(), blob.size(), false, false, read);
    ASSERT_NE(back, nullptr);
    // The other controller has the same machines and layers but no parameters, so the values are
    // the part that does not fit.
    EXPECT_STREQ(a::FindControllerMemoryFault(*other.constant, *back),
                 "the memory's values are not made for the parameter layout");
    // Machine 0 has states 0 to 2, so 3 is the first index outside. The check now uses the
    // controller the memory was made for, so the values fit and the state is what gets reported.
    back->m_StateMachineMemory[0]->m_CurrentStateIndex = 3;
    EXPECT_STREQ(a::FindControllerMemoryFault(*c.constant, *back),
                 "a state machine memory names a state outside its machine");
    a::DestroyControllerMemory(memory, allocator);
}
// The sample controller plays through its exit time, its selector and back, and its memory
// restored from a blob at any point plays on exactly as the original does.
TEST(ControllerMemoryBlob, ARestoredMemoryPlaysOnLikeTheOriginal)
{
    torvik::memory::ChainedAllocator blob(4096);
    a::ControllerConstant* constant = torvik_testing::SampleController(blob);
    ASSERT_EQ(a::FindControllerFault(*constant, 4), nullptr);
    torvik_testing::CountingAllocator heap;
    a::AnimationSet* set = a::CreateAnimationSet(4, 2, 0, heap);
    {
        // The rigs live in a block of their own so that they are gone before the set they use is
        // destroyed and before the live count is read.
        torvik_testing::ControllerRig original(*constant, set, heap);
        torvik_testing::ControllerRig restored(*constant, set, heap);
        for (int step = 0; step < 40; ++step)
        {
            if (step == 12)
                original.SetBool(torvik_testing::kSampleJumpID, true);
            if (step == 25)
                original.SetFloat(torvik_testing::kSampleSpeedID, 1.0f);
            original.Step(0.05f);
            // Goes on to the blob at steps 4, 9, 14 and so on up to 39, eight points that lie
            // before, between and after the two parameter changes.
            if (step % 5 != 4)
                continue;
            // Target 19 with swapped bytes, so the read below has to be told both: 64-bit pointers
            // and reversed order.
            const BlobWrite::container bytes = a::WriteControllerMemoryBlob(*original.memory, 19, true);
            torvik::memory::ChainedAllocator read(1024);
            a::ControllerMemory* back = a::ReadControllerMemoryBlob(bytes.data(), bytes.size(), true, true, read);
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(a::FindControllerMemoryFault(*constant, *back), nullptr);
            // Copied into the memory the rig already has, after the fit check. The memory that was
            // read belongs to the allocator of this pass and ends with it.
            a::CopyControllerMemory(*back, *restored.memory);
            const BlobWrite::container again = a::WriteControllerMemoryBlob(*restored.memory, 19, true);
            EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()),
                      std::vector<uint8_t>(bytes.begin(), bytes.end()))
                << step;
        }
        EXPECT_EQ(original.Machine().m_ExitStateIndex, 1u) << "the sample ran through its states";
    }
    // Comes after the block above, and before the count that expects the heap to be empty.
    a::DestroyAnimationSet(set, heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
}

// A seed is one selector byte followed by the raw data. The folder has to exist already, as fopen
// creates the file but no directories. A failed assertion here returns from this function and not
// from the calling test, which goes on to its next seed.
void WriteSeed(const std::string& path, uint8_t selector, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(&selector, 1, 1, file);
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Writes the seeds of fuzz/fuzz_controller_constant and fuzz/fuzz_controller_memory (run by hand
// with --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST(ControllerFuzzSeeds, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    // Stops the test before corpus is made into a std::string, which must not be given a null
    // pointer.
    ASSERT_NE(corpus, nullptr);
    torvik::memory::ChainedAllocator blob(4096);
    a::ControllerConstant* sample = torvik_testing::SampleController(blob);
    TwoMachines two;
    const dynamic_array<uint8_t> sampleBytes = WriteStreamed(*sample, blob);
    const dynamic_array<uint8_t> twoBytes = WriteStreamed(*two.constant, two.blob);
    const std::string constants = std::string(corpus) + "/controller_constant/";
    // Selector: bit 0 swapped, bits 1-2 clip count - 1, bit 3 behaviours.
    for (uint8_t selector : {uint8_t(6), uint8_t(6 | 8), uint8_t(2), uint8_t(1)})
    {
        // The data is the same for all four selectors; what changes is how it is to be read.
        // Selector 6 means 4 clips in plain order, 14 adds behaviours, 2 means 2 clips, and 1
        // means swapped order with 1 clip. The sample needs 4 clips and the other controller 3, so
        // selector 2 gives seeds that the clip check refuses.
        WriteSeed(constants + "sample-" + std::to_string(selector), selector, sampleBytes.data(), sampleBytes.size());
        WriteSeed(constants + "two-" + std::to_string(selector), selector, twoBytes.data(), twoBytes.size());
    }

    torvik_testing::CountingAllocator heap;
    a::AnimationSet* set = a::CreateAnimationSet(4, 2, 0, heap);
    {
        torvik_testing::ControllerRig rig(*sample, set, heap);
        const std::string memories = std::string(corpus) + "/controller_memory/";
        for (int step = 0; step < 30; ++step)
        {
            if (step == 8)
                rig.SetBool(torvik_testing::kSampleJumpID, true);
            rig.Step(0.05f);
            // Takes the memory after the first step, shortly after the jump parameter is set at
            // step 8, and well after it. With four blob forms for each, that makes 12 seeds.
            if (step != 0 && step != 9 && step != 20)
                continue;
            for (int target : {-2, 19})
                for (bool swapped : {false, true})
                {
                    const BlobWrite::container bytes = a::WriteControllerMemoryBlob(*rig.memory, target, swapped);
                    // Bit 0 is the swapped order and bit 1 the 64-bit form, so target 19 swapped
                    // gives 3 and, at step 9, the file name "step9-3".
                    const uint8_t selector = uint8_t((swapped ? 1 : 0) | (target == 19 ? 2 : 0));
                    WriteSeed(memories + "step" + std::to_string(step) + "-" + std::to_string(selector), selector,
                              bytes.data(), bytes.size());
                }
        }
    }
    // The rig's block has ended by now, so nothing uses the set any more.
    a::DestroyAnimationSet(set, heap);
}
} // namespace ControllerTests
