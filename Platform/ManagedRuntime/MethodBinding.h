/*
 * Turns a C++ function named as a template argument into a method the runtime can call. At
 * registration, ManagedClassBuilder::Method takes the function's type apart, looks up classes for
 * its parameters and result, and stores the address of an Invoke made for that function. At call
 * time Invoke hands over to Call, which checks the target, converts the arguments, and converts
 * the result. No state is kept here, but the class lookup must already know the parameter types
 * when Method runs.
 */
#pragma once
// Binding of C++ functions as managed methods: the parameter and return classes come from
// the C++ types, and the invoker unpacks the runtime's argument array (a pointer to the value
// for value types, the object itself for references, the slot's address for out
// parameters) and boxes the result.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include <cassert>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ManagedBinding
{
// Left undefined, so binding a function type that matches no specialization below, such as a
// ref-qualified member, fails to compile.
template<class Signature>
struct FunctionTraits;

// Self is the class that declares the member: for &Derived::F with F inherited from Base, it is
// Base.
template<class R, class T, class... A>
struct FunctionTraits<R (T::*)(A...)>
{
    using Return = R;
    using Self = T;
    using Args = std::tuple<A...>;
    static constexpr bool kInstance = true;
};
template<class R, class T, class... A>
struct FunctionTraits<R (T::*)(A...) const> : FunctionTraits<R (T::*)(A...)>
{
};
template<class R, class T, class... A>
struct FunctionTraits<R (T::*)(A...) noexcept> : FunctionTraits<R (T::*)(A...)>
{
};
template<class R, class T, class... A>
struct FunctionTraits<R (T::*)(A...) const noexcept> : FunctionTraits<R (T::*)(A...)>
{
};
// A free function binds as static; an object it takes first is an ordinary parameter, read from
// args[0].
template<class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    using Return = R;
    using Self = void;
    using Args = std::tuple<A...>;
    static constexpr bool kInstance = false;
};
template<class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)>
{
};

template<class T>
struct IsScriptRef : std::false_type
{
};
template<class T>
struct IsScriptRef<ScriptRef<T>> : std::true_type
{
    using Element = T;
};

template<class T>
constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<MonoObject, std::remove_cv_t<std::remove_pointer_t<T>>>;
// A pointer to a reference slot: an out or ref parameter of a reference type.
template<class T>
constexpr bool kIsObjectSlot = std::is_pointer_v<T>&& kIsObjectPointer<std::remove_pointer_t<T>>;

// Works from the static C++ type. A slot such as MonoArray** gives the same class as MonoArray*,
// so the class alone does not tell an out parameter from a plain one.
template<class P>
MonoClass* ClassOf()
{
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_void_v<T>)
        return nullptr;
    else if constexpr (kIsObjectPointer<T>)
        return mono_orvane_class_for_cpp_type(typeid(std::remove_cv_t<std::remove_pointer_t<T>>));
    else if constexpr (kIsObjectSlot<T>)
        return ClassOf<std::remove_pointer_t<T>>();
    else if constexpr (IsScriptRef<T>::value)
        return mono_orvane_class_for_cpp_type(typeid(typename IsScriptRef<T>::Element));
    else
        return mono_orvane_class_for_cpp_type(typeid(T));
}

// Object pointers arrive as MonoObject addresses, so the cast goes through MonoObject* before the
// derived type. A value comes back as a const reference into the caller's storage: its pointer
// must not be null, and a bound function that takes a non-const reference does not compile.
template<class P>
decltype(auto) Unpack(void* argument)
{
    using T = std::remove_cvref_t<P>;
    if constexpr (kIsObjectPointer<T>)
        return static_cast<T>(static_cast<MonoObject*>(argument));
    else if constexpr (kIsObjectSlot<T>)
        return static_cast<T>(argument);
    else if constexpr (IsScriptRef<T>::value)
        return T(static_cast<typename IsScriptRef<T>::Element*>(static_cast<MonoObject*>(argument)));
    else
        return static_cast<const T&>(*static_cast<T*>(argument));
}

// The value may be a temporary that ends with the calling expression, so a ScriptRef's object is
// registered while the ScriptRef still holds it. A raw object pointer passes through unchanged,
// null included.
template<class R>
MonoObject* Pack(R&& value)
{
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<T, bool>)
        return mono_orvane_box_boolean(value);
    else if constexpr (kIsObjectPointer<T>)
        return const_cast<MonoObject*>(static_cast<const MonoObject*>(value));
    else if constexpr (IsScriptRef<T>::value)
        return value ? mono_orvane_object_register_new(value.Get()) : nullptr;
    else if constexpr (requires { value.ToManagedObject(); })
        return value.ToManagedObject(); // a type that stands for a managed object (a routine)
    else
        return mono_value_box(mono_domain_get(), ClassOf<T>(), &value);
}

