// Creating, finding and destroying game objects against a std::unordered_map lookup, and
// world-matrix queries over a transform hierarchy against recomputing the same matrices
// directly from the local values.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Rand.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kObjectCount = 100000;

struct ObjectModel
{
    ObjectModel() { InitializeObjectModel(); }
};

// The function-local static runs the initialisation once, however many benchmarks call this. It
// has to come before the first object is produced.
void EnsureObjectModel()
{
    static ObjectModel s_Model;
}

Object* ProduceGameObject()
{
    return Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);
}

void BM_CreateGameObjects(benchmark::State& state)
{
    EnsureObjectModel();
    // Sized before timing, so the loop only overwrites slots and never grows the vector.
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
            objects[size_t(i)] = ProduceGameObject();
        // Destruction is left out of the time but still happens on every iteration, so each one
        // starts with the same number of live objects instead of 100,000 more.
        state.PauseTiming();
        for (Object* o : objects)
            DestroySingleObject(o);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_CreateGameObjects)->Unit(benchmark::kMillisecond);

void BM_DestroyGameObjects(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        // The mirror of the creation benchmark: producing the objects is untimed and only their
        // destruction counts.
        state.PauseTiming();
        for (int i = 0; i < kObjectCount; ++i)
            objects[size_t(i)] = ProduceGameObject();
        state.ResumeTiming();
        for (Object* o : objects)
            DestroySingleObject(o);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_DestroyGameObjects)->Unit(benchmark::kMillisecond);

// The same shuffled sequence of IDs for the table and the baseline.
std::vector<int> ShuffledIDs(const std::vector<Object*>& objects)
{
    std::vector<int> ids;
    for (Object* o : objects)
        ids.push_back(o->GetInstanceID());
    // The fixed seed repeats the same permutation for the same number of objects. Shuffling keeps
    // the lookups from following creation order, which would favour tables that place neighbouring
    // IDs together.
    std::mt19937 random(12345);
    std::shuffle(ids.begin(), ids.end(), random);
    return ids;
}

