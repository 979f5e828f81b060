#pragma once
// Test fixture of the events: the behaviour fixture with the event classes registered, a
// listener script whose methods record what they receive, event classes of each kind and a
// component holding a click event as a stored field.
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "scripting-api/Events/OrvaneEvent.h"

#include <string>
#include <vector>

namespace EventsTesting
{
using namespace OrvaneEngine::Events;

std::vector<std::string>& Calls();

// A base with a private listener method, found through the derived class.
struct ListenerBase : OrvaneEngine::MonoBehaviour
{
    void Hidden();
};

struct Listener : ListenerBase
{
    void OnVoid();
    void OnInt(int32_t value);
    void OnFloat(float value);
    void OnString(MonoString* value);
    void OnBool(bool value);
    void OnObject(OrvaneEngine::Object* value);
    void OnComponent(OrvaneEngine::Component* value);
    void OnGeneral(MonoObject* value); // a general object parameter
    static void OnStatic();
    void Throws();

    std::string Name() const;
    std::string tag; // recorded as "<tag>.<method>[ value]"
};

struct ClickEvent : OrvaneEvent<>
{
};
struct IntEvent : OrvaneEvent<int32_t>
{
};
struct StringEvent : OrvaneEvent<MonoString*>
{
};
struct PairEvent : OrvaneEvent<int32_t, float>
{
};

struct Clicker : OrvaneEngine::MonoBehaviour
{
    ScriptRef<ClickEvent> m_OnClick;
};

class EventTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override;

public:
    // A listener on a new game object, recording with the tag.
    Listener& MakeListener(const char* tag);
    template<class E>
    ScriptRef<E> NewEvent() const
    {
        return ScriptRef<E>(new E());
    }
    static ScriptRef<MonoString> Text(const char* text);

    MonoClass* m_Listener = nullptr;
    MonoClass* m_ListenerBase = nullptr;
    MonoClass* m_Clicker = nullptr;
    MonoClass* m_ClickEvent = nullptr;
    MonoClass* m_IntEvent = nullptr;
    MonoClass* m_StringEvent = nullptr;
    MonoClass* m_PairEvent = nullptr;
};
} // namespace EventsTesting
