#pragma once
// Value arrays: the runtime's non-skeletal animated values (parameters, bound curve values,
// root motion) as six typed arrays laid out by a value layout, with a flag (mask) or a weight per
// value, and the copy, blend, additive, difference and loop operations over them. Operations trust
// their arguments: arrays, masks and maps must come from the same layout.
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>

namespace torvik
{
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10, // a fresh entry, before its type is set
};

struct ValueConstant
{
    uint32_t m_ID;     // hash of the value's name, compared only for equality
    uint32_t m_TypeID; // the bound property's kind, never interpreted here
    uint32_t m_Type;   // ValueType; codes without an array take no place
    uint32_t m_Index;  // position in the typed array of its type
};

struct ValueArrayConstant
{
    uint32_t m_Count;
    OffsetPtr<ValueConstant> m_ValueArray;
};

// The six typed arrays of a value array, a mask (one flag per value) or a weight record (one
// weight per value). Masks and weights leave the boolean pair empty.
template<class B, class I, class F, class V>
struct ValueArrayT
{
    uint32_t m_BoolCount;
    OffsetPtr<B> m_BoolValues;
    uint32_t m_IntCount;
    OffsetPtr<I> m_IntValues;
    uint32_t m_FloatCount;
    OffsetPtr<F> m_FloatValues;
    uint32_t m_PositionCount;
    OffsetPtr<V> m_PositionValues;
    uint32_t m_QuaternionCount;
    OffsetPtr<V> m_QuaternionValues;
    uint32_t m_ScaleCount;
    OffsetPtr<V> m_ScaleValues;
};
using ValueArray = ValueArrayT<bool, int32_t, float, math::float4>;
using ValueArrayMask = ValueArrayT<bool, bool, bool, bool>;
using ValueArrayWeight = ValueArrayT<float, float, float, float>;

// ---- creation ----
void SetupValueArrayConstant(ValueArrayConstant* layout, ValueType type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator);
// The first count entries of source (count at most source's).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count,
                                                 memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* layout, memory::Allocator& allocator);

ValueArray* CreateValueArray(const ValueArrayConstant* layout, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* layout, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* layout, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);

// ---- masks and weights (the five flagged types; loops run over the first argument's counts) ----
void SetValueMask(ValueArrayMask* mask, bool value);
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void InvertValueMask(ValueArrayMask* mask);
void SetValueWeight(ValueArrayWeight* weights, float value);

// The first entry with the id, or -1 (also for a null or empty layout).
int32_t FindValueIndex(const ValueArrayConstant* layout, uint32_t id);

// ---- copies ----
// The first min(source, destination) elements of each type.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// Destination entry i takes source entry map[i] where map[i] is not -1 and the types agree.
void ValueArrayCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source,
                    const ValueArrayConstant* destinationLayout, ValueArray* destination, const int32_t* map);
// Source entry i goes to destination entry map[i] where map[i] is not -1 and the types agree.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source,
                           const ValueArrayConstant* destinationLayout, ValueArray* destination, const int32_t* map);
// Ints, floats, positions, quaternions and scales where the mask is set; masks carry no boolean
// flags, so no boolean is copied.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);

// ---- blending ----
void ValueArrayBlendBegin(ValueArrayMask* outputMask);
void ValueArrayBlendNode(ValueArray* output, ValueArrayWeight* weights, ValueArrayMask* outputMask,
                         const ValueArray* input, const ValueArrayMask* inputMask, float weight);
// Fills what the inputs left below weight 1 from defaults (when given), then normalises the
// quaternions; a quaternion whose inputs cancelled out becomes the identity.
void ValueArrayBlendEnd(ValueArray* output, const ValueArrayMask* outputMask, const ValueArrayWeight* weights,
                        const ValueArray* defaults);
// Layers input onto output; pendingMask flags the values no layer wrote yet.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* input, const ValueArrayMask* inputMask, float weight,
                   bool additive, ValueArray* output, ValueArrayMask* pendingMask);
// values becomes the difference to reference where the mask is set.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);
// Bends values at normalised time t so that the clip's stop meets its start.
void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float t,
                    const ValueArrayMask* mask);
} // namespace torvik
