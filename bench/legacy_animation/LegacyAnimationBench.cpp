// Animation::SampleInternal over 8 enabled states of 500 bound records each (200 positions, 200
// rotations and 100 active flags on 200 children), against a plain loop that evaluates the same
// curves with EvaluateClamp, sums them with the same weights, writes the same fields and sends the
// same transform change; and against a raw cubic Hermite evaluation of the same keys into an
// array, which is what the curves alone cost. Then one frame of 200 components (a state of two
// curves each) through AnimationManager::Update, per component.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Measures what blending weighted animation curves costs at three levels: the component's own
// sampling, a hand-written loop over the same curves and transforms, and bare polynomial
// evaluation into an array. These three rows share one scene and move its state times on before
// each evaluation, so the times run on from one row to the next. A fourth row has a scene and a
// time manager of its own and runs the animation manager over many small components. The blend
// rows count one curve record in one state as one item.
constexpr int kBlendStates = 8;
constexpr int kTargets = 200;
constexpr int kActiveFlags = 100;
constexpr int kKeys = 4;
constexpr float kFrame = 1.0f / 60.0f;

// Both scene constructors call this, and either may run first depending on which rows are
// selected. The flag keeps the object model from being initialised twice.
void StartLegacyAnimationObjectModelOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// The clip comes back without curves. Callers push curves into its lists and then call
// ClipWasModified, before adding the clip to a component.
AnimationClip& MakeLegacyClip(const std::string& name)
{
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetLegacy(true);
    clip->SetName(name.c_str());
    clip->SetWrapMode(kWrapModeLoop);
    return *clip;
}

// A wave through kKeys keys over one second, with slopes, so every segment is a real cubic.
float Wave(int seed, int key)
{
    // Depends only on its arguments, so every run gets the same curves. Results lie between -2 and
    // 2; Wave(0, 1) is sin(1.3) * 2, about 1.93.
    return std::sin(0.37f * float(seed) + 1.3f * float(key)) * 2.0f;
}

template<class T, class Make>
void FillCurve(AnimationCurveTpl<T>& curve, Make make)
{
    for (int k = 0; k < kKeys; ++k)
    {
        // With four keys the times are 0, 1/3, 2/3 and 1, which makes three segments that cover
        // the whole second.
        typename AnimationCurveTpl<T>::Keyframe key(float(k) / float(kKeys - 1), make(k));
        // The slope is half the wave's value seven keys further on, so it is unrelated to the
        // neighbouring keys. The in and out slopes must stay equal, because RawKeys stores just
        // one slope per key.
        key.inSlope = make(k + 7) * 0.5f;
        key.outSlope = key.inSlope;
        curve.AddKey(key);
    }
}

// One component of 8 states over 200 children: what both blend rows measure.
struct BlendScene
{
    Animation* animation = nullptr;
    Transform* root = nullptr;
    // Index t ties several lists together: child "t5" is targets[5], and its curves are at index 5
    // in the position and rotation lists of every clip, and in the float list while t is below
    // kActiveFlags. In the same way clips[s] belongs to states[s]. The baselines index by this and
    // never look at paths, so the order of building must hold.
    std::vector<Transform*> targets;
    std::vector<AnimationClip*> clips;
    std::vector<AnimationState*> states;

