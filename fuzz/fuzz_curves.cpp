// Curves and gradients read from outside bytes (any keys: unsorted, equal times, NaN, counts
// past the slots) must evaluate and edit without reading or writing outside their storage.
// Input: one selector byte, then the streamed form of the value, then times to evaluate at.
// Particle curves and gradients (selectors 4 to 7) are read through the engine's streamed and
// checked reads, then evaluated, integrated and searched as the particle modules do.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/CurveTestTransfer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace CurvesFuzz
{
// Reads the input bytes from position onwards as raw floats, after eight fixed times that are
// there whatever the input holds. The result therefore has 8 to 64 entries, and callers index
// times[0], times.size() - 2 and times.back() without checking for an empty list. With no bytes
// left, the last two entries are NaN and infinity.
std::vector<float> TrailingTimes(const uint8_t* data, size_t size, size_t position)
{
    std::vector<float> times = {0.0f,
                                -1.0f,
                                0.5f,
                                1.0f,
                                1e6f,
                                -1e6f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
    // A tail of fewer than four bytes is ignored, and a position at or past size adds nothing.
    // With size 20 and position 10, floats are read at 10 and 14, and the last two bytes are
    // dropped.
    for (; position + 4 <= size && times.size() < 64; position += 4)
    {
        float t;
        // Copied because position can be any offset, so the bytes need not be aligned for a float.
        std::memcpy(&t, data + position, 4);
        times.push_back(t);
    }
    return times;
}

// Runs the operations that float, vector and quaternion curves share. Results are dropped: a run
// fails only if a call crashes or trips a checker. The editing steps work on copies, because
// ExerciseFloat goes on using the same curve afterwards.
template<class T>
void Exercise(AnimationCurveTpl<T>& curve, const std::vector<float>& times)
{
    for (float t : times)
    {
        curve.EvaluateClamp(t);
        curve.FindIndex(t);
        // Made anew for each time, so this search never starts from a segment remembered for the
        // previous one.
        typename AnimationCurveTpl<T>::Cache hint;
        curve.FindIndex(hint, t);
        if (curve.GetKeyCount() > 0)
            FindClipKey(curve, t);
        if constexpr (std::is_same_v<T, float>)
        {
            curve.Evaluate(t);
            float v;
            curve.EvaluateWithoutCache(t, v);
            curve.WrapTime(t);
        }
    }
    // Times exactly on a key land on segment borders, including zero-length segments where two
    // keys share a time.
    for (const auto& key : curve.GetKeys())
        curve.EvaluateClamp(key.time);

    AnimationCurveTpl<T> clipped;
    // The range comes from the input when it has eight or more trailing bytes, so it may be
    // reversed, empty or not finite. The second call clips to a plain range, into an output that
    // has already been used.
    ClipAnimationCurve(curve, clipped, times[times.size() - 2], times[times.size() - 1]);
    ClipAnimationCurve(curve, clipped, -1.0f, 2.0f);

    AnimationCurveTpl<T> looped = curve;
    for (int i = 0; i < looped.GetKeyCount(); ++i)
        RecalculateSplineSlopeLoop(looped, i, 0.0f);
    AddLoopingFrame(looped, times.back());
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        EnsureQuaternionContinuityAndRecalculateSlope(looped);
        EnsureQuaternionContinuityLoopFrame(looped);
    }
    looped.StripInvalidKeys();
    // Segments cached before the keys were edited may no longer match them, so the cache is
    // dropped before the curve is evaluated again.
    looped.InvalidateCache();
    for (float t : times)
        looped.EvaluateClamp(t);
}

void ExerciseFloat(AnimationCurve& curve, const std::vector<float>& times)
{
    Exercise(curve, times);
    AnimationCurve edited = curve;
    for (int i = 0; i < edited.GetKeyCount(); ++i)
        RecalculateSplineSlope(edited, i, 0.5f);
    // Key 0 must exist before it can be moved. Its new time may be NaN or infinite, or lie beyond
    // the later keys.
    if (edited.GetKeyCount() > 0)
        MoveCurveKey(edited, 0, KeyframeTpl<float>(times.back(), 1.0f));
    AddKeySmoothTangents(edited, times[times.size() - 2], 2.0f);

    AnimationCurveVec3 vec;
    // Each target starts empty, so its first CombineCurve call meets no keys and its second meets
    // whatever the first left. The edited curve comes second for the vector and first for the
    // quaternion.
    CombineCurve(curve, 0, vec, Vector3f(1, 2, 3));
    CombineCurve(edited, 2, vec, Vector3f(1, 2, 3));
    AnimationCurveQuat quat;
    CombineCurve(edited, 3, quat, Quaternionf(0, 0, 0, 1));
    CombineCurve(curve, 1, quat, Quaternionf(0, 0, 0, 1));
    for (float t : times)
    {
        vec.EvaluateClamp(t);
        quat.EvaluateClamp(t);
    }
}
// The bytes left after the value, as read by the engine's reader (0 when it read them all).
template<class T>
size_t StreamedRead(const dynamic_array<uint8_t>& bytes, T& value)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    return cache.End();
}

