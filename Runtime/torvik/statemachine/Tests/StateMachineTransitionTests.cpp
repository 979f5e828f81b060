/*
 * Checks the pieces that a state machine step is built from: condition and exit-time tests,
 * interruption order, taking a transition, selector routing, and the creation, checking and
 * release of constants. The transition cases build small machines in an arena, write parameter
 * values straight into the value array, call one function and read back the memory, the go-to
 * record, the messages and the trigger flags. A Step hooks its own trigger flags into a Machine's
 * workspace, so it has to be made before transitions run on that machine and must outlive those
 * runs. The constant tests instead count live allocations or break one field of an intact machine
 * at a time.
 */
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/Testing/RecordingBehaviourPlayer.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"
#include "Runtime/torvik/statemachine/statemachinetransition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace StateMachineTransitionTests
{
namespace sm = torvik::statemachine;
using torvik_testing::ConditionSpec;
using torvik_testing::StateMachineBuilder;
using torvik_testing::TransitionSpec;

// Parameters puts the first five ids in its layout; 99 is left out, so looking it up finds
// nothing.
constexpr uint32_t kBoolID = 11, kTriggerID = 12, kIntID = 13, kFloatID = 14, kPositionID = 15, kMissingID = 99;

// One parameter of each kind: bool, trigger (bool array 0 and 1), int, float, and a position.
struct Parameters
{
    // The layout is created with five float entries, and each is then overwritten with its real
    // id, type and index. This comes before the value array is created, since that is made from
    // the finished layout.
    explicit Parameters(torvik::memory::Allocator& allocator) : allocator(allocator)
    {
        layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 5, allocator);
        const uint32_t ids[] = {kBoolID, kTriggerID, kIntID, kFloatID, kPositionID};
        const uint32_t types[] = {torvik::kBoolType, torvik::kTriggerType, torvik::kInt32Type, torvik::kFloatType,
                                  torvik::kPositionType};
        // An index counts within the array of its own kind. Bool and trigger share one array and
        // so take 0 and 1, while int, float and position each start at 0.
        const uint32_t indexes[] = {0, 1, 0, 0, 0};
        for (uint32_t i = 0; i < 5; ++i)
            layout->m_ValueArray[i] = torvik::ValueConstant{ids[i], 0, types[i], indexes[i]};
        values = torvik::CreateValueArray(layout, allocator);
    }
    // Frees in reverse order of creation: the values were made from the layout, so the layout goes
    // last.
    ~Parameters()
    {
        torvik::DestroyValueArray(values, allocator);
        torvik::DestroyValueArrayConstant(layout, allocator);
    }
    // Held by reference for the destructor, so the allocator must outlive this object.
    torvik::memory::Allocator& allocator;
    torvik::ValueArrayConstant* layout;
    torvik::ValueArray* values;
};

class StateMachineTransitionTest : public ::testing::Test
{
protected:
    // Declaration order matters: params and builder are constructed from the arena, and the
    // destructor of params still uses it, so the arena has to come first.
    torvik::memory::ChainedAllocator arena{4096};
    Parameters params{arena};
    StateMachineBuilder builder{arena};
};

// Runs one condition per row against fixed values: bool true, trigger false, int 1, float 0.5. A
// row expects false where the mode does not fit the parameter's type, where the id is not in the
// layout, or where the mode is not a known one.
TEST_F(StateMachineTransitionTest, ConditionsByModeAndParameterType)
{
    params.values->m_BoolValues[0] = true;
    params.values->m_BoolValues[1] = false;
    params.values->m_IntValues[0] = 1;
    params.values->m_FloatValues[0] = 0.5f;
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool holds;
    };
    // The int is compared with the float threshold without cutting it to a whole number: 1 is
    // above 0.5 and is not equal to 1.5. Floats have only the greater (3) and less (4) modes, so
    // mode 6 fails even for 0.5 against 0.5, and mode 7 fails although 0.5 differs from 0.25. Both
    // comparisons are strict: mode 3 fails for 0.5 against 0.5.
    const Case cases[] = {
        {1, kBoolID, 0, true},           {2, kBoolID, 0, false},      {3, kBoolID, 0, false},
        {6, kBoolID, 1, false},          {1, kTriggerID, 0, false},   {2, kTriggerID, 0, true},
        {1, kIntID, 0, false},           {2, kIntID, 0, false},       {3, kIntID, 0.5f, true},
        {4, kIntID, 0.5f, false},        {4, kIntID, 1.5f, true},     {6, kIntID, 1, true},
        {6, kIntID, 1.5f, false},        {7, kIntID, 1, false},       {7, kIntID, 2, true},
        {3, kFloatID, 0.25f, true},      {3, kFloatID, 0.5f, false},  {4, kFloatID, 0.75f, true},
        {6, kFloatID, 0.5f, false},      {7, kFloatID, 0.25f, false}, {1, kFloatID, 0, false},
        {3, kPositionID, -1, false},     {1, kMissingID, 0, false},   {2, kMissingID, 0, false},
        {0, kBoolID, 0, false},          {5, kIntID, 0, false},       {8, kIntID, 0, false},
        {0xFFFFFFFFu, kIntID, 0, false},
    };
    for (const Case& c : cases)
    {
        const sm::ConditionConstant condition{c.mode, c.id, c.threshold, 0.0f};
        EXPECT_EQ(sm::EvaluateCondition(condition, params.layout, params.values), c.holds)
            << "mode " << c.mode << " parameter " << c.id << " threshold " << c.threshold;
    }
    // A NaN holds neither comparison; an unordered int compare counts as not equal.
    params.values->m_FloatValues[0] = std::numeric_limits<float>::quiet_NaN();
    // Zero thresholds make the point: any ordinary non-zero float would hold one of these two
    // modes, a NaN holds neither.
    EXPECT_FALSE(sm::EvaluateCondition({3, kFloatID, 0.0f, 0.0f}, params.layout, params.values));
    EXPECT_FALSE(sm::EvaluateCondition({4, kFloatID, 0.0f, 0.0f}, params.layout, params.values));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Here the NaN is the threshold, set against the int value 1.
    EXPECT_TRUE(sm::EvaluateCondition({7, kIntID, nan, 0.0f}, params.layout, params.values));
    EXPECT_FALSE(sm::EvaluateCondition({6, kIntID, nan, 0.0f}, params.layout, params.values));
}

