/*
 * Stores animation-style values in separate arrays per type and copies, blends and layers them
 * under per-value flags. A ValueArrayConstant is the layout: each entry names a type and an index
 * into that type's array, and the value, mask and weight records are sized by counting those
 * entries. A weighted blend runs ValueArrayBlendBegin, then ValueArrayBlendNode per input, then
 * ValueArrayBlendEnd, all sharing one output, weight record and mask. ValueArrayAdd instead stacks
 * layers, with a pending mask telling which outputs still stand for their defaults. Bool and
 * trigger values are copied by some functions but never masked, weighted or blended.
 */
#include "Runtime/torvik/generic/valuearray.h"

#include "Runtime/Math/Simd/quaternion.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace torvik
{
using math::float1;
using math::float4;

namespace
{
// ---- allocation ----
template<class T>
void AllocateArray(uint32_t& count, OffsetPtr<T>& data, uint32_t n, T initial, memory::Allocator& allocator)
{
    // The count is set even for an empty array, so loops bounded by it never touch the null
    // pointer stored below.
    count = n;
    if (n == 0)
    {
        data.Set(nullptr);
        return;
    }
    T* p = static_cast<T*>(allocator.Allocate(uint32_t(n * sizeof(T)), alignof(T)));
    std::fill(p, p + n, initial);
    data.Set(p);
}

template<class T>
void FreeArray(OffsetPtr<T>& data, memory::Allocator& allocator)
{
    // The pointer is not cleared after the release, so the owning record must be released or
    // refilled next.
    if (!data.IsNull())
        allocator.Deallocate(data.Get());
}

// Array lengths needed by a layout, one per storage array; triggers are counted with the bools.
struct TypeCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Sizes the arrays by type. A layout of bool, trigger, float gives bools = 2 and floats = 1. Types
// outside the switch, such as kLastType, get no storage. The m_Index of each entry must stay below
// the count found here for its type, since the copies use it unchecked.
TypeCounts CountTypes(const ValueArrayConstant* layout)
{
    TypeCounts n;
    const ValueConstant* v = layout->m_ValueArray.Get();
    for (uint32_t i = 0; i < layout->m_Count; ++i)
    {
        switch (v[i].m_Type)
        {
        case kBoolType:
        case kTriggerType:
            ++n.bools;
            break;
        case kInt32Type:
            ++n.ints;
            break;
        case kFloatType:
            ++n.floats;
            break;
        case kPositionType:
            ++n.positions;
            break;
        case kQuaternionType:
            ++n.quaternions;
            break;
        case kScaleType:
            ++n.scales;
            break;
        default:
            break;
        }
    }
    return n;
}

template<class R>
R* NewRecord(memory::Allocator& allocator)
{
    // Offset pointers are 64-bit in memory: records are aligned for them.
    R* r = static_cast<R*>(allocator.Allocate(sizeof(R), alignof(R)));
    // The record holds only counts and offset pointers: zero bytes are the empty record.
    std::memset(static_cast<void*>(r), 0, sizeof(R));
    return r;
}

// Mask and weight records: one element per value of the five flagged types.
template<class R, class T>
R* CreatePerValue(const ValueArrayConstant* layout, T initial, memory::Allocator& allocator)
{
    // The bool array is left out on purpose of the allocations below: NewRecord has zeroed its
    // count and pointer, so it reads as empty and DestroyRecord skips it.
    R* r = NewRecord<R>(allocator);
    const TypeCounts n = CountTypes(layout);
    AllocateArray(r->m_IntCount, r->m_IntValues, n.ints, initial, allocator);
    AllocateArray(r->m_FloatCount, r->m_FloatValues, n.floats, initial, allocator);
    AllocateArray(r->m_PositionCount, r->m_PositionValues, n.positions, initial, allocator);
    AllocateArray(r->m_QuaternionCount, r->m_QuaternionValues, n.quaternions, initial, allocator);
    AllocateArray(r->m_ScaleCount, r->m_ScaleValues, n.scales, initial, allocator);
    return r;
}

template<class R>
void DestroyRecord(R* r, memory::Allocator& allocator)
{
    // Null is accepted. The arrays go first because their pointers live inside the record, and the
    // allocator must be the one that created them.
    if (r == nullptr)
        return;
    FreeArray(r->m_BoolValues, allocator);
    FreeArray(r->m_IntValues, allocator);
    FreeArray(r->m_FloatValues, allocator);
    FreeArray(r->m_PositionValues, allocator);
    FreeArray(r->m_QuaternionValues, allocator);
    FreeArray(r->m_ScaleValues, allocator);
    allocator.Deallocate(r);
}

// Calls f(destination array, source array, count) for the five flagged types.
template<class D, class S, class Fn>
void ForFlagged(D* d, S* s, Fn f)
{
    // The lengths come from d alone, so s needs at least as many elements of each type. Passing
    // the same record twice is how the in-place operations use this. Bools are not visited.
    f(d->m_IntValues.Get(), s->m_IntValues.Get(), d->m_IntCount);
    f(d->m_FloatValues.Get(), s->m_FloatValues.Get(), d->m_FloatCount);
    f(d->m_PositionValues.Get(), s->m_PositionValues.Get(), d->m_PositionCount);
    f(d->m_QuaternionValues.Get(), s->m_QuaternionValues.Get(), d->m_QuaternionCount);
    f(d->m_ScaleValues.Get(), s->m_ScaleValues.Get(), d->m_ScaleCount);
}

// Copies the value of one entry to another of the same type.
void CopyEntry(const ValueArray* source, uint32_t sourceIndex, ValueArray* destination, uint32_t destinationIndex,
               uint32_t type)
{
    // Both indices are positions within the type's own array, that is m_Index values, not
    // positions in a layout. An unlisted type copies nothing.
    switch (type)
    {
    case kBoolType:
    case kTriggerType:
        destination->m_BoolValues[destinationIndex] = source->m_BoolValues[sourceIndex];
        break;
    case kInt32Type:
        destination->m_IntValues[destinationIndex] = source->m_IntValues[sourceIndex];
        break;
    case kFloatType:
        destination->m_FloatValues[destinationIndex] = source->m_FloatValues[sourceIndex];
        break;
    case kPositionType:
        destination->m_PositionValues[destinationIndex] = source->m_PositionValues[sourceIndex];
        break;
    case kQuaternionType:
        destination->m_QuaternionValues[destinationIndex] = source->m_QuaternionValues[sourceIndex];
        break;
    case kScaleType:
        destination->m_ScaleValues[destinationIndex] = source->m_ScaleValues[sourceIndex];
        break;
    default:
        break;
    }
}

// True when all n flags are set: the common case of a blend after its first input, which then
// runs as a plain weighted sum.
bool AllSet(const bool* flags, uint32_t n)
{
    // Searches for a zero byte. Testing n first keeps the null pointer of an empty array away from
    // memchr.
    return n == 0 || std::memchr(flags, 0, n) == nullptr;
}

// Searches for a byte of 1, the stored form of true. For n == 0 this and AllSet are both true, so
// callers that test both take their first branch on an empty array.
bool NoneSet(const bool* flags, uint32_t n)
{
    return n == 0 || std::memchr(flags, 1, n) == nullptr;
}

// q weighted by t: the rotation's vector part scaled, then normalised.
float4 WeightQuat(float4 q, float1 t)
{
    // The w component stays as it was, so the angle does not scale exactly with t. A 90 degree
    // turn about z, (0, 0, 0.707, 0.707), at t = 0.5 becomes (0, 0, 0.354, 0.707), then (0, 0,
    // 0.447, 0.894) after normalising: about 53 degrees, not 45. At t = 1 the rotation is
    // unchanged, and at t = 0 only w is left.
    return math::normalize(math::xyzOf(q * t, q));
}

// Runs f(value, other arrays' elements...) over the flagged float-like types (positions and
// scales as float4, floats one by one) and, separately, the quaternions.
template<class FloatFn, class VecFn, class QuatFn>
void ForValues(ValueArray* values, const ValueArrayMask* mask, FloatFn floats, VecFn vectors, QuatFn quaternions)
{
    // Ints and bools are left out, since the callers' arithmetic has no meaning for them. For
    // positions and scales the callback also gets a pointer to member, with which it reads the
    // matching array of its other records.
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (mask->m_FloatValues[i])
            floats(i);
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (mask->m_PositionValues[i])
            vectors(values->m_PositionValues.Get(), &ValueArray::m_PositionValues, i);
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (mask->m_ScaleValues[i])
            vectors(values->m_ScaleValues.Get(), &ValueArray::m_ScaleValues, i);
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        if (mask->m_QuaternionValues[i])
            quaternions(i);
}
} // namespace

// ---- creation ----
void SetupValueArrayConstant(ValueArrayConstant* layout, ValueType type, uint32_t count, memory::Allocator& allocator)
{
    // Fills a layout the caller already holds. The array pointer is overwritten without a release,
    // so the layout must not own an array yet.
    layout->m_Count = count;
    if (count == 0)
    {
        layout->m_ValueArray.Set(nullptr);
        return;
    }
    ValueConstant* v = static_cast<ValueConstant*>(allocator.Allocate(count * sizeof(ValueConstant), 4));
    // All entries share one type, so the position i is also the index within that type's array.
    // The ids start at 0 and are left for the caller to fill.
    for (uint32_t i = 0; i < count; ++i)
        v[i] = {0, 0, uint32_t(type), i};
    layout->m_ValueArray.Set(v);
}

ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* layout = NewRecord<ValueArrayConstant>(allocator);
    SetupValueArrayConstant(layout, type, count, allocator);
    return layout;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count,
                                                 memory::Allocator& allocator)
{
    // kLastType is only a filler, as the copy below overwrites every entry. The source needs at
    // least count entries, and their indices are taken over as they are, not renumbered.
    ValueArrayConstant* layout = CreateValueArrayConstant(kLastType, count, allocator);
    if (count != 0)
        std::memcpy(layout->m_ValueArray.Get(), source->m_ValueArray.Get(), count * sizeof(ValueConstant));
    return layout;
}

