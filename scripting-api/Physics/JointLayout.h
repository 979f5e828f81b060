#pragma once
// The joints' value structs as they cross to the engine: copies of their bytes, never a read of
// one type through the other. The limits carry two trailing fields the engine does not have, so
// only the first five cross; a script reading limits gets the two at 0. Included by the sources
// of the bindings only.
#include "Runtime/Dynamics/JointValues.h"
#include "scripting-api/Physics/JointStructs.h"

#include <bit>
#include <type_traits>

namespace OrvaneEngine
{
template<class To, class From>
To SameLayoutCopy(const From& value)
{
    static_assert(sizeof(To) == sizeof(From) && alignof(To) == alignof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return std::bit_cast<To>(value);
}

#define ORVANE_JOINT_VALUE(Type)                                                                                       \
    inline ::Type ToNative(const Type& value)                                                                          \
    {                                                                                                                  \
        return SameLayoutCopy<::Type>(value);                                                                          \
    }                                                                                                                  \
    inline Type ToScript(const ::Type& value)                                                                          \
    {                                                                                                                  \
        return SameLayoutCopy<Type>(value);                                                                            \
    }
ORVANE_JOINT_VALUE(JointSpring)
ORVANE_JOINT_VALUE(JointMotor)
ORVANE_JOINT_VALUE(SoftJointLimit)
ORVANE_JOINT_VALUE(SoftJointLimitSpring)
ORVANE_JOINT_VALUE(JointDrive)
#undef ORVANE_JOINT_VALUE

static_assert(sizeof(::JointLimits) == 5 * sizeof(float) && sizeof(JointLimits) == 7 * sizeof(float));
inline ::JointLimits ToNative(const JointLimits& value)
{
    ::JointLimits native;
    native.min = value.m_Min;
    native.max = value.m_Max;
    native.bounciness = value.m_Bounciness;
    native.bounceMinVelocity = value.m_BounceMinVelocity;
    native.contactDistance = value.m_ContactDistance;
    return native;
}
inline JointLimits ToScript(const ::JointLimits& value)
{
    JointLimits script{};
    script.m_Min = value.min;
    script.m_Max = value.max;
    script.m_Bounciness = value.bounciness;
    script.m_BounceMinVelocity = value.bounceMinVelocity;
    script.m_ContactDistance = value.contactDistance;
    return script;
}
} // namespace OrvaneEngine
