/*
 * Cuts a time range out of a clip's keyframe curves and appends the results to another clip's
 * curve lists. One template, ClipRecords, does the work for rotation, vector and float records;
 * the overloads of ClipAnimations only select its record type, and ClipAnimation orders the two
 * bounds and runs them list by list. Records already in the destination stay, so a second run over
 * the same lists adds to them.
 */
#include "Runtime/Animation/AnimationClipUtility.h"

#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <type_traits>

namespace
{
// The branch is resolved at compile time, so the other record types need not have an attribute,
// class ID or script.
template<class Record>
void CopyIdentity(const Record& source, Record& destination)
{
    destination.path = source.path;
    destination.hash = source.hash;
    if constexpr (std::is_same_v<Record, AnimationClip::FloatCurve>)
    {
        destination.attribute = source.attribute;
        destination.classID = source.classID;
        destination.script = source.script;
    }
}

template<class Records>
void ClipRecords(const Records& source, float start, float end, float sampleRate, bool loop, Records& destination)
{
    using Record = typename Records::value_type;
    // Counted from the start of the cut, since the cut curve's times begin at 0: a range of 1 to 3
    // at 30 samples per second gives 2 + 1/30, about 2.033.
    const float loopTime = (end - start) + 1.0f / sampleRate;
    for (const Record& record : source)
    {
        Record cut;
        // A curve that cannot be cut leaves no record, so the destination may gain fewer records
        // than the source holds.
        if (!ClipAnimationCurve(record.curve, cut.curve, start, end))
            continue;
        CopyIdentity(record, cut);
        cut.curve.SetPostInfinity(1);
        cut.curve.SetPreInfinity(1);
        cut.curve.SetRotationOrder(record.curve.GetRotationOrder());
        if (loop)
        {
            AddLoopingFrame(cut.curve, loopTime);
            // Needs the looping key in place, so it follows AddLoopingFrame. A quaternion and its
            // negation are the same rotation, but interpolating between keys of opposite sign does
            // not take the short way.
            if constexpr (std::is_same_v<Record, AnimationClip::QuaternionCurve>)
                EnsureQuaternionContinuityLoopFrame(cut.curve);
        }
        destination.push_back(std::move(cut));
    }
}
} // namespace

void ClipAnimations(const AnimationClip::QuaternionCurves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::QuaternionCurves& destination)
{
    ClipRecords(source, start, end, sampleRate, loop, destination);
}

void ClipAnimations(const AnimationClip::Vector3Curves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::Vector3Curves& destination)
{
    ClipRecords(source, start, end, sampleRate, loop, destination);
}

void ClipAnimations(const AnimationClip::FloatCurves& source, float start, float end, float sampleRate, bool loop,
                    AnimationClip::FloatCurves& destination)
{
    ClipRecords(source, start, end, sampleRate, loop, destination);
}

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame)
{
    const float start = std::min(a, b);
    const float end = std::max(a, b);
    // The rate only places the looping frame; without one it does not affect the result.
    const float rate = source.GetSampleRate();
    ClipAnimations(source.GetRotationCurves(), start, end, rate, addLoopFrame, destination.GetRotationCurves());
    ClipAnimations(source.GetEulerCurves(), start, end, rate, addLoopFrame, destination.GetEulerCurves());
    ClipAnimations(source.GetPositionCurves(), start, end, rate, addLoopFrame, destination.GetPositionCurves());
    ClipAnimations(source.GetScaleCurves(), start, end, rate, addLoopFrame, destination.GetScaleCurves());
    ClipAnimations(source.GetFloatCurves(), start, end, rate, addLoopFrame, destination.GetFloatCurves());
}