void DestroyValueArrayConstant(ValueArrayConstant* layout, memory::Allocator& allocator)
{
    // Null is accepted. The layout itself is released too, so this suits layouts from the Create
    // functions and not one that was set up inside another object.
    if (layout == nullptr)
        return;
    FreeArray(layout->m_ValueArray, allocator);
    allocator.Deallocate(layout);
}

ValueArray* CreateValueArray(const ValueArrayConstant* layout, memory::Allocator& allocator)
{
    // A new record holds neutral values: false, 0, the zero position, the identity rotation and a
    // scale of 1. Its element order follows the indices of the layout, so it only fits records
    // made from a layout with the same counts.
    ValueArray* r = NewRecord<ValueArray>(allocator);
    const TypeCounts n = CountTypes(layout);
    AllocateArray(r->m_BoolCount, r->m_BoolValues, n.bools, false, allocator);
    AllocateArray(r->m_IntCount, r->m_IntValues, n.ints, 0, allocator);
    AllocateArray(r->m_FloatCount, r->m_FloatValues, n.floats, 0.0f, allocator);
    AllocateArray(r->m_PositionCount, r->m_PositionValues, n.positions, float4::zero(), allocator);
    AllocateArray(r->m_QuaternionCount, r->m_QuaternionValues, n.quaternions, math::quatIdentity(), allocator);
    AllocateArray(r->m_ScaleCount, r->m_ScaleValues, n.scales, float4(1.0f, 1.0f, 1.0f, 1.0f), allocator);
    return r;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroyRecord(values, allocator);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* layout, memory::Allocator& allocator)
{
    // All flags start false, so a fresh mask selects nothing until SetValueMask or a copy fills
    // it.
    return CreatePerValue<ValueArrayMask>(layout, false, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroyRecord(mask, allocator);
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* layout, memory::Allocator& allocator)
{
    return CreatePerValue<ValueArrayWeight>(layout, 0.0f, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    DestroyRecord(weights, allocator);
}

// ---- masks and weights ----
void SetValueMask(ValueArrayMask* mask, bool value)
{
    // The record is passed as both arguments because the fill needs no source; the second array is
    // ignored.
    ForFlagged(mask, mask, [&](bool* d, bool*, uint32_t n) { std::fill(d, d + n, value); });
}

// The destination's counts decide how much is copied, so the source must be at least as large.
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForFlagged(destination, source, [](bool* d, const bool* s, uint32_t n) { std::copy(s, s + n, d); });
}

// Narrows the destination: a flag survives only if it is set in both masks.
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForFlagged(destination, source,
               [](bool* d, const bool* s, uint32_t n)
               {
                   for (uint32_t i = 0; i < n; ++i)
                       d[i] = d[i] && s[i];
               });
}

