// Muscle clips and the bindings built from them arrive inside stored clips. The input is read as
// a compact description: flags, times and the frame's input, the curve counts of each part, the
// 155-entry channel table (int16 each), the start/stop and reference tables, the loop's root and
// feet differences, the bindings (counts, index arrays, rotation orders, remap table, stride),
// then the dense samples, the constants and, with the rest, the streamed words. What passes
// validation is evaluated as a frame of a humanoid and of a generic object and converted to
// values; every table is allocated at its exact size, so no read or write may leave it.
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/clipmuscle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ClipMuscleFuzz
{
namespace clipfuzz = torvik::animation;

// Cursor over the raw input from which every part of the description is taken in a fixed order. It
// copies out of the buffer and keeps only a pointer and the bytes left, so the buffer must outlive
// it. Changing the order or width of any read gives all later bytes of a stored input another
// meaning.
class ClipMuscleReader
{
public:
    ClipMuscleReader(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}
    // When fewer than sizeof(T) bytes are left, the result is zero and nothing is consumed. A
    // short input therefore still gives a complete description, and a narrower read may succeed
    // after a wider one came up empty: with 3 bytes left a float is 0, but an int8_t still takes a
    // byte.
    template<class T>
    T Take()
    {
        T v{};
        if (m_Left >= sizeof(T))
        {
            // Copied instead of cast, because one-byte reads leave the cursor at addresses not
            // aligned for T.
            std::memcpy(&v, m_Data, sizeof(T));
            m_Data += sizeof(T);
            m_Left -= sizeof(T);
        }
        return v;
    }
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_Data;
    size_t m_Left;
};

math::trsX TakeClipX(ClipMuscleReader& r)
{
    math::trsX x = math::trsIdentity();
    // The elements of a braced list are evaluated left to right. Passing the reads straight to
    // float4 as function arguments would leave their order to the compiler.
    const float t[3] = {r.Take<float>(), r.Take<float>(), r.Take<float>()};
    const float q[4] = {r.Take<float>(), r.Take<float>(), r.Take<float>(), r.Take<float>()};
    x.t = math::float4(t[0], t[1], t[2], 0.0f);
    // The quaternion is taken as it comes, without normalizing, so zero, NaN and infinite
    // components go in too. The scale stays that of the identity.
    x.q = math::float4(q[0], q[1], q[2], q[3]);
    return x;
}

// The vector has the asked count even when the input runs out; the remaining entries are then 0,
// which is an index like any other.
std::vector<int16_t> TakeClipIndices(ClipMuscleReader& r, uint32_t count)
{
    std::vector<int16_t> v(count);
    for (int16_t& i : v)
        i = r.Take<int16_t>();
    return v;
}

int16_t* ClipIndicesOrNull(std::vector<int16_t>& v)
{
    // data() of an empty vector need not be null, so an empty table is turned into a null pointer
    // explicitly.
    return v.empty() ? nullptr : v.data();
}
} // namespace ClipMuscleFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ClipMuscleFuzz;
    ClipMuscleReader r(data, size);
    // Bits 0 to 9 set the clip's switches, bit 16 mirrors the frame's input and bit 17 is the last
    // argument of ValuesFromClip.
    const uint32_t flags = r.Take<uint32_t>();
    auto constant = std::make_unique<clipfuzz::ClipMuscleConstant>();
    clipfuzz::ClipMuscleConstant& k = *constant;
    k.m_StartTime = r.Take<float>();
    k.m_StopTime = r.Take<float>();
    k.m_CycleOffset = r.Take<float>();
    k.m_OrientationOffsetY = r.Take<float>();
    k.m_Level = r.Take<float>();
    bool* const bits[] = {&k.m_Mirror,
                          &k.m_LoopTime,
                          &k.m_LoopBlend,
                          &k.m_LoopBlendOrientation,
                          &k.m_LoopBlendPositionY,
                          &k.m_LoopBlendPositionXZ,
                          &k.m_KeepOriginalOrientation,
                          &k.m_KeepOriginalPositionY,
                          &k.m_KeepOriginalPositionXZ,
                          &k.m_HeightFromFeet};
    // The position in the table is the bit number: flags 0x5 sets m_Mirror and m_LoopBlend.
    // Inserting a field in the middle would shift the bits of those after it.
    for (size_t b = 0; b < std::size(bits); ++b)
        *bits[b] = (flags >> b) & 1u;
    clipfuzz::ClipMuscleInput input{};
    input.m_Time = r.Take<float>();
    input.m_PreviousTime = r.Take<float>();
    input.m_TargetTime = r.Take<float>();
    input.m_Speed = r.Take<float>();
    input.m_CycleOffset = r.Take<float>();
    input.m_TargetIndex = r.Take<int8_t>();
    input.m_Mirror = (flags >> 16) & 1u;

    // Curve counts kept small: the work per input stays bounded.
    const uint32_t streamed = r.Take<uint8_t>() % 65;
    // The remainder keeps the count within 0 to 64; a byte of 200 gives 5.
    const uint32_t dense = r.Take<uint8_t>() % 65;
    const uint32_t constants = r.Take<uint8_t>() % 65;
    const int32_t frames = r.Take<uint8_t>() % 33;
    const float rate = r.Take<float>();
    const float begin = r.Take<float>();
    // Stored as 16 bits and widened with the sign, so negative entries occur as well as ones past
    // the curve count.
    for (int32_t& i : k.m_IndexArray)
        i = r.Take<int16_t>();
    // Both table lengths, 0 to 199, are independent of each other and of the clip's curve counts,
    // so mismatched tables reach the validation.
    const uint32_t deltaCount = r.Take<uint8_t>() % 200;
    const uint32_t referenceCount = r.Take<uint8_t>() % 200;
    std::vector<clipfuzz::ValueDelta> deltas(deltaCount);
    for (clipfuzz::ValueDelta& d : deltas)
        d = {r.Take<float>(), r.Take<float>()};
    std::vector<float> reference(referenceCount);
    for (float& f : reference)
        f = r.Take<float>();
    // The constant refers to the vectors' storage without owning it. They must not be resized from
    // here on and must live until the last evaluation.
    k.m_ValueArrayDeltaCount = deltaCount;
    k.m_ValueArrayDelta.Set(deltas.empty() ? nullptr : deltas.data());
    k.m_ValueArrayReferencePoseCount = referenceCount;
    k.m_ValueArrayReferencePose.Set(reference.empty() ? nullptr : reference.data());
    k.m_StartX = TakeClipX(r);
    k.m_DeltaPose.m_RootX = TakeClipX(r);
    for (int32_t g = 0; g < 2; ++g)
        k.m_DeltaPose.m_GoalArray[g].m_X = TakeClipX(r);
    k.m_DeltaPose.m_DoFArray[0] = r.Take<float>();

    // Bindings.
    const uint32_t counts[5] = {r.Take<uint8_t>() % 17u, r.Take<uint8_t>() % 17u, r.Take<uint8_t>() % 17u,
                                r.Take<uint8_t>() % 17u, r.Take<uint8_t>() % 17u};
    // Quaternions, Euler curves and rotation orders share counts[1], since each describes the same
    // rotation values. The declarators are initialized left to right, which fixes the order of the
    // reads.
    std::vector<int16_t> positions = TakeClipIndices(r, counts[0]), quaternions = TakeClipIndices(r, counts[1]),
                         eulers = TakeClipIndices(r, counts[1]), orders = TakeClipIndices(r, counts[1]),
                         scales = TakeClipIndices(r, counts[2]), floats = TakeClipIndices(r, counts[3]),
                         ints = TakeClipIndices(r, counts[4]);
    std::vector<int32_t> remap(r.Take<uint8_t>() % 17u);
    for (int32_t& v : remap)
        v = r.Take<int32_t>();
    const int32_t stride = r.Take<int8_t>();

    // Exactly frames times curves, at most 32 * 64 = 2048 floats.
    std::vector<float> samples(size_t(frames) * dense);
    for (float& f : samples)
        f = r.Take<float>();
    std::vector<float> constantValues(constants);
    for (float& f : constantValues)
        f = r.Take<float>();
    // Has to be the last read, as it takes all whole words left: 10 bytes give 2 words and the
    // last 2 bytes go unused.
    std::vector<uint32_t> stream(r.Left() / 4);
    for (uint32_t& w : stream)
        w = r.Take<uint32_t>();

    clipfuzz::Clip clip;
    // Clears whatever the assignments below don't set.
    std::memset(static_cast<void*>(&clip), 0, sizeof(clip));
    clip.m_StreamedClip.curveCount = streamed;
    // Counted in 32-bit words, not bytes.
    clip.m_StreamedClip.dataSize = uint32_t(stream.size());
    clip.m_StreamedClip.data.Set(stream.empty() ? nullptr : stream.data());
    clip.m_DenseClip.m_FrameCount = frames;
    clip.m_DenseClip.m_CurveCount = dense;
    clip.m_DenseClip.m_SampleRate = rate;
    clip.m_DenseClip.m_BeginTime = begin;
    clip.m_DenseClip.m_SampleArraySize = uint32_t(samples.size());
    clip.m_DenseClip.m_SampleArray.Set(samples.empty() ? nullptr : samples.data());
    clip.m_ConstantClip.curveCount = constants;
    clip.m_ConstantClip.data.Set(constantValues.empty() ? nullptr : constantValues.data());
    k.m_Clip.Set(&clip);
    // Everything up to here is owned by local objects, so a rejected clip can return without any
    // cleanup.
    if (clipfuzz::FindClipMuscleFault(k) != nullptr)
        return 0;

    const uint32_t curveCount = clipfuzz::GetClipCurveCount(k);
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    clipfuzz::ClipMemory* memory = clipfuzz::CreateClipMemory(&clip, int32_t(curveCount), allocator);
    clipfuzz::ClipOutput* output = clipfuzz::CreateClipOutput(&clip, allocator);
    float u, loops;
    // The clip's and the frame's cycle offsets are added. Of the results only the returned time is
    // used, as the input of EvaluateClip.
    const float time =
        clipfuzz::ComputeClipTime(input.m_Time, k.m_StartTime, k.m_StopTime, k.m_CycleOffset + input.m_CycleOffset,
                                  k.m_LoopTime, input.m_Speed, u, loops, input.m_Time < 0.0f);
    clipfuzz::MotionOutput motion;
    torvik::human::HumanPose pose;
    clipfuzz::EvaluateClipMusclePrevTime(k, input, motion, *memory);
    const clipfuzz::ClipInput clipInput{time};
    clipfuzz::EvaluateClip(&clip, &clipInput, memory, output);
    // Reads the curve values EvaluateClip has just written to the output, so it can't come before
    // it. The motion and the clip memory are shared with the calls around it.
    clipfuzz::EvaluateClipMuscle(k, input, output->m_Values, motion, pose, *memory);
    clipfuzz::EvaluateClipRootMotionDeltaX(k, input, motion, *memory);

    // Values through the bindings, for a layout with the bindings' counts.
    std::vector<torvik::ValueConstant> entries;
    // In the order of counts, where the single rotation count stands for three index arrays.
    const torvik::ValueType types[5] = {torvik::kPositionType, torvik::kQuaternionType, torvik::kScaleType,
                                        torvik::kFloatType, torvik::kInt32Type};
    // Each entry gets a running id and its index within its type: counts of 2, 1, 0, 0, 0 give ids
    // 0, 1, 2 with indices 0, 1, 0.
    for (int t = 0; t < 5; ++t)
        for (uint32_t i = 0; i < counts[t]; ++i)
            entries.push_back({uint32_t(entries.size()), 0, uint32_t(types[t]), i});
    torvik::ValueArrayConstant layout{};
    layout.m_Count = uint32_t(entries.size());
    layout.m_ValueArray.Set(entries.empty() ? nullptr : entries.data());
    torvik::ValueArray* defaults = torvik::CreateValueArray(&layout, allocator);
    torvik::ValueArray* out = torvik::CreateValueArray(&layout, allocator);
    torvik::ValueArray* stops = torvik::CreateValueArray(&layout, allocator);
    torvik::ValueArray* refs = torvik::CreateValueArray(&layout, allocator);
    torvik::ValueArrayMask* mask = torvik::CreateValueArrayMask(&layout, allocator);
    // Only the remap table carries its length. The index arrays are bounded by the value counts of
    // the layout, which is why both are built from the same counts.
    clipfuzz::ClipBindings bindings{ClipIndicesOrNull(positions), ClipIndicesOrNull(quaternions),
                                    ClipIndicesOrNull(eulers),    ClipIndicesOrNull(orders),
                                    ClipIndicesOrNull(scales),    ClipIndicesOrNull(floats),
                                    ClipIndicesOrNull(ints),      remap.empty() ? nullptr : remap.data(),
                                    uint32_t(remap.size())};
    // A fault skips only the conversion; the allocations made above still have to be released
    // below.
    if (clipfuzz::FindClipBindingsFault(bindings, *out, curveCount) == nullptr)
    {
        clipfuzz::ValuesFromClip(*defaults, k, *output, bindings, stride, *out, *mask, (flags >> 17) & 1u);
        clipfuzz::DeltasFromClip(k, bindings, *mask, *defaults, *stops, *refs);
    }
    // Everything goes back to the allocator it came from, while that allocator is still in scope.
    torvik::DestroyValueArrayMask(mask, allocator);
    for (torvik::ValueArray* v : {defaults, out, stops, refs})
        torvik::DestroyValueArray(v, allocator);
    clipfuzz::DestroyClipOutput(output, allocator);
    clipfuzz::DestroyClipMemory(memory, allocator);
    return 0;
}