// Checked read against the type's own tree, as a file written by this engine stores it.
template<class T>
size_t SafeRead(const dynamic_array<uint8_t>& bytes, T& value)
{
    // Each T has its own tree, built on the first call and kept for all later inputs.
    static TypeTree* tree = []
    {
        auto* made = new TypeTree();
        T model;
        ProxyTransfer proxy(*made, 0, &model, int(sizeof(T)));
        proxy.Transfer(model, "Base");
        return made;
    }();
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree->Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.TransferWithTypeString(value, "Base", T::GetTypeString());
    return cache.End();
}

template<class T>
size_t ReadParticleValue(const uint8_t* data, size_t size, bool safe, T& value)
{
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const size_t end = safe ? SafeRead(bytes, value) : StreamedRead(bytes, value);
    // Turns the reader's end into an offset in data by adding one for the selector byte. The cap
    // keeps the result at or below size, even if the reader reports an end past the input. With
    // size 41, an end of 24 gives 25, which leaves 16 bytes, or four times.
    return 1 + std::min(end, bytes.size());
}

void CheckCurveResult(float v)
{
    // Evaluation may give any float for any keys, but must not touch memory it does not own;
    // reading the value keeps the computation from being dropped.
    volatile float sink = v;
    (void)sink;
}

void ExerciseMinMaxCurve(MinMaxCurve& curve, const std::vector<float>& times)
{
    // One cache serves all the times and modes, so what it remembers from one call meets times
    // that jump backwards or are NaN.
    MinMaxCurveEvalCache cache;
    for (size_t i = 0; i < times.size(); ++i)
    {
        const float t = times[i];
        // The next time in the list, wrapping to the first, doubles as the blend value, so it also
        // leaves the range 0 to 1: the first pass has t = 0 and r = -1.
        const float r = times[(i + 1) % times.size()];
        CheckCurveResult(Evaluate(curve, t, r));
        CheckCurveResult(EvaluateForMode<kEvalConstant>(curve, t, r, cache));
        CheckCurveResult(EvaluateForMode<kEvalSlow>(curve, t, r, cache));
        // The optimised modes read only the polynomial form, valid whatever the keys.
        CheckCurveResult(EvaluateForMode<kEvalOptimized>(curve, t, r, cache));
        CheckCurveResult(EvaluateForMode<kEvalOptimizedMinMax>(curve, t, r, cache));
    }
    const Vector2f range = curve.FindMinMax();
    CheckCurveResult(range.x + range.y);
    CheckCurveResult(curve.FindMinMaxIntegrated().x);
    CheckCurveResult(curve.FindMinMaxDoubleIntegrated().y);
    CurvesSupportProcedural(curve.GetEditorCurves(), curve.GetMinMaxState());

    // Integrate and DoubleIntegrate change the curves in place, so each needs its own copy, and
    // each copy must then be read with the matching evaluation.
    MinMaxOptimizedPolyCurves once = curve.GetPolyCurves();
    MinMaxOptimizedPolyCurves twice = once;
    once.Integrate();
    twice.DoubleIntegrate();
    MinMaxPolyCurves general;
    BuildCurves(general, curve.GetEditorCurves(), curve.GetScalar(), curve.GetMinMaxState());
    MinMaxPolyCurves generalTwice = general;
    general.Integrate();
    generalTwice.DoubleIntegrate();
    for (float t : times)
    {
        CheckCurveResult(once.max.EvaluateIntegrated(t) + twice.min.EvaluateDoubleIntegrated(t));
        CheckCurveResult(general.max.EvaluateIntegrated(t) + generalTwice.min.EvaluateDoubleIntegrated(t));
    }
    CheckCurveResult(general.FindMinMaxIntegrated().x + generalTwice.FindMinMaxDoubleIntegrated().y);
    CheckCurveResult(once.FindMinMaxIntegrated().y + twice.FindMinMaxDoubleIntegrated().x);

    MonoMinMaxCurve script;
    ReadMinMaxCurve(curve, script);
    // The script form only borrows these curves, here with minimum and maximum crossed, so curve
    // must outlive the write. The result goes to a separate object, so the source is not
    // overwritten while it is read.
    script.maxCurve = &curve.GetEditorCurves().min;
    script.minCurve = &curve.GetEditorCurves().max;
    MinMaxCurve written;
    WriteMinMaxCurve(script, written);
    CheckCurveResult(Evaluate(written, times[0], 0.5f));
}