void InvertValueMask(ValueArrayMask* mask)
{
    ForFlagged(mask, mask,
               [](bool* d, bool*, uint32_t n)
               {
                   for (uint32_t i = 0; i < n; ++i)
                       d[i] = !d[i];
               });
}

void SetValueWeight(ValueArrayWeight* weights, float value)
{
    ForFlagged(weights, weights, [&](float* d, float*, uint32_t n) { std::fill(d, d + n, value); });
}

// Returns the position in the layout, not the index within a type's array; the caller still has to
// read m_Index from that entry. The search is linear and the first of several equal ids wins. A
// null layout or an unknown id gives -1.
int32_t FindValueIndex(const ValueArrayConstant* layout, uint32_t id)
{
    if (layout == nullptr)
        return -1;
    const ValueConstant* v = layout->m_ValueArray.Get();
    for (uint32_t i = 0; i < layout->m_Count; ++i)
        if (v[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// ---- copies ----
void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    // Records of different sizes are allowed: only the common front part of each type is copied,
    // and further destination elements keep their values. With 5 source floats and 3 destination
    // floats, 3 are copied. Unlike the masked copy, this one includes the bools.
    const auto copy = [](auto* s, auto* d, uint32_t sn, uint32_t dn) { std::copy(s, s + std::min(sn, dn), d); };
    copy(source->m_BoolValues.Get(), destination->m_BoolValues.Get(), source->m_BoolCount, destination->m_BoolCount);
    copy(source->m_IntValues.Get(), destination->m_IntValues.Get(), source->m_IntCount, destination->m_IntCount);
    copy(source->m_FloatValues.Get(), destination->m_FloatValues.Get(), source->m_FloatCount,
         destination->m_FloatCount);
    copy(source->m_PositionValues.Get(), destination->m_PositionValues.Get(), source->m_PositionCount,
         destination->m_PositionCount);
    copy(source->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(), source->m_QuaternionCount,
         destination->m_QuaternionCount);
    copy(source->m_ScaleValues.Get(), destination->m_ScaleValues.Get(), source->m_ScaleCount,
         destination->m_ScaleCount);
}

// Copies between different layouts. The map has one element per destination entry, holding the
// position of its source entry, or -1 for none. With map = {2, -1}, destination entry 0 takes
// source entry 2 and entry 1 keeps its value.
void ValueArrayCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source,
                    const ValueArrayConstant* destinationLayout, ValueArray* destination, const int32_t* map)
{
    const ValueConstant* s = sourceLayout->m_ValueArray.Get();
    const ValueConstant* d = destinationLayout->m_ValueArray.Get();
    for (uint32_t i = 0; i < destinationLayout->m_Count; ++i)
    {
        // The types must be identical, so a trigger is not copied into a bool although both live
        // in the bool array. The test for -1 has to come first because map[i] is then used as an
        // index.
        if (map[i] == -1 || s[map[i]].m_Type != d[i].m_Type)
            continue;
        CopyEntry(source, s[map[i]].m_Index, destination, d[i].m_Index, d[i].m_Type);
    }
}

// The same copy with the map turned round: one element per source entry, holding a destination
// position or -1. If two source entries map to one destination, the later one wins.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source,
                           const ValueArrayConstant* destinationLayout, ValueArray* destination, const int32_t* map)
{
    const ValueConstant* s = sourceLayout->m_ValueArray.Get();
    const ValueConstant* d = destinationLayout->m_ValueArray.Get();
    for (uint32_t i = 0; i < sourceLayout->m_Count; ++i)
    {
        if (map[i] == -1 || d[map[i]].m_Type != s[i].m_Type)
            continue;
        CopyEntry(source, s[i].m_Index, destination, d[map[i]].m_Index, s[i].m_Type);
    }
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    // Bools have no flags and are not copied. Values whose flag is false keep what the destination
    // held.
    const auto copy = [](auto* s, auto* d, const bool* m, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (m[i])
                d[i] = s[i];
    };
    copy(source->m_IntValues.Get(), destination->m_IntValues.Get(), mask->m_IntValues.Get(), destination->m_IntCount);
    copy(source->m_FloatValues.Get(), destination->m_FloatValues.Get(), mask->m_FloatValues.Get(),
         destination->m_FloatCount);
    copy(source->m_PositionValues.Get(), destination->m_PositionValues.Get(), mask->m_PositionValues.Get(),
         destination->m_PositionCount);
    copy(source->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(),
         destination->m_QuaternionCount);
    copy(source->m_ScaleValues.Get(), destination->m_ScaleValues.Get(), mask->m_ScaleValues.Get(),
         destination->m_ScaleCount);
}

