#pragma once
// A managed string of UTF-8 text for an internal call's argument or result; null for text
// that is not valid UTF-8.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <string_view>

namespace OrvaneEngine
{
inline ScriptRef<MonoString> NewScriptString(std::string_view text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}
} // namespace OrvaneEngine