// An exit time below 1 is met again in each pass of the state, while one of 1 or more is a single
// moment on the whole time line. The interval leaves out its start and includes its end, so a step
// that stops on the exit time fires and the step that starts there does not fire again.
TEST_F(StateMachineTransitionTest, ExitTimesFireOnceAPassExactlyInFloat)
{
    struct Case
    {
        float exit, previous, current;
        bool fires;
        float past;
    };
    // With exit 0.75, going from 0.875 to 1.8125 crosses 1.75 and leaves 0.0625, while 0.875 to
    // 1.125 crosses nothing. A step of one whole pass, 0.875 to 1.875, is expected not to fire.
    // With exit 2.5, going from 3.375 to 3.625 does not fire, because the fraction 0.5 is not
    // looked for in later passes. These numbers are exact in binary, so the results can be
    // compared with EXPECT_EQ.
    const Case cases[] = {
        {0.75f, 0.625f, 0.875f, true, 0.125f},   {0.75f, 1.625f, 1.875f, true, 0.125f},
        {0.75f, 0.625f, 1.125f, true, 0.375f},   {0.75f, 0.875f, 1.125f, false, 0.0f},
        {0.75f, 0.875f, 1.8125f, true, 0.0625f}, {0.75f, 0.875f, 1.875f, false, 0.0f},
        {0.75f, 0.5f, 0.75f, true, 0.0f},        {0.75f, 0.75f, 0.875f, false, 0.0f},
        {2.5f, 2.375f, 2.625f, true, 0.125f},    {2.5f, 2.5f, 2.625f, false, 0.0f},
        {2.5f, 3.375f, 3.625f, false, 0.0f},     {2.5f, 2.625f, 4.5f, false, 0.0f},
        {2.5f, 0.25f, 2.5f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        TransitionSpec spec;
        spec.hasExitTime = true;
        spec.exitTime = c.exit;
        const sm::TransitionConstant* t = builder.Transition(spec);
        // The current time comes before the previous one in this struct, the reverse of the order
        // in the table.
        const sm::TransitionInput input{params.values, c.current, c.previous};
        // Starts with values no row expects together, so the call must write both fields even when
        // the transition does not fire.
        sm::TransitionOutput out{true, -1.0f};
        sm::EvaluateTransition(*t, input, out, sm::TransitionMemory{params.layout});
        EXPECT_EQ(out.m_DoTransition, c.fires) << c.exit << " from " << c.previous << " to " << c.current;
        EXPECT_EQ(out.m_TimePastExit, c.past) << c.exit << " from " << c.previous << " to " << c.current;
    }
}

// An exit time adds one more test to the conditions, and all of them have to pass. Without an exit
// time an empty condition list is not enough to fire.
TEST_F(StateMachineTransitionTest, ConditionsJoinTheExitTestAndAloneNeedAtLeastOne)
{
    params.values->m_BoolValues[0] = true;
    // The step from 0.625 to 0.875 crosses 0.75, so the exit test passes in each row that has one
    // and the conditions decide the result.
    const sm::TransitionInput input{params.values, 0.875f, 0.625f};
    const sm::TransitionMemory memory{params.layout};
    struct Case
    {
        bool hasExit;
        std::vector<ConditionSpec> conditions;
        bool fires;
    };
    const Case cases[] = {
        {false, {}, false},                           // neither: never
        {false, {{1, kBoolID}}, true},                // a holding condition
        {false, {{1, kBoolID}, {2, kBoolID}}, false}, // all must hold
        {true, {}, true},                             // exit alone
        {true, {{1, kBoolID}}, true},                 // exit and condition
        {true, {{2, kBoolID}}, false},                // exit passed, condition fails
        {false, {{1, kMissingID}}, false},            // missing parameter
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        TransitionSpec spec;
        spec.hasExitTime = cases[i].hasExit;
        spec.exitTime = 0.75f;
        spec.conditions = cases[i].conditions;
        sm::TransitionOutput out{};
        sm::EvaluateTransition(*builder.Transition(spec), input, out, memory);
        EXPECT_EQ(out.m_DoTransition, cases[i].fires) << "case " << i;
    }
}

// The result is the number of the pass in which EvaluateStateMachine tests a list, or -1 when that
// source does not use it. Source 3, for example, gives any state, then the source state, then the
// destination, and source 4 swaps the last two.
TEST_F(StateMachineTransitionTest, InterruptionPassByListTable)
{
    // Rows: interruption source 0..4; columns: list source any, source state, destination state.
    const int32_t expected[5][3] = {
        {0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 2}, {0, 2, 1},
    };
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t s = 0; s < 3; ++s)
            EXPECT_EQ(sm::GetTransitionSourceIndex(i, s), expected[i][s]) << i << ", " << s;
    // An interruption source past 4 still puts the any-state list in pass 0 but gives the state
    // lists no pass.
    EXPECT_EQ(sm::GetTransitionSourceIndex(5, 1), -1);
    EXPECT_EQ(sm::GetTransitionSourceIndex(7, 0), 0);
}

