#pragma once
// SetupCoroutine: the static methods of the engine library that the engine calls by name when
// it needs the scripting runtime's reflection. The runtime provides InvokeMember and
// InvokeMoveNext; the script API adds the static counterpart of InvokeMember.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoString.h"

namespace OrvaneEngine
{
struct SetupCoroutine
{
    // The type's own static method of that name, public or not: with the value as its one
    // argument, or with none when the value is null. Gives the method's result.
    static MonoObject* InvokeStatic(MonoObject* type, MonoString* name, MonoObject* value);

    // Adds InvokeStatic to the engine library's SetupCoroutine class.
    static void Register();
};
} // namespace OrvaneEngine