template<class Self>
Self* TargetOf(MonoMethod* method, MonoObject* self)
{
    Self* target = nullptr;
    // The static_cast gives null only for a null self. A Self that does not derive from MonoObject
    // needs dynamic_cast, which also gives null when the object's C++ type lacks that base.
    if constexpr (std::is_base_of_v<MonoObject, Self>)
        target = static_cast<Self*>(self);
    else
        target = dynamic_cast<Self*>(self);
    // Call uses the result unchecked, so a null target has to end here with the raise.
    if (target == nullptr)
        mono_orvane_raise_invalid_target(method, self);
    return target;
}

template<auto Function, class Traits, size_t... I>
MonoObject* Call(MonoMethod* method, MonoObject* self, void** args, std::index_sequence<I...>)
{
    using R = typename Traits::Return;
    using Args = typename Traits::Args;
    if constexpr (Traits::kInstance)
    {
        auto* target = TargetOf<typename Traits::Self>(method, self);
        if constexpr (std::is_void_v<R>)
        {
            (target->*Function)(Unpack<std::tuple_element_t<I, Args>>(args[I])...);
            return nullptr;
        }
        else
            return Pack<R>((target->*Function)(Unpack<std::tuple_element_t<I, Args>>(args[I])...));
    }
    else
    {
        if constexpr (std::is_void_v<R>)
        {
            Function(Unpack<std::tuple_element_t<I, Args>>(args[I])...);
            return nullptr;
        }
        else
            return Pack<R>(Function(Unpack<std::tuple_element_t<I, Args>>(args[I])...));
    }
}

template<auto Function>
MonoObject* Invoke(MonoMethod* method, MonoObject* self, void** args)
{
    using Traits = FunctionTraits<decltype(Function)>;
    // For parameters (float, MonoArray*) the indices are 0 and 1: args[0] is read as a pointer to
    // the float, args[1] as the array itself. Without parameters args is never read and may be
    // null.
    return Call<Function, Traits>(method, self, args,
                                  std::make_index_sequence<std::tuple_size_v<typename Traits::Args>>());
}

// A method without parameters called as a listener delegate calls it, one call level less than
// through the delegate's general code and the invoker. A test that gives the method other code
// afterwards replaces only the invoker: that code is then called, as the general path would.
template<auto Function>
void CallWithoutArguments(void* self, const void* method)
{
    auto* runtimeMethod = static_cast<MonoMethod*>(const_cast<void*>(method));
    // Made before the branches, so the scope covers every path, the missing code exception
    // included.
    ScriptFrames::InvokeScope frame(runtimeMethod);
    if (runtimeMethod->invoker == &Invoke<Function>) [[likely]]
        Invoke<Function>(runtimeMethod, static_cast<MonoObject*>(self), nullptr);
    else if (runtimeMethod->invoker != nullptr)
        runtimeMethod->invoker(runtimeMethod, static_cast<MonoObject*>(self), nullptr);
    else
        mono_orvane_missing_code_exception(runtimeMethod)->Throw();
}

template<class Tuple, size_t... I>
std::vector<MonoClass*> ParameterClasses(std::index_sequence<I...>)
{
    return {ClassOf<std::tuple_element_t<I, Tuple>>()...};
}
} // namespace ManagedBinding

template<auto Function>
ManagedClassBuilder& ManagedClassBuilder::Method(const char* name, uint32_t flags)
{
    using Traits = ManagedBinding::FunctionTraits<decltype(Function)>;
    using Args = typename Traits::Args;
    MethodSpec spec;
    spec.name = name;
    // The C++ type decides, not the caller: a member function loses a static bit passed in flags,
    // a free function gains one.
    spec.flags = Traits::kInstance ? (flags & ~uint32_t(METHOD_ATTRIBUTE_STATIC)) : (flags | METHOD_ATTRIBUTE_STATIC);
    spec.params = ManagedBinding::ParameterClasses<Args>(std::make_index_sequence<std::tuple_size_v<Args>>());
    // Null for void, so a null class is normal here, unlike in params.
    spec.returnClass = ManagedBinding::ClassOf<typename Traits::Return>();
    spec.invoker = &ManagedBinding::Invoke<Function>;
    // The direct call has no way to pass arguments, and it drops any result the function returns.
    if constexpr (std::tuple_size_v<Args> == 0)
        spec.callWithoutArguments = &ManagedBinding::CallWithoutArguments<Function>;
    for ([[maybe_unused]] MonoClass* param : spec.params)
        assert(param != nullptr && "a parameter's C++ type has no registered class");
    AddMethod(spec);
    return *this;
}
