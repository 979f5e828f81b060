#pragma once
// The script wrapper of a native object as a given script class: made on first use through
// the class table, null for a null object or one whose wrapper is of another class.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

class Object;

namespace OrvaneEngine
{
template<class Script>
Script* ScriptWrapperOf(::Object* native)
{
    if (native == nullptr)
        return nullptr;
    return dynamic_cast<Script*>(static_cast<MonoObject*>(::Scripting::ScriptingWrapperFor(native)));
}
} // namespace OrvaneEngine