// A three-state machine; state 0 plays a one-leaf tree in its single motion set.
struct Machine
{
    // One state is made per entry of stateTransitions, each with a null tree in its only motion
    // set, so transitions can be tested without clips. State i gets the ids 100 + i, 200 + i and
    // 300 + i, which keeps them apart from each other and from the selector ids used below.
    Machine(torvik::memory::Allocator& allocator, StateMachineBuilder& builder,
            std::vector<std::vector<TransitionSpec>> stateTransitions,
            std::vector<sm::SelectorStateConstant*> selectors, std::vector<TransitionSpec> any = {})
    {
        std::vector<sm::StateConstant*> states;
        for (size_t i = 0; i < stateTransitions.size(); ++i)
            states.push_back(
                builder.State(stateTransitions[i], {nullptr}, 100 + uint32_t(i), 200 + uint32_t(i), 300 + uint32_t(i)));
        std::vector<sm::TransitionConstant*> anyTs;
        for (const TransitionSpec& s : any)
            anyTs.push_back(builder.Transition(s));
        // The two numbers between the arrays matter: the machine starts in state 0 and has one
        // motion set, the same count as the single null tree given to each state.
        constant = sm::CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, anyTs.data(),
                                                  uint32_t(anyTs.size()), selectors.data(), uint32_t(selectors.size()),
                                                  1, allocator);
        // Memory, workspace and output are all laid out from the constant, so it has to exist
        // first.
        memory = sm::CreateStateMachineMemory(*constant, allocator);
        workspace = sm::CreateStateMachineWorkspace(*constant, 4, allocator);
        output = sm::CreateStateMachineOutput(*constant, 4, allocator);
    }
    // These are plain pointers with no destructor behind them: what they point to belongs to the
    // allocator passed in, here the fixture's arena.
    sm::StateMachineConstant* constant;
    sm::StateMachineMemory* memory;
    sm::StateMachineWorkspace* workspace;
    sm::StateMachineOutput* output;
};

// Everything a transition run needs besides the machine. The input points at this object's own
// go-to record and player, so a copied Step would still refer to the first one.
struct Step
{
    sm::GotoStateInfo gotoInfo{7, 0, 0, 0, 0, false};
    torvik_testing::RecordingBehaviourPlayer player;
    sm::StateMachineInput input{};
    bool triggerResets[2] = {false, false};

    explicit Step(Machine& m)
    {
        // Behaviours are on from the start so that selector messages are recorded; a test that
        // wants silence turns this off.
        player.hasBehaviours = true;
        input.m_GotoStateInfo = &gotoInfo;
        input.m_BehaviourPlayer = &player;
        // Layer 2 comes back as the last value of the recorded calls, which shows that the index
        // is passed through.
        input.m_LayerIndex = 2;
        // The workspace keeps a pointer into this Step. A later Step made for the same machine
        // takes its place, and the flags stay set until a new Step is made.
        m.workspace->m_TriggerResets = triggerResets;
        m.workspace->m_TriggerResetCount = 2;
    }
    // Tests one list the way a pass of the full step does and returns whether a transition was
    // taken. A negative listSource picks the any-state list; any other value picks the list of the
    // memory's current state and is handed on as the source index to record.
    bool Run(Machine& m, const Parameters& p, float previous, float current, int32_t listSource = 0)
    {
        // The arguments come as previous, current but are stored as current, previous.
        const sm::TransitionInput ti{p.values, current, previous};
        sm::TransitionOutput to{};
        const sm::TransitionMemory tm{p.layout};
        const sm::StateConstant* state = m.constant->m_StateConstantArray[m.memory->m_CurrentStateIndex].Get();
        const auto* list = listSource < 0 ? m.constant->m_AnyStateTransitionConstantArray.Get()
                                          : state->m_TransitionConstantArray.Get();
        const uint32_t count =
            listSource < 0 ? m.constant->m_AnyStateTransitionConstantCount : state->m_TransitionConstantCount;
        return sm::EvaluateTransitions(list, count, ti, to, tm, *m.constant, input, *m.output, *m.memory, *m.workspace,
                                       listSource);
    }
};

