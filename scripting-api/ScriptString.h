#pragma once
// A managed string of UTF-8 text for an internal call's argument or result; null for text
// that is not valid UTF-8.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
inline ScriptRef<MonoString> NewScriptString(std::string_view text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

// An internal call's string result, left to the script's collector.
inline MonoString* ScriptStringResult(std::string_view text)
{
    return mono_string_new_len(mono_domain_get(), text.data(), text.size());
}

// The native of a text getter: its text as the script's string.
template<std::string (*Getter)()>
MonoString* ScriptStringGetter()
{
    return ScriptStringResult(Getter());
}

// The text of an internal call's string argument; a null string reads as the empty text.
inline const std::string& TextOrEmpty(const MonoString* text)
{
    static const std::string kEmpty;
    return text != nullptr ? text->text : kEmpty;
}
} // namespace OrvaneEngine
