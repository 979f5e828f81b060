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
    // Through the component's own fast path, as the game object's generic form.
    template<class T>
    ObjectRef<T> GetComponent() const
    {
        return ObjectRef<T>(static_cast<T*>(GetComponentFastPath(typeid(T)).GetWrapper()));
    }
    ObjectRef<> GetComponentInChildren(MonoObject* type, bool includeInactive = false) const
    {
        return get_gameObject().GetComponentInChildren(type, includeInactive);
    }
    template<class T>
    ObjectRef<T> GetComponentInChildren(bool includeInactive = false) const
    {
        return get_gameObject().template GetComponentInChildren<T>(includeInactive);
    }
    ObjectRef<> GetComponentInParent(MonoObject* type) const { return get_gameObject().GetComponentInParent(type); }
    template<class T>
    ObjectRef<T> GetComponentInParent() const
    {
        return get_gameObject().template GetComponentInParent<T>();
    }
    ScriptRef<MonoArray> GetComponents(MonoObject* type) const;
    ScriptRef<MonoArray> GetComponentsInChildren(MonoObject* type, bool includeInactive = false) const;
    ScriptRef<MonoArray> GetComponentsInParent(MonoObject* type, bool includeInactive = false) const;
    template<class T>
    ScriptRef<MonoArray> GetComponents() const
    {
        return get_gameObject().template GetComponents<T>();
    }
    template<class T>
    ScriptRef<MonoArray> GetComponentsInChildren(bool includeInactive = false) const
    {
        return get_gameObject().template GetComponentsInChildren<T>(includeInactive);
    }
    template<class T>
    ScriptRef<MonoArray> GetComponentsInParent(bool includeInactive = false) const
    {
        return get_gameObject().template GetComponentsInParent<T>(includeInactive);
    }
    // List forms on the component's own game object go through the component's list call.
    void GetComponents(MonoObject* type, MonoObject* results) const;
    template<class T>
    void GetComponents(MonoObject* results) const
    {
        GetComponents(GameObjectRef::TypeObjectOf(typeid(T)), results);
    }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, MonoObject* results) const
    {
        get_gameObject().template GetComponentsInChildren<T>(includeInactive, results);
    }
    template<class T>
    void GetComponentsInParent(bool includeInactive, MonoObject* results) const
    {
        get_gameObject().template GetComponentsInParent<T>(includeInactive, results);
    }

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

private:
    ObjectRef<> GetComponentFastPath(const std::type_info& type) const;
};
} // namespace OrvaneEngine
