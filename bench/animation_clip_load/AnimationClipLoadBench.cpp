// A 200-curve humanoid clip (200 Animator float curves and a muscle clip of 200 dense curves over
// 60 frames) and a 60-bone avatar constant read through the streamed reader into their own
// allocators, each against memcpy of the same stored bytes; FireAnimationEvents over 1,000
// events on an object whose script has no method of the events' name (every event is walked
// and looked up, none is called) against a plain scan of the event times.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>

namespace
{
using Bytes = dynamic_array<uint8_t>;

// Safe to call from every entry point, as the body runs once per process. The log handler is
// installed before the object model starts, so messages from the start-up already go through it.
void StartObjectModelOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// The caller owns the clip and releases it with delete_object_internal.
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
}

// Serialises one value under the root name "Base", the name the avatar read also passes.
// CompleteWriting has to come before the return, because the cached writer may still hold data
// that has not reached the array.
template<class T>
Bytes WriteValue(T& value)
{
    Bytes bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    writer.Transfer(value, "Base");
    cache.CompleteWriting();
    return bytes;
}

// Built on the first call and kept for the whole process, so both clip rows work on identical
// bytes and neither times the construction.
const Bytes& HumanoidClipBytes()
{
    static const Bytes bytes = []
    {
        StartObjectModelOnce();
        AnimationClip* clip = NewClip();
        constexpr uint32_t kCurves = 200, kFrames = 60;
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            AnimationClip::FloatCurve curve;
            curve.classID = 95;
            // The names repeat after 155 curves: curve 155 gets the name of curve 0, and curve 199
            // that of curve 44.
            curve.attribute = torvik::animation::GetMuscleClipChannelName(int32_t(c % 155));
            // Eight keys per curve at times 0 to 0.875; curve 10 runs from value 10 to 17.
            for (uint32_t k = 0; k < 8; ++k)
                curve.curve.AddKey(AnimationCurve::Keyframe(float(k) / 8.0f, float(c + k)));
            clip->GetFloatCurves().push_back(curve);
        }
        // The constant, the clip data and the samples all come from the clip's own allocator, so
        // nothing here frees them one by one.
        auto& allocator = clip->GetClipAllocator();
        auto* constant = torvik::animation::CreateDefaultClipMuscleConstant(allocator);
        auto* curves = new (allocator.Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip)))
            torvik::animation::Clip();
        // 200 curves x 60 frames make 12,000 floats, or 48,000 bytes.
        auto* samples = static_cast<float*>(allocator.Allocate(kCurves * kFrames * sizeof(float), 4));
        for (uint32_t i = 0; i < kCurves * kFrames; ++i)
            samples[i] = float(i % 97) * 0.01f;
        // The sample count given here must equal the number of floats allocated above. The array
        // member starts empty and is pointed at the samples on the next line.
        curves->m_DenseClip = {int32_t(kFrames), kCurves, 30.0f, 0.0f, kCurves * kFrames, {}};
        curves->m_DenseClip.m_SampleArray.Set(samples);
        constant->m_Clip.Set(curves);
        // An identity mapping: channel k refers to curve k.
        for (int32_t k = 0; k < torvik::animation::kClipMuscleChannelCount; ++k)
            constant->m_IndexArray[k] = k;
        constant->m_StopTime = 2;
        clip->SetMuscleClip(constant, 60000);
        Bytes written;
        MemoryCacheWriter cacher(written);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        // The clip is written through its virtual transfer, not through WriteValue. The read row
        // makes the same call on its reader, so both sides walk the fields in the same way.
        clip->VirtualRedirectTransfer(writer);
        cache.CompleteWriting();
        // The clip can go now, since the returned bytes are a separate copy of its data.
        delete_object_internal(clip);
        return written;
    }();
    return bytes;
}

void BM_ReadHumanoidClip(benchmark::State& state)
{
    // Fetched before the timed loop, so building the clip on first use is not measured.
    const Bytes& bytes = HumanoidClipBytes();
    // A load reads into a newly made clip; making it and deleting the one read before are not
    // the read, and the copy row pays for neither, so the clock stops for them.
    AnimationClip* clip = NewClip();
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
        clip->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(clip->GetRuntimeAsset());
        state.PauseTiming();
        delete_object_internal(clip);
        clip = NewClip();
        state.ResumeTiming();
    }
    // Each iteration leaves a fresh, unread clip behind, so one remains after the last: N
    // iterations make N + 1 clips.
    delete_object_internal(clip);
    // Counts the stored size per iteration, as the memcpy row does, so the two throughputs compare
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadHumanoidClip);

void BM_MemcpyHumanoidClipBytes(benchmark::State& state)
{
    const Bytes& bytes = HumanoidClipBytes();
    // Allocated once outside the loop, so the row times the copy alone.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop copies
        // that nobody reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyHumanoidClipBytes);

// A root value that lets the writer and the reader share one transfer path for the avatar. It owns
// neither pointer, so the constant and its allocator must outlive the transfer.
struct StoredAvatar
{
    static const char* GetTypeString() { return "StoredAvatar"; }
    torvik::animation::AvatarConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Has to precede the transfer of the constant, which can only reach the allocator through
        // the user data.
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_Avatar");
    }
};

const Bytes& AvatarBytes()
{
    static const Bytes bytes = []
    {
        std::vector<int32_t> parents;
        // Builds a binary tree in which a parent always comes before its children: bone 0 is the
        // root, bones 1 and 2 hang from 0, bones 3 and 4 from 1, and bone 59 from 29.
        for (int32_t i = 0; i < 60; ++i)
            parents.push_back(i == 0 ? -1 : (i - 1) / 2);
        torvik_testing::BuiltSkeleton tree(parents);
        auto* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(tree.skeleton, tree.blob);
        // The same pose serves for both pose arguments, and the null pointers leave out the human
        // part, so this is a plain skeleton avatar.
        auto* constant = torvik::animation::CreateAvatarConstant(tree.skeleton, pose, pose, nullptr, nullptr, -1,
                                                                 math::trsIdentity(), tree.blob);
        StoredAvatar stored{constant, &tree.blob};
        return WriteValue(stored);
    }();
    return bytes;
}

