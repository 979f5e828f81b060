#pragma once
// A managed string of UTF-8 text for an internal call's argument or result; null for text
// that is not valid UTF-8.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <string>
#include <string_view>
#include <type_traits>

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

// The text of an internal call's string argument; a null string reads as the empty text.
inline const std::string& TextOrEmpty(const MonoString* text)
{
    static const std::string kEmpty;
    return text != nullptr ? text->text : kEmpty;
}

namespace ScriptStringDetail
{
// How one parameter of a native that takes text crosses: a script string, read as its text.
template<class T>
struct Argument
{
    using Type = T;
    static T From(T value) { return value; }
};
template<>
struct Argument<const std::string&>
{
    using Type = MonoString*;
    static const std::string& From(const MonoString* text) { return TextOrEmpty(text); }
};
template<>
struct Argument<std::string>
{
    using Type = MonoString*;
    static const std::string& From(const MonoString* text) { return TextOrEmpty(text); }
};

template<class T>
using ResultOf = std::conditional_t<std::is_same_v<T, std::string>, MonoString*, T>;

template<auto Function, class Signature = decltype(Function)>
struct Native;
template<auto Function, class Result, class... Args>
struct Native<Function, Result (*)(Args...)>
{
    static ResultOf<Result> Call(typename Argument<Args>::Type... args)
    {
        if constexpr (std::is_same_v<Result, std::string>)
            return ScriptStringResult(Function(Argument<Args>::From(args)...));
        else
            return Function(Argument<Args>::From(args)...);
    }
};
} // namespace ScriptStringDetail

// The native of an engine function that takes or gives text as std::string: the same function
// with script strings in their place (a null argument reads as the empty text).
template<auto Function>
constexpr auto ScriptStringNative = &ScriptStringDetail::Native<Function>::Call;
} // namespace OrvaneEngine
