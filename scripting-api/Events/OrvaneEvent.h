#pragma once
// The serialisable events: persistent listeners stored with the event in scene and bundle data,
// and run-time listeners that scripts add. An invocation first turns the persistent listeners
// into calls (once after any change), then runs them, then the run-time listeners.
#include "scripting-api/Events/InvokableCallList.h"
#include "scripting-api/Events/PersistentCall.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace OrvaneEngine::Events
{
class OrvaneEventBase : public MonoObject
{
public:
    OrvaneEventBase();

    void OnBeforeSerialize();
    // Marks the persistent calls for a rebuild and sets the type name again.
    void OnAfterDeserialize();

    // The method a record names, searched with the record's mode and stored argument type.
    MonoMethod* FindMethod(const PersistentCall& call);
    MonoMethod* FindMethod(const std::string& methodName, MonoObject* target, PersistentListenerMode mode,
                           MonoClass* objectArgumentType);
    // The first class from target's class up whose own instance method of that name takes the
    // argument types, each parameter agreeing with its argument on being primitive; else null.
    // Only methods registered with the scripting runtime are found.
    static MonoMethod* GetValidMethodInfo(MonoObject* target, const std::string& methodName,
                                          const std::vector<MonoClass*>& argumentTypes);

    int GetPersistentEventCount() const;
    Object* GetPersistentTarget(int index) const;
    std::string GetPersistentMethodName(int index) const;
    void SetPersistentListenerState(int index, OrvaneEventCallState state);
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded()
    {
        if (m_PersistentCallsDirty) [[unlikely]]
            RebuildPersistentCalls();
    }

    // A run-time listener made by GetDelegate; ArgumentNullException for a missing target or method.
    void AddListener(MonoObject* target, MonoMethod* method);
    void AddCall(ScriptRef<BaseInvokableCall> call);
    // Run-time listeners of that target and method (identities).
    void RemoveListener(const void* target, const void* method);
    // The run-time listeners; the persistent ones stay.
    void RemoveAllListeners();
    // Inline, so that an unchanged event's invocation is its list's walk alone.
    void Invoke(const ObjectArray& args)
    {
        RebuildPersistentCallsIfNeeded();
        // Last: a listener may drop the last reference to this event (destroying the component
        // that holds it); the walk outlives it, this function must not touch the event after it.
        m_InvokableCallList.Invoke(args);
    }

    // "<class> <full class name>".
    std::string ToString() const;

    virtual ScriptRef<BaseInvokableCall> GetDelegate(MonoObject* target, MonoMethod* method) = 0;
    virtual MonoMethod* FindMethod_Impl(const std::string& name, MonoObject* target) = 0;

    PersistentCallGroup& GetPersistentCallGroup() const { return *m_PersistentCalls; }
    // The event's one argument array (m_InvokeArguments), reused by every invocation; it lives
    // with the call list, so a walk that outlives the event still reads it.
    ObjectArray& InvokeArguments() { return m_InvokableCallList.Arguments(); }
    const InvokableCallList& GetInvokableCallList() const { return m_InvokableCallList; }

    // ---- Stored ----
    ScriptRef<PersistentCallGroup> m_PersistentCalls;
    // The run-time class's assembly-qualified name.
    ScriptRef<MonoString> m_TypeName;

private:
    void SetEventTypeName();
    void RebuildPersistentCalls();

    InvokableCallList m_InvokableCallList;
    bool m_PersistentCallsDirty = true;
};

template<class... T>
class OrvaneEvent : public OrvaneEventBase
{
    static_assert(sizeof...(T) <= 4, "events take at most four arguments");

public:
    OrvaneEvent() { InvokeArguments().resize(sizeof...(T)); }

    using OrvaneEventBase::AddListener;
    using OrvaneEventBase::RemoveListener;
    void AddListener(OrvaneAction<T...> call) { AddCall(GetDelegate(std::move(call))); }
    // Every run-time listener made for the delegate's target and method.
    void RemoveListener(const OrvaneAction<T...>& call)
    {
        OrvaneEventBase::RemoveListener(call.Target(), call.Method());
    }

    MonoMethod* FindMethod_Impl(const std::string& name, MonoObject* target) override
    {
        return GetValidMethodInfo(target, name, {InvokableDetail::ClassOf<T>()...});
    }
    ScriptRef<BaseInvokableCall> GetDelegate(MonoObject* target, MonoMethod* method) override
    {
        return ScriptRef<BaseInvokableCall>(new InvokableCall<T...>(target, method));
    }
    static ScriptRef<BaseInvokableCall> GetDelegate(OrvaneAction<T...> action)
    {
        return ScriptRef<BaseInvokableCall>(new InvokableCall<T...>(std::move(action)));
    }

    // The arguments go into the event's one array (value types boxed), which every listener of
    // this invocation reads: a nested invocation overwrites it for the listeners after it.
    void Invoke(T... args)
    {
        ObjectArray& arguments = InvokeArguments();
        [[maybe_unused]] size_t index = 0;
        ((arguments[index++] = BoxArgument<T>(args)), ...);
        OrvaneEventBase::Invoke(arguments);
    }
};

// Registers the classes of namespace OrvaneEngine.Events in "OrvaneEngine.dll"; once.
void RegisterEventClasses();

// The registered class of the event family of arity n (OrvaneEvent, OrvaneEvent`1 ...): the
// parent of an event class of that arity. Generic instances of it per argument types are made by
// EventFamilyInstance.
MonoClass* EventFamilyClass(int arity);
MonoClass* EventFamilyInstance(std::initializer_list<MonoClass*> argumentTypes);

// A concrete event class (a button's click event, a slider's value event): the event's fields
// come from its base classes.
template<class E, class... T>
MonoClass* RegisterEventClass(MonoImage* image, const char* nameSpace, const char* name, const OrvaneEvent<T...>*);
} // namespace OrvaneEngine::Events

#include "Platform/ManagedRuntime/ManagedRegistry.h"

namespace OrvaneEngine::Events
{
template<class E, class... T>
MonoClass* RegisterEventClass(MonoImage* image, const char* nameSpace, const char* name, const OrvaneEvent<T...>*)
{
    MonoClass* parent =
        sizeof...(T) == 0 ? EventFamilyClass(0) : EventFamilyInstance({InvokableDetail::ClassOf<T>()...});
    return ManagedClassBuilder(image, nameSpace, name).Parent(parent).Serializable().template CppType<E>();
}

// RegisterEventClass<ClickEvent>(image, "Ns", "ClickEvent"): the argument types from E's base.
template<class E>
MonoClass* RegisterEventClass(MonoImage* image, const char* nameSpace, const char* name)
{
    return RegisterEventClass<E>(image, nameSpace, name, static_cast<const E*>(nullptr));
}
} // namespace OrvaneEngine::Events