void BM_FindByInstanceID(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<Object*> objects;
    for (int i = 0; i < kObjectCount; ++i)
        objects.push_back(ProduceGameObject());
    // Every ID belongs to an object that stays alive through the loop, so only successful lookups
    // are measured.
    const std::vector<int> ids = ShuffledIDs(objects);
    for (auto _ : state)
    {
        for (int id : ids)
            benchmark::DoNotOptimize(Object::IDToPointer(id));
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    // The objects go only after the timed loop. Leaving them would also fill the table for the
    // benchmarks that run later, above all the search that expects just a few objects.
    for (Object* o : objects)
        DestroySingleObject(o);
}
BENCHMARK(BM_FindByInstanceID)->Unit(benchmark::kMillisecond);

// A class search over the table as a tool or a scene at start has it: sized for half a million
// objects, holding a few. The walk should cost the few, not the half million slots.
void BM_FindObjectsOfTypeInAFewObjects(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<Object*> objects;
    // The 16 are only the objects added here. The hierarchy's game objects further down are not
    // destroyed once built, so this benchmark is registered ahead of those that build it.
    for (int i = 0; i < 16; ++i)
        objects.push_back(ProduceGameObject());
    dynamic_array<Object*> found(kMemTempAlloc);
    for (auto _ : state)
    {
        // Each search starts with no results left from the pass before.
        found.clear();
        Object::FindObjectsOfType(kClassGameObject, found, false);
        benchmark::DoNotOptimize(found.data());
    }
    // An item here is one whole search, not one object found.
    state.SetItemsProcessed(state.iterations());
    for (Object* o : objects)
        DestroySingleObject(o);
}
BENCHMARK(BM_FindObjectsOfTypeInAFewObjects)->Unit(benchmark::kMicrosecond);

void BM_FindBaselineUnorderedMap(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<Object*> objects;
    std::unordered_map<int, Object*> map;
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects.push_back(ProduceGameObject());
        // The map mirrors the object table, with the same IDs leading to the same pointers, so the
        // two find benchmarks differ only in the container they ask.
        map[objects.back()->GetInstanceID()] = objects.back();
    }
    const std::vector<int> ids = ShuffledIDs(objects);
    for (auto _ : state)
    {
        for (int id : ids)
        {
            auto it = map.find(id);
            // The end test is part of the cost of a safe map lookup, though it never gives null
            // here, since every ID was inserted above.
            benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    for (Object* o : objects)
        DestroySingleObject(o);
}
BENCHMARK(BM_FindBaselineUnorderedMap)->Unit(benchmark::kMillisecond);

// ---- Hierarchy: 1,000 chains of 10 levels, 10,000 transforms ----

constexpr int kChains = 1000;
constexpr int kDepth = 10;
// Drawn with replacement from 10,000 transforms, so a frame touches at most 100 different ones,
// about one in a hundred.
constexpr int kChangesPerFrame = 100;

// The vectors run in parallel: one index names a transform, its parent and its local values. The
// benchmarks share one instance and keep moving its positions. After a values-only change the
// stored position is ahead of the transform, until a later change to the same index passes the
// accumulated value on.
struct Hierarchy
{
    std::vector<Transform*> transforms; // chain by chain, root first
    std::vector<int> parent;            // index of the parent, -1 for roots
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> scales;

    Hierarchy()
    {
        EnsureObjectModel();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int c = 0; c < kChains; ++c)
        {
            for (int d = 0; d < kDepth; ++d)
            {
                Orvane::GameObject& go = CreateGameObject("node", "Transform", nullptr);
                Transform& t = go.GetComponentTransform();
                // Taken before the push at the end of the loop body, so it is the slot this
                // transform will get. For the second chain the root has index 10 and parent -1,
                // and its child has index 11 and parent 10.
                const int index = int(transforms.size());
                parent.push_back(d == 0 ? -1 : index - 1);
                // The last stored transform is still the parent, because this one is not pushed
                // yet. For a root it would be the previous chain's leaf, hence the depth test.
                if (d > 0)
                    t.SetParent(transforms.back(), Transform::kLocalPositionStays);
                positions.push_back(Vector3f{value(random), value(random), value(random)});
                // With w at 1 before normalising, the length is at least 1, so a zero quaternion
                // cannot arise.
                rotations.push_back(NormalizeSafe(Quaternionf{value(random), value(random), value(random), 1.0f}));
                // Only x varies, from 0.9 to 1.1 per level, so even ten levels multiplied together
                // stay well away from zero.
                scales.push_back(Vector3f(1.0f + 0.1f * value(random), 1.0f, 1.0f));
                t.SetLocalTRS(positions.back(), rotations.back(), scales.back());
                transforms.push_back(&t);
            }
        }
    }
};

Hierarchy& GetHierarchy()
{
    static Hierarchy s_Hierarchy;
    return s_Hierarchy;
}

// One frame's random local changes; the transforms are told unless only the values move.
void ApplyRandomChanges(Hierarchy& h, std::mt19937& random, bool toTransforms)
{
    // Both bounds are inclusive, so the last index is the size minus one.
    std::uniform_int_distribution<int> pick(0, int(h.transforms.size()) - 1);
    for (int i = 0; i < kChangesPerFrame; ++i)
    {
        const size_t index = size_t(pick(random));
        // The step adds to the stored value, so positions drift over the run and a picked
        // transform gets a new value, not one it already holds.
        h.positions[index].x += 0.001f;
        if (toTransforms)
            h.transforms[index]->SetLocalPosition(h.positions[index]);
    }
}

void BM_WorldMatricesAfterRandomChanges(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    // The three hierarchy benchmarks start from the same seed and so pick the same sequence of
    // transforms.
    std::mt19937 random(99);
    float sum = 0.0f;
    for (auto _ : state)
    {
        ApplyRandomChanges(h, random, true);
        Matrix4x4f m;
        for (Transform* t : h.transforms)
        {
            t->CalculateTransformMatrix(m);
            // One element of each matrix goes into the sum, which is handed to DoNotOptimize after
            // the loop, so the results count as used.
            sum += m.m_Data[12];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(h.transforms.size()));
}
BENCHMARK(BM_WorldMatricesAfterRandomChanges)->Unit(benchmark::kMicrosecond);

void BM_WorldMatricesBaselineRecomputed(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    std::mt19937 random(99);
    // Allocated once; each pass overwrites every entry.
    std::vector<Matrix4x4f> world(h.transforms.size());
    float sum = 0.0f;
    for (auto _ : state)
    {
        ApplyRandomChanges(h, random, false);
        // Every matrix again, parents before children (the storage order), with the Math
        // types and nothing else.
        Matrix4x4f local;
        // A parent's index is always lower than its child's, so world[parent] already holds this
        // pass's matrix. Another storage order would multiply by a stale one.
        for (size_t i = 0; i < h.transforms.size(); ++i)
        {
            local.SetTRS(h.positions[i], h.rotations[i], h.scales[i]);
            // A root has no parent, so its local matrix is its world matrix; index -1 must not
            // reach the multiplication.
            if (h.parent[i] < 0)
                world[i] = local;
            else
                MultiplyMatrices4x4(&world[size_t(h.parent[i])], &local, &world[i]);
            sum += world[i].m_Data[12];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(h.transforms.size()));
}
BENCHMARK(BM_WorldMatricesBaselineRecomputed)->Unit(benchmark::kMicrosecond);

// Makes the same changes as the matrix benchmark but asks each transform only for its position.
void BM_WorldPositionsByWalkingAfterRandomChanges(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    std::mt19937 random(99);
    float sum = 0.0f;
    for (auto _ : state)
    {
        ApplyRandomChanges(h, random, true);
        for (Transform* t : h.transforms)
            sum += t->GetPosition().x;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(h.transforms.size()));
}
BENCHMARK(BM_WorldPositionsByWalkingAfterRandomChanges)->Unit(benchmark::kMicrosecond);
} // namespace
