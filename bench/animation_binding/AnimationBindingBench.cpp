// A 2,000-curve lookup rebuilt as the legacy component rebuilds it (the curve records keep their
// hashes; the lookup is made, every ID inserted, and, in the full row, every curve bound against
// the hierarchy), against std::unordered_map with the same keys, hash and equality; and
// UpdateAnimationState over 1,000 looping states of a clip with 4 events against a plain loop that
// advances and wraps the same times.
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Starts the object model a single time for this benchmark program's two fixtures. CurveSet and
// StateSet both call it first in their constructors, since either may be the first one built and
// both go on to create engine objects. The fixtures are then kept in function statics, so the
// timed loops touch only finished curves and states.
void StartBindingObjectModelOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// A rig of 500 transforms (five limbs of ten chains of ten bones under "root") with four curves
// each (position, rotation, scale and the active flag): 2,000 curves whose IDs hash almost all
// apart. The second set, 50 transforms with 40 short attribute names each ("m_Value3" ...), is
// the hash's worst case: the ELF hashes of such names differ in few bits, so 2,000 IDs share 342
// hashes.
struct CurveSet
{
    // Both string vectors are complete before the first CurveID is made from their c_str(), and
    // they live as long as ids. Growing either one later could move the strings.
    std::vector<std::string> paths;
    std::vector<std::string> attributes;
    std::vector<CurveID> ids;
    Transform* root = nullptr;

    // Either layout ends in 2,000 IDs: 50 paths with 40 attributes, or 500 paths with 4. The
    // classes vector runs parallel to attributes and is read with the same index.
    explicit CurveSet(bool shortNames)
    {
        StartBindingObjectModelOnce();
        root = &CreateGameObject("root", "Transform", nullptr).GetComponentTransform();
        std::vector<int> classes;
        if (shortNames)
        {
            for (int t = 0; t < 50; ++t)
                AddTransform(*root, "t" + std::to_string(t), "");
            attributes = {"m_LocalPosition", "m_LocalRotation", "m_LocalScale"};
            // Starting at 3 makes up for the three names already in the list, so the total is 40.
            for (int a = 3; a < 40; ++a)
                attributes.push_back("m_Value" + std::to_string(a));
            classes.assign(attributes.size(), 4);
        }
        else
        {
            for (int limb = 0; limb < 5; ++limb)
            {
                Transform& limbRoot = AddTransform(*root, "Limb" + std::to_string(limb), "");
                // Copied before pop_back, which destroys the string that paths.back() refers to.
                const std::string limbPath = paths.back();
                paths.pop_back(); // the limbs themselves carry no curves
                for (int chain = 0; chain < 10; ++chain)
                {
                    Transform* parent = &limbRoot;
                    // A copy, not a reference, because AddTransform appends to paths and may move
                    // its strings.
                    std::string path = limbPath;
                    for (int bone = 0; bone < 10; ++bone)
                    {
                        const std::string name =
                            "B" + std::to_string(limb) + "_" + std::to_string(chain) + "_" + std::to_string(bone);
                        // Each bone becomes the parent of the next, so a chain is ten levels deep.
                        // For limb 0, chain 2, the second bone has the path "Limb0/B0_2_0/B0_2_1".
                        parent = &AddTransform(*parent, name, path);
                        path = paths.back();
                    }
                }
            }
            attributes = {"m_LocalPosition", "m_LocalRotation", "m_LocalScale", "m_IsActive"};
            classes = {4, 4, 4, 1};
        }
        // Goes path by path, so IDs that share a path are neighbours in ids, and the lookups are
        // filled in that order.
        for (const std::string& path : paths)
            for (size_t a = 0; a < attributes.size(); ++a)
            {
                CurveID id(path.c_str(), classes[a], attributes[a].c_str(), nullptr, 0);
                // Done before the push so that the stored copy has its hash, and outside the timed
                // loops, which therefore do not pay for hashing the strings.
                id.CalculateHash(); // kept with the curve record
                ids.push_back(id);
            }
    }

private:
    // Creates the child and also appends its path, which the constructor reads back through
    // paths.back(). Paths are relative to the root, whose own name is left out: an empty
    // parentPath gives "Limb0", not "/Limb0".
    Transform& AddTransform(Transform& parent, const std::string& name, const std::string& parentPath)
    {
        Transform& child = CreateGameObject(name.c_str(), "Transform", nullptr).GetComponentTransform();
        child.SetParent(&parent, Transform::kLocalPositionStays);
        paths.push_back(parentPath.empty() ? name : parentPath + "/" + name);
        return child;
    }
};

// The first call builds both sets, whichever one is asked for. Callers fetch the set before their
// loop, so this cost is not timed.
CurveSet& Curves(int64_t set)
{
    static CurveSet rig(false);
    static CurveSet shortNames(true);
    return set == 0 ? rig : shortNames;
}

void BM_DenseLookupRebuild(benchmark::State& state)
{
    const CurveSet& set = Curves(state.range(0));
    for (auto _ : state)
    {
        // A new lookup in each iteration, so its setup, its growth and its destruction are all in
        // the measured time.
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (const CurveID& id : set.ids)
            AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
        benchmark::DoNotOptimize(lookup.size());
    }
    // Counts curves, not rebuilds, so the reported rate can be compared between rows.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(set.ids.size()));
}

