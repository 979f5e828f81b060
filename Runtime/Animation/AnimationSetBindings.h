#pragma once
// The pieces the union of a controller's clip bindings is built from: how many curves a binding
// has, the key's hash and strict equality for the union map, and the order the distinct
// bindings take their value slots in (animated before constant, transforms first, by channel,
// then by class and the key's other fields).
#include "Runtime/Animation/IAnimation.h"

#include <cstdint>

// The working record of one distinct binding while the union is built.
struct BoundIndex
{
    int32_t valueType = 10; // 10: no slot
    int32_t index = -1;
    int32_t constantState = 0; // 0 not seen, 2 constant and equal in every clip so far, 3 animated
    float constantValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Channel 2 (quaternion rotation) has 4 curves; positions, scales and Euler rotations 3; any
// other binding 1.
int GetCurveCountForBindingType(uint32_t channel);

struct GenericBindingHashFunctor
{
    size_t operator()(const GenericBinding& binding) const { return size_t(binding.path ^ binding.attribute); }
};

struct GenericBindingStrictEqual
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        return a.path == b.path && a.attribute == b.attribute && a.scriptInstanceID == b.scriptInstanceID &&
               a.classID == b.classID && a.customType == b.customType && a.isPPtrCurve == b.isPPtrCurve;
    }
};

// The union map's empty key: path and attribute all ones, the rest zero.
GenericBinding GenericBindingEmptyKey();

// One entry of the sorted union: the binding and its working record.
struct BindingAndIndex
{
    GenericBinding binding;
    BoundIndex* bound;
};

// A strict weak order; the first rule that differs decides: higher constant state first; two
// transform bindings by channel (the two rotation forms as one) then path; otherwise by class
// with transforms first; then reference flag, custom type, path, script and attribute (4 as 2).
struct BindingSort
{
    bool operator()(const BindingAndIndex& a, const BindingAndIndex& b) const;
};
