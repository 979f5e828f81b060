// Override controllers arrive in bundles: any bytes are read as an override controller (streamed
// in either byte order), its references then pointed into a pool that holds nothing, a real
// controller with four clips, the two override controllers themselves (so self references and
// loops between them are loaded as they stand) and the clips. Every forwarding call afterwards
// must return: walks along the chain stop on a repeat and a change never goes round a loop.
// Input: one selector byte (bit 0 the target override, bit 1 the swapped read, bit 2 a change sent
// by the base controller, bit 3 a change sent by a clip), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OverrideControllerFuzz
{
using FuzzRequire::Require;

template<class T>
T* ProduceForOverrideFuzz()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemAnimation, kCreateObjectDefault));
}

struct OverridePool
{
    AnimatorController* base = nullptr;
    AnimatorOverrideController* overrides[2] = {};
    std::vector<AnimationClip*> clips;

    // Pool slots: 0 none, 1 the base, 2 and 3 the overrides, 4 to 7 clips.
    int Resolve(int stored) const
    {
        switch (uint32_t(stored) % 8)
        {
        case 0:
            return 0;
        case 1:
            return base->GetInstanceID();
        case 2:
        case 3:
            return overrides[uint32_t(stored) % 8 - 2]->GetInstanceID();
        default:
            return clips[uint32_t(stored) % 8 - 4]->GetInstanceID();
        }
    }
};

OverridePool& StartOverrideFuzzOnce()
{
    static OverridePool* pool = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        auto* made = new OverridePool();
        made->base = ProduceForOverrideFuzz<AnimatorController>();
        made->base->SetController(torvik_testing::SampleController(made->base->GetAllocator()), 0);
        for (const char* name : {"idle", "Run", "Run", "jump"})
        {
            AnimationClip* clip = ProduceForOverrideFuzz<AnimationClip>();
            clip->SetName(name);
            made->clips.push_back(clip);
            made->base->EditAnimationClips().push_back(PPtr<AnimationClip>(clip));
        }
        made->base->AwakeFromLoad(kDefaultAwakeFromLoad);
        for (AnimatorOverrideController*& over : made->overrides)
            over = ProduceForOverrideFuzz<AnimatorOverrideController>();
        return made;
    }();
    return *pool;
}

// The stored layout of an override controller, with its references as the pool resolves them.
struct PooledOverride
{
    static const char* GetTypeString() { return "AnimatorOverrideController"; }
    std::string name;
    PPtr<RuntimeAnimatorController> controller;
    std::vector<AnimationClipOverride> clips;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(clips, "m_Clips");
    }
};

void ExerciseOverride(AnimatorOverrideController& over)
{
    over.GetAsset();
    over.GetAnimationClips();
    over.GetOriginalClips();
    over.GetOverrideClips();
    over.StringFromID(1);
    over.GetBehaviours();
    over.GetStateMachineBehaviourVectorDescription();
    over.GetAnimationSetBindings();
    over.GetClip("Run", true);
    over.GetClip("jump", false);
    over.GetOriginalClip("idle");
    RuntimeAnimatorController* effective = AnimatorOverrideController::GetEffectiveController(&over);
    Require(effective == nullptr || dynamic_object_cast<AnimatorOverrideController>(effective) == nullptr);
}
} // namespace OverrideControllerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OverrideControllerFuzz;
    OverridePool& pool = StartOverrideFuzzOnce();
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    // Both overrides start from a sound chain: the second over the first over the base.
    for (AnimatorOverrideController* over : pool.overrides)
        over->SetAnimatorController(PPtr<RuntimeAnimatorController>());
    pool.overrides[0]->SetAnimatorController(PPtr<RuntimeAnimatorController>(pool.base));
    pool.overrides[1]->SetAnimatorController(PPtr<RuntimeAnimatorController>(pool.overrides[0]));

    auto* scratch = ProduceForOverrideFuzz<AnimatorOverrideController>();
    FuzzObjectReads::Read(*scratch, bytes, (data[0] & 2) != 0 ? 1 : 0, false);
    PooledOverride pooled;
    pooled.name = scratch->GetName();
    pooled.controller.SetInstanceID(pool.Resolve(scratch->GetAnimatorController().GetInstanceID()));
    for (const AnimationClipOverride& pair : *scratch->GetAnimationClipOverrideVector())
    {
        AnimationClipOverride mapped;
        mapped.m_OriginalClip.SetInstanceID(pool.Resolve(pair.m_OriginalClip.GetInstanceID()));
        mapped.m_OverrideClip.SetInstanceID(pool.Resolve(pair.m_OverrideClip.GetInstanceID()));
        pooled.clips.push_back(mapped);
    }
    delete_object_internal(scratch);

    dynamic_array<uint8_t> stored;
    {
        MemoryCacheWriter cacher(stored);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        writer.Transfer(pooled, "Base");
        cache.CompleteWriting();
    }
    AnimatorOverrideController& target = *pool.overrides[data[0] & 1];
    FuzzObjectReads::StreamedRead<false>(target, stored);
    target.AwakeFromLoad(kDidLoadFromDisk);
    for (AnimatorOverrideController* over : pool.overrides)
        ExerciseOverride(*over);
    if ((data[0] & 4) != 0)
        pool.base->NotifyObjectUsers(kDidModifyAnimatorController);
    if ((data[0] & 8) != 0)
        pool.clips[1]->NotifyObjectUsers(kDidModifyMotion);
    target.SetClip("Run", PPtr<AnimationClip>(pool.clips[3]), true);
    target.ManualDirty();
    FuzzObjectReads::WriteBack(target);
    return 0;
}
