// 5,000 float curves bound on 500 transforms (ten float fields each, found through the type tree)
// written by an animator's property writer (the change test, and one awake per changed
// component), against a raw loop storing the same values into the same fields and comparing
// them; a copy of the value array is the floor. And a
// binding on a warm cache (the class's fields already sorted) against std::lower_bound over the
// same sorted array. And the bindings of a controller's 50 clips of 2,000 bindings each against a
// plain union of the same bindings in the same hash map, sorted by the same order.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <benchmark/benchmark.h>
#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace
{
// Names the ten float fields that the fixtures bind on a transform. BindingsScene walks this list
// for every child and again for the root, so entry i means the same field in both.
// BM_LowerBoundSortedArray relies on that when it pairs a root binding with a curve of the first
// child, so the order may change but must stay common to both.
const char* const kTransformFields[10] = {
    "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w", "m_LocalPosition.x",
    "m_LocalPosition.y", "m_LocalPosition.z", "m_LocalScale.x",    "m_LocalScale.y",    "m_LocalScale.z"};

// Holds 500 children with their fields already bound. The vectors curves, fields and bindings are
// parallel: they grow together, and only for a field that binds as a float, so index i is the same
// curve in all three. With every field bound there are 500 x 10 = 5,000 entries.
struct BindingsScene
{
    Transform* root = nullptr;
    std::vector<OrvaneEngine::Animation::BoundCurve> curves;
    // Addresses inside the live transforms, taken from the bound curves. The raw loop writes
    // through them, so the transforms must stay where they are.
    std::vector<float*> fields;
    // One binding for each of the ten fields with an empty path, which stands for the root itself.
    // They are created but not bound here.
    std::vector<OrvaneEngine::Animation::GenericBinding> rootBindings;
    std::vector<OrvaneEngine::Animation::GenericBinding> bindings; // one per curve

    BindingsScene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // Has no once flag of its own: Scene() builds a single BindingsScene, and that is what
        // keeps this to one call. It must come before the first CreateGameObject.
        InitializeObjectModel(nullptr);
        root = &CreateGameObject("root", "Transform", nullptr).GetComponentTransform();
        OrvaneEngine::Animation::GenericAnimationBindingCache& cache =
            OrvaneEngine::Animation::GetGenericAnimationBindingCache();
        for (int c = 0; c < 500; ++c)
        {
            const std::string name = "c" + std::to_string(c);
            Orvane::GameObject& child = CreateGameObject(name, "Transform", nullptr);
            // Parented before any binding is resolved, since BindGeneric is given the root and has
            // to find the child from there by its path.
            child.GetComponentTransform().SetParent(root, Transform::kLocalPositionStays);
            for (const char* field : kTransformFields)
            {
                OrvaneEngine::Animation::GenericBinding binding;
                cache.CreateGenericBinding(name.c_str(), 4, nullptr, field, false, binding);
                OrvaneEngine::Animation::BoundCurve bound;
                // Any other result is skipped in all three vectors at once, which keeps their
                // indices in step.
                if (cache.BindGeneric(binding, *root, bound) == OrvaneEngine::Animation::kBindResultFloat)
                {
                    bindings.push_back(binding);
                    curves.push_back(bound);
                    fields.push_back(static_cast<float*>(bound.targetPtr));
                }
            }
        }
        for (const char* field : kTransformFields)
        {
            OrvaneEngine::Animation::GenericBinding binding;
            cache.CreateGenericBinding("", 4, nullptr, field, false, binding);
            rootBindings.push_back(binding);
        }
    }
};

BindingsScene& Scene()
{
    // Never deleted, so no destructor runs at exit. AnimatorBindings keeps a pointer into the
    // scene's bindings and is itself torn down at exit, when that pointer must still hold.
    static BindingsScene* scene = new BindingsScene();
    return *scene;
}

// Gives frames 0 and 1 values that differ by one in every slot: slot 100 holds 0.03 in the first
// and 1.03 in the second. Switching between the two therefore changes every curve, and no change
// test can skip a store.
std::vector<float> FrameValues(size_t count, int frame)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = float(i % 97) * 0.01f + float(frame & 1);
    return values;
}

