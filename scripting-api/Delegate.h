// A bound callable that keeps its target and its method, so that two delegates can be compared
// (the handler table's duplicate check, listener removal) and a listener whose target has been
// destroyed can be recognised. It is the one delegate type of the script API: a C++ member or
// function bound at compile time, or a method of the scripting runtime bound to a script object.
//
// A plain C++ target is not owned. A script object target is held by a counted reference, as a
// managed delegate keeps its target reachable; for an engine object's wrapper the delegate then
// reads the wrapper's native-object slot, which the engine clears on destruction.
#pragma once

#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// What a target may implement so that delegates bound to it can tell that it is gone (an engine
// object once destroyed, whose text form is then "null"). The token is taken when the delegate
// is bound and the target releases it when destroyed; the delegate keeps only a weak reference,
// so the test stays sound after the target's memory is gone.
class IDelegateTargetProbe
{
public:
    virtual std::weak_ptr<const void> LivenessToken() const = 0;

protected:
    ~IDelegateTargetProbe() = default;
};

namespace DelegateDetail
{
// The class that declares a member function: the delegate keeps its target as that class, so a
// method of a base bound to a derived object is called on the right subobject.
template<class M>
struct MemberClass;
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...)>
{
    using type = C;
};
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const>
{
    using type = const C;
};
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept>
{
    using type = C;
};
template<class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const noexcept>
{
    using type = const C;
};

// One object per bound method: its address is the method's identity. A variable, not a
// function address, so that identical code folded by the linker keeps distinct identities;
// and a writable one, since read-only data of equal value may be merged the same way.
template<auto Method>
struct MethodTag
{
    static inline char tag = 0;
};

// The native-object slot of an engine object's wrapper, or null for any other script object.
const std::atomic<void*>* EngineObjectSlot(const MonoObject* object);
// Calls a runtime method with its argument pointers, on the thread's script frames as an invoke
// would be; what the method throws passes through.
[[noreturn]] void RaiseMissingCode(MonoMethod* method);
inline void CallManaged(MonoMethod* method, MonoObject* target, void** args)
{
    ScriptFrames::InvokeScope frame(method);
    if (method->invoker == nullptr)
        RaiseMissingCode(method);
    method->invoker(method, target, args);
}

// The argument pointer the runtime's invoker expects: the object itself for a reference, the
// value's address otherwise.
template<class A>
void* ManagedArgument(A& value)
{
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<MonoObject, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return const_cast<MonoObject*>(static_cast<const MonoObject*>(value));
    else
        return const_cast<void*>(static_cast<const void*>(&value));
}
} // namespace DelegateDetail

template<class Signature>
class Delegate;

template<class R, class... Args>
class Delegate<R(Args...)>
{
public:
    Delegate() = default;

    // A member function bound to its object: Delegate<void(int)>::Bind<&Panel::OnCount>(panel).
    template<auto Method, class T>
    static Delegate Bind(T* target)
    {
        static_assert(std::is_member_function_pointer_v<decltype(Method)>, "Bind<Method>(target) takes a member");
        using Owner = typename DelegateDetail::MemberClass<decltype(Method)>::type;
        Delegate d;
        if (target == nullptr)
            return d;
        Owner* owner = target;
        d.m_Target = const_cast<void*>(static_cast<const void*>(owner));
        d.m_Object = ObjectOf(target);
        d.m_Method = &DelegateDetail::MethodTag<Method>::tag;
        d.m_Invoke = &InvokeMember<Method, Owner>;
        if (const IDelegateTargetProbe* probe = ProbeOf(target))
        {
            d.m_Liveness = probe->LivenessToken();
            d.m_HasProbe = true;
        }
        if constexpr (std::is_base_of_v<MonoObject, std::remove_cv_t<T>>)
            d.HoldScriptObject(target);
        return d;
    }

    // A method of the scripting runtime, called on target (null for a static method). Whether
    // the method fits the signature is the caller's check; the method is the identity.
    static Delegate BindManaged(MonoObject* target, MonoMethod* method)
    {
        static_assert(std::is_void_v<R>, "runtime methods are bound as listeners, which return nothing");
        Delegate d;
        if (method == nullptr)
            return d;
        d.m_Target = target;
        d.m_Object = target != nullptr ? dynamic_cast<const void*>(target) : nullptr;
        d.m_Method = method;
        d.m_Invoke = &InvokeManaged;
        // A bound method without parameters is called straight, with the same frame and the
        // same exceptions: one call level less for every listener of an event.
        if constexpr (sizeof...(Args) == 0)
            if (method->callWithoutArguments != nullptr)
            {
                d.m_Invoke = method->callWithoutArguments;
                d.m_CallsMethodWithoutArguments = true;
            }
        if (target != nullptr)
            d.HoldScriptObject(target);
        return d;
    }