// Follows a taken transition through each record it writes. The first entry fails its condition,
// the second passes both its exit test and its conditions, and the third shows that the search
// stops at the first one that fires.
TEST_F(StateMachineTransitionTest, TakingATransitionFillsTheMemoryAndTheGotoRecord)
{
    params.values->m_BoolValues[1] = true; // the trigger
    TransitionSpec skipped;                // fires, but needs the bool
    skipped.destination = 2;
    skipped.conditions = {{1, kBoolID}};
    TransitionSpec taken;
    taken.destination = 1;
    taken.hasExitTime = true;
    taken.exitTime = 0.75f;
    taken.duration = 0.25f;
    taken.offset = 0.125f;
    taken.fixedDuration = true;
    // The float is not set in this test, so the second condition relies on a new value array
    // holding something below 1.
    taken.conditions = {{1, kTriggerID}, {4, kFloatID, 1.0f}};
    TransitionSpec later; // would fire too, never tested
    later.destination = 2;
    later.conditions = {{2, kBoolID}};
    Machine m(arena, builder, {{skipped, taken, later}, {}, {}}, {});
    // A state length of two seconds turns normalized time past the exit into seconds for the go-to
    // record.
    m.memory->m_CurrentStateDuration = 2.0f;
    Step step(m);

    // The step from 0.625 to 1.125 crosses the exit at 0.75 and ends 0.375 of a pass beyond it.
    ASSERT_TRUE(step.Run(m, params, 0.625f, 1.125f));
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u);
    EXPECT_EQ(m.memory->m_TransitionIndex, 1);
    EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, 0);
    EXPECT_TRUE(m.memory->m_InTransition);
    EXPECT_FALSE(m.memory->m_InInterruptedTransition);
    EXPECT_EQ(m.memory->m_TransitionType, uint32_t(sm::kTransitionStarted));
    EXPECT_EQ(m.memory->m_TransitionDuration, 0.25f);
    EXPECT_EQ(m.memory->m_TransitionOffset, 0.125f);
    EXPECT_EQ(m.memory->m_TransitionTime, 0.0f);
    EXPECT_EQ(m.memory->m_TransitionStartTime, 0.75f); // the exit time, not the state's time
    EXPECT_TRUE(m.memory->m_ActiveGotoState);
    EXPECT_TRUE(m.memory->m_FixedTransition);
    // Id 0 marks the record as the start of a taken transition. EvaluateStateMachine looks up a
    // state only for a non-zero id, so the two uses do not mix.
    EXPECT_EQ(step.gotoInfo.m_StateID, 0u);
    EXPECT_EQ(step.gotoInfo.m_NormalizedTime, 0.125f);
    // 0.375 of a pass in a two-second state is 0.75 seconds, which the next state is moved ahead
    // by.
    EXPECT_EQ(step.gotoInfo.m_TimeOffset, 0.375f * 2.0f);
    EXPECT_EQ(m.output->m_NextStateMessage, 25u);
    EXPECT_TRUE(step.triggerResets[1]) << "the consumed trigger is flagged for reset";
    EXPECT_FALSE(step.triggerResets[0]) << "a bool is never reset";
    // The pair of source state 0 and index 1 has to lead back to the transition that was taken.
    EXPECT_EQ(sm::GetTransitionConstant(*m.constant, *m.memory),
              m.constant->m_StateConstantArray[0]->m_TransitionConstantArray[1].Get());

    // Taken while running: the new one interrupts; an infinite state duration gives offset 0.
    m.memory->m_CurrentStateDuration = std::numeric_limits<float>::infinity();
    // 0.375 times an infinite duration would be infinite and spoil the next state's start time, so
    // the offset has to be dropped instead.
    ASSERT_TRUE(step.Run(m, params, 0.625f, 1.125f));
    EXPECT_TRUE(m.memory->m_InInterruptedTransition);
    EXPECT_EQ(step.gotoInfo.m_TimeOffset, 0.0f);
}

