#pragma once
// Invokable calls: one listener of an event each. A call checks and unpacks the argument array
// an event is invoked with, and declines to call a listener whose target is a destroyed engine
// object. A cached call ignores the event's arguments and passes the one it was built with.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Delegate.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace OrvaneEngine::Events
{
// The object array of one invocation: a reference per argument, value types boxed.
using ObjectArray = std::vector<ScriptRef<MonoObject>>;

// A boxed value of one of the events' value types.
template<class T>
struct BoxedArgument : MonoObject
{
    explicit BoxedArgument(const T& v) : value(v)
    {
        m_Class.store(mono_orvane_class_for_cpp_type(typeid(T)), std::memory_order_relaxed);
    }
    T value;
};

namespace InvokableDetail
{
template<class T>
constexpr bool kIsReference =
    std::is_pointer_v<T>&& std::is_base_of_v<MonoObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// The text of the wrong-type exception: the argument's run-time type and the expected type.
[[noreturn]] void RaiseWrongArgumentType(MonoObject* argument, MonoClass* expected);
[[noreturn]] void RaiseWrongArgumentCount();
[[noreturn]] void RaiseNullReference();
[[noreturn]] void RaiseArgumentNull(const char* parameterName);
[[noreturn]] void RaiseIncompatibleMethod(MonoMethod* method);

// Whether a runtime method can be called as a listener with these parameter classes on target:
// the delegate creation's test. Raises the incompatible-method exception otherwise.
void CheckMethodFits(MonoObject* target, MonoMethod* method, std::initializer_list<MonoClass*> parameters);

template<class T>
MonoClass* ClassOf()
{
    return ManagedBinding::ClassOf<T>();
}

// The argument as a T, read from a box of the events or of the runtime.
template<class T>
const T* ValueIn(MonoObject* argument)
{
    if (const auto* box = dynamic_cast<const BoxedArgument<T>*>(argument))
        return &box->value;
    if (mono_object_get_class(argument) == ClassOf<T>())
        return static_cast<const T*>(mono_object_unbox(argument));
    return nullptr;
}

// Keeps a reference argument counted while the listener runs: a nested invocation may replace
// the array's element meanwhile.
template<class T>
struct Argument
{
    explicit Argument(MonoObject* argument)
    {
        if constexpr (kIsReference<T>)
            held = ScriptRef<MonoObject>(argument);
        else
        {
            if (argument == nullptr)
                RaiseNullReference();
            value = *ValueIn<T>(argument);
        }
    }
    operator T() const
    {
        if constexpr (kIsReference<T>)
            return dynamic_cast<T>(held.Get());
        else
            return value;
    }
    std::conditional_t<kIsReference<T>, ScriptRef<MonoObject>, T> held{};
    std::conditional_t<kIsReference<T>, char, T> value{};
};
} // namespace InvokableDetail

// An argument of an invocation as the array holds it.
template<class T>
ScriptRef<MonoObject> BoxArgument(const T& value)
{
    if constexpr (InvokableDetail::kIsReference<T>)
        return ScriptRef<MonoObject>(const_cast<MonoObject*>(static_cast<const MonoObject*>(value)));
    else
        return ScriptRef<MonoObject>(new BoxedArgument<T>(value));
}

// A call the list's walk can make itself, without the call's virtual Invoke: the listener's
// code with the two values it is called with, and the engine object whose death makes the
// walk skip it. A runtime method's own call without arguments has no code here, only the
// method: the walk then records the method's frame and runs its current invoker itself, as
// that call would. Neither code nor method: the walk calls Invoke. (Four words, two entries a
// cache line.)
struct DirectCall
{
    void (*code)(void* target, const void* method) = nullptr;
    void* target = nullptr;
    const void* method = nullptr;
    const std::atomic<void*>* engineSlot = nullptr;
};

class BaseInvokableCall : public MonoObject
{
public:
    // Whether this call was made for that target and method (identities, as a delegate keeps them).
    virtual bool Find(const void* target, const void* method) const = 0;
    virtual void Invoke(const ObjectArray& args) = 0;
    // The call as the walk may make it itself, when Invoke would do no more than that with
    // any argument array: the calls that ignore the array, with a delegate whose target's
    // liveness the engine slot tells. Empty (no code) otherwise.
    virtual DirectCall DirectForm() const { return {}; }

    // A null argument, or one of type T, passes; anything else raises the wrong-type exception.
    template<class T>
    static void ThrowOnInvalidArg(MonoObject* argument)
    {
        if (argument == nullptr)
            return;
        if constexpr (InvokableDetail::kIsReference<T>)
        {
            if (dynamic_cast<T>(argument) != nullptr)
                return;
        }
        else if (InvokableDetail::ValueIn<T>(argument) != nullptr)
            return;
        InvokableDetail::RaiseWrongArgumentType(argument, InvokableDetail::ClassOf<T>());
    }

    // A listener without a target, or whose target is no engine object, is always called; one
    // of an engine object only while the object lives.
    template<class... T>
    static bool AllowInvoke(const OrvaneAction<T...>& listener)
    {
        return !listener.IsTargetDestroyed();
    }

protected:
    BaseInvokableCall() = default;
    // The target is tested before the method.
    BaseInvokableCall(MonoObject* target, MonoMethod* method)
    {
        if (target == nullptr)
            InvokableDetail::RaiseArgumentNull("target");
        if (method == nullptr)
            InvokableDetail::RaiseArgumentNull("method");
    }
};

template<class... T>
class InvokableCall : public BaseInvokableCall
{
public:
    // A runtime method of target's class; raises when the method does not take T... in order.
    InvokableCall(MonoObject* target, MonoMethod* method)
        : InvokableCall(target, method, {InvokableDetail::ClassOf<T>()...})
    {
    }
    // No check: an empty action leaves the call without a delegate.
    explicit InvokableCall(OrvaneAction<T...> action) : m_Delegate(std::move(action)) {}

    bool Find(const void* target, const void* method) const override
    {
        RequireDelegate();
        return m_Delegate.Target() == target && m_Delegate.Method() == method;
    }

    void Invoke(const ObjectArray& args) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            RequireDelegate();
            if (AllowInvoke(m_Delegate))
                m_Delegate();
        }
        else
            InvokeWith(args, std::index_sequence_for<T...>());
    }

    DirectCall DirectForm() const override
    {
        DirectCall direct;
        // An empty delegate raises and a probe's token needs its own test: both keep Invoke.
        if constexpr (sizeof...(T) == 0)
            if (m_Delegate && !(m_Delegate.HasLivenessProbe() && m_Delegate.EngineSlot() == nullptr))
            {
                if (m_Delegate.MethodCalledWithoutArguments() == nullptr)
                    direct.code = m_Delegate.GetCode();
                direct.target = m_Delegate.CodeTarget();
                direct.method = m_Delegate.Method();
                direct.engineSlot = m_Delegate.EngineSlot();
            }
        return direct;
    }

    const OrvaneAction<T...>& GetDelegate() const { return m_Delegate; }

