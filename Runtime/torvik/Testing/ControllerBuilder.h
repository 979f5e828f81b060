#pragma once
// Controllers built in code for tests, over the runtime's own Create functions: blend trees from
// node descriptions (the freeform pair data and neighbour lists computed the way the controller
// asset precomputes them, every other child a neighbour).
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/torvik/Testing/RecordingBehaviourPlayer.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace torvik_testing
{
struct BlendNodeSpec
{
    uint32_t type = torvik::animation::kBlend1d;
    uint32_t x = torvik::animation::kBlendTreeNoID;
    uint32_t y = torvik::animation::kBlendTreeNoID;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    std::vector<Vector2f> positions;
    std::vector<uint32_t> directIDs;
    bool normalized = false;
    uint32_t clip = torvik::animation::kBlendTreeNoID;
    float duration = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
};

inline BlendNodeSpec LeafSpec(uint32_t clip, float duration = 1.0f, float cycleOffset = 0.0f, bool mirror = false)
{
    BlendNodeSpec s;
    s.clip = clip;
    s.duration = duration;
    s.cycleOffset = cycleOffset;
    s.mirror = mirror;
    return s;
}

// The signed angle that turns a onto b.
inline float SignedAngle(Vector2f a, Vector2f b)
{
    const float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    if (la == 0.0f || lb == 0.0f)
        return 0.0f;
    float dot = (a.x * b.x + a.y * b.y) / (la * lb);
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    const float angle = std::acos(dot);
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

class BlendTreeBuilder
{
public:
    template<class T>
    static T* Array(const std::vector<T>& values, torvik::memory::Allocator& allocator)
    {
        if (values.empty())
            return nullptr;
        T* p = static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * values.size()), alignof(T)));
        for (size_t i = 0; i < values.size(); ++i)
            new (p + i) T(values[i]);
        return p;
    }
    template<class T>
    static T* Record(torvik::memory::Allocator& allocator)
    {
        return new (allocator.Allocate(sizeof(T), alignof(T))) T();
    }

    static torvik::animation::BlendTreeNodeConstant* Node(const BlendNodeSpec& s, torvik::memory::Allocator& allocator)
    {
        namespace a = torvik::animation;
        auto* node = Record<a::BlendTreeNodeConstant>(allocator);
        node->m_BlendType = s.type;
        node->m_BlendEventID = s.x;
        node->m_BlendEventYID = s.y;
        node->m_ChildCount = uint32_t(s.children.size());
        node->m_ChildIndices.Set(Array(s.children, allocator));
        node->m_ClipID = s.clip;
        node->m_Duration = s.duration;
        node->m_CycleOffset = s.cycleOffset;
        node->m_Mirror = s.mirror;
        if (!s.thresholds.empty())
        {
            auto* d = Record<a::Blend1dDataConstant>(allocator);
            d->m_ChildCount = uint32_t(s.thresholds.size());
            d->m_ChildThresholdArray.Set(Array(s.thresholds, allocator));
            node->m_Blend1dData.Set(d);
        }
        if (!s.positions.empty())
            node->m_Blend2dData.Set(Blend2d(s.positions, s.type == a::kBlend2dFreeformDirectional, allocator));
        if (!s.directIDs.empty())
        {
            auto* d = Record<a::BlendDirectDataConstant>(allocator);
            d->m_ChildBlendEventIDCount = uint32_t(s.directIDs.size());
            d->m_ChildBlendEventIDArray.Set(Array(s.directIDs, allocator));
            d->m_NormalizedBlendValues = s.normalized;
            node->m_BlendDirectData.Set(d);
        }
        return node;
    }

    static torvik::animation::Blend2dDataConstant* Blend2d(const std::vector<Vector2f>& c, bool directional,
                                                           torvik::memory::Allocator& allocator)
    {
        namespace a = torvik::animation;
        const size_t n = c.size();
        std::vector<float> magnitude(n);
        for (size_t i = 0; i < n; ++i)
            magnitude[i] = std::sqrt(c[i].x * c[i].x + c[i].y * c[i].y);
        std::vector<Vector2f> pairs(n * n);
        std::vector<float> scales(n * n, 0.0f);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
            {
                const size_t k = j * n + i;
                if (directional)
                {
                    const float sum = magnitude[i] + magnitude[j];
                    scales[k] = sum > 0.0f ? 2.0f / sum : 0.0f;
                    pairs[k] = Vector2f(SignedAngle(c[i], c[j]), (magnitude[j] - magnitude[i]) * scales[k]);
                }
                else
                {
                    pairs[k] = Vector2f(c[j].x - c[i].x, c[j].y - c[i].y);
                    const float d = pairs[k].x * pairs[k].x + pairs[k].y * pairs[k].y;
                    scales[k] = d > 0.0f ? 1.0f / d : 0.0f;
                }
            }
        auto* d = Record<a::Blend2dDataConstant>(allocator);
        d->m_ChildCount = uint32_t(n);
        d->m_ChildPositionArray.Set(Array(c, allocator));
        d->m_ChildMagnitudeCount = uint32_t(n);
        d->m_ChildMagnitudeArray.Set(Array(magnitude, allocator));
        d->m_ChildPairVectorCount = uint32_t(n * n);
        d->m_ChildPairVectorArray.Set(Array(pairs, allocator));
        d->m_ChildPairAvgMagInvCount = uint32_t(n * n);
        d->m_ChildPairAvgMagInvArray.Set(Array(scales, allocator));
        d->m_ChildNeighborListCount = uint32_t(n);
        std::vector<a::MotionNeighborList> lists(n);
        d->m_ChildNeighborListArray.Set(Array(lists, allocator));
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (size_t j = 0; j < n; ++j)
                if (j != i)
                    others.push_back(uint32_t(j));
            d->m_ChildNeighborListArray[i].m_Count = uint32_t(others.size());
            d->m_ChildNeighborListArray[i].m_NeighborArray.Set(Array(others, allocator));
        }
        return d;
    }

    static torvik::animation::BlendTreeConstant* Tree(const std::vector<BlendNodeSpec>& nodes,
                                                      torvik::memory::Allocator& allocator)
    {
        namespace a = torvik::animation;
        auto* tree = Record<a::BlendTreeConstant>(allocator);
        tree->m_NodeCount = uint32_t(nodes.size());
        std::vector<OffsetPtr<a::BlendTreeNodeConstant>> pointers(nodes.size());
        tree->m_NodeArray.Set(Array(pointers, allocator));
        for (size_t i = 0; i < nodes.size(); ++i)
            tree->m_NodeArray[i].Set(Node(nodes[i], allocator));
        return tree;
    }
};
} // namespace torvik_testing