// With no exit time there is no exact moment to start from, so the time at the end of the step is
// recorded. The source index -1 stands for the any-state list.
TEST_F(StateMachineTransitionTest, StartTimeWithoutExitTimeIsTheStatesTimeAndAnyStateListIsMinusOne)
{
    params.values->m_BoolValues[0] = true;
    TransitionSpec t;
    t.destination = 2;
    t.conditions = {{1, kBoolID}};
    Machine m(arena, builder, {{}, {}, {}}, {}, {t});
    Step step(m);
    // All three states have empty lists, so only the any-state transition can make this run
    // succeed.
    ASSERT_TRUE(step.Run(m, params, 0.25f, 0.375f, -1));
    EXPECT_EQ(m.memory->m_TransitionStartTime, 0.375f);
    EXPECT_EQ(m.memory->m_TransitionSourceStateIndex, -1);
    EXPECT_TRUE(sm::IsCurrentTransitionAnyState(*m.memory));
    EXPECT_EQ(sm::GetTransitionConstant(*m.constant, *m.memory),
              m.constant->m_AnyStateTransitionConstantArray[0].Get());
    // Source -1 is shared by any-state transitions and go-to requests; the transition index is
    // what tells them apart, and at -1 there is no constant to return.
    m.memory->m_TransitionIndex = -1; // a go-to request
    EXPECT_EQ(sm::GetTransitionConstant(*m.constant, *m.memory), nullptr);
}

// Both transitions have the same condition, so only their order and the rule about
// self-transitions decide which one is taken.
TEST_F(StateMachineTransitionTest, ASelfTransitionIsSkippedWhileIdleButMayFireInATransition)
{
    params.values->m_BoolValues[0] = true;
    TransitionSpec self;
    self.destination = 0;
    self.conditions = {{1, kBoolID}};
    TransitionSpec other = self;
    other.destination = 1;
    Machine m(arena, builder, {{self, other}, {}, {}}, {});
    Step step(m);
    // The self-transition is first in the list and its condition holds, yet the second entry is
    // taken.
    ASSERT_TRUE(step.Run(m, params, 0.0f, 0.125f));
    EXPECT_EQ(m.memory->m_NextStateIndex, 1u) << "the self-transition was skipped while idle";
    EXPECT_EQ(m.memory->m_TransitionIndex, 1);

    // The first run left the memory in a transition, with state 0 still the current one. The
    // self-transition is now allowed and wins by its place in the list.
    ASSERT_TRUE(step.Run(m, params, 0.0f, 0.125f)); // now in a transition
    EXPECT_EQ(m.memory->m_NextStateIndex, 0u);
    EXPECT_EQ(m.memory->m_TransitionIndex, 0);

    Machine allowed(arena, builder, {{self}, {}, {}}, {});
    // This flag lifts the rule for an idle state, so the only transition in the list fires.
    allowed.constant->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_CanTransitionToSelf = true;
    Step again(allowed);
    ASSERT_TRUE(again.Run(allowed, params, 0.0f, 0.125f));
    EXPECT_EQ(allowed.memory->m_NextStateIndex, 0u);
}

// A destination below 30000 is a state index, and 30000 + n means selector n, which is followed
// until a state comes out. Passing through a selector sends a message, adds a bit to the
// transition type and flags the triggers it used.
TEST_F(StateMachineTransitionTest, SelectorsRouteSendMessagesAndFallBackToStateZero)
{
    // With the int at 3, neither selector condition on it holds: 3 is not above 5 and not below 0.
    params.values->m_IntValues[0] = 3;
    params.values->m_BoolValues[1] = true;
    // Selector 0 (entry, id 500): int > 5 → state 1, else trigger → selector 1.
    // Selector 1 (exit, id 501): int < 0 → state 1 (fails) → no transition holds.
    auto* entry = builder.Selector(true, 500, {{1, {{3, kIntID, 5.0f}}}, {30001, {{1, kTriggerID}}}});
    auto* exit = builder.Selector(false, 501, {{1, {{4, kIntID, 0.0f}}}});
    // Selector 2 routes to 2 unconditionally.
    auto* direct = builder.Selector(true, 502, {{2, {}}});
    Machine m(arena, builder, {{}, {}, {}}, {entry, exit, direct});
    Step step(m);

    // Destination 2 already names a state and comes back as it is.
    EXPECT_EQ(sm::EvaluateSelectors(*m.constant, params.layout, params.values, 2, step.input, *m.memory, *m.workspace),
              2u);
    // The all-ones destination, -1 as a signed number, gives state 0.
    EXPECT_EQ(sm::EvaluateSelectors(*m.constant, params.layout, params.values, 0xFFFFFFFFu, step.input, *m.memory,
                                    *m.workspace),
              0u);
    // Neither destination named a selector, so no message was sent.
    EXPECT_TRUE(step.player.calls.empty());

    // The type is set beforehand because selectors add their bits to it and do not start it over.
    m.memory->m_TransitionType = sm::kTransitionStarted;
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30000, step.input, *m.memory, *m.workspace),
        0u)
        << "a selector whose transitions all fail gives state 0";
    EXPECT_EQ(m.memory->m_TransitionType, 1u | 2u | 4u);
    // The trigger let selector 0 pass on to selector 1, so it counts as used even though the route
    // then fell back to state 0.
    EXPECT_TRUE(step.triggerResets[1]);
    using Call = torvik_testing::RecordingBehaviourPlayer::Call;
    // A call holds message, selector id and layer. The entry selector sends 32 and the exit
    // selector 64, in the order they were passed.
    EXPECT_EQ(step.player.calls, (std::vector<Call>{{32, 500, 2}, {64, 501, 2}}));

    // A selector transition with no conditions holds, unlike a state's transition, which needs a
    // condition or an exit time to fire.
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30002, step.input, *m.memory, *m.workspace),
        2u);

    // No behaviours: no calls; a selector index past the list gives 0.
    step.player.calls.clear();
    // Turning behaviours off silences the callbacks but leaves the routing as it was.
    step.player.hasBehaviours = false;
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30002, step.input, *m.memory, *m.workspace),
        2u);
    EXPECT_TRUE(step.player.calls.empty());
    // Three selectors make 30002 the last valid one.
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30003, step.input, *m.memory, *m.workspace),
        0u);

    // A callback de-initialising the sender ends resolution at once.
    step.player.hasBehaviours = true;
    step.player.disableOnCall = true;
    // Selector 2 would lead to state 2, but the first callback disables the player. The route is
    // dropped, the result is 0 and no second call is made.
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30002, step.input, *m.memory, *m.workspace),
        0u);
    EXPECT_EQ(step.player.calls.size(), 1u);
}

