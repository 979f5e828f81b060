#pragma once
// Security: the socket-policy and assembly-verification services of other platforms. Nothing
// here fetches policies or loads code: prefetches succeed, verified loads give nothing.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>

namespace OrvaneEngine
{
struct Security
{
    static bool PrefetchSocketPolicy(const std::string&, int) { return true; }
    static bool PrefetchSocketPolicy(const std::string&, int, int) { return true; }
    static MonoObject* LoadAndVerifyAssembly(MonoArray*) { return nullptr; }
    static MonoObject* LoadAndVerifyAssembly(MonoArray*, const std::string&) { return nullptr; }
    // The first 8 bytes as 16 hex digits; "" for null or fewer than 8 bytes.
    static std::string TokenToHex(MonoArray* token);
    // The helper type's method of that name; a missing type or method raises
    // "SecurityException".
    static ScriptingMethodMono GetOrvaneCrossDomainHelperMethod(const std::string& methodName);

    static constexpr const char* kHelperAssembly = "CrossDomainPolicyParser.dll";
    static constexpr const char* kHelperNamespace = "OrvaneEngine";
    static constexpr const char* kHelperClass = "OrvaneCrossDomainHelper";

private:
    static MonoObject* LoadAndVerifyAssemblyInternal(MonoArray*) { return nullptr; }
};
} // namespace OrvaneEngine