// The scene's curves as an animator binds them: a set of float bindings in slot order.
struct AnimatorBindings
{
    // Declared first so that it is destroyed last. The other members are made from it, and the
    // destructor body hands it to every destroy call.
    torvik::memory::TorvikAllocator allocator{kMemAnimation};
    OrvaneEngine::Animation::AnimationSetBindings set = {};
    OrvaneEngine::Animation::AnimatorGenericBindingConstant* constant = nullptr;
    torvik::ValueArray* values[2] = {nullptr, nullptr};

    AnimatorBindings()
    {
        BindingsScene& scene = Scene();
        set.genericBindingsSize = uint32_t(scene.bindings.size());
        // Borrows the scene's array without copying it, so the bindings vector must not grow while
        // this set is in use.
        set.genericBindings = scene.bindings.data();
        set.animationSet = torvik::animation::CreateAnimationSet(0, 1, 0, allocator);
        // One float slot for each binding, so slot i belongs to curve i. It has to be in place
        // before the value arrays below, which are made from it.
        set.animationSet->m_ValuesConstant =
            torvik::CreateValueArrayConstant(torvik::kFloatType, set.genericBindingsSize, allocator);
        constant = OrvaneEngine::Animation::CreateAnimatorGenericBindings(set, *scene.root, nullptr, nullptr, false,
                                                                          allocator, scene.root->GetGameObject());
        // Both frames are filled here, ahead of timing, so the measured loop only chooses between
        // them.
        for (int frame = 0; frame < 2; ++frame)
        {
            values[frame] = torvik::CreateValueArray(set.animationSet->m_ValuesConstant, allocator);
            // The curve count equals genericBindingsSize because the two vectors grow together, so
            // the copy fills the array exactly.
            const std::vector<float> v = FrameValues(scene.curves.size(), frame);
            std::copy(v.begin(), v.end(), values[frame]->m_FloatValues.Get());
        }
    }
    // The blocks hold offsets, not pointers, so the leak checker sees nothing of them: freed at
    // exit, in the reverse order of their making.
    ~AnimatorBindings()
    {
        for (torvik::ValueArray* frameValues : values)
            torvik::DestroyValueArray(frameValues, allocator);
        OrvaneEngine::Animation::DestroyAnimatorGenericBindings(constant, allocator);
        torvik::animation::DestroyAnimationSet(set.animationSet, allocator);
    }
};

void BM_SetGenericFloatPropertyValues(benchmark::State& state)
{
    // Static, so that the bindings are built once even if the function is entered several times.
    static AnimatorBindings made;
    AnimatorBindings* bindings = &made;
    int frame = 0;
    for (auto _ : state)
    {
        // The index goes 0, 1, 0, 1, so each iteration writes values that differ from those the
        // one before it left in the fields.
        OrvaneEngine::Animation::SetGenericFloatPropertyValues(*bindings->constant, *bindings->values[frame++ & 1]);
        // Tells the compiler that memory may be read here, so the stores into the transforms count
        // as used.
        benchmark::ClobberMemory();
    }
    // Reports how many curves the built constant really holds, so a time is not mistaken for that
    // of 5,000 curves if fewer were bound.
    state.counters["curves"] = double(bindings->constant->genericBindingsSize);
}

void BM_RawStoreLoop(benchmark::State& state)
{
    BindingsScene& scene = Scene();
    const std::vector<float> values[2] = {FrameValues(scene.fields.size(), 0), FrameValues(scene.fields.size(), 1)};
    int frame = 0;
    for (auto _ : state)
    {
        const std::vector<float>& v = values[frame++ & 1];
        int changed = 0;
        for (size_t i = 0; i < scene.fields.size(); ++i)
        {
            // The old value is compared before it is overwritten, and the store is made whether or
            // not it differs. The count is handed to DoNotOptimize below, which keeps the
            // comparison from being dropped.
            changed += *scene.fields[i] != v[i] ? 1 : 0;
            *scene.fields[i] = v[i];
        }
        benchmark::DoNotOptimize(changed);
    }
}