namespace torvik_testing
{
// State machine records into a chained allocator (freed with it).
struct ConditionSpec
{
    uint32_t mode;
    uint32_t id;
    float threshold = 0.0f;
};

struct TransitionSpec
{
    uint32_t destination = 0;
    std::vector<ConditionSpec> conditions;
    bool hasExitTime = false;
    float exitTime = 0.0f;
    float duration = 0.0f;
    float offset = 0.0f;
    bool fixedDuration = false;
    bool canTransitionToSelf = false;
    uint32_t interruptionSource = 0;
    bool orderedInterruption = false;
    uint32_t fullPathID = 0; // what the animator reports for the transition; 0 for none
};

class StateMachineBuilder
{
public:
    explicit StateMachineBuilder(torvik::memory::Allocator& allocator) : m_Allocator(allocator) {}

    template<class T>
    OffsetPtr<T>* PointerArray(const std::vector<T*>& items)
    {
        if (items.empty())
            return nullptr;
        auto* p = static_cast<OffsetPtr<T>*>(
            m_Allocator.Allocate(uint32_t(sizeof(OffsetPtr<T>) * items.size()), alignof(OffsetPtr<T>)));
        for (size_t i = 0; i < items.size(); ++i)
        {
            new (p + i) OffsetPtr<T>();
            p[i].Set(items[i]);
        }
        return p;
    }

    void Conditions(const std::vector<ConditionSpec>& specs, uint32_t& count,
                    OffsetPtr<OffsetPtr<torvik::statemachine::ConditionConstant>>& array)
    {
        std::vector<torvik::statemachine::ConditionConstant*> items;
        for (const ConditionSpec& s : specs)
        {
            auto* c = BlendTreeBuilder::Record<torvik::statemachine::ConditionConstant>(m_Allocator);
            c->m_ConditionMode = s.mode;
            c->m_EventID = s.id;
            c->m_EventThreshold = s.threshold;
            items.push_back(c);
        }
        count = uint32_t(items.size());
        array.Set(PointerArray(items));
    }