// ---- blending ----
void ValueArrayBlendBegin(ValueArrayMask* outputMask)
{
    // Only the flags are cleared. Old values and weights stay in place, and ValueArrayBlendNode
    // discards them when it first writes a value, so skipping this call would add to the previous
    // blend.
    SetValueMask(outputMask, false);
}

// Adds one input to the running blend. Floats, positions, quaternions and scales collect weighted
// sums, with the total weight of each value kept beside it; ints cannot be averaged and take the
// input of the highest weight. Input, masks and weights must have the output's counts. Values not
// flagged in inputMask are left alone, so each value can end with a different total weight.
void ValueArrayBlendNode(ValueArray* output, ValueArrayWeight* weights, ValueArrayMask* outputMask,
                         const ValueArray* input, const ValueArrayMask* inputMask, float weight)
{
    const float1 w(weight);
    // Raw pointers: stores of flags could otherwise be taken to alias the records' offsets.
    {
        int32_t* out = output->m_IntValues.Get();
        float* wt = weights->m_IntValues.Get();
        bool* outMask = outputMask->m_IntValues.Get();
        const int32_t* in = input->m_IntValues.Get();
        const bool* inMask = inputMask->m_IntValues.Get();
        for (uint32_t i = 0; i < output->m_IntCount; ++i)
        {
            if (!inMask[i])
                continue;
            if (!outMask[i])
            {
                // Starting below zero lets even an input of weight 0 supply the int. The strict
                // comparison below keeps the earlier input on a tie: weights 0.3, 0.5, 0.5 leave
                // the second input's value. For ints the weight record thus holds the largest
                // weight, not a sum.
                wt[i] = -1.0f;
                out[i] = 0;
                outMask[i] = true;
            }
            if (weight > wt[i])
            {
                wt[i] = weight;
                out[i] = in[i];
            }
        }
    }
    {
        float* out = output->m_FloatValues.Get();
        float* wt = weights->m_FloatValues.Get();
        bool* outMask = outputMask->m_FloatValues.Get();
        const float* in = input->m_FloatValues.Get();
        const bool* inMask = inputMask->m_FloatValues.Get();
        const uint32_t n = output->m_FloatCount;
        const bool allIn = AllSet(inMask, n);
        // First input covering every float: assigning replaces both the reset and the add, and old
        // contents are never read. An empty array also comes this way, hence the test before
        // memset.
        if (allIn && NoneSet(outMask, n))
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                wt[i] = weight;
                out[i] = weight * in[i];
            }
            if (n != 0)
                std::memset(outMask, 1, n);
        }
        else if (allIn && AllSet(outMask, n))
        {
            // Every value already has a sum, so no flag needs reading or writing.
            for (uint32_t i = 0; i < n; ++i)
            {
                wt[i] += weight;
                out[i] += weight * in[i];
            }
        }
        else
        {
            // Mixed flags: each value is reset on its own first write. Two inputs of weight 0.25
            // and 0.5 with values 4 and 2 give a sum of 2 and a total weight of 0.75.
            for (uint32_t i = 0; i < n; ++i)
            {
                if (!inMask[i])
                    continue;
                if (!outMask[i])
                {
                    wt[i] = 0.0f;
                    out[i] = 0.0f;
                    outMask[i] = true;
                }
                wt[i] += weight;
                out[i] += weight * in[i];
            }
        }
    }
    // The same three cases for four-component values. signMatch is passed as a type, so it is a
    // constant in each instance. Quaternions need it because q and -q are the same rotation: with
    // a sum of (0, 0, 0, 0.5), an input of (0, 0, 0, -1) at weight 0.5 is flipped first and gives
    // (0, 0, 0, 1), where a plain sum would cancel to zero.
    const auto vectors =
        [&](uint32_t count, float4* out, float* wt, bool* outMask, const float4* in, const bool* inMask, auto signMatch)
    {
        if (count == 0)
            return;
        const bool allIn = AllSet(inMask, count);
        if (allIn && NoneSet(outMask, count))
        {
            // The first contribution meets a zero sum (whose dot with a negative input is -0).
            for (uint32_t i = 0; i < count; ++i)
            {
                wt[i] = weight;
                // Sign matching against zero is kept so that the sign chosen here is the same as
                // in the loop for mixed flags.
                out[i] = w * (signMatch ? math::quatSignMatch(float4::zero(), in[i]) : in[i]);
            }
            std::memset(outMask, 1, count);
            return;
        }
        if (allIn && AllSet(outMask, count))
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                wt[i] += weight;
                out[i] = out[i] + w * (signMatch ? math::quatSignMatch(out[i], in[i]) : in[i]);
            }
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!inMask[i])
                continue;
            // An unwritten value starts from zero whatever the arrays still hold from an earlier
            // blend. The sum is read into acc before the store, as the sign match needs the old
            // value.
            const bool reset = !outMask[i];
            const float4 acc = reset ? float4::zero() : out[i];
            wt[i] = (reset ? 0.0f : wt[i]) + weight;
            out[i] = acc + w * (signMatch ? math::quatSignMatch(acc, in[i]) : in[i]);
            outMask[i] = true;
        }
    };
    vectors(output->m_PositionCount, output->m_PositionValues.Get(), weights->m_PositionValues.Get(),
            outputMask->m_PositionValues.Get(), input->m_PositionValues.Get(), inputMask->m_PositionValues.Get(),
            std::false_type());
    vectors(output->m_QuaternionCount, output->m_QuaternionValues.Get(), weights->m_QuaternionValues.Get(),
            outputMask->m_QuaternionValues.Get(), input->m_QuaternionValues.Get(), inputMask->m_QuaternionValues.Get(),
            std::true_type());
    vectors(output->m_ScaleCount, output->m_ScaleValues.Get(), weights->m_ScaleValues.Get(),
            outputMask->m_ScaleValues.Get(), input->m_ScaleValues.Get(), inputMask->m_ScaleValues.Get(),
            std::false_type());
}

