/*
 * Resolves the methods that stored listener records name, keeps the calls built from those records
 * in step with them, and registers the event classes with the scripting runtime. Any change to the
 * records goes through DirtyPersistentCalls, which empties the built calls and sets a flag; the
 * next invocation sees the flag and rebuilds before it walks the list. A method is searched by
 * name and argument classes, from the target's run-time class upwards. Run-time listeners go
 * straight to the call list and never touch that flag. RegisterEventClasses has to run before
 * EventFamilyClass or EventFamilyInstance can find the event classes.
 */
#include "scripting-api/Events/OrvaneEvent.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Events/TypeNames.h"

#include <map>
#include <utility>

namespace OrvaneEngine::Events
{
namespace
{
// What the runtime's default binder accepts for one parameter: the same class, a class derived
// from it, or any value boxed into a general object parameter.
bool BinderAccepts(MonoClass* parameter, MonoClass* argument)
{
    // Equality is tested before the null check, so two missing classes count as a match while a
    // single missing one is refused.
    if (parameter == argument)
        return true;
    if (parameter == nullptr || argument == nullptr)
        return false;
    // This test comes before the value type test below, so an Int32 argument is accepted for an
    // object parameter here; PrimitiveKindsAgree has its say on that pair later.
    if (parameter == mono_orvane_defaults().objectClass)
        return true;
    // The last argument makes interfaces count as base types. Value types are shut out first, or
    // an Int32 would pass for a parameter of an interface that it implements.
    return !mono_class_is_valuetype(argument) && mono_class_is_subclass_of(argument, parameter, true);
}

// The index must be below the method's parameter count; LookUpOwnMethod compares the counts before
// it asks. A parameter without a type gives null, which BinderAccepts refuses for any real
// argument class.
MonoClass* ParameterClass(const MonoMethod& method, size_t index)
{
    const MonoType* type = method.signature.params[index];
    return type != nullptr ? type->klass : nullptr;
}

// The class's own instance method of that name taking the argument types; an exact match is
// preferred over one that only accepts them.
MonoMethod* LookUpOwnMethod(MonoClass* klass, const std::string& name, const std::vector<MonoClass*>& argumentTypes)
{
    // The first method that merely accepts the arguments is kept while the search goes on for an
    // exact one. For an argument of class B derived from A, f(A) is remembered, but f(B) still
    // wins when it is listed later.
    MonoMethod* accepted = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // hasSignature is tested before the signature's parameters are read, so the order of these
        // conditions matters. The equal counts also keep the index in the loop below within both
        // lists.
        if (method->name != name || (method->flags & METHOD_ATTRIBUTE_STATIC) != 0 || !method->hasSignature ||
            method->signature.params.size() != argumentTypes.size())
            continue;
        bool exact = true;
        bool accepts = true;
        // The loop stops at the first refused parameter, and a refused pair is never equal, so
        // exact is false by then. With no arguments it does not run at all, and the first method
        // of that name without parameters is returned as exact.
        for (size_t i = 0; i < argumentTypes.size() && accepts; ++i)
        {
            MonoClass* parameter = ParameterClass(*method, i);
            exact = exact && parameter == argumentTypes[i];
            accepts = BinderAccepts(parameter, argumentTypes[i]);
        }
        if (exact)
            return method;
        if (accepts && accepted == nullptr)
            accepted = method;
    }
    return accepted;
}

// Narrows what BinderAccepts let through: an Int32 argument for an object parameter is accepted
// there but refused here, since only one of the two is primitive. A String argument for the same
// parameter passes, as neither is.
bool PrimitiveKindsAgree(const MonoMethod& method, const std::vector<MonoClass*>& argumentTypes)
{
    for (size_t i = 0; i < argumentTypes.size(); ++i)
        if (IsPrimitiveType(argumentTypes[i]) != IsPrimitiveType(ParameterClass(method, i)))
            return false;
    return true;
}
} // namespace

// ---- OrvaneEventBase ----