    // A function without a target (a static method).
    template<auto Function>
    static Delegate Bind()
    {
        Delegate d;
        d.m_Method = &DelegateDetail::MethodTag<Function>::tag;
        d.m_Invoke = &InvokeFunction<Function>;
        return d;
    }

    explicit operator bool() const { return m_Invoke != nullptr; }
    // The object the delegate calls (the whole object, whichever base declares the method),
    // null for a function without a target.
    const void* Target() const { return m_Object; }
    // The method's identity: a runtime method (MonoMethod*) or a bound C++ method's tag.
    const void* Method() const { return m_Method; }
    // True once the target says it has been destroyed, or once an engine object's wrapper has
    // lost its native object; other targets never are.
    bool IsTargetDestroyed() const
    {
        if (m_EngineSlot != nullptr)
            return m_EngineSlot->load(std::memory_order_acquire) == nullptr;
        return m_HasProbe && m_Liveness.expired();
    }
    // Whether the target is an engine object's wrapper (whose liveness the slot tells).
    bool TargetIsEngineObject() const { return m_EngineSlot != nullptr; }

    // The parts of the call, for a caller that makes it itself as operator() would: the code
    // and the two values it is called with.
    using Code = R (*)(void*, const void*, Args...);
    Code GetCode() const { return m_Invoke; }
    void* CodeTarget() const { return m_Target; }
    // The engine object's native-object slot that tells whether the target lives (null when
    // the target is no engine object's wrapper).
    const std::atomic<void*>* EngineSlot() const { return m_EngineSlot; }
    // Whether the target's liveness is told by a probe's token (IsTargetDestroyed then reads it).
    bool HasLivenessProbe() const { return m_HasProbe; }
    // The runtime method when the code is that method's own call without arguments, which
    // records the method's frame and runs its current invoker; null otherwise.
    MonoMethod* MethodCalledWithoutArguments() const
    {
        return m_CallsMethodWithoutArguments ? static_cast<MonoMethod*>(const_cast<void*>(m_Method)) : nullptr;
    }

    R operator()(Args... args) const { return m_Invoke(m_Target, m_Method, std::forward<Args>(args)...); }

    // Same target object and same method.
    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.m_Object == b.m_Object && a.m_Method == b.m_Method;
    }

private:
    template<auto Method, class T>
    static R InvokeMember(void* target, const void*, Args... args)
    {
        return (static_cast<T*>(target)->*Method)(std::forward<Args>(args)...);
    }

    template<auto Function>
    static R InvokeFunction(void*, const void*, Args... args)
    {
        return Function(std::forward<Args>(args)...);
    }

    static R InvokeManaged(void* target, const void* method, Args... args)
    {
        void* pointers[sizeof...(Args) + 1] = {DelegateDetail::ManagedArgument(args)...};
        DelegateDetail::CallManaged(static_cast<MonoMethod*>(const_cast<void*>(method)),
                                    static_cast<MonoObject*>(target), pointers);
    }

    template<class T>
    void HoldScriptObject(T* target)
    {
        const MonoObject* object = target;
        m_Held = ScriptRef<MonoObject>(const_cast<MonoObject*>(object));
        m_EngineSlot = DelegateDetail::EngineObjectSlot(object);
    }

    template<class T>
    static const void* ObjectOf(T* target)
    {
        if constexpr (std::is_polymorphic_v<std::remove_cv_t<T>>)
            return dynamic_cast<const void*>(target);
        else
            return static_cast<const void*>(target);
    }

    template<class T>
    static const IDelegateTargetProbe* ProbeOf(T* target)
    {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<IDelegateTargetProbe, Plain>)
            return static_cast<const IDelegateTargetProbe*>(target);
        else if constexpr (std::is_polymorphic_v<Plain>)
            return dynamic_cast<const IDelegateTargetProbe*>(target);
        else
            return nullptr;
    }

    void* m_Target = nullptr;       // as the class that declares the method
    const void* m_Object = nullptr; // the whole object
    const void* m_Method = nullptr;
    R (*m_Invoke)(void*, const void*, Args...) = nullptr;
    std::weak_ptr<const void> m_Liveness;
    ScriptRef<MonoObject> m_Held;                     // a script object target
    const std::atomic<void*>* m_EngineSlot = nullptr; // in m_Held, for an engine object
    bool m_HasProbe = false;
    bool m_CallsMethodWithoutArguments = false; // m_Invoke is m_Method's callWithoutArguments
};

// The listener delegates of the script API's events.
template<class... T>
using OrvaneAction = Delegate<void(T...)>;
