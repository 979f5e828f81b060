/*
 * Keeps an event's stored listeners as records in a managed list and turns them into run-time
 * calls. A record starts blank, gets its target, method name and mode from one of the register
 * methods, some of which also fill its stored argument, and holds its place in the list until it
 * is removed. Initialize walks the list in order, passes over records that are not valid and asks
 * the others for a call. The owner event finds the method, and the record's mode then picks the
 * kind of call and the argument it carries.
 */
#include "scripting-api/Events/PersistentCall.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/Events/TypeNames.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine::Events
{
namespace
{
// A reference can be non-null while the native object behind it is already destroyed, so both
// conditions are tested, null first.
bool IsAlive(const Object* object)
{
    return object != nullptr && ObjectRefBase::IsNativeObjectAlive(object);
}

// ---- The record list: a List<PersistentCall> read and changed in place ----

using ListBase = System::Collections::Generic::ListBase;

// Gives the address of an element, not its value. The index must lie within the array. Reads go
// through this pointer, while stores pass it to the GC write barrier so that the collector learns
// of the new reference.
MonoObject** Slot(MonoArray* items, int index)
{
    return reinterpret_cast<MonoObject**>(mono_array_addr_with_size(items, sizeof(MonoObject*), uintptr_t(index)));
}

// The number of usable records: 0 for a null list, a missing array or a negative size, else the
// smaller of size and array length. A size of 5 over an array of 4 counts as 4, so loops bounded
// by this stay inside the array.
int ListCount(const ListBase* list)
{
    if (list == nullptr || !list->_items)
        return 0;
    // A list read from outside bytes keeps its size within its array.
    const auto capacity = static_cast<int64_t>(mono_array_length(list->_items.Get()));
    return list->_size < 0 ? 0 : static_cast<int>(std::min<int64_t>(list->_size, capacity));
}

MonoClass* PersistentCallClass()
{
    return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine.Events", "PersistentCall");
}

// Adds at the end, growing the array first when it is full. The list must exist, but its array may
// still be null: count and capacity are then both 0, which takes the growing branch and creates
// one.
void ListAppend(ListBase& list, MonoObject* element)
{
    const int count = ListCount(&list);
    const int capacity = list._items ? static_cast<int>(mono_array_length(list._items.Get())) : 0;
    if (count == capacity)
    {
        // The new array is typed by the record class when that can be found, otherwise as a plain
        // object array, which can hold the records too.
        MonoClass* elementClass = PersistentCallClass();
        if (elementClass == nullptr)
            elementClass = mono_orvane_defaults().objectClass;
        // Capacity goes 0, 4, 8, 16. The new array is held by a ScriptRef while it is filled, and
        // the list switches to it only after the old elements are copied.
        ScriptRef<MonoArray> grown(
            mono_array_new(mono_domain_get(), elementClass, uintptr_t(capacity == 0 ? 4 : capacity * 2)));
        for (int i = 0; i < count; ++i)
            mono_gc_wbarrier_set_arrayref(grown.Get(), Slot(grown.Get(), i), *Slot(list._items.Get(), i));
        list._items = grown;
    }
    mono_gc_wbarrier_set_arrayref(list._items.Get(), Slot(list._items.Get(), count), element);
    // Written from the clamped count, so a size that was negative or too large is put right by the
    // first append.
    list._size = count + 1;
    // A managed List enumerator compares this number to notice that the list changed under it.
    ++list._version;
}

// Moves the later records down by one, so order is kept and their indexes drop by 1. The index
// must already be checked against the count; an empty list is not handled here.
void ListRemoveAt(ListBase& list, int index)
{
    const int count = ListCount(&list);
    MonoArray* items = list._items.Get();
    for (int i = index; i + 1 < count; ++i)
        mono_gc_wbarrier_set_arrayref(items, Slot(items, i), *Slot(items, i + 1));
    // After the shift the last record sits in two slots. Clearing the old one keeps the array from
    // holding on to a record the list no longer counts; the capacity stays as it is.
    mono_gc_wbarrier_set_arrayref(items, Slot(items, count - 1), nullptr);
    list._size = count - 1;
    ++list._version;
}

[[noreturn]] void RaiseIndexOutOfRange()
{
    throw System::ArgumentOutOfRangeException(
        "Index was out of range. Must be non-negative and less than the size of the collection.\n"
        "Parameter name: index");
}
} // namespace

// The length is passed along with the text, so the string does not end early at a zero byte. Empty
// text gives an empty string object, not null.
ScriptRef<MonoString> NewScriptString(const std::string& text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

std::string ScriptStringText(const MonoString* string)
{
    return string != nullptr ? string->text : std::string();
}

// ---- ArgumentCache ----

void ArgumentCache::set_orvaneObjectArgument(Object* value)
{
    // The object is stored even when it is destroyed; only its type name depends on it being
    // alive, since the name is taken from the object's class.
    m_ObjectArgument = value;
    m_ObjectArgumentAssemblyTypeName =
        NewScriptString(IsAlive(value) ? AssemblyQualifiedTypeName(mono_object_get_class(value)) : std::string());
}

// Null and empty names are left alone. A new string is allocated only when tidying changes the
// length, otherwise the stored string object is kept, so running this again on a tidied name costs
// no allocation.
void ArgumentCache::TidyAssemblyTypeName()
{
    const MonoString* name = m_ObjectArgumentAssemblyTypeName.Get();
    if (name == nullptr || name->text.empty())
        return;
    std::string tidied = Events::TidyAssemblyTypeName(name->text);
    if (tidied.size() != name->text.size())
        m_ObjectArgumentAssemblyTypeName = NewScriptString(tidied);
}

// ---- PersistentCall ----

PersistentCall::PersistentCall() : m_Arguments(new ArgumentCache()) {}

// Says nothing about whether the method exists or whether the listener is switched off;
// GetRuntimeCall finds that out.
bool PersistentCall::IsValid() const
{
    return IsAlive(m_Target.Get()) && m_MethodName && !m_MethodName->text.empty();
}

MonoClass* PersistentCall::ResolveObjectArgumentType(const ArgumentCache& cache)
{
    MonoClass* type = nullptr;
    if (const MonoString* name = cache.m_ObjectArgumentAssemblyTypeName.Get(); name != nullptr && !name->text.empty())
        type = ResolveAssemblyQualifiedType(name->text);
    return type != nullptr ? type : EngineObjectClass();
}

// Does not test the target for being alive; Initialize does that through IsValid before it calls
// this.
ScriptRef<BaseInvokableCall> PersistentCall::GetRuntimeCall(OrvaneEventBase* ownerEvent) const
{
    if (m_CallState == static_cast<int32_t>(OrvaneEventCallState::Off) || ownerEvent == nullptr)
        return nullptr;
    MonoMethod* method = ownerEvent->FindMethod(*this);
    if (method == nullptr)
        return nullptr;
    Object* target = m_Target.Get();
    // A record without stored arguments gets a default set: 0, 0.0, false and null references. The
    // local reference also keeps the cache alive until the call has been built.
    const ScriptRef<ArgumentCache> held = m_Arguments ? m_Arguments : ScriptRef<ArgumentCache>(new ArgumentCache());
    const ArgumentCache& cache = *held;
    // The mode is a raw stored integer, so a value such as 9 matches no case and ends at the null
    // return below the switch.
    switch (static_cast<PersistentListenerMode>(m_Mode))
    {
    case PersistentListenerMode::Event:
        // The event builds this call itself, because only it knows the types of the arguments it
        // passes on.
        return ownerEvent->GetDelegate(target, method);
    case PersistentListenerMode::Void:
        return ScriptRef<BaseInvokableCall>(new InvokableCall<>(target, method));
    case PersistentListenerMode::Object:
        return GetObjectCall(target, method, cache);
    case PersistentListenerMode::Int:
        return ScriptRef<BaseInvokableCall>(new CachedInvokableCall<int32_t>(target, method, cache.m_IntArgument));
    case PersistentListenerMode::Float:
        return ScriptRef<BaseInvokableCall>(new CachedInvokableCall<float>(target, method, cache.m_FloatArgument));
    case PersistentListenerMode::String:
        return ScriptRef<BaseInvokableCall>(
            new CachedInvokableCall<MonoString*>(target, method, cache.m_StringArgument.Get()));
    case PersistentListenerMode::Bool:
        return ScriptRef<BaseInvokableCall>(new CachedInvokableCall<bool>(target, method, cache.m_BoolArgument));
    }
    return nullptr;
}

ScriptRef<BaseInvokableCall> PersistentCall::GetObjectCall(Object* target, MonoMethod* method,
                                                           const ArgumentCache& cache)
{
    // The resolved class is used twice: to check the argument here, and handed to the call beside
    // it. With an empty type name it is the engine's base object class, so a live engine object of
    // any kind passes the check.
    MonoClass* type = ResolveObjectArgumentType(cache);
    Object* argument = cache.m_ObjectArgument.Get();
    // A destroyed object is passed on as it is; a live one of another class becomes null.
    if (IsAlive(argument) && !mono_class_is_subclass_of(mono_object_get_class(argument), type, true))
        argument = nullptr;
    return ScriptRef<BaseInvokableCall>(new CachedInvokableCall<MonoObject*>(target, method, argument, type));
}

void PersistentCall::RegisterPersistentListener(Object* target, const std::string& methodName)
{
    m_Target = target;
    m_MethodName = NewScriptString(methodName);
}

void PersistentCall::UnregisterPersistentListener()
{
    m_MethodName = NewScriptString(std::string());
    m_Target = nullptr;
}

// ---- PersistentCallGroup ----

PersistentCallGroup::PersistentCallGroup()
{
    // The list is created with the real generic list class when the record class is loaded.
    // Without it a plain list object is used, so the group has a list either way.
    MonoClass* elementClass = PersistentCallClass();
    MonoClass* listClass = elementClass != nullptr ? mono_orvane_generic_list_class(elementClass) : nullptr;
    m_Calls =
        listClass != nullptr ? static_cast<ListBase*>(mono_object_new(mono_domain_get(), listClass)) : new ListBase();
}

int PersistentCallGroup::get_Count() const
{
    return ListCount(m_Calls.Get());
}

// A slot may hold null or an object of another class. The cast gives null for both, so callers
// must test the result even when the index is in range.
PersistentCall* PersistentCallGroup::GetListener(int index) const
{
    if (index < 0 || index >= get_Count())
        RaiseIndexOutOfRange();
    return dynamic_cast<PersistentCall*>(*Slot(m_Calls->_items.Get(), index));
}

// The result has one entry per slot, nulls included, so its positions match the list's indexes.
// The pointers are plain ones and do not keep the records alive.
std::vector<PersistentCall*> PersistentCallGroup::GetListeners() const
{
    std::vector<PersistentCall*> calls;
    for (int i = 0; i < get_Count(); ++i)
        calls.push_back(GetListener(i));
    return calls;
}

// The new record has no target or method name, so Initialize passes over it until one of the
// register methods fills it in. Its call state is already RuntimeOnly.
void PersistentCallGroup::AddListener()
{
    ScriptRef<PersistentCall> call(new PersistentCall());
    AddListener(call.Get());
}

void PersistentCallGroup::AddListener(PersistentCall* call)
{
    if (!m_Calls)
        m_Calls = new ListBase();
    ListAppend(*m_Calls, call);
}

void PersistentCallGroup::RemoveListener(int index)
{
    if (index < 0 || index >= get_Count())
        RaiseIndexOutOfRange();
    ListRemoveAt(*m_Calls, index);
}

// Removes from the end, so no records have to be shifted. The array keeps its capacity.
void PersistentCallGroup::Clear()
{
    while (get_Count() > 0)
        ListRemoveAt(*m_Calls, get_Count() - 1);
}

// The shared step of the register methods. The record must exist already, since nothing is
// appended here. Call state and stored arguments are not reset: a listener that is Off stays Off,
// and one changed from Int to Void keeps its old integer, unused.
PersistentCall& PersistentCallGroup::Registered(int index, Object* target, const std::string& methodName,
                                                PersistentListenerMode mode)
{
    PersistentCall* call = GetListener(index);
    if (call == nullptr)
        InvokableDetail::RaiseNullReference();
    call->RegisterPersistentListener(target, methodName);
    call->set_mode(mode);
    return *call;
}

void PersistentCallGroup::RegisterEventPersistentListener(int index, Object* target, const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Event);
}

void PersistentCallGroup::RegisterVoidPersistentListener(int index, Object* target, const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Void);
}