OrvaneEventBase::OrvaneEventBase() : m_PersistentCalls(new PersistentCallGroup()) {}

// Overwrites whatever name is there. After loading, the name therefore follows the object's actual
// class and not the one that was stored.
void OrvaneEventBase::SetEventTypeName()
{
    m_TypeName = NewScriptString(AssemblyQualifiedTypeName(mono_object_get_class(this)));
}

void OrvaneEventBase::OnBeforeSerialize()
{
    // The run-time class is known only once the object is whole, so an event constructed in C++
    // gets its name here, before it is first written.
    if (!m_TypeName)
        SetEventTypeName();
}

void OrvaneEventBase::OnAfterDeserialize()
{
    // The records may have just been replaced, so calls built from the earlier ones must not be
    // run again.
    DirtyPersistentCalls();
    SetEventTypeName();
}

MonoMethod* OrvaneEventBase::FindMethod(const PersistentCall& call)
{
    MonoClass* argumentType = EngineObjectClass();
    // A record without an argument cache keeps the general engine object class as its argument
    // type. The type matters only in Object mode; the other modes ignore it.
    if (call.m_Arguments)
        argumentType = PersistentCall::ResolveObjectArgumentType(*call.m_Arguments);
    return FindMethod(ScriptStringText(call.m_MethodName.Get()), call.m_Target.Get(), call.get_mode(), argumentType);
}

MonoMethod* OrvaneEventBase::FindMethod(const std::string& methodName, MonoObject* target, PersistentListenerMode mode,
                                        MonoClass* objectArgumentType)
{
    using ManagedBinding::ClassOf;
    // The mode decides the signature to look for: Event takes the event's own argument types
    // through the virtual FindMethod_Impl, Void takes none, and the others take one argument of a
    // fixed or stored class. For example, a record in Int mode naming SetLevel finds
    // SetLevel(Int32) but not SetLevel(Single).
    switch (mode)
    {
    case PersistentListenerMode::Event:
        return FindMethod_Impl(methodName, target);
    case PersistentListenerMode::Void:
        return GetValidMethodInfo(target, methodName, {});
    case PersistentListenerMode::Object:
        return GetValidMethodInfo(target, methodName,
                                  {objectArgumentType != nullptr ? objectArgumentType : EngineObjectClass()});
    case PersistentListenerMode::Int:
        return GetValidMethodInfo(target, methodName, {ClassOf<int32_t>()});
    case PersistentListenerMode::Float:
        return GetValidMethodInfo(target, methodName, {ClassOf<float>()});
    case PersistentListenerMode::String:
        return GetValidMethodInfo(target, methodName, {ClassOf<MonoString*>()});
    case PersistentListenerMode::Bool:
        return GetValidMethodInfo(target, methodName, {ClassOf<bool>()});
    }
    // Reached when the mode holds a number outside the enumeration, which an integer read from
    // stored data can do; the record then names no method.
    return nullptr;
}

MonoMethod* OrvaneEventBase::GetValidMethodInfo(MonoObject* target, const std::string& methodName,
                                                const std::vector<MonoClass*>& argumentTypes)
{
    if (target == nullptr)
        return nullptr;
    MonoClass* root = mono_orvane_defaults().objectClass;
    // The walk goes from the most derived class up, so a method redeclared in a derived class is
    // found before its base's. It stops short of the root object class, whose own methods are thus
    // never found.
    for (MonoClass* klass = mono_object_get_class(target); klass != nullptr && klass != root;
         klass = mono_class_get_parent(klass))
    {
        MonoMethod* method = LookUpOwnMethod(klass, methodName, argumentTypes);
        // A candidate that fails the primitive check does not end the search; the parent class is
        // tried next.
        if (method != nullptr && PrimitiveKindsAgree(*method, argumentTypes))
            return method;
    }
    return nullptr;
}

int OrvaneEventBase::GetPersistentEventCount() const
{
    return m_PersistentCalls->get_Count();
}

