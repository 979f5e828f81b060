#pragma once
// Persistent listeners: the stored records of an event's listeners (target, method name, mode,
// stored argument, call state) as scene and bundle data hold them, and the group that keeps
// them in the order they run.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Events/InvokableCall.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine::Events
{
class OrvaneEventBase;

// What the listener's method takes and what it receives.
enum class PersistentListenerMode : int32_t
{
    Event = 0,  // the event's own arguments
    Void = 1,   // nothing
    Object = 2, // the stored engine object
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

// 0 switches a listener off; 1 and 2 both leave it on.
enum class OrvaneEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

// The stored argument of one persistent listener: all kinds at once, the mode says which is used.
struct ArgumentCache : MonoObject
{
    Object* get_orvaneObjectArgument() const { return m_ObjectArgument.Get(); }
    // Also sets the type name, untidied: the class's assembly-qualified name for a live object,
    // else the empty string.
    void set_orvaneObjectArgument(Object* value);
    // Null until an object was set.
    MonoString* get_orvaneObjectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName.Get(); }
    int32_t get_intArgument() const { return m_IntArgument; }
    void set_intArgument(int32_t value) { m_IntArgument = value; }
    float get_floatArgument() const { return m_FloatArgument; }
    void set_floatArgument(float value) { m_FloatArgument = value; }
    MonoString* get_stringArgument() const { return m_StringArgument.Get(); }
    void set_stringArgument(MonoString* value) { m_StringArgument = value; }
    bool get_boolArgument() const { return m_BoolArgument; }
    void set_boolArgument(bool value) { m_BoolArgument = value; }

    // Both tidy the stored type name.
    void OnBeforeSerialize() { TidyAssemblyTypeName(); }
    void OnAfterDeserialize() { TidyAssemblyTypeName(); }

    // ---- Stored ----
    ScriptRef<Object> m_ObjectArgument;
    ScriptRef<MonoString> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0.0f;
    ScriptRef<MonoString> m_StringArgument;
    bool m_BoolArgument = false;

private:
    void TidyAssemblyTypeName();
};

// One stored listener.
struct PersistentCall : MonoObject
{
    PersistentCall();

    Object* get_target() const { return m_Target.Get(); }
    // Null for a record never registered.
    MonoString* get_methodName() const { return m_MethodName.Get(); }
    PersistentListenerMode get_mode() const { return static_cast<PersistentListenerMode>(m_Mode); }
    void set_mode(PersistentListenerMode mode) { m_Mode = static_cast<int32_t>(mode); }
    ArgumentCache* get_arguments() const { return m_Arguments.Get(); }
    OrvaneEventCallState get_callState() const { return static_cast<OrvaneEventCallState>(m_CallState); }
    void set_callState(OrvaneEventCallState state) { m_CallState = static_cast<int32_t>(state); }

    // A live target and a method name that is neither null nor empty.
    bool IsValid() const;
    // The call that runs this listener for the event, or null: switched off, no event, no method
    // that fits, a mode outside 0..6.
    ScriptRef<BaseInvokableCall> GetRuntimeCall(OrvaneEventBase* ownerEvent) const;
    // The mode-2 call: the stored object, or null when it is alive and not of the class the
    // stored type name resolves to.
    static ScriptRef<BaseInvokableCall> GetObjectCall(Object* target, MonoMethod* method, const ArgumentCache& cache);
    // The class the stored type name resolves to; Object when it is empty or names no class.
    static MonoClass* ResolveObjectArgumentType(const ArgumentCache& cache);
    void RegisterPersistentListener(Object* target, const std::string& methodName);
    // The method name becomes the empty string and the target null.
    void UnregisterPersistentListener();

    // ---- Stored ----
    ScriptRef<Object> m_Target;
    ScriptRef<MonoString> m_MethodName;
    int32_t m_Mode = 0;
    ScriptRef<ArgumentCache> m_Arguments;
    int32_t m_CallState = 2;
};

class InvokableCallList;

// The stored listeners of one event, in the order they run.
struct PersistentCallGroup : MonoObject
{
    PersistentCallGroup();

    int get_Count() const;
    // The record at the index; ArgumentOutOfRangeException outside 0..Count-1.
    PersistentCall* GetListener(int index) const;
    // The records in order.
    std::vector<PersistentCall*> GetListeners() const;
    void AddListener();
    void AddListener(PersistentCall* call);
    void RemoveListener(int index);
    void Clear();
    void RegisterEventPersistentListener(int index, Object* target, const std::string& methodName);
    void RegisterVoidPersistentListener(int index, Object* target, const std::string& methodName);
    void RegisterObjectPersistentListener(int index, Object* target, Object* argument, const std::string& methodName);
    void RegisterIntPersistentListener(int index, Object* target, int32_t argument, const std::string& methodName);
    void RegisterFloatPersistentListener(int index, Object* target, float argument, const std::string& methodName);
    void RegisterStringPersistentListener(int index, Object* target, MonoString* argument,
                                          const std::string& methodName);
    void RegisterBoolPersistentListener(int index, Object* target, bool argument, const std::string& methodName);
    void UnregisterPersistentListener(int index);
    // Every record whose target equals target (engine object equality) and whose method name
    // equals methodName.
    void RemoveListeners(Object* target, const std::string& methodName);
    // Appends the run-time call of every valid record that has one to the list's persistent calls.
    void Initialize(InvokableCallList& callList, OrvaneEventBase& ownerEvent) const;

    // ---- Stored: a List<PersistentCall> ----
    ScriptRef<System::Collections::Generic::ListBase> m_Calls;

private:
    PersistentCall& Registered(int index, Object* target, const std::string& methodName, PersistentListenerMode mode);
};

// A new managed string of the text (UTF-8).
ScriptRef<MonoString> NewScriptString(const std::string& text);
// The text of a managed string; empty for null.
std::string ScriptStringText(const MonoString* string);
} // namespace OrvaneEngine::Events