void BM_ReadAvatar60(benchmark::State& state)
{
    const Bytes& bytes = AvatarBytes();
    for (auto _ : state)
    {
        // A new allocator per iteration gives every read an empty target. Its construction and
        // destruction fall inside the timed loop, unlike the clip row, which stops the clock for
        // its set-up.
        torvik::memory::ChainedAllocator allocator(4096);
        auto* constant =
            new (allocator.Allocate(sizeof(torvik::animation::AvatarConstant), 16)) torvik::animation::AvatarConstant();
        StoredAvatar stored{constant, &allocator};
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
        reader.Transfer(stored, "Base");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(constant->m_AvatarSkeleton.Get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadAvatar60);

void BM_MemcpyAvatarBytes(benchmark::State& state)
{
    const Bytes& bytes = AvatarBytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyAvatarBytes);

// A script with methods of its own, none of them named as the events are.
struct EventWalker : OrvaneEngine::MonoBehaviour
{
    void Update() {}
};

// Builds a clip with 1,000 events and a game object carrying one scripted behaviour. Both event
// rows construct it before their loops, so its cost stays out of the timings.
struct EventScene
{
    EventScene()
    {
        // The engine assembly must be registered first, because the MonoBehaviour base class is
        // looked up in its image below.
        RegisterManagedEngineAssembly();
        mono_thread_attach(mono_domain_get());
        StartObjectModelOnce();
        // Another folder of the program may have installed the manager already.
        HeadlessUI::InstallScriptingManager();
        const char* kImage = "ClipEventsBench.dll";
        // The image outlives the scene, and the library may run a benchmark function several
        // times. The first scene registers the image and builds the class; later ones find the
        // image and only look the class up.
        MonoImage* image = mono_orvane_image_loaded(kImage);
        MonoClass* walker = nullptr;
        if (image == nullptr)
        {
            image = mono_orvane_register_image(kImage);
            MonoClass* monoBehaviour =
                mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
            walker = ManagedClassBuilder(image, "Bench", "EventWalker")
                         .Parent(monoBehaviour)
                         .CppType<EventWalker>()
                         .Method<&EventWalker::Update>("Update");
        }
        else
            walker = mono_class_from_name(image, "Bench", "EventWalker");
        clip = NewClip();
        AnimationClip::Events events(1000);
        for (size_t i = 0; i < events.size(); ++i)
        {
            // Times rise from 0 to 0.999, and the baseline scan relies on that order for its early
            // exit.
            events[i].time = float(i) * 0.001f;
            events[i].functionName = "OnStep";
        }
        clip->SetRuntimeEvents(events);
        Orvane::GameObject& go = CreateGameObject("walker", "Transform", nullptr);
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        // The script is assigned before AwakeFromLoad, so the behaviour already knows its class
        // when it wakes. The row checks afterwards that an instance really exists.
        behaviour->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(walker)));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Index 0 is the Transform made with the object; the behaviour added afterwards sits at
        // index 1.
        target = &go.GetComponentAtIndex(0);
    }
    // Nothing of the scene outlives the row: a later folder's fixture may stop the object model
    // and reset the scripting state, and a walker left behind would then hold a freed wrapper.
    ~EventScene()
    {
        DestroyObjectHighLevel(&target->GetGameObject(), true);
        delete_object_internal(clip);
    }
    // A copy would destroy the same object and clip a second time.
    EventScene(const EventScene&) = delete;
    EventScene& operator=(const EventScene&) = delete;
    AnimationClip* clip;
    // Belongs to the game object, which the destructor reaches through it; the clip above is owned
    // by the scene directly.
    Orvane::Component* target;
};

void BM_FireAnimationEvents1000(benchmark::State& state)
{
    EventScene scene;
    // The count is tested first, so index 1 is read only when it exists. Without a script instance
    // the row would report the time of a walk that never happened.
    if (scene.target->GetGameObject().GetComponentCount() != 2 ||
        static_cast<MonoBehaviour&>(scene.target->GetGameObject().GetComponentAtIndex(1)).GetInstance() == nullptr)
    {
        state.SkipWithError("the walker has no script instance, so the walk would not run");
        return;
    }
    for (auto _ : state)
        scene.clip->FireAnimationEvents(-0.5f, 1.5f, *scene.target, nullptr, nullptr, false);
}
BENCHMARK(BM_FireAnimationEvents1000);

// The baseline: the same window over the same times, counting what a walk would fire.
void BM_ScanEventTimes1000(benchmark::State& state)
{
    // Only the clip's events are used here; the same scene is built so that the list matches the
    // one in the firing row.
    EventScene scene;
    const AnimationClip::Events& events = scene.clip->GetEvents();
    for (auto _ : state)
    {
        int fired = 0;
        for (const AnimationEvent& e : events)
        {
            // Leaving early is valid only because the times are sorted. With the last event at
            // 0.999 the exit is not taken, so the scan visits all events.
            if (e.time > 1.5f)
                break;
            // The lower bound is exclusive and the upper one inclusive: an event at exactly -0.5
            // would not count, one at exactly 1.5 would. Here the count ends at 1,000.
            fired += e.time > -0.5f ? 1 : 0;
        }
        benchmark::DoNotOptimize(fired);
    }
}
BENCHMARK(BM_ScanEventTimes1000);
} // namespace