// Selector 0 leads to selector 1 and back with no condition to stop it, so only a limit on the
// hops can end the search. With two selectors that allows at most three calls.
TEST_F(StateMachineTransitionTest, AnAlwaysTrueSelectorCycleEndsAtStateZero)
{
    auto* a = builder.Selector(true, 600, {{30001, {}}});
    auto* b = builder.Selector(false, 601, {{30000, {}}});
    Machine m(arena, builder, {{}, {}, {}}, {a, b});
    Step step(m);
    EXPECT_EQ(
        sm::EvaluateSelectors(*m.constant, params.layout, params.values, 30000, step.input, *m.memory, *m.workspace),
        0u);
    EXPECT_LE(step.player.calls.size(), 3u) << "at most selector count + 1 hops";
}

// The transition's condition holds, but its destination is a selector, and the callback sent from
// there disables the player before the transition is written to the memory.
TEST_F(StateMachineTransitionTest, ADisabledPlayerStopsTakingATransition)
{
    params.values->m_BoolValues[0] = true;
    auto* entry = builder.Selector(true, 700, {{2, {}}});
    TransitionSpec t;
    t.destination = 30000;
    t.conditions = {{1, kBoolID}};
    Machine m(arena, builder, {{t}, {}, {}}, {entry});
    Step step(m);
    step.player.disableOnCall = true;
    EXPECT_TRUE(!sm::IsDisabled(step.input));
    // False here means that nothing was taken, so a caller has to ask IsDisabled to tell this from
    // conditions that failed.
    EXPECT_FALSE(step.Run(m, params, 0.0f, 0.125f));
    EXPECT_TRUE(sm::IsDisabled(step.input));
    EXPECT_EQ(m.memory->m_TransitionIndex, -1) << "nothing past the selector was written";
    // 128 is the message a new output starts with, so the next state was never announced.
    EXPECT_EQ(m.output->m_NextStateMessage, 128u);

    // A missing player does not count as a disabled one; EvaluateStateMachine tests for it
    // separately.
    step.input.m_BehaviourPlayer = nullptr;
    EXPECT_FALSE(sm::IsDisabled(step.input));
}