    BlendScene()
    {
        StartLegacyAnimationObjectModelOnce();
        root = &CreateGameObject("rig", "Transform", "Animation", nullptr).GetComponentTransform();
        for (int t = 0; t < kTargets; ++t)
        {
            Transform& child =
                CreateGameObject(("t" + std::to_string(t)).c_str(), "Transform", nullptr).GetComponentTransform();
            child.SetParent(root, Transform::kLocalPositionStays);
            targets.push_back(&child);
        }
        animation = root->GetGameObject().QueryComponent<Animation>();
        for (int s = 0; s < kBlendStates; ++s)
        {
            AnimationClip& clip = MakeLegacyClip("s" + std::to_string(s));
            for (int t = 0; t < kTargets; ++t)
            {
                const std::string path = "t" + std::to_string(t);
                // A child uses seeds up to seed + 6, so the states' ranges do not meet: state 0
                // stays below 1000, where state 1 begins. Within one state neighbours overlap, as
                // the y wave of child 0 is the x wave of child 1.
                const int seed = s * 1000 + t;
                AnimationClip::Vector3Curve position;
                position.path = path;
                FillCurve(position.curve,
                          [&](int k) { return Vector3f(Wave(seed, k), Wave(seed + 1, k), Wave(seed + 2, k)); });
                clip.GetPositionCurves().push_back(position);
                AnimationClip::QuaternionCurve rotation;
                rotation.path = path;
                FillCurve(rotation.curve,
                          [&](int k) {
                              // The fixed w of 4 keeps the length at 4 or more before normalising,
                              // so no key can come close to a zero quaternion.
                              return NormalizeSafe(
                                  Quaternionf(Wave(seed + 3, k), Wave(seed + 4, k), Wave(seed + 5, k), 4.0f));
                          });
                clip.GetRotationCurves().push_back(rotation);
                if (t < kActiveFlags)
                {
                    AnimationClip::FloatCurve active;
                    active.path = path;
                    active.classID = 1;
                    active.attribute = "m_IsActive";
                    // Above the threshold throughout: the flags are written every frame and stay on.
                    FillCurve(active.curve, [&](int k) { return 3.0f + Wave(seed + 6, k) * 0.5f; });
                    clip.GetFloatCurves().push_back(active);
                }
            }
            // The curves were pushed straight into the clip's lists, so the clip is told of the
            // change once all of them are in and before the component receives it.
            clip.ClipWasModified();
            clips.push_back(&clip);
            animation->AddClip(clip, clip.GetName());
            AnimationState* state = animation->GetState(clip.GetName());
            state->SetEnabled(true);
            state->SetWeight(1.0f);
            // The states start at 0, 0.1, up to 0.7, so in one frame they fall in different key
            // segments: state 1 in the first, state 4 in the second, state 7 in the third.
            state->SetTime(0.1f * float(s));
            states.push_back(state);
        }
        animation->Sample(); // binds once; the rows measure the steady frame
    }

    // The step is far below one second, so a single subtraction is enough to bring the time back
    // into range: 0.99 becomes about 1.0067 and then 0.0067. Times thus stay within the span of
    // the keys.
    void Advance()
    {
        for (AnimationState* state : states)
        {
            float time = state->GetTime() + kFrame;
            if (time >= 1.0f)
                time -= 1.0f;
            state->SetTime(time);
        }
    }
};

// The benchmark library may call a row several times while it settles the iteration count. The
// static keeps the scene from being rebuilt, and its construction falls outside the timed loops.
BlendScene& Scene()
{
    static BlendScene scene;
    return scene;
}

void BM_SampleInternal(benchmark::State& state)
{
    BlendScene& scene = Scene();
    for (auto _ : state)
    {
        scene.Advance();
        scene.animation->SampleInternal();
        benchmark::DoNotOptimize(scene.targets[0]->GetLocalPosition());
    }
    // One iteration counts 8 * (2 * 200 + 100) = 4000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlendStates * (2 * kTargets + kActiveFlags));
}

