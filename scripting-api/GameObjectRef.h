#pragma once
// GameObjectRef: a script's handle of a game object (the script class "GameObject"). It adds
// no state to ObjectRefBase; every member crosses into the engine through an internal call
// registered under "OrvaneEngine.GameObject::<member>" and follows the internal-call rule.
// Components come back as handles of their wrappers; searches by type take a System.Type
// object.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Scene.h"
#include "scripting-api/SendMessageValue.h"

#include <initializer_list>
#include <string>
#include <typeinfo>

namespace Orvane
{
class GameObject;
}

namespace OrvaneEngine
{
// The one component search every typed lookup of game objects and components goes through.
MonoObject* SearchComponentsOf(Orvane::GameObject& gameObject, MonoObject* type, bool recursive, bool single,
                               bool includeInactive, bool reverse, bool typedResult, MonoObject* resultList = nullptr);

// The built-in primitive shapes, by their engine numbers.
enum class PrimitiveType : int
{
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5,
};

class GameObjectRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;

    // ---- Creation: active, with a transform; the unnamed one is "New Game Object" ----
    static GameObjectRef New();
    static GameObjectRef New(const std::string& name);
    // Each type is added in order; a refused one leaves the components added so far.
    static GameObjectRef New(const std::string& name, std::initializer_list<MonoObject*> componentTypes);
    // Named after the shape; a component class the engine lacks is refused as AddComponent
    // refuses it and the object still comes back. Null for a value outside the enumeration.
    static GameObjectRef CreatePrimitive(PrimitiveType type);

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

    // Generic forms: arrays whose element type is the registry's class of T.
    template<class T>
    ScriptRef<MonoArray> GetComponents() const
    {
        return SearchAll(TypeObjectOf(typeid(T)), true, false, true, false, nullptr);
    }
    template<class T>
    ScriptRef<MonoArray> GetComponentsInChildren(bool includeInactive = false) const
    {
        return SearchAll(TypeObjectOf(typeid(T)), true, true, includeInactive, false, nullptr);
    }
    template<class T>
    ScriptRef<MonoArray> GetComponentsInParent(bool includeInactive = false) const
    {
        return SearchAll(TypeObjectOf(typeid(T)), true, true, includeInactive, true, nullptr);
    }
    // List forms: the script list is refilled with what is found; its count ends equal to it.
    void GetComponents(MonoObject* type, MonoObject* results) const
    {
        SearchAll(type, false, false, true, false, results);
    }
    template<class T>
    void GetComponents(MonoObject* results) const
    {
        SearchAll(TypeObjectOf(typeid(T)), false, false, true, false, results);
    }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, MonoObject* results) const
    {
        SearchAll(TypeObjectOf(typeid(T)), true, true, includeInactive, false, results);
    }
    template<class T>
    void GetComponentsInParent(bool includeInactive, MonoObject* results) const
    {
        SearchAll(TypeObjectOf(typeid(T)), true, true, includeInactive, true, results);
    }

    // Refusals are logged and give a null handle.
    ObjectRef<> AddComponent(MonoObject* type) const;
    // By class name, as a script adding "RectTransform" or "CanvasRenderer" does.
    ObjectRef<> AddComponent(const std::string& className) const;
    // Null also when what was added is not a T.
    template<class T>
    ObjectRef<T> AddComponent() const
    {
        return ObjectRef<T>(static_cast<T*>(OfClass(AddComponent(TypeObjectOf(typeid(T))), typeid(T)).GetWrapper()));
    }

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
    // The obsolete pair: reads active-in-hierarchy, writes as SetActive.
    bool get_active() const;
    void set_active(bool value) const;
    // Sets the own flag of this object and every descendant, then activates the hierarchy.
    void SetActiveRecursively(bool state) const;
    // The scene of the object's transform; handle 0 for none.
    Scene get_scene() const;
    bool get_isStatic() const { return false; }
    void set_isStatic(bool) const {}
    bool get_isStaticBatchable() const;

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
    friend class ComponentRef;
    ObjectRef<> GetComponentFastPath(const std::type_info& type) const;
    ScriptRef<MonoArray> SearchAll(MonoObject* type, bool typedResult, bool recursive, bool includeInactive,
                                   bool reverse, MonoObject* results) const;
    // The handle when its wrapper is of the registry's class of the type, else null.
    static ObjectRef<> OfClass(const ObjectRef<>& handle, const std::type_info& type);
    // The System.Type of the registry's class of a C++ script type.
    static MonoObject* TypeObjectOf(const std::type_info& type);
};
} // namespace OrvaneEngine