Object* OrvaneEventBase::GetPersistentTarget(int index) const
{
    // A null record is answered with a null target here, and with an empty string in
    // GetPersistentMethodName.
    const PersistentCall* call = m_PersistentCalls->GetListener(index);
    return call != nullptr ? call->get_target() : nullptr;
}

std::string OrvaneEventBase::GetPersistentMethodName(int index) const
{
    const PersistentCall* call = m_PersistentCalls->GetListener(index);
    return call != nullptr ? ScriptStringText(call->get_methodName()) : std::string();
}

void OrvaneEventBase::SetPersistentListenerState(int index, OrvaneEventCallState state)
{
    if (PersistentCall* call = m_PersistentCalls->GetListener(index))
        call->set_callState(state);
    // The list is marked even when no record was found, which costs one rebuild at most. Without
    // the mark, the calls already built would go on being used after the state changed.
    DirtyPersistentCalls();
}

void OrvaneEventBase::DirtyPersistentCalls()
{
    // The built calls are dropped at once and not at the rebuild, because adding a persistent call
    // only appends: two records built twice over would otherwise leave four calls. Until the next
    // invocation the list's count covers run-time listeners only.
    m_InvokableCallList.ClearPersistent();
    m_PersistentCallsDirty = true;
}

void OrvaneEventBase::RebuildPersistentCalls()
{
    // What a rebuild raises leaves the event dirty: the next invocation builds again, from an
    // empty list, so that the calls built before the failure are not there twice.
    try
    {
        m_PersistentCalls->Initialize(m_InvokableCallList, *this);
    }
    catch (...)
    {
        m_InvokableCallList.ClearPersistent();
        throw;
    }
    m_PersistentCallsDirty = false;
}

void OrvaneEventBase::AddListener(MonoObject* target, MonoMethod* method)
{
    // GetDelegate is virtual, so the event's own class chooses the call type that fits its
    // argument types. The same target and method identify the listener to RemoveListener later.
    m_InvokableCallList.AddListener(GetDelegate(target, method));
}

void OrvaneEventBase::AddCall(ScriptRef<BaseInvokableCall> call)
{
    m_InvokableCallList.AddListener(std::move(call));
}

void OrvaneEventBase::RemoveListener(const void* target, const void* method)
{
    m_InvokableCallList.RemoveListener(target, method);
}

void OrvaneEventBase::RemoveAllListeners()
{
    // A walk under way still runs the calls it has in its execution list, unless a nested
    // invocation rebuilds that list.
    m_InvokableCallList.Clear();
}

std::string OrvaneEventBase::ToString() const
{
    // The full name stands on both sides of the space: a class Ns.ClickEvent gives "Ns.ClickEvent
    // Ns.ClickEvent". The cast is there only because the runtime function takes a non-const
    // object.
    const std::string name = FullTypeName(mono_object_get_class(const_cast<OrvaneEventBase*>(this)));
    return name + " " + name;
}

// ---- Registration ----

namespace
{
constexpr const char* kEventsNamespace = "OrvaneEngine.Events";

MonoImage* EngineImage()
{
    return mono_orvane_register_image("OrvaneEngine.dll");
}

MonoClass* SerializationReceiver(MonoImage* image)
{
    MonoClass* receiver = ManagedClassBuilder(image, "OrvaneEngine", "ISerializationCallbackReceiver").Interface();
    // The interface's methods, which the serializer resolves to each class's own.
    for (const char* name : {"OnAfterDeserialize", "OnBeforeSerialize"})
    {
        // The receiver's methods are looked through first, so that a method already declared on
        // the interface is not added a second time.
        bool declared = false;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(receiver, &iterator))
            declared = declared || method->name == name;
        if (!declared)
            ManagedClassBuilder(receiver).AddMethod({name, METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL});
    }
    return receiver;
}

MonoClass* Primitive(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}

