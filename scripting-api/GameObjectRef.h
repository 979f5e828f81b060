#pragma once
// GameObjectRef: a script's handle of a game object (the script class "GameObject"). It adds
// no state to ObjectRefBase; every member crosses into the engine through an internal call
// registered under "OrvaneEngine.GameObject::<member>" and follows the internal-call rule.
// Components come back as handles of their wrappers; searches by type take a System.Type
// object.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/SendMessageValue.h"

#include <initializer_list>
#include <string>
#include <typeinfo>

namespace OrvaneEngine
{
class GameObjectRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;

    // ---- Creation: active, with a transform; the unnamed one is "New Game Object" ----
    static GameObjectRef New();
    static GameObjectRef New(const std::string& name);
    // Each type is added in order; a refused one leaves the components added so far.
    static GameObjectRef New(const std::string& name, std::initializer_list<MonoObject*> componentTypes);

    // ---- Hierarchy handles ----
    ObjectRef<> get_transform() const;
    const GameObjectRef& get_gameObject() const { return *this; }

    // ---- Component searches; a null type raises "ArgumentException" ----
    ObjectRef<> GetComponent(MonoObject* type) const;
    // The registry's class of T; engine classes are looked up by class ID without a search.
    template<class T>
    ObjectRef<T> GetComponent() const
    {
        return ObjectRef<T>(static_cast<T*>(GetComponentFastPath(typeid(T)).GetWrapper()));
    }
    // An engine component class name, else a script class name.
    ObjectRef<> GetComponent(const std::string& className) const;
    ObjectRef<> GetComponentInChildren(MonoObject* type, bool includeInactive = false) const;
    template<class T>
    ObjectRef<T> GetComponentInChildren(bool includeInactive = false) const
    {
        return ObjectRef<T>(
            static_cast<T*>(GetComponentInChildren(TypeObjectOf(typeid(T)), includeInactive).GetWrapper()));
    }
    ObjectRef<> GetComponentInParent(MonoObject* type) const;
    template<class T>
    ObjectRef<T> GetComponentInParent() const
    {
        return ObjectRef<T>(static_cast<T*>(GetComponentInParent(TypeObjectOf(typeid(T))).GetWrapper()));
    }
    ScriptRef<MonoArray> GetComponents(MonoObject* type) const;
    ScriptRef<MonoArray> GetComponentsInChildren(MonoObject* type, bool includeInactive = false) const;
    ScriptRef<MonoArray> GetComponentsInParent(MonoObject* type, bool includeInactive = false) const;

    // Refusals are logged and give a null handle.
    ObjectRef<> AddComponent(MonoObject* type) const;

    // ---- Layer and tag ----
    int get_layer() const;
    // Outside 0 to 31: logged, the layer stays.
    void set_layer(int layer) const;
    std::string get_tag() const;
    // Unknown and null names raise before the handle is looked at.
    void set_tag(const char* tag) const;
    bool CompareTag(const char* tag) const;

    // ---- Active state ----
    bool get_activeSelf() const;
    bool get_activeInHierarchy() const;
    void SetActive(bool value) const;
    bool get_isStatic() const { return false; }
    void set_isStatic(bool) const {}

    // ---- Messages by method name to the scripts of this object, its ancestors or its subtree ----
    // The options have no effect; nothing is logged when no script receives the message.
    void SendMessage(const std::string& methodName, const SendMessageValue& value = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void SendMessageUpwards(const std::string& methodName, const SendMessageValue& value = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver) const;
    void BroadcastMessage(const std::string& methodName, const SendMessageValue& value = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    // ---- Searches ----
    // "/" first: a root object; ".." steps to the parent.
    static GameObjectRef Find(const std::string& path);
    // Active tagged objects only, in the engine's list order; unknown names raise.
    static GameObjectRef FindGameObjectWithTag(const char* tag);
    static GameObjectRef FindWithTag(const char* tag) { return FindGameObjectWithTag(tag); }
    static ScriptRef<MonoArray> FindGameObjectsWithTag(const char* tag);

    static void Register();

private:
    ObjectRef<> GetComponentFastPath(const std::type_info& type) const;
    // The System.Type of the registry's class of a C++ script type.
    static MonoObject* TypeObjectOf(const std::type_info& type);
};
} // namespace OrvaneEngine