    torvik::statemachine::TransitionConstant* Transition(const TransitionSpec& s)
    {
        auto* t = BlendTreeBuilder::Record<torvik::statemachine::TransitionConstant>(m_Allocator);
        Conditions(s.conditions, t->m_ConditionConstantCount, t->m_ConditionConstantArray);
        t->m_DestinationState = s.destination;
        t->m_TransitionDuration = s.duration;
        t->m_TransitionOffset = s.offset;
        t->m_ExitTime = s.exitTime;
        t->m_HasExitTime = s.hasExitTime;
        t->m_HasFixedDuration = s.fixedDuration;
        t->m_InterruptionSource = s.interruptionSource;
        t->m_OrderedInterruption = s.orderedInterruption;
        t->m_CanTransitionToSelf = s.canTransitionToSelf;
        t->m_FullPathID = s.fullPathID;
        return t;
    }

    torvik::statemachine::SelectorStateConstant*
    Selector(bool entry, uint32_t fullPathID, const std::vector<std::pair<uint32_t, std::vector<ConditionSpec>>>& ts)
    {
        namespace sm = torvik::statemachine;
        std::vector<sm::SelectorTransitionConstant*> items;
        for (const auto& [destination, conditions] : ts)
        {
            auto* t = BlendTreeBuilder::Record<sm::SelectorTransitionConstant>(m_Allocator);
            t->m_Destination = destination;
            Conditions(conditions, t->m_ConditionConstantCount, t->m_ConditionConstantArray);
            items.push_back(t);
        }
        auto* s = BlendTreeBuilder::Record<sm::SelectorStateConstant>(m_Allocator);
        s->m_TransitionConstantCount = uint32_t(items.size());
        s->m_TransitionConstantArray.Set(PointerArray(items));
        s->m_FullPathID = fullPathID;
        s->m_IsEntry = entry;
        return s;
    }

    // A state with the given outgoing transitions and one tree (or none) per motion set.
    torvik::statemachine::StateConstant* State(const std::vector<TransitionSpec>& transitions,
                                               std::vector<torvik::animation::BlendTreeConstant*> trees,
                                               uint32_t nameID = 0, uint32_t pathID = 0, uint32_t fullPathID = 0)
    {
        std::vector<torvik::statemachine::TransitionConstant*> ts;
        for (const TransitionSpec& s : transitions)
            ts.push_back(Transition(s));
        return torvik::statemachine::CreateStateConstant(ts.data(), uint32_t(ts.size()), 1.0f, 0, false, true, false, 0,
                                                         0.0f, 0, trees.data(), uint32_t(trees.size()), nameID, pathID,
                                                         fullPathID, 0, true, m_Allocator);
    }

private:
    torvik::memory::Allocator& m_Allocator;
};
} // namespace torvik_testing

namespace torvik_testing
{
struct ParameterSpec
{
    uint32_t id;
    uint32_t type;      // torvik::ValueType
    float value = 0.0f; // the default (bools and triggers: non-zero is true)
};

struct LayerSpec
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    float defaultWeight = 1.0f;
    bool syncedAffectsTiming = false;
};

// Controllers from machines, layers and parameters, all in one allocator (a chained one frees
// them together).
class ControllerBuilder
{
public:
    explicit ControllerBuilder(torvik::memory::Allocator& allocator) : m_Allocator(allocator) {}

