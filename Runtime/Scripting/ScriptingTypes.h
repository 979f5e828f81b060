#pragma once
// The handles through which the engine reaches the scripting runtime, and the engine's value
// handle of a managed method. Light: include it wherever handles are passed around.
#include "Platform/ManagedRuntime/MonoTypes.h"

using ScriptingObjectPtr = MonoObject*;
using ScriptingClassPtr = MonoClass*;
using ScriptingMethodPtr = MonoMethod*;
using ScriptingFieldPtr = MonoClassField*;
using ScriptingTypePtr = MonoType*;
using ScriptingArrayPtr = MonoArray*;
using ScriptingStringPtr = MonoString*;
using ScriptingExceptionPtr = MonoException*;
using ScriptingImagePtr = MonoImage*;

// A direct-call entry: calls an argument-less instance method on the object without the
// runtime's general invoke. This runtime offers none; every call goes through the invoke.
using FastMonoMethod = MonoObject* (*)(MonoObject* object, MonoException** exception);

struct ScriptingMethodMono
{
    MonoMethod* method = nullptr; // null: no method
    FastMonoMethod fastMonoMethod = nullptr;
    bool instance = false;

    bool IsNull() const { return method == nullptr; }
    bool operator==(const ScriptingMethodMono& other) const { return method == other.method; }
};

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter : int
{
    AnyMethod = 0,
    InstanceOnly = 0x1,
    StaticOnly = 0x2,
    NoArguments = 0x4,
    ThisClassOnly = 0x8,
};

inline bool FilterOnSignature(int filter)
{
    return (filter & (InstanceOnly | StaticOnly | NoArguments)) != 0;
}

inline bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount)
{
    if ((filter & StaticOnly) != 0 && isInstance)
        return false;
    if ((filter & InstanceOnly) != 0 && !isInstance)
        return false;
    if ((filter & NoArguments) != 0 && parameterCount >= 1)
        return false;
    return true;
}
} // namespace ScriptingMethodFiltering