protected:
    // The parameter classes given explicitly: a cached call of a class found by reflection.
    InvokableCall(MonoObject* target, MonoMethod* method, std::initializer_list<MonoClass*> parameters)
        : BaseInvokableCall(target, method)
    {
        InvokableDetail::CheckMethodFits(target, method, parameters);
        m_Delegate = OrvaneAction<T...>::BindManaged(target, method);
    }

private:
    void RequireDelegate() const
    {
        if (!m_Delegate)
            InvokableDetail::RaiseNullReference();
    }

    template<size_t... I>
    void InvokeWith(const ObjectArray& args, std::index_sequence<I...>)
    {
        if (args.size() != sizeof...(T))
            InvokableDetail::RaiseWrongArgumentCount();
        // Every check before anything is called, in index order.
        (ThrowOnInvalidArg<T>(args[I].Get()), ...);
        RequireDelegate();
        if (!AllowInvoke(m_Delegate))
            return;
        const std::tuple<InvokableDetail::Argument<T>...> unpacked{InvokableDetail::Argument<T>(args[I].Get())...};
        m_Delegate(static_cast<T>(std::get<I>(unpacked))...);
    }

    OrvaneAction<T...> m_Delegate;
};

// A listener that always receives the argument it was built with, boxed once.
template<class T>
class CachedInvokableCall : public InvokableCall<T>
{
public:
    CachedInvokableCall(MonoObject* target, MonoMethod* method, T argument)
        : InvokableCall<T>(target, method), m_CachedArguments{BoxArgument(argument)}
    {
    }
    // A reference argument of a class found by reflection: the method takes that class.
    CachedInvokableCall(MonoObject* target, MonoMethod* method, T argument, MonoClass* parameterClass)
        : InvokableCall<T>(target, method, {parameterClass}), m_CachedArguments{BoxArgument(argument)}
    {
    }

    void Invoke(const ObjectArray&) override { InvokableCall<T>::Invoke(m_CachedArguments); }

private:
    ObjectArray m_CachedArguments;
};

} // namespace OrvaneEngine::Events