    // Indexes per type in the order given.
    torvik::ValueArrayConstant* Layout(const std::vector<ParameterSpec>& parameters)
    {
        auto* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, uint32_t(parameters.size()), m_Allocator);
        uint32_t next[16] = {};
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const uint32_t type = parameters[i].type;
            const uint32_t slot = type == torvik::kTriggerType ? torvik::kBoolType : type;
            layout->m_ValueArray[i] = torvik::ValueConstant{parameters[i].id, 0, type, next[slot]++};
        }
        return layout;
    }

    torvik::ValueArray* Defaults(const torvik::ValueArrayConstant* layout, const std::vector<ParameterSpec>& parameters)
    {
        torvik::ValueArray* values = torvik::CreateValueArray(layout, m_Allocator);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const torvik::ValueConstant& v = layout->m_ValueArray[i];
            if (v.m_Type == torvik::kFloatType)
                values->m_FloatValues[v.m_Index] = parameters[i].value;
            else if (v.m_Type == torvik::kInt32Type)
                values->m_IntValues[v.m_Index] = int32_t(parameters[i].value);
            else if (v.m_Type == torvik::kBoolType || v.m_Type == torvik::kTriggerType)
                values->m_BoolValues[v.m_Index] = parameters[i].value != 0.0f;
        }
        return values;
    }

    torvik::animation::ControllerConstant* Controller(std::vector<torvik::statemachine::StateMachineConstant*> machines,
                                                      const std::vector<LayerSpec>& layers,
                                                      const std::vector<ParameterSpec>& parameters)
    {
        namespace a = torvik::animation;
        std::vector<a::LayerConstant*> made;
        for (const LayerSpec& l : layers)
        {
            a::LayerConstant* layer = a::CreateLayerConstant(l.stateMachine, l.motionSet, m_Allocator);
            layer->m_DefaultWeight = l.defaultWeight;
            layer->m_SyncedLayerAffectsTiming = l.syncedAffectsTiming;
            made.push_back(layer);
        }
        torvik::ValueArrayConstant* layout = Layout(parameters);
        return a::CreateControllerConstant(uint32_t(made.size()), made.data(), uint32_t(machines.size()),
                                           machines.data(), layout, Defaults(layout, parameters), 0, m_Allocator);
    }

private:
    torvik::memory::Allocator& m_Allocator;
};

// A controller playing in a test: its input, memory and workspace, one two-input layer mixer
// per motion set of every machine, and a recording behaviour player; playables and records come
// from one allocator.
class ControllerRig
{
public:
    ControllerRig(const torvik::animation::ControllerConstant& constant, const torvik::animation::AnimationSet* set,
                  torvik::memory::Allocator& allocator)
        : constant(constant), allocator(allocator)
    {
        namespace a = torvik::animation;
        input = a::CreateControllerInput(constant, allocator);
        memory = a::CreateControllerMemory(constant, allocator);
        workspace = a::CreateControllerWorkspace(constant, allocator);
        mixers.resize(constant.m_StateMachineCount);
        for (uint32_t k = 0; k < constant.m_StateMachineCount; ++k)
        {
            for (uint32_t i = 0; i < constant.m_StateMachineArray[k]->m_MotionSetCount; ++i)
            {
                mixers[k].push_back(AnimationPlayable::Create<AnimationMixerPlayable>(allocator, 2));
            }
            workspace->m_StateMachineOutput[k]->m_LayerMixers = mixers[k].data();
        }
        frame.m_DeltaTime = 0.0f;
        frame.m_AnimationSet = set;
        frame.m_ClipOverrides = nullptr;
        frame.m_ClipOverrideCount = 0;
        frame.m_BehaviourPlayer = &player;
        frame.m_PlayableAllocator = &allocator;
    }
    ControllerRig(const ControllerRig&) = delete;
    ControllerRig& operator=(const ControllerRig&) = delete;
    ~ControllerRig()
    {
        namespace a = torvik::animation;
        for (auto& list : mixers)
            for (AnimationMixerPlayable* mixer : list)
            {
                mixer->DeallocateResourcesRecursive();
                mixer->DestroyRecursive(allocator);
            }
        a::DestroyControllerWorkspace(workspace, allocator);
        a::DestroyControllerMemory(memory, allocator);
        a::DestroyControllerInput(input, allocator);
    }

    void Step(float deltaTime)
    {
        frame.m_DeltaTime = deltaTime;
        torvik::animation::EvaluateControllerStateMachines(constant, *input, *memory, *workspace, frame);
    }

    torvik::statemachine::StateMachineMemory& Machine(uint32_t k = 0) { return *memory->m_StateMachineMemory[k]; }
    torvik::statemachine::StateMachineOutput& Output(uint32_t k = 0) { return *workspace->m_StateMachineOutput[k]; }
    AnimationMixerPlayable* LayerMixer(uint32_t k = 0, uint32_t motionSet = 0) { return mixers[k][motionSet]; }
    // The node at a layer mixer's input (0 current, 1 next), or null.
    AnimationPlayable* Side(uint32_t port, uint32_t k = 0, uint32_t motionSet = 0)
    {
        return mixers[k][motionSet]->GetAnimationInput(int(port));
    }
    void SetFloat(uint32_t id, float value)
    {
        Value(id, [&](auto& values, uint32_t at) { values.m_FloatValues[at] = value; });
    }
    void SetBool(uint32_t id, bool value)
    {
        Value(id, [&](auto& values, uint32_t at) { values.m_BoolValues[at] = value; });
    }
    bool GetBool(uint32_t id)
    {
        bool b = false;
        Value(id, [&](auto& values, uint32_t at) { b = values.m_BoolValues[at]; });
        return b;
    }