// Gives the offset of a C++ member, so a registered field follows its member when the class layout
// changes. The field's name is a separate string: renaming the member does not rename the field.
#define EVENT_FIELD(TYPE, MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)
} // namespace

// The order follows the dependencies: the enumerations and ArgumentCache are field types of
// PersistentCall, which is the element type of the group's list, which in turn is a field of the
// base class that the events derive from. Moving a block up would use a class before it is built.
void RegisterEventClasses()
{
    MonoImage* image = EngineImage();
    MonoClass* receiver = SerializationReceiver(image);
    MonoClass* object = mono_orvane_defaults().objectClass;
    MonoClass* engineObject = EngineObjectClass();
    MonoClass* int32 = Primitive("Int32");
    MonoClass* string = Primitive("String");
    constexpr uint32_t kPublic = FIELD_ATTRIBUTE_PUBLIC;
    MonoClass* serializeField = mono_class_from_name(image, "OrvaneEngine", "SerializeField");
    std::vector<MonoCustomAttribute> stored;
    // When the attribute class is not found, the list stays empty and the fields below are
    // registered without it.
    if (serializeField != nullptr)
        stored.emplace_back(serializeField);

    MonoClass* mode = ManagedClassBuilder(image, kEventsNamespace, "PersistentListenerMode")
                          .Enum(int32)
                          .CppType<PersistentListenerMode>();
    MonoClass* callState = ManagedClassBuilder(image, kEventsNamespace, "OrvaneEventCallState")
                               .Enum(int32)
                               .CppType<OrvaneEventCallState>();

    ManagedClassBuilder cache(image, kEventsNamespace, "ArgumentCache");
    cache.Parent(object)
        .Serializable()
        .Implements(receiver)
        .CppType<ArgumentCache>()
        .Method<&ArgumentCache::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&ArgumentCache::OnAfterDeserialize>("OnAfterDeserialize");
    // Every field entry names the runtime type kind, its class and the member's offset; these have
    // to agree with the C++ member's type, as nothing here checks them against each other.
    cache.AddField({"m_ObjectArgument", MONO_TYPE_CLASS, engineObject, EVENT_FIELD(ArgumentCache, m_ObjectArgument),
                    kPublic, stored});
    cache.AddField({"m_ObjectArgumentAssemblyTypeName", MONO_TYPE_STRING, string,
                    EVENT_FIELD(ArgumentCache, m_ObjectArgumentAssemblyTypeName), kPublic, stored});
    cache.AddField({"m_IntArgument", MONO_TYPE_I4, int32, EVENT_FIELD(ArgumentCache, m_IntArgument), kPublic, stored});
    cache.AddField({"m_FloatArgument", MONO_TYPE_R4, Primitive("Single"), EVENT_FIELD(ArgumentCache, m_FloatArgument),
                    kPublic, stored});
    cache.AddField(
        {"m_StringArgument", MONO_TYPE_STRING, string, EVENT_FIELD(ArgumentCache, m_StringArgument), kPublic, stored});
    cache.AddField({"m_BoolArgument", MONO_TYPE_BOOLEAN, Primitive("Boolean"),
                    EVENT_FIELD(ArgumentCache, m_BoolArgument), kPublic, stored});

    ManagedClassBuilder call(image, kEventsNamespace, "PersistentCall");
    call.Parent(object).Serializable().CppType<PersistentCall>();
    call.AddField({"m_Target", MONO_TYPE_CLASS, engineObject, EVENT_FIELD(PersistentCall, m_Target), kPublic, stored});
    call.AddField(
        {"m_MethodName", MONO_TYPE_STRING, string, EVENT_FIELD(PersistentCall, m_MethodName), kPublic, stored});
    call.AddField({"m_Mode", MONO_TYPE_VALUETYPE, mode, EVENT_FIELD(PersistentCall, m_Mode), kPublic, stored});
    call.AddField(
        {"m_Arguments", MONO_TYPE_CLASS, cache.Get(), EVENT_FIELD(PersistentCall, m_Arguments), kPublic, stored});
    call.AddField(
        {"m_CallState", MONO_TYPE_VALUETYPE, callState, EVENT_FIELD(PersistentCall, m_CallState), kPublic, stored});

    ManagedClassBuilder group(image, kEventsNamespace, "PersistentCallGroup");
    group.Parent(object).Serializable().CppType<PersistentCallGroup>();
    // The element class is part of the list's type, so PersistentCall must have been built by this
    // point.
    group.AddField({"m_Calls", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(call.Get()),
                    EVENT_FIELD(PersistentCallGroup, m_Calls), kPublic, stored});

    ManagedClassBuilder base(image, kEventsNamespace, "OrvaneEventBase");
    base.Parent(object)
        .Abstract()
        .Serializable()
        .Implements(receiver)
        .Method<&OrvaneEventBase::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&OrvaneEventBase::OnAfterDeserialize>("OnAfterDeserialize");
    base.AddField({"m_PersistentCalls", MONO_TYPE_CLASS, group.Get(), EVENT_FIELD(OrvaneEventBase, m_PersistentCalls),
                   kPublic, stored});
    base.AddField({"m_TypeName", MONO_TYPE_STRING, string, EVENT_FIELD(OrvaneEventBase, m_TypeName), kPublic, stored});
    // The base takes the C++ type of no class: each event class has its own.
    ManagedClassBuilder(image, kEventsNamespace, "OrvaneEvent").Parent(base).Serializable().CppType<OrvaneEvent<>>();
    // These are open definitions, one for each count of arguments from one to four. They are
    // abstract and bound to no C++ type; only the event without arguments above is usable as it
    // stands.
    for (const char* generic : {"OrvaneEvent`1", "OrvaneEvent`2", "OrvaneEvent`3", "OrvaneEvent`4"})
        ManagedClassBuilder(image, kEventsNamespace, generic)
            .Parent(base)
            .Abstract()
            .Serializable()
            .GenericDefinition();
}

