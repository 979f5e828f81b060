#pragma once
// Test muscle clips built in code: channels named as stored clips name them ("RootT.x"), each a
// function of clip time placed in the streamed, dense or constant part of the curves; the start
// and stop values come from the first and last samples and the loop's pose difference from the
// poses there. MusclePlayer plays a clip the way the animation clip playable does;
// GenericClipBuilder binds generic values to a clip's curves.
#include "Runtime/torvik/Testing/ClipBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvik_testing
{
enum class CurvePart
{
    kStreamed,
    kDense,
    kConstant,
};

struct MuscleClipOptions
{
    bool loop = true;
    bool loopBlend = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = false;
    bool keepOriginalPositionXZ = false;
    // Also store a reference pose: every curve's value at this clip time.
    bool referencePose = false;
    float referenceTime = 0.0f;
};

class MuscleClipBuilder
{
public:
    using Function = std::function<float(float)>; // of clip seconds

    // Curves are sampled every 1/rate seconds from start to stop ((stop - start) x rate whole).
    explicit MuscleClipBuilder(float startTime = 0.0f, float stopTime = 1.0f, float rate = 30.0f)
        : m_Start(startTime), m_Stop(stopTime), m_Rate(rate), constant(new torvik::animation::ClipMuscleConstant())
    {
    }
    MuscleClipBuilder(const MuscleClipBuilder&) = delete;

    // A humanoid channel by name; returns the curve's key for CurveIndex.
    int32_t Channel(const std::string& name, Function f, CurvePart part = CurvePart::kDense)
    {
        const int32_t channel = torvik::animation::FindMuscleIndex(torvik::crc32(name.c_str()));
        const int32_t key = Curve(std::move(f), part);
        m_Curves[size_t(key)].channel = channel;
        return key;
    }
    // A curve no channel reads (a generic value's).
    int32_t Curve(Function f, CurvePart part = CurvePart::kDense)
    {
        m_Curves.push_back({std::move(f), part, -1, -1});
        return int32_t(m_Curves.size() - 1);
    }
    // The clip's curve number of a key (after Build).
    int32_t CurveIndex(int32_t key) const { return m_Curves[size_t(key)].index; }
    float Value(int32_t key, float time) const { return m_Curves[size_t(key)].f(time); }
    int32_t CurveCount() const { return int32_t(m_Curves.size()); }

    void Build(const MuscleClipOptions& options = MuscleClipOptions())
    {
        namespace a = torvik::animation;
        // Curve numbers: streamed, then dense, then constant.
        int32_t next = 0;
        for (CurvePart part : {CurvePart::kStreamed, CurvePart::kDense, CurvePart::kConstant})
            for (CurveDef& c : m_Curves)
                if (c.part == part)
                    c.index = next++;
        const int32_t frames = int32_t(std::lround((m_Stop - m_Start) * m_Rate)) + 1;
        const auto frameTime = [this](int32_t f) { return m_Start + float(f) / m_Rate; };

        std::vector<Segment> segments;
        std::vector<const CurveDef*> dense;
        std::vector<float> constants;
        uint32_t streamed = 0;
        for (const CurveDef& c : m_Curves)
        {
            if (c.part == CurvePart::kStreamed)
            {
                ++streamed;
                for (int32_t f = 0; f < frames; ++f)
                {
                    const float v = c.f(frameTime(f));
                    const float slope = f + 1 < frames ? (c.f(frameTime(f + 1)) - v) * m_Rate : 0.0f;
                    segments.push_back({uint32_t(c.index), frameTime(f), {0.0f, 0.0f, slope, v}});
                }
            }
        }
        for (const CurveDef& c : m_Curves)
            if (c.part == CurvePart::kDense)
                dense.push_back(&c);
        for (const CurveDef& c : m_Curves)
            if (c.part == CurvePart::kConstant)
                constants.push_back(c.f(m_Start));
        m_Built.SetStream(EncodeStream(segments), streamed);
        if (!dense.empty())
            m_Built.BakeDense(uint32_t(dense.size()), frames, m_Rate, m_Start,
                              [&](uint32_t c, int32_t f) { return dense[c]->f(frameTime(f)); });
        m_Built.SetConstants(constants);

        a::ClipMuscleConstant& k = *constant;
        k.m_Clip.Set(&m_Built.clip);
        k.m_StartTime = m_Start;
        k.m_StopTime = m_Stop;
        for (int32_t& i : k.m_IndexArray)
            i = -1;
        m_Deltas.assign(m_Curves.size(), {0.0f, 0.0f});
        for (const CurveDef& c : m_Curves)
        {
            if (c.channel >= 0)
                k.m_IndexArray[c.channel] = c.index;
            m_Deltas[size_t(c.index)] = {c.f(m_Start), c.part == CurvePart::kConstant ? c.f(m_Start) : c.f(m_Stop)};
        }
        k.m_ValueArrayDeltaCount = uint32_t(m_Deltas.size());
        k.m_ValueArrayDelta.Set(m_Deltas.empty() ? nullptr : m_Deltas.data());
        m_Reference.clear();
        if (options.referencePose)
        {
            m_Reference.resize(m_Curves.size());
            for (const CurveDef& c : m_Curves)
                m_Reference[size_t(c.index)] = c.f(options.referenceTime);
        }
        k.m_ValueArrayReferencePoseCount = uint32_t(m_Reference.size());
        k.m_ValueArrayReferencePose.Set(m_Reference.empty() ? nullptr : m_Reference.data());
        k.m_LoopTime = options.loop;
        k.m_LoopBlend = options.loopBlend;
        k.m_KeepOriginalOrientation = options.keepOriginalOrientation;
        k.m_KeepOriginalPositionY = options.keepOriginalPositionY;
        k.m_KeepOriginalPositionXZ = options.keepOriginalPositionXZ;

        // The loop's pose difference: what the stop pose lacks to meet the start pose. A clip with
        // motion curves meets its start one cycle of motion further on.
        std::vector<float> starts(m_Curves.size()), stops(m_Curves.size());
        for (size_t i = 0; i < m_Deltas.size(); ++i)
        {
            starts[i] = m_Deltas[i].m_Start;
            stops[i] = m_Deltas[i].m_Stop;
        }
        torvik::human::HumanPose first, last;
        a::GetHumanPose(k, starts.data(), first);
        a::GetHumanPose(k, stops.data(), last);
        k.m_StartX = first.m_RootX;
        k.m_LeftFootStartX = first.m_GoalArray[torvik::human::kLeftFootGoal].m_X;
        k.m_RightFootStartX = first.m_GoalArray[torvik::human::kRightFootGoal].m_X;
        if (a::HasMotionCurves(k))
            first.m_RootX = a::xformMul(a::GetMotionStopX(k), a::xformInvMul(a::GetMotionStartX(k), first.m_RootX));
        torvik::human::HumanPoseSub(k.m_DeltaPose, first, last);
    }

    // The curves' values at a clip time straight from the functions, indexed by curve number.
    std::vector<float> Sample(float time) const
    {
        std::vector<float> v(m_Curves.size());
        for (const CurveDef& c : m_Curves)
            v[size_t(c.index)] = c.part == CurvePart::kConstant ? c.f(m_Start) : c.f(time);
        return v;
    }

private:
    struct CurveDef
    {
        Function f;
        CurvePart part;
        int32_t channel;
        int32_t index;
    };

    float m_Start, m_Stop, m_Rate;
    std::vector<CurveDef> m_Curves;
    BuiltClip m_Built;
    std::vector<torvik::animation::ValueDelta> m_Deltas;
    std::vector<float> m_Reference;

public:
    std::unique_ptr<torvik::animation::ClipMuscleConstant> constant;
};

// Plays a humanoid clip frame by frame: clip time, previous-time transforms, sampling, then the
// muscle evaluation, as the animation clip playable calls them.
struct MusclePlayer
{
    explicit MusclePlayer(const torvik::animation::ClipMuscleConstant& k) : constant(k), allocator(kMemAnimation)
    {
        namespace a = torvik::animation;
        memory = a::CreateClipMemory(k.m_Clip.Get(), int32_t(a::GetClipCurveCount(k)), allocator);
        output = a::CreateClipOutput(k.m_Clip.Get(), allocator);
    }
    ~MusclePlayer()
    {
        torvik::animation::DestroyClipOutput(output, allocator);
        torvik::animation::DestroyClipMemory(memory, allocator);
    }
    MusclePlayer(const MusclePlayer&) = delete;

    void Step(const torvik::animation::ClipMuscleInput& input)
    {
        namespace a = torvik::animation;
        float u, loops;
        const float time = a::ComputeClipTime(input.m_Time, constant.m_StartTime, constant.m_StopTime,
                                              constant.m_CycleOffset + input.m_CycleOffset, constant.m_LoopTime,
                                              input.m_Speed, u, loops, input.m_Time < 0.0f);
        a::EvaluateClipMusclePrevTime(constant, input, motion, *memory);
        const a::ClipInput clipInput{time};
        a::EvaluateClip(constant.m_Clip.Get(), &clipInput, memory, output);
        a::EvaluateClipMuscle(constant, input, output->m_Values, motion, pose, *memory);
    }
    // From previous to time at speed 1, target 0 at 1.
    void Step(float previous, float time, bool mirror = false, int32_t target = 0, float targetTime = 1.0f)
    {
        Step({time, previous, target, targetTime, 1.0f, mirror, 0.0f});
    }

    const torvik::animation::ClipMuscleConstant& constant;
    torvik::memory::TorvikAllocator allocator;
    torvik::animation::ClipMemory* memory;
    torvik::animation::ClipOutput* output;
    torvik::animation::MotionOutput motion;
    torvik::human::HumanPose pose;
};
} // namespace torvik_testing