void BM_ValueArrayCopyFloor(benchmark::State& state)
{
    BindingsScene& scene = Scene();
    const std::vector<float> values = FrameValues(scene.fields.size(), 0);
    std::vector<float> out(values.size());
    for (auto _ : state)
    {
        // With 5,000 curves this moves 20,000 bytes in one block, with no pointer to follow and no
        // comparison for each value.
        std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Building the scene has already bound these same fields on the children, so the class's entry in
// the cache exists before timing starts. An iteration is ten bindings, as it is ten searches in
// the row below.
void BM_BindGenericWarm(benchmark::State& state)
{
    BindingsScene& scene = Scene();
    OrvaneEngine::Animation::GenericAnimationBindingCache& cache =
        OrvaneEngine::Animation::GetGenericAnimationBindingCache();
    for (auto _ : state)
    {
        for (const OrvaneEngine::Animation::GenericBinding& binding : scene.rootBindings)
        {
            OrvaneEngine::Animation::BoundCurve bound;
            benchmark::DoNotOptimize(cache.BindGeneric(binding, *scene.root, bound));
            benchmark::DoNotOptimize(bound.targetPtr);
        }
    }
}

void BM_LowerBoundSortedArray(benchmark::State& state)
{
    BindingsScene& scene = Scene();
    // The same sorted field array the cache keeps for the class.
    std::vector<OrvaneEngine::Animation::CachedBinding> sorted;
    // Pairs root binding i with curve i, which works because the first ten curves are the first
    // child's, in the order of kTransformFields. The attribute comes from the field name alone, so
    // the root's and the child's agree.
    for (size_t i = 0; i < 10; ++i)
    {
        const uint32_t hash = scene.rootBindings[i].attribute;
        // The distance from the start of the object to the field, measured on the first child. It
        // is the same for every Transform, so it can be added to the root's address later.
        const uint32_t offset = uint32_t(reinterpret_cast<char*>(scene.curves[i].targetPtr) -
                                         reinterpret_cast<char*>(scene.curves[i].targetObject));
        sorted.push_back({hash, offset, 5, -1});
    }
    // Must order by the same key as the search below, because lower_bound needs a range sorted by
    // its own comparison.
    std::sort(sorted.begin(), sorted.end(),
              [](const OrvaneEngine::Animation::CachedBinding& a, const OrvaneEngine::Animation::CachedBinding& b)
              { return a.attributeHash < b.attributeHash; });
    char* base = reinterpret_cast<char*>(scene.root);
    for (auto _ : state)
    {
        for (const OrvaneEngine::Animation::GenericBinding& binding : scene.rootBindings)
        {
            const auto it = std::lower_bound(sorted.begin(), sorted.end(), binding.attribute,
                                             [](const OrvaneEngine::Animation::CachedBinding& b, uint32_t key)
                                             { return b.attributeHash < key; });
            // lower_bound gives the first entry not less than the key, which need not be a match:
            // among 10, 20 and 30, a search for 25 stops at 30. The end test comes first so that
            // the end iterator is never read, and a miss gives null.
            void* address = it != sorted.end() && it->attributeHash == binding.attribute ? base + it->offset : nullptr;
            benchmark::DoNotOptimize(address);
        }
    }
}

// 50 clips of 2,000 bindings each, drawn from 4,000 distinct ones (transform channels on 600
// paths and floats on components), so that the clips overlap as a controller's clips do.
struct SetBindingsClips
{
    std::vector<AnimationClip*> clips;

    SetBindingsClips()
    {
        // Called for its effect: it starts the object model, which Produce below needs.
        Scene();
        std::vector<OrvaneEngine::Animation::GenericBinding> pool;
        for (uint32_t i = 0; i < 4000; ++i)
        {
            OrvaneEngine::Animation::GenericBinding b;
            // The multiplier is odd, so the 600 products are distinct in 32 bits. Adding 1 keeps
            // the first path from being zero.
            b.path = 0x9E3779B9u * (i % 600 + 1);
            if (i < 1800)
            {
                b.classID = 4;
                // Goes up by one every 600 entries, so each path gets attributes 1, 2 and 3 once:
                // entry 1,250 has path number 51 and attribute 3.
                b.attribute = 1 + i / 600;
            }
            else
            {
                // Gives 95 to every third entry and 23 to 27 to the rest, so 1,801 gets 24. None
                // is 4, so these never equal a transform entry, and the odd multiplier below keeps
                // their attributes apart.
                b.classID = i % 3 == 0 ? 95 : 23 + int(i % 5);
                b.attribute = 0x85EBCA6Bu * i;
            }
            pool.push_back(b);
        }
        // A fixed seed, so that runs of the same build shuffle the pool the same way and time the
        // same clips.
        std::mt19937 random(50);
        for (int c = 0; c < 50; ++c)
        {
            auto* clip = static_cast<AnimationClip*>(
                Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
            clip->SetLegacy(false);
            // Shuffling a copy and keeping the first half gives 2,000 bindings with no repeat
            // inside a clip. Over 50 clips the union is in practice the whole pool of 4,000.
            std::vector<OrvaneEngine::Animation::GenericBinding> chosen = pool;
            std::shuffle(chosen.begin(), chosen.end(), random);
            chosen.resize(2000);
            uint32_t curves = 0;
            for (const OrvaneEngine::Animation::GenericBinding& b : chosen)
            {
                clip->GetBindingConstant().genericBindings.push_back(b);
                // A transform binding counts for as many curves as its type has, any other for
                // one, so the total can exceed the number of bindings. It becomes the dense clip's
                // curve count below.
                curves +=
                    b.classID == 4 ? uint32_t(OrvaneEngine::Animation::GetCurveCountForBindingType(b.attribute)) : 1u;
            }
            torvik::animation::ClipMuscleConstant* constant =
                torvik::animation::CreateDefaultClipMuscleConstant(clip->GetClipAllocator());
            void* memory =
                clip->GetClipAllocator().Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip));
            // Allocate returns raw memory, so the record is constructed in place. Only its curve
            // count is then set; it carries no samples, since just the bindings are being
            // measured.
            auto* record = new (memory) torvik::animation::Clip();
            record->m_DenseClip.m_CurveCount = curves;
            constant->m_Clip.Set(record);
            clip->SetMuscleClip(constant, 100);
            clips.push_back(clip);
        }
    }
};

SetBindingsClips& Clips()
{
    static SetBindingsClips* clips = new SetBindingsClips();
    return *clips;
}

void BM_CreateAnimationSetBindings(benchmark::State& state)
{
    SetBindingsClips& clips = Clips();
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    for (auto _ : state)
    {
        // The set is made and destroyed with the same allocator inside the loop, so both costs are
        // measured and memory does not pile up over the iterations.
        OrvaneEngine::Animation::AnimationSetBindings* set = OrvaneEngine::Animation::CreateAnimationSetBindings(
            clips.clips.data(), uint32_t(clips.clips.size()), allocator);
        benchmark::DoNotOptimize(set->transformBindingsSize);
        OrvaneEngine::Animation::DestroyAnimationSetBindings(set, allocator);
    }
}

void BM_PlainUnionAndSort(benchmark::State& state)
{
    SetBindingsClips& clips = Clips();
    for (auto _ : state)
    {
        google::dense_hash_map<OrvaneEngine::Animation::GenericBinding, OrvaneEngine::Animation::BoundIndex,
                               OrvaneEngine::Animation::GenericBindingHashFunctor,
                               OrvaneEngine::Animation::GenericBindingStrictEqual>
            map;
        // dense_hash_map needs its empty key before the first insertion, and that key can never be
        // inserted as a real one.
        map.set_empty_key(OrvaneEngine::Animation::GenericBindingEmptyKey());
        // Makes 50 x 2,000 = 100,000 accesses for at most 4,000 entries, so most of them find a
        // key that is already there.
        for (AnimationClip* clip : clips.clips)
            for (const OrvaneEngine::Animation::GenericBinding& b : clip->GetBindingConstant().genericBindings)
                map[b].constantState = 3;
        std::vector<OrvaneEngine::Animation::BindingAndIndex> sorted;
        sorted.reserve(map.size());
        // The reference matters: sorted keeps the address of each entry's value, and a copy would
        // leave it pointing at a dead local. The map must also stay unchanged from here on, since
        // an insertion could move its entries.
        for (auto& entry : map)
            sorted.push_back({entry.first, &entry.second});
        std::sort(sorted.begin(), sorted.end(), OrvaneEngine::Animation::BindingSort());
        benchmark::DoNotOptimize(sorted.data());
    }
}
} // namespace

BENCHMARK(BM_SetGenericFloatPropertyValues);
BENCHMARK(BM_RawStoreLoop);
BENCHMARK(BM_ValueArrayCopyFloor);
BENCHMARK(BM_BindGenericWarm);
BENCHMARK(BM_LowerBoundSortedArray);
BENCHMARK(BM_CreateAnimationSetBindings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUnionAndSort)->Unit(benchmark::kMicrosecond);
