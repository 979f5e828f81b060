#pragma once
// The names of script classes the events store and resolve: the assembly-qualified name of a
// class, its tidied form without the parts that identify one build of the assembly, and the
// class an assembly-qualified name stands for.
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <string>
#include <string_view>

namespace OrvaneEngine::Events
{
// "Ns.Name" ("Ns.Outer+Inner" for a nested class).
std::string FullTypeName(MonoClass* klass);
// "Ns.Name, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"; empty for null.
std::string AssemblyQualifiedTypeName(MonoClass* klass);
// The name cut before the first of its version, culture and key-token parts; unchanged when it
// has none.
std::string TidyAssemblyTypeName(std::string_view name);
// The class, or null (never raising) when the name is malformed or names no registered class.
// Without an assembly part the core library and the engine library are searched.
MonoClass* ResolveAssemblyQualifiedType(std::string_view name);
// The engine object class (OrvaneEngine.Object).
MonoClass* EngineObjectClass();
// The runtime's primitive types: the boolean, character, integer and floating-point types.
bool IsPrimitiveType(MonoClass* klass);
} // namespace OrvaneEngine::Events
