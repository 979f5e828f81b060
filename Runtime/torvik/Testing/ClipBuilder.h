#pragma once
// Test clips built in code: a streamed stream encoded from cubic segments (with its terminator
// frame), dense curves baked from a function, constant values, and the malformed variants a
// stored clip can arrive in. The clip record points into vectors the built clip owns.
#include "Runtime/torvik/animation/curvedata.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace torvik_testing
{
struct Segment
{
    uint32_t curve;
    float time;
    float coeff[4]; // of dt^3, dt^2, dt and 1
};

inline void PushFloat(std::vector<uint32_t>& words, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    words.push_back(w);
}

// Frames in ascending time, one per distinct segment time, then a frame later than any time
// the clip is sampled at.
inline std::vector<uint32_t> EncodeStream(std::vector<Segment> segments, bool terminator = true,
                                          float terminatorTime = FLT_MAX)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.time < b.time; });
    std::vector<uint32_t> words;
    for (size_t i = 0; i < segments.size();)
    {
        size_t j = i;
        while (j < segments.size() && segments[j].time == segments[i].time)
            ++j;
        PushFloat(words, segments[i].time);
        words.push_back(uint32_t(j - i));
        for (; i < j; ++i)
        {
            words.push_back(segments[i].curve);
            for (float c : segments[i].coeff)
                PushFloat(words, c);
        }
    }
    if (terminator)
    {
        PushFloat(words, terminatorTime);
        words.push_back(0);
    }
    return words;
}

// The value of a curve at t straight from its segments: the last one starting at or before t,
// 0 before the first.
inline float EvaluateSegments(const std::vector<Segment>& segments, uint32_t curve, float t)
{
    const Segment* current = nullptr;
    for (const Segment& s : segments)
        if (s.curve == curve && s.time <= t && (current == nullptr || s.time >= current->time))
            current = &s;
    if (current == nullptr)
        return 0.0f;
    const float dt = t - current->time;
    return ((current->coeff[0] * dt + current->coeff[1]) * dt + current->coeff[2]) * dt + current->coeff[3];
}

// Each curve keyed at 0 and then at random steps on a 1/30 s grid up to duration.
inline std::vector<Segment> RandomSegments(std::mt19937& rng, uint32_t curves, float duration)
{
    std::uniform_real_distribution<float> coefficient(-2.0f, 2.0f);
    std::uniform_int_distribution<int> step(1, 12);
    std::vector<Segment> segments;
    for (uint32_t c = 0; c < curves; ++c)
    {
        for (int frame = 0; frame / 30.0f < duration; frame += step(rng))
            segments.push_back(
                {c, frame / 30.0f, {coefficient(rng), coefficient(rng), coefficient(rng), coefficient(rng)}});
    }
    return segments;
}

struct BuiltClip
{
    BuiltClip() { std::memset(static_cast<void*>(&clip), 0, sizeof(clip)); }
    BuiltClip(const BuiltClip&) = delete;
    BuiltClip& operator=(const BuiltClip&) = delete;

    void SetStream(std::vector<uint32_t> words, uint32_t curveCount)
    {
        stream = std::move(words);
        clip.m_StreamedClip.curveCount = curveCount;
        clip.m_StreamedClip.dataSize = uint32_t(stream.size());
        clip.m_StreamedClip.data.Set(stream.empty() ? nullptr : stream.data());
    }
    // Frame f of curve c is value(c, f).
    void BakeDense(uint32_t curves, int32_t frames, float rate, float begin,
                   const std::function<float(uint32_t, int32_t)>& value)
    {
        samples.clear();
        for (int32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < curves; ++c)
                samples.push_back(value(c, f));
        torvik::animation::DenseClip& d = clip.m_DenseClip;
        d.m_FrameCount = frames;
        d.m_CurveCount = curves;
        d.m_SampleRate = rate;
        d.m_BeginTime = begin;
        d.m_SampleArraySize = uint32_t(samples.size());
        d.m_SampleArray.Set(samples.empty() ? nullptr : samples.data());
    }
    void SetConstants(std::vector<float> values)
    {
        constants = std::move(values);
        clip.m_ConstantClip.curveCount = uint32_t(constants.size());
        clip.m_ConstantClip.data.Set(constants.empty() ? nullptr : constants.data());
    }

    torvik::animation::Clip clip;
    std::vector<uint32_t> stream;
    std::vector<float> samples;
    std::vector<float> constants;
};

// The ways a stored clip can be broken.
enum class Malformation
{
    kCurveIndexPastCount, // the first key names curve S
    kKeyCountPastEnd,     // the first frame claims one key more than the stream holds
    kNoTerminator,        // the stream stops after its last keyed frame (still valid)
    kNoDenseFrames,       // F = 0 with dense curves
    kShortSampleArray,    // one sample fewer than F x D
};

inline void Malform(BuiltClip& built, Malformation m)
{
    switch (m)
    {
    case Malformation::kCurveIndexPastCount:
        built.stream[2] = built.clip.m_StreamedClip.curveCount;
        break;
    case Malformation::kKeyCountPastEnd:
        built.stream[1] = uint32_t((built.stream.size() - 2) / 5 + 1);
        break;
    case Malformation::kNoTerminator:
        built.stream.resize(built.stream.size() - 2);
        built.SetStream(std::move(built.stream), built.clip.m_StreamedClip.curveCount);
        break;
    case Malformation::kNoDenseFrames:
        built.clip.m_DenseClip.m_FrameCount = 0;
        break;
    case Malformation::kShortSampleArray:
        built.clip.m_DenseClip.m_SampleArraySize -= 1;
        break;
    }
}

// Frames of a stream from one byte offset up to another (the frames a seek read).
inline int FramesBetween(const std::vector<uint32_t>& stream, uint32_t fromByte, uint32_t toByte)
{
    int frames = 0;
    for (uint32_t word = fromByte / 4; word * 4 < toByte; word += 2 + 5 * stream[word + 1])
        ++frames;
    return frames;
}
} // namespace torvik_testing