    const torvik::animation::ControllerConstant& constant;
    torvik::memory::Allocator& allocator;
    torvik::animation::ControllerInput* input = nullptr;
    torvik::animation::ControllerMemory* memory = nullptr;
    torvik::animation::ControllerWorkspace* workspace = nullptr;
    std::vector<std::vector<AnimationMixerPlayable*>> mixers;
    torvik::animation::ControllerFrame frame{};
    RecordingBehaviourPlayer player;

private:
    template<class F>
    void Value(uint32_t id, F f)
    {
        const torvik::ValueArrayConstant* layout = constant.m_Values.Get();
        const int32_t at = torvik::FindValueIndex(layout, id);
        if (at >= 0)
            f(*memory->m_Values, layout->m_ValueArray[size_t(at)].m_Index);
    }
};
} // namespace torvik_testing

namespace torvik_testing
{
// Parameters of the sample controller.
constexpr uint32_t kSampleSpeedID = 41, kSampleJumpID = 42, kSampleMirrorID = 43, kSampleXID = 44, kSampleYID = 45;

// A controller that reaches most of the step: state 0 leaves on an exit time; state 1 is a 2D
// freeform tree of four clips and goes back on a float condition, interruptible from source
// and destination; state 2 is mirrored by a parameter; an any-state transition on a trigger
// goes through an entry selector to state 2 or 1; two layers, the second synchronised.
inline torvik::animation::ControllerConstant* SampleController(torvik::memory::Allocator& allocator)
{
    namespace sm = torvik::statemachine;
    StateMachineBuilder b(allocator);
    TransitionSpec exit;
    exit.destination = 1;
    exit.hasExitTime = true;
    exit.exitTime = 0.75f;
    exit.duration = 0.25f;
    TransitionSpec back;
    back.destination = 0;
    back.conditions = {{sm::kConditionModeGreater, kSampleSpeedID, 0.5f}};
    back.duration = 0.5f;
    back.fixedDuration = true;
    back.interruptionSource = 3;
    back.orderedInterruption = true;
    BlendNodeSpec root;
    root.type = torvik::animation::kBlend2dFreeformCartesian;
    root.x = kSampleXID;
    root.y = kSampleYID;
    root.children = {1, 2, 3, 4};
    root.positions = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0)};
    auto* single = BlendTreeBuilder::Tree({LeafSpec(0)}, allocator);
    auto* plane = BlendTreeBuilder::Tree(
        {root, LeafSpec(0), LeafSpec(1, 2.0f), LeafSpec(2, 1.0f, 0.25f, true), LeafSpec(3)}, allocator);
    std::vector<sm::StateConstant*> states = {b.State({exit}, {single, single}, 10, 110, 210),
                                              b.State({back}, {plane, nullptr}, 11, 111, 211),
                                              b.State({}, {single, plane}, 12, 112, 212)};
    states[2]->m_MirrorParamID = kSampleMirrorID;
    states[2]->m_SpeedParamID = kSampleSpeedID;
    TransitionSpec any;
    any.destination = sm::kSelectorStateEncoding;
    any.conditions = {{sm::kConditionModeIf, kSampleJumpID}};
    any.duration = 0.1f;
    auto* anyState = b.Transition(any);
    sm::SelectorStateConstant* selector =
        b.Selector(true, 300, {{2, {{sm::kConditionModeIf, kSampleMirrorID}}}, {1, {}}});
    auto* machine = sm::CreateStateMachineConstant(states.data(), 3, 0, &anyState, 1, &selector, 1, 2, allocator);
    return ControllerBuilder(allocator).Controller({machine}, {{0, 0, 1.0f}, {0, 1, 0.5f, true}},
                                                   {{kSampleSpeedID, torvik::kFloatType, 0.0f},
                                                    {kSampleJumpID, torvik::kTriggerType},
                                                    {kSampleMirrorID, torvik::kBoolType},
                                                    {kSampleXID, torvik::kFloatType, 0.5f},
                                                    {kSampleYID, torvik::kFloatType, 0.25f}});
}
} // namespace torvik_testing