void ExerciseMinMaxGradient(const MinMaxGradient& gradient, const std::vector<float>& times)
{
    OptimizedMinMaxGradient optimized;
    // Fills one half from the other gradient first, so the full initialisation below runs on a
    // target that is already in use.
    gradient.maxGradient.InitializeOptimized(optimized.min);
    gradient.InitializeOptimized(optimized);
    uint32_t sum = 0;
    for (size_t i = 0; i < times.size(); ++i)
    {
        // Steps the weight through the byte range, wrapping at 256: index 6 gives 222 and index 7
        // gives 3.
        const uint32_t w = uint32_t(i * 37) & 0xFF;
        sum += Evaluate(gradient, times[i], w).GetUInt32();
        sum += EvaluateRandomGradient(gradient, times[i], w).GetUInt32();
        sum += optimized.EvaluateRandom(times[i], w).GetUInt32();
    }
    MonoMinMaxGradient script;
    ReadMinMaxGradient(gradient, script);
    script.maxGradient = &gradient.minGradient;
    MinMaxGradient written;
    WriteMinMaxGradient(script, written);
    sum += Evaluate(written, times[0], 9).GetUInt32();
    volatile uint32_t sink = sum;
    (void)sink;
}
} // namespace CurvesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CurvesFuzz;
    // Without a selector byte, size - 1 below would wrap to a huge length.
    if (size < 1)
        return 0;
    curve_test::StreamReader reader(data + 1, size - 1);
    // The remainder accepts any selector byte: 13 gives 5, the checked read of a particle curve.
    // Cases 4 to 7 leave reader unused and read again from data + 1.
    switch (data[0] % 8)
    {
    case 0:
    {
        AnimationCurve curve;
        curve.Transfer(reader);
        // Position counts from data + 1, hence the added one. It is taken after Transfer, since
        // only then is the end of the value known.
        std::vector<float> times = TrailingTimes(data, size, 1 + reader.Position());
        ExerciseFloat(curve, times);
        break;
    }
    case 1:
    {
        AnimationCurveVec3 curve;
        curve.Transfer(reader);
        std::vector<float> times = TrailingTimes(data, size, 1 + reader.Position());
        Exercise(curve, times);
        break;
    }
    case 2:
    {
        AnimationCurveQuat curve;
        curve.Transfer(reader);
        std::vector<float> times = TrailingTimes(data, size, 1 + reader.Position());
        Exercise(curve, times);
        break;
    }
    case 4:
    case 5:
    {
        MinMaxCurve curve;
        const size_t end = ReadParticleValue(data, size, data[0] % 8 == 5, curve);
        ExerciseMinMaxCurve(curve, TrailingTimes(data, size, end));
        break;
    }
    case 6:
    case 7:
    {
        MinMaxGradient gradient;
        const size_t end = ReadParticleValue(data, size, data[0] % 8 == 7, gradient);
        ExerciseMinMaxGradient(gradient, TrailingTimes(data, size, end));
        break;
    }
    case 3:
    {
        GradientNEW gradient;
        gradient.Transfer(reader);
        std::vector<float> times = TrailingTimes(data, size, 1 + reader.Position());
        OptimizedGradient optimized;
        // The optimised form is built once from the gradient, then both are evaluated at the same
        // times, NaN and infinity included.
        gradient.InitializeOptimized(optimized);
        for (float t : times)
        {
            gradient.Evaluate(t);
            optimized.Evaluate(t);
        }
        break;
    }
    }
    return 0;
}