namespace torvik_testing
{
// A clip of generic values: each value bound to consecutive curves of the clip (or to none), with
// the value layout, the clip bindings and the integer remap table the binding code would make.
class GenericClipBuilder
{
public:
    using Function = MuscleClipBuilder::Function;

    explicit GenericClipBuilder(float startTime = 0.0f, float stopTime = 1.0f) : curves(startTime, stopTime) {}
    GenericClipBuilder(const GenericClipBuilder&) = delete;

    // Each returns the value's index within its type.
    int32_t Position(std::array<Function, 3> f, CurvePart part = CurvePart::kDense)
    {
        return Add(torvik::kPositionType, {f.begin(), f.end()}, part);
    }
    int32_t Quaternion(std::array<Function, 4> f, CurvePart part = CurvePart::kDense)
    {
        return Add(torvik::kQuaternionType, {f.begin(), f.end()}, part);
    }
    int32_t Euler(std::array<Function, 3> f, int16_t order, CurvePart part = CurvePart::kDense)
    {
        const int32_t i = Add(torvik::kQuaternionType, {f.begin(), f.end()}, part);
        m_Values.back().euler = true;
        m_Values.back().order = order;
        return i;
    }
    int32_t Scale(std::array<Function, 3> f, CurvePart part = CurvePart::kDense)
    {
        return Add(torvik::kScaleType, {f.begin(), f.end()}, part);
    }
    int32_t Float(Function f, CurvePart part = CurvePart::kDense) { return Add(torvik::kFloatType, {f}, part); }
    int32_t Int(Function f, CurvePart part = CurvePart::kDense) { return Add(torvik::kInt32Type, {f}, part); }
    // A value of the layout the clip does not animate.
    int32_t Unbound(torvik::ValueType type) { return Add(type, {}, CurvePart::kDense); }