// Passes CurveID's own == to the standard map, so that keys are compared by the same operator the
// class defines.
struct CurveIDEquals
{
    bool operator()(const CurveID& a, const CurveID& b) const { return a == b; }
};

void BM_UnorderedMapLookupRebuild(benchmark::State& state)
{
    const CurveSet& set = Curves(state.range(0));
    for (auto _ : state)
    {
        std::unordered_map<CurveID, unsigned, CurveIDHasher, CurveIDEquals> lookup;
        // Room for 1,024 entries, fewer than the 2,000 inserted, so the map still has to grow
        // while it is filled.
        lookup.reserve(1024);
        // The size is read before the insertion, so new IDs are numbered 0, 1, 2 and so on. A
        // repeated ID would keep its first number and use up none.
        for (const CurveID& id : set.ids)
            lookup.emplace(id, unsigned(lookup.size()));
        benchmark::DoNotOptimize(lookup.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(set.ids.size()));
}

void BM_DenseLookupRebuildAndBind(benchmark::State& state)
{
    CurveSet& set = Curves(state.range(0));
    // These outlive the iterations, so BindCurves is handed them again with whatever the previous
    // pass left in them. Only the lookup is new each time.
    BoundCurves bound;
    std::vector<Transform*> roots;
    int mask = 0;
    for (auto _ : state)
    {
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (const CurveID& id : set.ids)
            AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
        GetAnimationBinder().BindCurves(lookup, *set.root, bound, roots, mask);
        benchmark::DoNotOptimize(bound.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(set.ids.size()));
}

// ---- States ----

constexpr int kStates = 1000;
constexpr double kFrame = 1.0 / 60.0;

struct StateSet
{
    AnimationClip* clip = nullptr;
    Transform* target = nullptr;
    std::vector<std::unique_ptr<AnimationState>> states;

    StateSet()
    {
        StartBindingObjectModelOnce();
        clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        // Two keys, at 0 and 1 second, make a one-second curve. At normal speed a loop then lasts
        // 60 frames of kFrame, which is the period the plain loop wraps at.
        AnimationCurve line;
        line.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
        line.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
        clip->SetCurve("", 108, {}, "m_Intensity", &line, true, true);
        AnimationClip::Events events;
        // All four times lie strictly inside the second, so none falls on the loop's seam.
        for (float t : {0.1f, 0.35f, 0.6f, 0.85f})
        {
            AnimationEvent event;
            event.functionName = "Step";
            event.time = t;
            events.push_back(event);
        }
        clip->SetRuntimeEvents(events);
        target = &CreateGameObject("actor", "Transform", nullptr).GetComponentTransform();
        // The start times are spread evenly from 0 to 0.999, so the work is even from frame to
        // frame. At normal speed a step of 1/60 s takes about 17 of the 1,000 states over the
        // seam, and about 17 past each event.
        for (int i = 0; i < kStates; ++i)
        {
            states.push_back(std::make_unique<AnimationState>());
            states.back()->Init("s", clip, 0.0, kWrapModeLoop, false);
            states.back()->SetEnabled(true);
            states.back()->SetTime(float(i) / kStates);
        }
    }
};

void BM_UpdateLoopingStates(benchmark::State& state)
{
    // The states and the clock are both static because the function may be entered more than once.
    // The states remember the time they were last updated to, and a clock that restarted at zero
    // would run backwards for them.
    static StateSet set;
    static double global = 0.0;
    for (auto _ : state)
    {
        global += kFrame;
        for (const std::unique_ptr<AnimationState>& s : set.states)
            s->UpdateAnimationState(global, *set.target);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}

void BM_PlainAdvanceAndWrap(benchmark::State& state)
{
    struct Plain
    {
        double time;
        double last;
        float wrapped;
        float speed;
    };
    std::vector<Plain> plain(kStates);
    for (int i = 0; i < kStates; ++i)
        plain[size_t(i)] = {double(i) / kStates, 0.0, float(i) / kStates, 1.0f};
    // Starts at zero together with every last, so the first difference is one frame. Both are made
    // afresh on each entry, unlike the static pair above.
    double global = 0.0;
    for (auto _ : state)
    {
        global += kFrame;
        for (Plain& p : plain)
        {
            // Subtracts in double and narrows afterwards. Narrowing the clock first would lose
            // more of the small step the longer the run goes on.
            const float dt = float(global - p.last);
            p.last = global;
            p.time += p.speed * dt;
            const float t = float(p.time);
            // Keeps the fraction, so 1.25 becomes 0.25. The unwrapped time goes on growing in
            // p.time, and only the copy is wrapped.
            p.wrapped = t - std::floor(t);
        }
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStates);
}
} // namespace

// Argument 0: the rig; 1: the short names.
BENCHMARK(BM_DenseLookupRebuild)->Arg(0)->Arg(1);
BENCHMARK(BM_UnorderedMapLookupRebuild)->Arg(0)->Arg(1);
BENCHMARK(BM_DenseLookupRebuildAndBind)->Arg(0);
BENCHMARK(BM_UpdateLoopingStates);
BENCHMARK(BM_PlainAdvanceAndWrap);
