#pragma once
// ComponentRef: a script's handle of a component (the script class "Component"). Its own
// internal calls, under "OrvaneEngine.Component::<member>", reach the owning game object;
// the searches and the tag act on that game object through its handle.
#include "scripting-api/GameObjectRef.h"

namespace OrvaneEngine
{
class ComponentRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;

    // Null for a component that is attached to no game object.
    GameObjectRef get_gameObject() const;
    // A component without a game object raises "OrvaneException".
    ObjectRef<> get_transform() const;

    ObjectRef<> GetComponent(MonoObject* type) const { return get_gameObject().GetComponent(type); }
    ObjectRef<> GetComponent(const std::string& className) const;
    template<class T>
    ObjectRef<T> GetComponent() const
    {
        return get_gameObject().template GetComponent<T>();
    }
    ObjectRef<> GetComponentInChildren(MonoObject* type, bool includeInactive = false) const
    {
        return get_gameObject().GetComponentInChildren(type, includeInactive);
    }
    ObjectRef<> GetComponentInParent(MonoObject* type) const { return get_gameObject().GetComponentInParent(type); }
    ScriptRef<MonoArray> GetComponents(MonoObject* type) const;
    ScriptRef<MonoArray> GetComponentsInChildren(MonoObject* type, bool includeInactive = false) const;
    ScriptRef<MonoArray> GetComponentsInParent(MonoObject* type, bool includeInactive = false) const;

    std::string get_tag() const { return get_gameObject().get_tag(); }
    void set_tag(const char* tag) const { get_gameObject().set_tag(tag); }
    bool CompareTag(const char* tag) const { return get_gameObject().CompareTag(tag); }

    // On the component's game object.
    void SendMessage(const std::string& methodName, const SendMessageValue& value = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const
    {
        get_gameObject().SendMessage(methodName, value, options);
    }
    void SendMessageUpwards(const std::string& methodName, const SendMessageValue& value = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const
    {
        get_gameObject().SendMessageUpwards(methodName, value, options);
    }
    void BroadcastMessage(const std::string& methodName, const SendMessageValue& value = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const
    {
        get_gameObject().BroadcastMessage(methodName, value, options);
    }

    static void Register();
};
} // namespace OrvaneEngine
