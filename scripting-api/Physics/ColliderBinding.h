#pragma once
// The internal-call shapes the collider faces share: the native collider of the calling handle
// (the null-reference exception for a null or destroyed one, before any native code runs), and
// properties bound as scalars by their accessors' names or as vectors through
// "INTERNAL_get_"/"INTERNAL_set_".
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

namespace ColliderBinding
{
using Wrapper = OrvaneEngine::Object;

inline ::Collider& ColliderOrRaise(Wrapper* self)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    auto* collider = dynamic_object_cast<::Collider>(&native);
    if (collider == nullptr)
        throw System::InvalidCastException("The component is not a Collider");
    return *collider;
}

template<class Native>
Native& ShapeOrRaise(Wrapper* self)
{
    auto* shape = dynamic_cast<Native*>(&ColliderOrRaise(self));
    if (shape == nullptr)
        throw System::InvalidCastException("The collider is of another shape");
    return *shape;
}

template<class Native, class T, auto Get>
T Shape_Get(Wrapper* self)
{
    return (ShapeOrRaise<Native>(self).*Get)();
}
template<class Native, class T, auto Set>
void Shape_Set(Wrapper* self, T value)
{
    (ShapeOrRaise<Native>(self).*Set)(value);
}
template<class Native, auto Get>
void Shape_GetVector(Wrapper* self, OrvaneEngine::Vector3& value)
{
    value = OrvaneEngine::ToScript((ShapeOrRaise<Native>(self).*Get)());
}
template<class Native, auto Set>
void Shape_SetVector(Wrapper* self, const OrvaneEngine::Vector3& value)
{
    (ShapeOrRaise<Native>(self).*Set)(OrvaneEngine::ToNative(value));
}
} // namespace ColliderBinding
