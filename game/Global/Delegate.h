// A bound callable that keeps its target and its method, so that two delegates can be compared
// (the handler table's duplicate check, listener removal) and a listener whose target has been
// destroyed can be recognised. A delegate does not own its target.
#pragma once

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
    // True once the target says it has been destroyed; targets without a probe never are.
    bool IsTargetDestroyed() const { return m_HasProbe && m_Liveness.expired(); }

    R operator()(Args... args) const { return m_Invoke(m_Target, std::forward<Args>(args)...); }

    // Same target object and same method.
    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.m_Object == b.m_Object && a.m_Method == b.m_Method;
    }

private:
    template<auto Method, class T>
    static R InvokeMember(void* target, Args... args)
    {
        return (static_cast<T*>(target)->*Method)(std::forward<Args>(args)...);
    }

    template<auto Function>
    static R InvokeFunction(void*, Args... args)
    {
        return Function(std::forward<Args>(args)...);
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
    R (*m_Invoke)(void*, Args...) = nullptr;
    std::weak_ptr<const void> m_Liveness;
    bool m_HasProbe = false;
};
