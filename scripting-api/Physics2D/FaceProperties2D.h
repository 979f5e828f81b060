#pragma once
// The property pairs of the 2D joint and effector faces: each reads and writes one member of the
// engine component behind the handle (a destroyed one raises the null-reference exception), with
// vectors converted between the script's and the engine's forms. The face class declares a
// NativeAs<T>() that resolves its component.
#include "Runtime/Math/Vector2.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Vector2.h"

#include <initializer_list>

namespace OrvaneEngine
{
inline Vector2 ScriptFaceVector2(const Vector2f& v)
{
    return Vector2(v.x, v.y);
}

inline Vector2f EngineFaceVector2(const Vector2& v)
{
    return Vector2f(v.x, v.y);
}

// One component class of the 2D faces: its script name, its parent's, and whether scripts may
// derive from it.
struct FaceClass2D
{
    const char* name;
    const char* parent;
    bool sealed;
};

// Registers each class after its parent, in the order given.
inline void RegisterFaceClasses2D(std::initializer_list<FaceClass2D> classes)
{
    for (const FaceClass2D& kind : classes)
    {
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", kind.name).Parent(EngineClass(kind.parent));
        if (kind.sealed)
            builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
}
} // namespace OrvaneEngine

// One float or bool property over the engine component's getter and setter.
#define ORVANE_FACE2D_VALUE(Face, Native, Type, name, Getter, Setter)                                                  \
    Type Face::get_##name() const                                                                                      \
    {                                                                                                                  \
        return NativeAs<::Native>().Getter();                                                                          \
    }                                                                                                                  \
    void Face::set_##name(Type value) const                                                                            \
    {                                                                                                                  \
        NativeAs<::Native>().Setter(value);                                                                            \
    }

// One vector property, passed by copy.
#define ORVANE_FACE2D_VECTOR(Face, Native, name, Getter, Setter)                                                       \
    Vector2 Face::get_##name() const                                                                                   \
    {                                                                                                                  \
        return ScriptFaceVector2(NativeAs<::Native>().Getter());                                                       \
    }                                                                                                                  \
    void Face::set_##name(const Vector2& value) const                                                                  \
    {                                                                                                                  \
        NativeAs<::Native>().Setter(EngineFaceVector2(value));                                                         \
    }