void ValueArrayBlendEnd(ValueArray* output, const ValueArrayMask* outputMask, const ValueArrayWeight* weights,
                        const ValueArray* defaults)
{
    // Fills the weight missing below 1 with the default. A sum of 3 at total weight 0.75 with
    // default 2 becomes 3 + 0.25 * 2 = 3.5. Totals above 1 are not scaled back. With null defaults
    // the sums stay as they are, and ints are never changed here.
    if (defaults != nullptr)
    {
        {
            const uint32_t n = output->m_FloatCount;
            float* out = output->m_FloatValues.Get();
            const bool* mask = outputMask->m_FloatValues.Get();
            const float* wt = weights->m_FloatValues.Get();
            const float* def = defaults->m_FloatValues.Get();
            // Every value written and below a full weight (a blend whose weights sum below 1): one
            // plain loop. Otherwise the full weights are passed over one by one, as adding 0 times
            // the default would turn -0 into +0 and an infinite default into a NaN.
            uint32_t partial = 0;
            // Counts without a branch in the loop; partial equals n only if each weight is below
            // 1.
            for (uint32_t i = 0; i < n; ++i)
                partial += wt[i] < 1.0f ? 1u : 0u;
            if (partial == n && AllSet(mask, n))
            {
                for (uint32_t i = 0; i < n; ++i)
                    out[i] += (1.0f - wt[i]) * def[i];
            }
            else
            {
                for (uint32_t i = 0; i < n; ++i)
                    if (mask[i] && wt[i] < 1.0f)
                        out[i] += (1.0f - wt[i]) * def[i];
            }
        }
        const auto vectors =
            [](uint32_t count, float4* out, const float* wt, const bool* mask, const float4* def, bool signMatch)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!mask[i] || !(wt[i] < 1.0f))
                    continue;
                // The default is turned to the side of the sum, for the same reason as each input
                // in ValueArrayBlendNode.
                const float4 d = signMatch ? math::quatSignMatch(out[i], def[i]) : def[i];
                out[i] = out[i] + float1(1.0f - wt[i]) * d;
            }
        };
        vectors(output->m_PositionCount, output->m_PositionValues.Get(), weights->m_PositionValues.Get(),
                outputMask->m_PositionValues.Get(), defaults->m_PositionValues.Get(), false);
        vectors(output->m_QuaternionCount, output->m_QuaternionValues.Get(), weights->m_QuaternionValues.Get(),
                outputMask->m_QuaternionValues.Get(), defaults->m_QuaternionValues.Get(), true);
        vectors(output->m_ScaleCount, output->m_ScaleValues.Get(), weights->m_ScaleValues.Get(),
                outputMask->m_ScaleValues.Get(), defaults->m_ScaleValues.Get(), false);
    }
    // Runs with or without defaults, and after they are mixed in, because the weighted sum is not
    // of unit length. Quaternions no input wrote are skipped and keep their old contents.
    float4* q = output->m_QuaternionValues.Get();
    for (uint32_t i = 0; i < output->m_QuaternionCount; ++i)
    {
        if (!outputMask->m_QuaternionValues[i])
            continue;
        // Inputs that cancel out (q and -q never do, being sign-matched) leave no rotation.
        q[i] = math::select(math::normalize(q[i]), math::quatIdentity(), math::dot(q[i], q[i]) == float4::zero());
    }
}