// The same blend written as plainly as it can be: each record's curves from every state, the same
// weights (one layer, normalised), the sign-aligned rotation sum, the same fields and one change
// message for the root.
void BM_PlainEvaluateClampLoop(benchmark::State& state)
{
    BlendScene& scene = Scene();
    // Weights do not change while the row runs, so they are normalised once, before timing. Eight
    // weights of 1 give 0.125 each.
    float weights[kBlendStates];
    float total = 0.0f;
    for (AnimationState* s : scene.states)
        total += s->GetWeight();
    for (int s = 0; s < kBlendStates; ++s)
        weights[s] = scene.states[s]->GetWeight() / total;
    float times[kBlendStates];
    for (auto _ : state)
    {
        scene.Advance();
        // Each state's time is read once per frame, after Advance, and reused for all its curves.
        for (int s = 0; s < kBlendStates; ++s)
            times[s] = scene.states[s]->GetWrappedTime();
        for (int t = 0; t < kTargets; ++t)
        {
            Transform& target = *scene.targets[t];
            Vector3f position(0, 0, 0);
            // The sum starts at zero, so the first state's dot product is 0 and its rotation keeps
            // its sign. Later ones are aligned to the sum so far.
            Quaternionf rotation(0, 0, 0, 0);
            float active = 0.0f;
            for (int s = 0; s < kBlendStates; ++s)
            {
                AnimationClip& clip = *scene.clips[s];
                position += clip.GetPositionCurves()[t].curve.EvaluateClamp(times[s]) * weights[s];
                Quaternionf q = clip.GetRotationCurves()[t].curve.EvaluateClamp(times[s]);
                // q and -q describe the same rotation, but added with opposite signs they would
                // cancel out. Flipping q when it points away from the sum prevents that.
                if (Dot(q, rotation) < 0.0f)
                    q = q * -1.0f;
                rotation = rotation + q * weights[s];
                if (t < kActiveFlags)
                    active += clip.GetFloatCurves()[t].curve.EvaluateClamp(times[s]) * weights[s];
            }
            // Position and rotation are written through references to the fields, and the loop
            // reports nothing per child. The single message for the root must therefore follow the
            // last write.
            target.GetLocalPositionField() = position;
            target.GetLocalRotationField() = NormalizeSafe(rotation);
            if (t < kActiveFlags)
                target.GetGameObject().SetSelfActive(active > 0.001f || active < -0.001f);
        }
        scene.root->SendTransformChanged(kPositionChanged | kRotationChanged);
        benchmark::DoNotOptimize(scene.targets[0]->GetLocalPosition());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlendStates * (2 * kTargets + kActiveFlags));
}

// The keys alone, evaluated as cubic Hermite segments (a search for the segment, then the
// polynomial) without the curves' segment caches, into a plain array.
struct RawKeys
{
    std::vector<float> times;  // kKeys per curve
    std::vector<float> values; // kKeys * channels per curve
    std::vector<float> slopes; // out slope of the left key = in slope of the right key here
};

// Reads each key's value and slope as consecutive floats, so T must consist of at least the given
// number of channels. Values are stored key by key, with all channels of a key together. Each
// curve must have exactly kKeys keys, because the reader steps by that number.
template<class T>
void AppendRaw(RawKeys& raw, AnimationCurveTpl<T>& curve, int channels)
{
    for (int k = 0; k < curve.GetKeyCount(); ++k)
    {
        const auto& key = curve.GetKey(k);
        raw.times.push_back(key.time);
        const float* value = reinterpret_cast<const float*>(&key.value);
        const float* slope = reinterpret_cast<const float*>(&key.outSlope);
        raw.values.insert(raw.values.end(), value, value + channels);
        raw.slopes.insert(raw.slopes.end(), slope, slope + channels);
    }
}

// t runs from 0 to 1 across the segment, while the slopes are per second, so dt scales them to the
// segment's length. Halfway between 0 and 1 with flat slopes the result is 0.5; a left slope of 3
// over a third of a second adds 0.125.
float Hermite(float t, float p0, float m0, float p1, float m1, float dt)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * dt * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * dt * m1;
}