    void Build(std::vector<int32_t> remap = {}, const MuscleClipOptions& options = MuscleClipOptions())
    {
        curves.Build(options);
        m_Remap = std::move(remap);
        m_Layout.clear();
        for (auto& a : m_Index)
            a.clear();
        m_Order.clear();
        for (size_t i = 0; i < m_Values.size(); ++i)
        {
            const ValueDef& v = m_Values[i];
            m_Layout.push_back({uint32_t(1000 + i), 0, uint32_t(v.type), uint32_t(v.index)});
            const int16_t first = v.keys.empty() ? int16_t(-1) : int16_t(curves.CurveIndex(v.keys[0]));
            for (size_t k = 1; k < v.keys.size(); ++k)
                if (curves.CurveIndex(v.keys[k]) != first + int32_t(k))
                    throw std::logic_error("a value's curves must lie in one part");
            switch (v.type)
            {
            case torvik::kPositionType:
                m_Index[kPositions].push_back(first);
                break;
            case torvik::kQuaternionType:
                m_Index[kQuaternions].push_back(v.euler ? int16_t(-1) : first);
                m_Index[kEulers].push_back(v.euler ? first : int16_t(-1));
                m_Order.push_back(v.euler ? v.order : int16_t(-1));
                break;
            case torvik::kScaleType:
                m_Index[kScales].push_back(first);
                break;
            case torvik::kFloatType:
                m_Index[kFloats].push_back(first);
                break;
            case torvik::kInt32Type:
                m_Index[kInts].push_back(first);
                break;
            default:
                break;
            }
        }
        layout.m_Count = uint32_t(m_Layout.size());
        layout.m_ValueArray.Set(m_Layout.empty() ? nullptr : m_Layout.data());
        const auto data = [](std::vector<int16_t>& a) { return a.empty() ? nullptr : a.data(); };
        bindings.m_PositionIndex = data(m_Index[kPositions]);
        bindings.m_QuaternionIndex = data(m_Index[kQuaternions]);
        bindings.m_EulerIndex = data(m_Index[kEulers]);
        bindings.m_EulerRotationOrder = data(m_Order);
        bindings.m_ScaleIndex = data(m_Index[kScales]);
        bindings.m_FloatIndex = data(m_Index[kFloats]);
        bindings.m_IntIndex = data(m_Index[kInts]);
        bindings.m_IntegerRemap = m_Remap.empty() ? nullptr : m_Remap.data();
        bindings.m_IntegerRemapSize = uint32_t(m_Remap.size());
    }

    MuscleClipBuilder curves;
    torvik::ValueArrayConstant layout{};
    torvik::animation::ClipBindings bindings{};

private:
    enum
    {
        kPositions,
        kQuaternions,
        kEulers,
        kScales,
        kFloats,
        kInts,
        kArrays
    };
    struct ValueDef
    {
        torvik::ValueType type;
        int32_t index;
        std::vector<int32_t> keys;
        bool euler;
        int16_t order;
    };

    int32_t Add(torvik::ValueType type, std::vector<Function> f, CurvePart part)
    {
        int32_t index = 0;
        for (const ValueDef& v : m_Values)
            index += v.type == type ? 1 : 0;
        ValueDef v{type, index, {}, false, -1};
        for (Function& c : f)
            v.keys.push_back(curves.Curve(std::move(c), part));
        m_Values.push_back(std::move(v));
        return index;
    }

    std::vector<ValueDef> m_Values;
    std::vector<torvik::ValueConstant> m_Layout;
    std::array<std::vector<int16_t>, kArrays> m_Index;
    std::vector<int16_t> m_Order;
    std::vector<int32_t> m_Remap;
};
} // namespace torvik_testing
