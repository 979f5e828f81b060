#pragma once
// EnumeratorRoutine: the C++20 coroutine type that script methods return where a managed
// method returns an IEnumerator. Its managed object implements System.Collections.IEnumerator:
// each MoveNext runs the routine to its next co_yield, and Current is the value yielded
// (null for nullptr, a wait instruction, a nested routine, a Coroutine or an AsyncOperation
// wrapper). An exception that leaves the routine is kept and rethrown by MoveNext, so it
// reaches the engine at the invoke boundary like any managed exception; the routine is then
// finished.
#include "Platform/ManagedRuntime/Corlib.h"

#include <concepts>
#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>

namespace System::Collections
{
class EnumeratorRoutine;

struct EnumeratorRoutineObject : MonoObject, IEnumerator
{
    EnumeratorRoutineObject() = default;
    EnumeratorRoutineObject(const EnumeratorRoutineObject&) = delete;
    EnumeratorRoutineObject& operator=(const EnumeratorRoutineObject&) = delete;
    ~EnumeratorRoutineObject() override;

    bool MoveNext() override;
    MonoObject* get_Current() override { return m_Current.Get(); }
    bool IsFinished() const { return !m_Handle || m_Handle.done(); }

    std::coroutine_handle<> m_Handle;
    ScriptRef<MonoObject> m_Current;
    std::exception_ptr m_Exception;
    bool m_Running = false;
};

class EnumeratorRoutine
{
public:
    struct promise_type
    {
        promise_type() = default;
        // A script method's routine holds its object, as a managed enumerator holds `this`:
        // the object outlives every step, even one that destroys the engine object.
        // The constraint asks only whether the object's address converts: g++ 12 hands the
        // promise `*this` as an expression that binds to no base-class reference and whose
        // deduced type fails std::derived_from, so a constructor taking `MonoObject&` or
        // constrained that way is silently passed over there, the routine holds nothing,
        // and a step can run on a freed object. Const: the count is mutable, and the
        // reference only keeps the object alive.
        template<class Self, class... Args>
        requires std::is_convertible_v<decltype(&std::declval<Self&>()), const MonoObject*>
        explicit promise_type(Self&& self, Args&&...)
            : m_Self(const_cast<MonoObject*>(static_cast<const MonoObject*>(&self)))
        {
        }

        EnumeratorRoutine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { m_Object->m_Exception = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            m_Object->m_Current = nullptr;
            return {};
        }
        // A borrowed object: a Coroutine or AsyncOperation wrapper, any managed object.
        template<class T>
        requires std::derived_from<T, MonoObject> std::suspend_always yield_value(T* value)
        noexcept
        {
            m_Object->m_Current = ScriptRef<MonoObject>(value);
            return {};
        }
        template<class T>
        requires std::derived_from<T, MonoObject> std::suspend_always yield_value(const ScriptRef<T>& value)
        noexcept
        {
            m_Object->m_Current = ScriptRef<MonoObject>(value.Get());
            return {};
        }
        // A value: a wait instruction made in place (co_yield WaitForSeconds(1.0f)).
        template<class T>
        requires(std::derived_from<std::decay_t<T>, MonoObject> &&
                 !std::is_pointer_v<std::decay_t<T>>) std::suspend_always yield_value(T&& value)
        {
            m_Object->m_Current = ScriptRef<MonoObject>(new std::decay_t<T>(std::forward<T>(value)));
            return {};
        }
        // A nested routine: the engine runs it as a coroutine of its own and waits for it.
        std::suspend_always yield_value(EnumeratorRoutine&& nested) noexcept;

        EnumeratorRoutineObject* m_Object = nullptr;
        ScriptRef<MonoObject> m_Self;
    };

    EnumeratorRoutine() = default;
    explicit EnumeratorRoutine(ScriptRef<EnumeratorRoutineObject> object) : m_Object(std::move(object)) {}

    EnumeratorRoutineObject* Get() const { return m_Object.Get(); }
    // For the method binding: the enumerator, handed to the collector like any new object.
    MonoObject* ToManagedObject() const;

private:
    ScriptRef<EnumeratorRoutineObject> m_Object;
};

inline EnumeratorRoutine EnumeratorRoutine::promise_type::get_return_object()
{
    ScriptRef<EnumeratorRoutineObject> object(new EnumeratorRoutineObject());
    object->m_Handle = std::coroutine_handle<promise_type>::from_promise(*this);
    m_Object = object.Get();
    return EnumeratorRoutine(std::move(object));
}

inline std::suspend_always EnumeratorRoutine::promise_type::yield_value(EnumeratorRoutine&& nested) noexcept
{
    m_Object->m_Current = ScriptRef<MonoObject>(nested.Get());
    return {};
}
} // namespace System::Collections

// Registers the routine's class in the core library (implementing IEnumerator) and maps the
// routine type onto IEnumerator, so methods returning it are enumerator methods.
void RegisterManagedEnumeratorRoutine(MonoImage* corlib, MonoClass* iEnumerator);