// Lays one input over the output. A true flag in pendingMask means the output value is not written
// yet, so the default serves as base; writing clears the flag. The caller sets the flags before
// the first layer and passes the same mask to the later ones. Values left pending at the end were
// never written by any layer.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* input, const ValueArrayMask* inputMask, float weight,
                   bool additive, ValueArray* output, ValueArrayMask* pendingMask)
{
    const float1 w(weight);
    // Not a number counts as a full weight here.
    const bool partial = weight < 1.0f;
    for (uint32_t i = 0; i < input->m_IntCount; ++i)
    {
        if (!inputMask->m_IntValues[i])
            continue;
        // Ints switch over instead of mixing, in additive layers too. At a weight of 0.5 or less a
        // pending int gets its default, while one written by an earlier layer is kept.
        if (weight > 0.5f)
            output->m_IntValues[i] = input->m_IntValues[i];
        else if (pendingMask->m_IntValues[i])
            output->m_IntValues[i] = defaults->m_IntValues[i];
        pendingMask->m_IntValues[i] = false;
    }
    {
        // Raw pointers: the flag stores could otherwise be taken to alias the records' offsets.
        const uint32_t n = input->m_FloatCount;
        const float* def = defaults->m_FloatValues.Get();
        const float* in = input->m_FloatValues.Get();
        const bool* inMask = inputMask->m_FloatValues.Get();
        float* out = output->m_FloatValues.Get();
        bool* pending = pendingMask->m_FloatValues.Get();
        // With base 10, value 4 and weight 0.25, an additive layer gives 1 + 10 = 11 and a partial
        // one 1 + 7.5 = 8.5. A non-additive layer of weight 1 or more returns exactly 4, so it
        // never overshoots.
        const auto layer = [&](float base, float value)
        { return additive ? weight * value + base : partial ? weight * value + (1.0f - weight) * base : value; };
        // A layer that writes every value over a base that is wholly the defaults (the first layer)
        // or wholly written (the ones after it) needs no flag per value.
        const bool allIn = AllSet(inMask, n);
        if (allIn && AllSet(pending, n))
        {
            // The output is not read here, since all of it is still pending and may hold anything.
            for (uint32_t i = 0; i < n; ++i)
                out[i] = layer(def[i], in[i]);
            if (n != 0)
                std::memset(pending, 0, n);
        }
        else if (allIn && NoneSet(pending, n))
        {
            for (uint32_t i = 0; i < n; ++i)
                out[i] = layer(out[i], in[i]);
        }
        else
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                // The flag stays pending for values this layer does not cover, so a later layer
                // still starts from the default.
                if (!inMask[i])
                    continue;
                out[i] = layer(pending[i] ? def[i] : out[i], in[i]);
                pending[i] = false;
            }
        }
    }
    const auto vectors =
        [&](uint32_t count, const float4* def, const float4* in, const bool* inMask, float4* out, bool* pending)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!inMask[i])
                continue;
            const float4 base = pending[i] ? def[i] : out[i];
            // An additive scale is added, not multiplied. This fits ValueArraySub, which also
            // takes scale differences: 1.2 against a reference of 1 is stored as 0.2 and added
            // back here.
            out[i] = additive ? base + w * in[i] : partial ? base + w * (in[i] - base) : in[i];
            pending[i] = false;
        }
    };
    vectors(input->m_PositionCount, defaults->m_PositionValues.Get(), input->m_PositionValues.Get(),
            inputMask->m_PositionValues.Get(), output->m_PositionValues.Get(), pendingMask->m_PositionValues.Get());
    vectors(input->m_ScaleCount, defaults->m_ScaleValues.Get(), input->m_ScaleValues.Get(),
            inputMask->m_ScaleValues.Get(), output->m_ScaleValues.Get(), pendingMask->m_ScaleValues.Get());
    for (uint32_t i = 0; i < input->m_QuaternionCount; ++i)
    {
        if (!inputMask->m_QuaternionValues[i])
            continue;
        const float4 base =
            pendingMask->m_QuaternionValues[i] ? defaults->m_QuaternionValues[i] : output->m_QuaternionValues[i];
        const float4 in = input->m_QuaternionValues[i];
        float4 result = in;
        // The weighted input is multiplied on the right of the base. This order undoes
        // ValueArraySub, which stores conj(reference) * q: at weight 1 over a base equal to the
        // reference, q comes back.
        if (additive)
            result = math::quatMul(base, WeightQuat(in, w));
        else if (partial)
            result = math::normalize(base + w * (math::quatSignMatch(base, in) - base));
        output->m_QuaternionValues[i] = result;
        pendingMask->m_QuaternionValues[i] = false;
    }
}

