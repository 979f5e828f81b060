#include "Runtime/Animation/AnimationSetBindings.h"

namespace
{
constexpr int kSetBindingTransformClass = 4;

// Euler rotations (4) share the quaternion rotation's (2) place in the order.
uint32_t RotationAsOne(uint32_t channel)
{
    return channel == 4 ? 2 : channel;
}

int ClassOrder(int classID)
{
    return classID == kSetBindingTransformClass ? -1 : classID;
}
} // namespace

int GetCurveCountForBindingType(uint32_t channel)
{
    switch (channel)
    {
    case 2:
        return 4;
    case 1:
    case 3:
    case 4:
        return 3;
    default:
        return 1;
    }
}

GenericBinding GenericBindingEmptyKey()
{
    GenericBinding key;
    key.path = 0xFFFFFFFFu;
    key.attribute = 0xFFFFFFFFu;
    return key;
}

bool BindingSort::operator()(const BindingAndIndex& left, const BindingAndIndex& right) const
{
    if (left.bound->constantState != right.bound->constantState)
        return left.bound->constantState > right.bound->constantState;
    const GenericBinding& a = left.binding;
    const GenericBinding& b = right.binding;
    if (a.classID == kSetBindingTransformClass && b.classID == kSetBindingTransformClass)
    {
        const uint32_t channelA = RotationAsOne(a.attribute);
        const uint32_t channelB = RotationAsOne(b.attribute);
        if (channelA != channelB)
            return channelA < channelB;
        if (a.path != b.path)
            return a.path < b.path;
    }
    else if (a.classID != b.classID)
        return ClassOrder(a.classID) < ClassOrder(b.classID);
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.scriptInstanceID != b.scriptInstanceID)
        return a.scriptInstanceID < b.scriptInstanceID;
    return RotationAsOne(a.attribute) < RotationAsOne(b.attribute);
}