MonoClass* EventFamilyClass(int arity)
{
    static constexpr const char* kNames[] = {"OrvaneEvent", "OrvaneEvent`1", "OrvaneEvent`2", "OrvaneEvent`3",
                                             "OrvaneEvent`4"};
    // Keeps the index within the five names: arity 0 gives OrvaneEvent, 4 gives OrvaneEvent`4, and
    // 5 or -1 gives null.
    if (arity < 0 || arity > 4)
        return nullptr;
    return mono_class_from_name(EngineImage(), kEventsNamespace, kNames[arity]);
}

MonoClass* EventFamilyInstance(std::initializer_list<MonoClass*> argumentTypes)
{
    MonoClass* definition = EventFamilyClass(static_cast<int>(argumentTypes.size()));
    // An empty list needs no instance, since the event without arguments is an ordinary class.
    // More than four arguments end here as well, with null.
    if (definition == nullptr || argumentTypes.size() == 0)
        return definition;
    // Keyed by the definition too: classes forgotten by a registry reset are never reused.
    static std::map<std::pair<MonoClass*, std::vector<MonoClass*>>, MonoClass*> s_Instances;
    // The argument order is part of the key, so (Int32, String) and (String, Int32) are two
    // instances. Two event classes that both take one Single share the same parent.
    auto key = std::make_pair(definition, std::vector<MonoClass*>(argumentTypes));
    if (auto found = s_Instances.find(key); found != s_Instances.end())
        return found->second;
    // The instance derives from the definition's parent, the event base, and not from the
    // definition itself. It is abstract because the concrete class is the one RegisterEventClass
    // puts beneath it.
    MonoClass* instance = ManagedClassBuilder::NewGenericInstance(EngineImage(), definition)
                              .Parent(mono_class_get_parent(definition))
                              .Abstract()
                              .Serializable();
    s_Instances.emplace(std::move(key), instance);
    return instance;
}

#undef EVENT_FIELD
} // namespace OrvaneEngine::Events
