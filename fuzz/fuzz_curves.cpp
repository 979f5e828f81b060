// Curves and gradients read from outside bytes (any keys: unsorted, equal times, NaN, counts
// past the slots) must evaluate and edit without reading or writing outside their storage.
// Input: one selector byte, then the streamed form of the value, then times to evaluate at.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/CurveTestTransfer.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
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
    for (; position + 4 <= size && times.size() < 64; position += 4)
    {
        float t;
        std::memcpy(&t, data + position, 4);
        times.push_back(t);
    }
    return times;
}

template<class T>
void Exercise(AnimationCurveTpl<T>& curve, const std::vector<float>& times)
{
    for (float t : times)
    {
        curve.EvaluateClamp(t);
        curve.FindIndex(t);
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
    for (const auto& key : curve.GetKeys())
        curve.EvaluateClamp(key.time);

    AnimationCurveTpl<T> clipped;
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
    if (edited.GetKeyCount() > 0)
        MoveCurveKey(edited, 0, KeyframeTpl<float>(times.back(), 1.0f));
    AddKeySmoothTangents(edited, times[times.size() - 2], 2.0f);

    AnimationCurveVec3 vec;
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    curve_test::StreamReader reader(data + 1, size - 1);
    switch (data[0] % 4)
    {
    case 0:
    {
        AnimationCurve curve;
        curve.Transfer(reader);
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
    default:
    {
        GradientNEW gradient;
        gradient.Transfer(reader);
        std::vector<float> times = TrailingTimes(data, size, 1 + reader.Position());
        OptimizedGradient optimized;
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