// Only the arithmetic is timed here. Rotations are summed channel by channel, with no sign
// alignment and no normalising, and no transform is touched.
void BM_RawHermiteKeys(benchmark::State& state)
{
    BlendScene& scene = Scene();
    // Per state: positions (3 channels), rotations (4), flags (1), in record order.
    std::vector<RawKeys> raw(kBlendStates);
    for (int s = 0; s < kBlendStates; ++s)
        for (int t = 0; t < kTargets; ++t)
        {
            AppendRaw(raw[s], scene.clips[s]->GetPositionCurves()[t].curve, 3);
            AppendRaw(raw[s], scene.clips[s]->GetRotationCurves()[t].curve, 4);
            if (t < kActiveFlags)
                AppendRaw(raw[s], scene.clips[s]->GetFloatCurves()[t].curve, 1);
        }
    // Eight floats per child: position in 0 to 2, rotation in 3 to 6, the flag in 7. For children
    // without a flag, slot 7 stays zero.
    std::vector<float> out(size_t(kTargets) * 8, 0.0f);
    const float weight = 1.0f / kBlendStates;
    for (auto _ : state)
    {
        scene.Advance();
        // The states are added up with +=, so without this the previous frame's sums would carry
        // over.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int s = 0; s < kBlendStates; ++s)
        {
            const float time = scene.states[s]->GetWrappedTime();
            const RawKeys& keys = raw[s];
            // Two running offsets, since a curve takes kKeys entries in times but kKeys * channels
            // in values and slopes. They must follow the order in which AppendRaw was called; over
            // one state they reach 2000 and 6000.
            size_t curve = 0, value = 0;
            for (int t = 0; t < kTargets; ++t)
            {
                const int channelsOf[3] = {3, 4, t < kActiveFlags ? 1 : 0};
                int slot = 0;
                for (int channels : channelsOf)
                {
                    // No flag curve was appended for this child, so the offsets must not move
                    // either, or every later curve would be read from the wrong place.
                    if (channels == 0)
                        continue;
                    const float* kt = &keys.times[curve];
                    // Finds the first key after the time; the segment starts one key earlier. At
                    // 0.4 that is key 2, so k is 1 and u about 0.2. At exactly 1.0 the search
                    // gives 4, and the clamp brings k down to 2, so that key k + 1 still exists,
                    // with u at 1.
                    const int right = int(std::upper_bound(kt, kt + kKeys, time) - kt);
                    const int k = std::clamp(right - 1, 0, kKeys - 2);
                    const float dt = kt[k + 1] - kt[k];
                    const float u = std::clamp((time - kt[k]) / dt, 0.0f, 1.0f);
                    const float* v = &keys.values[value + size_t(k * channels)];
                    const float* m = &keys.slopes[value + size_t(k * channels)];
                    for (int c = 0; c < channels; ++c)
                        out[size_t(t) * 8 + size_t(slot + c)] +=
                            weight * Hermite(u, v[c], m[c], v[c + channels], m[c + channels], dt);
                    slot += channels;
                    curve += kKeys;
                    value += size_t(kKeys * channels);
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the array as read after each frame, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlendStates * (2 * kTargets + kActiveFlags));
}

// ---- The manager's frame ----

constexpr int kComponents = 200;

// Installs its own time manager in the global context before it creates or plays anything, and
// leaves it there for the rest of the process.
struct ManagerScene
{
    TimeManager* time = nullptr;

    ManagerScene()
    {
        StartLegacyAnimationObjectModelOnce();
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemDefault, kCreateObjectDefault));
        time->Reset();
        time->ResetTime(true);
        // The same rate of 60 frames a second that kFrame gives the blend rows.
        time->SetCaptureFramerate(60);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        AnimationClip& clip = MakeLegacyClip("bob");
        AnimationClip::Vector3Curve position;
        // A single clip serves all the components. The path is relative to each walker, and every
        // walker has its own child of this name, so the same two curves drive 200 different
        // transforms.
        position.path = "child";
        FillCurve(position.curve, [](int k) { return Vector3f(Wave(1, k), Wave(2, k), Wave(3, k)); });
        clip.GetPositionCurves().push_back(position);
        AnimationClip::QuaternionCurve rotation;
        rotation.path = "child";
        FillCurve(rotation.curve,
                  [](int k) { return NormalizeSafe(Quaternionf(Wave(4, k), Wave(5, k), Wave(6, k), 4.0f)); });
        clip.GetRotationCurves().push_back(rotation);
        clip.ClipWasModified();
        for (int i = 0; i < kComponents; ++i)
        {
            Transform& root =
                CreateGameObject(("walker" + std::to_string(i)).c_str(), "Transform", "Animation", nullptr)
                    .GetComponentTransform();
            Transform& child = CreateGameObject("child", "Transform", nullptr).GetComponentTransform();
            child.SetParent(&root, Transform::kLocalPositionStays);
            Animation& animation = *root.GetGameObject().QueryComponent<Animation>();
            animation.AddClip(clip, "bob");
            animation.Play("bob", 0);
        }
    }
};

void BM_AnimationManagerFrame(benchmark::State& state)
{
    // Built on the first call, before the timed loop, and kept for repeated calls of this row.
    static ManagerScene scene;
    for (auto _ : state)
    {
        // Time moves first, so that the manager's update works with the new frame's time and not
        // the previous one.
        scene.time->Update();
        GetAnimationManager().Update();
    }
    // Items are components here, not curve records, so the rate cannot be compared directly with
    // that of the blend rows.
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
} // namespace

BENCHMARK(BM_SampleInternal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEvaluateClampLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawHermiteKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationManagerFrame)->Unit(benchmark::kMicrosecond);
