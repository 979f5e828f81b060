#pragma once
// The one way a script class binds its members to natives. Each call names the member and
// takes the native as a template argument, so its signature is checked where it is bound:
// - an instance member's first parameter is the class's handle type (the native is called
//   on that handle); a static member may take any parameters (Object.Destroy takes an object);
// - strings cross as MonoString*, the runtime's one string form, never as std::string.
// The bound function's type is kept in the registry beside its address, so a test can walk a
// class's members and check each is bound with the signature it expects.
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>

namespace ManagedRuntimeBinding
{
template<class Function>
struct FunctionTraits;

template<class Result, class... Args>
struct FunctionTraits<Result (*)(Args...)>
{
    using Type = Result(Args...);
    static constexpr std::size_t kArity = sizeof...(Args);
    template<class Handle>
    static constexpr bool FirstIs()
    {
        if constexpr (sizeof...(Args) == 0)
            return false;
        else
            return std::is_same_v<std::tuple_element_t<0, std::tuple<Args...>>, Handle>;
    }
    template<class T>
    static constexpr bool
        AnyIs = (std::is_same_v<std::remove_cvref_t<Args>, T> || ...) || std::is_same_v<std::remove_cvref_t<Result>, T>;
};

template<class Result, class... Args>
struct FunctionTraits<Result (*)(Args...) noexcept> : FunctionTraits<Result (*)(Args...)>
{
};

template<class Function>
constexpr bool kUsesOneStringForm = !FunctionTraits<Function>::template AnyIs<std::string> &&
                                    !FunctionTraits<Function>::template AnyIs<std::string_view>;

// The registry's record of a function type; the same text for the same type in every unit.
template<class Type>
const char* SignatureOf()
{
    return typeid(Type).name();
}
} // namespace ManagedRuntimeBinding

template<class Handle>
class InternalCallBinder
{
public:
    // Members are registered as "<className>::<member>".
    explicit InternalCallBinder(std::string_view className) : m_ClassName(className) {}

    template<auto Function>
    InternalCallBinder& Static(const char* member)
    {
        using Traits = ManagedRuntimeBinding::FunctionTraits<decltype(Function)>;
        static_assert(ManagedRuntimeBinding::kUsesOneStringForm<decltype(Function)>, "strings cross as MonoString*");
        return Add<typename Traits::Type>(member, reinterpret_cast<const void*>(Function));
    }

    template<auto Function>
    InternalCallBinder& Instance(const char* member)
    {
        using Traits = ManagedRuntimeBinding::FunctionTraits<decltype(Function)>;
        static_assert(Traits::template FirstIs<Handle>(),
                      "an instance member's native takes the class's handle type first");
        static_assert(ManagedRuntimeBinding::kUsesOneStringForm<decltype(Function)>, "strings cross as MonoString*");
        return Add<typename Traits::Type>(member, reinterpret_cast<const void*>(Function));
    }

private:
    template<class Type>
    InternalCallBinder& Add(const char* member, const void* function)
    {
        std::string name(m_ClassName);
        name += "::";
        name += member;
        mono_orvane_add_typed_internal_call(name.c_str(), function, ManagedRuntimeBinding::SignatureOf<Type>());
        return *this;
    }

    std::string_view m_ClassName;
};

// True when `name` is bound through InternalCallBinder with exactly the function type `Type`.
template<class Type>
bool IsInternalCallBoundAs(const char* name)
{
    const char* signature = mono_orvane_internal_call_signature(name);
    return signature != nullptr && std::string_view(signature) == ManagedRuntimeBinding::SignatureOf<Type>();
}

// The native bound under `name`, callable as `Type`; null unless it was bound with exactly that type.
template<class Type>
Type* LookupInternalCall(const char* name)
{
    if (!IsInternalCallBoundAs<Type>(name))
        return nullptr;
    return reinterpret_cast<Type*>(const_cast<void*>(mono_orvane_lookup_internal_call(name)));
}
