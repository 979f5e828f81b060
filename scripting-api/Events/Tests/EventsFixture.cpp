/*
 * Supplies the script classes and the call log that the event tests share. SetUp registers
 * listener, event and component classes with the managed runtime, so that methods can be found by
 * name as for real scripts. Each listener method appends one line of text to a common log, and
 * tests compare that log with the calls they expect, in order.
 */
#include "scripting-api/Events/Tests/EventsFixture.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ObjectRef.h"

#include <cstdio>

namespace EventsTesting
{
// One log for the whole process, created at first use. SetUp empties it, so entries do not carry
// over from one test to the next.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
void Record(const Listener& listener, const std::string& what)
{
    Calls().push_back(listener.Name() + "." + what);
}

// Strings are put in quotes, so the string "null" and a null reference look different in the log.
// Other objects appear by class name only, which does not tell two of the same class apart.
std::string ObjectText(MonoObject* value)
{
    if (value == nullptr)
        return "null";
    if (auto* string = dynamic_cast<MonoString*>(value))
        return "\"" + string->text + "\"";
    MonoClass* klass = mono_object_get_class(value);
    return klass != nullptr ? mono_class_get_name(klass) : "?";
}
} // namespace

// The cast is valid only when the object really is a Listener, as those made by MakeListener are.
// The method is registered as private on the parent class.
void ListenerBase::Hidden()
{
    Record(static_cast<const Listener&>(*this), "Hidden");
}

void Listener::OnVoid()
{
    Record(*this, "OnVoid");
}
void Listener::OnInt(int32_t value)
{
    Record(*this, "OnInt " + std::to_string(value));
}
void Listener::OnFloat(float value)
{
    // The %g format drops trailing zeros: 1.5 is logged as "1.5" and 2 as "2", where
    // std::to_string would give "2.000000".
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    Record(*this, std::string("OnFloat ") + text);
}
void Listener::OnString(MonoString* value)
{
    Record(*this, "OnString " + ObjectText(value));
}
void Listener::OnBool(bool value)
{
    Record(*this, std::string("OnBool ") + (value ? "true" : "false"));
}
void Listener::OnObject(OrvaneEngine::Object* value)
{
    Record(*this, "OnObject " + ObjectText(value));
}
void Listener::OnComponent(OrvaneEngine::Component* value)
{
    Record(*this, "OnComponent " + ObjectText(value));
}
void Listener::OnGeneral(MonoObject* value)
{
    Record(*this, "OnGeneral " + ObjectText(value));
}
void Listener::OnStatic()
{
    // Logged without a tag, so the entry is the same whichever listener the record names as
    // target.
    Calls().push_back("OnStatic");
}
void Listener::Throws()
{
    // Recorded before the throw, so the log shows that the listener ran even though it failed.
    Record(*this, "Throws");
    throw System::InvalidOperationException("listener failed");
}

std::string Listener::Name() const
{
    return tag;
}

// The order matters: the base fixture comes first, a parent class is registered before its child,
// and the click event class before the component field that has it as its type.
void EventTest::SetUp()
{
    BehaviourScriptTest::SetUp();
    Calls().clear();
    RegisterEventClasses();
    MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
    m_ListenerBase = ManagedClassBuilder(m_TestImage, "Tests", "ListenerBase")
                         .Parent(monoBehaviour)
                         .CppType<ListenerBase>()
                         .Method<&ListenerBase::Hidden>("Hidden", METHOD_ATTRIBUTE_PRIVATE);
    m_Listener = ManagedClassBuilder(m_TestImage, "Tests", "Listener")
                     .Parent(m_ListenerBase)
                     .CppType<Listener>()
                     .Method<&Listener::OnVoid>("OnVoid")
                     .Method<&Listener::OnInt>("OnInt")
                     .Method<&Listener::OnFloat>("OnFloat")
                     .Method<&Listener::OnString>("OnString")
                     .Method<&Listener::OnBool>("OnBool")
                     .Method<&Listener::OnObject>("OnObject")
                     .Method<&Listener::OnComponent>("OnComponent")
                     .Method<&Listener::OnGeneral>("OnGeneral")
                     .Method<&Listener::OnStatic>("OnStatic")
                     .Method<&Listener::Throws>("Throws");
    m_ClickEvent = RegisterEventClass<ClickEvent>(m_TestImage, "Tests", "ClickEvent");
    m_IntEvent = RegisterEventClass<IntEvent>(m_TestImage, "Tests", "IntEvent");
    m_StringEvent = RegisterEventClass<StringEvent>(m_TestImage, "Tests", "StringEvent");
    m_PairEvent = RegisterEventClass<PairEvent>(m_TestImage, "Tests", "PairEvent");
    m_Clicker = ManagedClassBuilder(m_TestImage, "Tests", "Clicker").Parent(monoBehaviour).CppType<Clicker>();
    // The field is described by name, class and offset, which lets the runtime reach the C++
    // member as a script field.
    ManagedClassBuilder(m_Clicker).AddField(
        {"m_OnClick", MONO_TYPE_CLASS, m_ClickEvent, ORVANE_SCRIPT_FIELD_OFFSET(Clicker, m_OnClick)});
    // The core table again, now that the serialization classes exist.
    CapturedLog missingCoreEntries;
    ClearCoreScriptingClasses();
    FillCoreScriptingClasses();
}

// The tag serves as the name of the new game object and as the prefix of the listener's log
// entries. Each call makes a separate object.
Listener& EventTest::MakeListener(const char* tag)
{
    Orvane::GameObject& go = MakeObject(tag);
    Listener& listener = Script<Listener>(Attach(go, m_Listener));
    listener.tag = tag;
    return listener;
}

// The caller has to hold the result for as long as it needs the string. Passing
// Text("seven").Get() straight to a register method works because the temporary lives until that
// call ends, and the record then holds its own reference.
ScriptRef<MonoString> EventTest::Text(const char* text)
{
    return NewScriptString(text);
}
} // namespace EventsTesting