void PersistentCallGroup::RegisterObjectPersistentListener(int index, Object* target, Object* argument,
                                                           const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Object)
        .m_Arguments->set_orvaneObjectArgument(argument);
}

void PersistentCallGroup::RegisterIntPersistentListener(int index, Object* target, int32_t argument,
                                                        const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Int).m_Arguments->set_intArgument(argument);
}

void PersistentCallGroup::RegisterFloatPersistentListener(int index, Object* target, float argument,
                                                          const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Float).m_Arguments->set_floatArgument(argument);
}

void PersistentCallGroup::RegisterStringPersistentListener(int index, Object* target, MonoString* argument,
                                                           const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::String).m_Arguments->set_stringArgument(argument);
}

void PersistentCallGroup::RegisterBoolPersistentListener(int index, Object* target, bool argument,
                                                         const std::string& methodName)
{
    Registered(index, target, methodName, PersistentListenerMode::Bool).m_Arguments->set_boolArgument(argument);
}

// The record stays in the list, blank, so later indexes do not move; RemoveListener is what takes
// it out. A slot without a record is ignored.
void PersistentCallGroup::UnregisterPersistentListener(int index)
{
    if (PersistentCall* call = GetListener(index))
        call->UnregisterPersistentListener();
}

void PersistentCallGroup::RemoveListeners(Object* target, const std::string& methodName)
{
    // Runs backwards because a removal shifts only the records after it. Going forwards, removing
    // index 1 would move record 2 into its place and the loop would step past it.
    for (int i = get_Count() - 1; i >= 0; --i)
    {
        const PersistentCall* call = GetListener(i);
        if (call != nullptr && ObjectRefBase::CompareBaseObjects(call->m_Target.Get(), target) && call->m_MethodName &&
            call->m_MethodName->text == methodName)
            ListRemoveAt(*m_Calls, i);
    }
}

void PersistentCallGroup::Initialize(InvokableCallList& callList, OrvaneEventBase& ownerEvent) const
{
    for (int i = 0; i < get_Count(); ++i)
    {
        const PersistentCall* call = GetListener(i);
        if (call == nullptr || !call->IsValid())
            continue;
        // Valid records can still give no call, for instance when switched off or when no method
        // fits. They are dropped quietly, so positions in the call list can differ from record
        // indexes.
        if (ScriptRef<BaseInvokableCall> runtimeCall = call->GetRuntimeCall(&ownerEvent))
            callList.AddPersistentInvokableCall(std::move(runtimeCall));
    }
}
} // namespace OrvaneEngine::Events