// Creates two states and a machine around them, checks lookups and starting values, then releases
// everything by hand and expects the counter to return to zero.
TEST(StateMachineConstantTest, CreationQueriesAndReleaseBackToZero)
{
    torvik_testing::CountingAllocator allocator;
    {
        auto* tree = torvik::animation::CreateBlendTreeConstant(0, allocator);
        // Empty motion sets take no room among the trees: null, tree, null is stored as the
        // indexes -1, 0, -1 and an array of one tree.
        torvik::animation::BlendTreeConstant* trees[] = {nullptr, tree, nullptr};
        sm::StateConstant* s0 = sm::CreateStateConstant(nullptr, 0, 1.5f, 41, true, false, true, 42, 0.25f, 43, trees,
                                                        3, 7, 8, 9, 10, false, allocator);
        EXPECT_EQ(s0->m_BlendTreeConstantIndexCount, 3u);
        EXPECT_EQ(s0->m_BlendTreeConstantIndexArray[0], -1);
        EXPECT_EQ(s0->m_BlendTreeConstantIndexArray[1], 0);
        EXPECT_EQ(s0->m_BlendTreeConstantIndexArray[2], -1);
        EXPECT_EQ(s0->m_BlendTreeConstantCount, 1u);
        EXPECT_EQ(sm::GetBlendTreeConstant(*s0, 1), tree);
        EXPECT_EQ(sm::GetBlendTreeConstant(*s0, 0), nullptr);
        // A motion set past the last one gives null instead of reading beyond the index array.
        EXPECT_EQ(sm::GetBlendTreeConstant(*s0, 3), nullptr);
        EXPECT_EQ(s0->m_Speed, 1.5f);
        EXPECT_TRUE(s0->m_Mirror);
        EXPECT_FALSE(s0->m_Loop);
        // State 1: its name id equals state 0's full path id; state 0 comes first.
        sm::StateConstant* s1 = sm::CreateStateConstant(nullptr, 0, 1.0f, 0, false, true, false, 0, 0.0f, 0, trees, 3,
                                                        9, 20, 21, 0, true, allocator);
        sm::StateConstant* states[] = {s0, s1};
        sm::StateMachineConstant* c =
            sm::CreateStateMachineConstant(states, 2, 1, nullptr, 0, nullptr, 0, 3, allocator);
        // Id 9 fits both states, as the full path of state 0 and the name of state 1. The earlier
        // state wins.
        EXPECT_EQ(sm::GetStateIndex(*c, 9), 0);
        EXPECT_EQ(sm::GetStateIndex(*c, 8), 0);
        EXPECT_EQ(sm::GetStateIndex(*c, 20), 1);
        // An id that no state has gives -1, which callers must test before using it as an index.
        EXPECT_EQ(sm::GetStateIndex(*c, 5), -1);

        sm::StateMachineMemory* m = sm::CreateStateMachineMemory(*c, allocator);
        // A new memory starts in the machine's default state, here 1, and not simply in the first.
        EXPECT_EQ(m->m_CurrentStateIndex, 1u);
        EXPECT_EQ(m->m_MotionSetCount, 3u);
        EXPECT_EQ(m->m_MotionSetAutoWeightArray[2], 0.0f);
        EXPECT_EQ(m->m_TransitionIndex, -1);
        EXPECT_EQ(m->m_TransitionSourceStateIndex, -1);
        EXPECT_EQ(m->m_TransitionType, 1u);
        EXPECT_FALSE(m->m_InTransition);

        sm::StateMachineWorkspace* w = sm::CreateStateMachineWorkspace(*c, 6, allocator);
        ASSERT_EQ(w->m_StateWorkspace->m_MotionSetCount, 3u);
        // Neither state has a tree in motion set 2, yet its workspace has room for the machine's
        // one tree.
        EXPECT_EQ(w->m_StateWorkspace->m_BlendTreeWorkspaces[2]->m_NodeCount, tree->m_NodeCount);
        EXPECT_EQ(w->m_StateWorkspace->m_BlendTreeOutputs[0]->m_Capacity, 6u);
        EXPECT_EQ(w->m_ValueLayout, nullptr);
        sm::StateWorkspace* empty = sm::CreateStateWorkspace(0, 4, 4, allocator);
        // With zero motion sets the input array stays null, and releasing such a workspace has to
        // cope with that.
        EXPECT_EQ(empty->m_BlendTreeInputs, nullptr);
        sm::StateMachineOutput* o = sm::CreateStateMachineOutput(*c, 6, allocator);
        EXPECT_EQ(o->m_CurrentStateMessage, 128u);
        EXPECT_EQ(o->m_NextStateMessage, 128u);
        EXPECT_FALSE(o->m_FootIK);
        EXPECT_FALSE(o->m_Interrupted);

        sm::DestroyStateMachineOutput(o, allocator);
        sm::DestroyStateWorkspace(empty, allocator);
        sm::DestroyStateMachineWorkspace(w, allocator);
        sm::DestroyStateMachineMemory(m, allocator);
        // Destroying the machine does not destroy its states, so whoever created them frees them
        // afterwards.
        sm::DestroyStateMachineConstant(c, allocator);
        sm::DestroyStateConstant(s1, allocator);
        sm::DestroyStateConstant(s0, allocator);
        EXPECT_NE(allocator.LiveCount(), 0u) << "the tree is not the state's to free";
        torvik::animation::DestroyBlendTreeConstant(tree, allocator);
        // The release functions for states, machines, memories, workspaces and outputs accept
        // null, so a caller need not test a creation that gave nothing.
        sm::DestroyStateConstant(nullptr, allocator);
        sm::DestroyStateMachineConstant(nullptr, allocator);
        sm::DestroyStateMachineMemory(nullptr, allocator);
        sm::DestroyStateMachineWorkspace(nullptr, allocator);
        sm::DestroyStateMachineOutput(nullptr, allocator);
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

// Builds an intact machine for each row, breaks one thing in it and expects the check to name that
// fault. The intact row and the -1 destination are the ones that must pass.
TEST(StateMachineConstantTest, TheLoadedConstantCheckNamesEachFault)
{
    torvik::memory::ChainedAllocator arena(4096);
    StateMachineBuilder builder(arena);
    struct Case
    {
        const char* name;
        // A plain function pointer, so the functions in the table cannot capture anything and
        // change only the machine they are given.
        void (*breakIt)(sm::StateMachineConstant&);
        const char* fault; // null: passes
    };
    // The machine has two states and one selector, so the valid destinations are 0, 1 and 30000,
    // besides -1, which resolves to state 0. That makes 2, 29999 and 30001 the nearest wrong ones.
    // State 1 owns a single tree, so its motion index may be 0 or -1 (no motion), while 1 and -2
    // are outside.
    const Case cases[] = {
        {"intact", [](sm::StateMachineConstant&) {}, nullptr},
        {"default state", [](sm::StateMachineConstant& c) { c.m_DefaultState = 2; },
         "the default state is not a state"},
        {"destination past the states",
         [](sm::StateMachineConstant& c)
         { c.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2; },
         "a transition's destination is neither a state nor a selector"},
        {"destination -1 resolves to 0",
         [](sm::StateMachineConstant& c)
         { c.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 0xFFFFFFFFu; },
         nullptr},
        {"selector past the selectors",
         [](sm::StateMachineConstant& c) { c.m_AnyStateTransitionConstantArray[0]->m_DestinationState = 30001; },
         "a transition's destination is neither a state nor a selector"},
        {"between states and selectors",
         [](sm::StateMachineConstant& c) { c.m_AnyStateTransitionConstantArray[0]->m_DestinationState = 29999; },
         "a transition's destination is neither a state nor a selector"},
        {"selector transition destination",
         [](sm::StateMachineConstant& c)
         { c.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 30005; },
         "a selector transition's destination is neither a state nor a selector"},
        {"motion indexes not one per motion set", [](sm::StateMachineConstant& c) { c.m_MotionSetCount = 2; },
         "a state's motion indexes are not one per motion set"},
        {"motion index outside",
         [](sm::StateMachineConstant& c) { c.m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 1; },
         "a state's motion index is outside its motions"},
        {"motion index below -1",
         [](sm::StateMachineConstant& c) { c.m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = -2; },
         "a state's motion index is outside its motions"},
        {"missing state", [](sm::StateMachineConstant& c) { c.m_StateConstantArray[1].Set(nullptr); },
         "a state is missing"},
        {"missing condition",
         [](sm::StateMachineConstant& c)
         { c.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0].Set(nullptr); },
         "a condition is missing"},
        {"tree's clip past the set",
         [](sm::StateMachineConstant& c)
         { c.m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 5; },
         "x"},
    };
    for (const Case& k : cases)
    {
        // A new machine is made inside the loop because breakIt changes it for good, and one fault
        // must not hide the next.
        auto* tree = torvik::animation::CreateBlendTreeConstant(1, arena);
        TransitionSpec toOne;
        toOne.destination = 1;
        // One row removes this condition, so the transition needs at least one.
        toOne.conditions = {{1, kBoolID}};
        TransitionSpec toSelector;
        toSelector.destination = 30000;
        // State 0 has the transition and no tree, state 1 has the tree and no transitions; the
        // rows rely on this when they pick what to break.
        sm::StateConstant* states[] = {builder.State({toOne}, {nullptr}), builder.State({}, {tree})};
        sm::SelectorStateConstant* selectors[] = {builder.Selector(true, 1, {{0, {}}})};
        sm::TransitionConstant* any[] = {builder.Transition(toSelector)};
        sm::StateMachineConstant* c = sm::CreateStateMachineConstant(states, 2, 0, any, 1, selectors, 1, 1, arena);
        k.breakIt(*c);
        const char* fault = sm::FindStateMachineFault(*c, 2);
        // Three kinds of row: null expects no fault, "x" accepts any text because the wording
        // comes from the tree's check, and the rest must match word for word.
        if (k.fault == nullptr)
            EXPECT_EQ(fault, nullptr) << k.name << ": " << fault;
        else if (std::string(k.fault) == "x")
            EXPECT_NE(fault, nullptr) << k.name << " (the tree's own check)";
        else
            EXPECT_STREQ(fault, k.fault) << k.name;
        // The yes-or-no check has to agree with the one that names the fault.
        EXPECT_EQ(sm::ValidateStateMachineConstant(*c, 2), fault == nullptr);
    }
    // An empty machine passes with default 0 only.
    sm::StateMachineConstant* empty = sm::CreateStateMachineConstant(nullptr, 0, 0, nullptr, 0, nullptr, 0, 1, arena);
    EXPECT_EQ(sm::FindStateMachineFault(*empty, 0), nullptr);
    // Default 0 is let through although there is no state 0; any other index has nothing to point
    // at.
    empty->m_DefaultState = 1;
    EXPECT_STREQ(sm::FindStateMachineFault(*empty, 0), "the default state is not a state");
}
TEST(StateMachineConstantTest, OldPathIdNameIsReadAsTheCurrentOne)
{
    // This call has to come before the lookups, which read a global table that it fills with the
    // old names.
    sm::StateConstant::InitializeClass();
    const AllowNameConversions::OldNames* old =
        GetAllowNameConversions(GetGlobalAllowNameConversions(), "StateConstant", "m_PathID");
    ASSERT_NE(old, nullptr);
    // The table is asked by the current name and answers with the set of old ones, so m_ID is read
    // as m_PathID.
    EXPECT_EQ(old->count("m_ID"), 1u);
    // A field with no old name has no entry, and the lookup gives null instead of an empty set.
    EXPECT_EQ(GetAllowNameConversions(GetGlobalAllowNameConversions(), "StateConstant", "m_NameID"), nullptr);
}
} // namespace StateMachineTransitionTests