// Turns values into differences from the reference, in place, in the form ValueArrayAdd expects
// for an additive layer. Unflagged values and all ints stay absolute.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    ForValues(
        values, mask, [&](uint32_t i) { values->m_FloatValues[i] -= reference->m_FloatValues[i]; },
        [&](float4* v, OffsetPtr<float4> ValueArray::*member, uint32_t i) { v[i] = v[i] - (reference->*member)[i]; },
        [&](uint32_t i)
        {
            float4& q = values->m_QuaternionValues[i];
            // The conjugate inverts a unit quaternion, and it stands on the left so that reference
            // * result gives q again.
            q = math::normalize(math::quatMul(math::quatConj(reference->m_QuaternionValues[i]), q));
        });
}

// Spreads the gap between the end and the start of a clip over its length, so that the last pose
// meets the first. With start 0, stop 10 and t = 1, a value of 10 becomes 0; at t = 0 nothing is
// added.
void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float t,
                    const ValueArrayMask* mask)
{
    const float1 t1(t);
    ForValues(
        values, mask,
        [&](uint32_t i) { values->m_FloatValues[i] += t * (start->m_FloatValues[i] - stop->m_FloatValues[i]); },
        [&](float4* v, OffsetPtr<float4> ValueArray::*member, uint32_t i)
        { v[i] = v[i] + t1 * ((start->*member)[i] - (stop->*member)[i]); },
        [&](uint32_t i)
        {
            // p is the turn from stop to start, in the frame of stop. Multiplying it on the right
            // of q takes q = stop at t = 1 to start; a smaller t applies a part of p through
            // WeightQuat.
            const float4 p = math::quatMul(math::quatConj(stop->m_QuaternionValues[i]), start->m_QuaternionValues[i]);
            float4& q = values->m_QuaternionValues[i];
            q = math::normalize(math::quatMul(q, WeightQuat(p, t1)));
        });
}
} // namespace torvik
