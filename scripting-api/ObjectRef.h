#pragma once
// ObjectRef: a script's reference to an engine object. It holds a counted reference to the
// object's wrapper (OrvaneEngine::Object), the one slot the engine clears when the native
// object is deleted, and never owns the native object. A reference is null (no wrapper),
// unbound (a wrapper the engine never bound), live, or dead (bound once, cleared since);
// unbound and dead behave alike and compare equal to null.
//
// Liveness, equality, GetInstanceID and GetHashCode read the slot only. Members that need the
// native object follow the rule of every internal call: on a null reference the runtime's
// null-reference exception with its default text, on a dead one "NullReferenceException" with
// an empty text, before any native code runs.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstddef>
#include <string>

class Object;

namespace OrvaneEngine
{
struct Vector3;
struct Quaternion;
template<class T = Object>
class ObjectRef;

class ObjectRefBase
{
public:
    ObjectRefBase() = default;
    ObjectRefBase(std::nullptr_t) {}
    explicit ObjectRefBase(Object* wrapper) : m_Slot(wrapper) {}

    // ---- Script bodies ----
    // Both null: true; one null: whether the other is not alive; else equal instance IDs.
    static bool CompareBaseObjects(const Object* a, const Object* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b || !IsNativeObjectAlive(a != nullptr ? a : b);
        return a->m_InstanceID.load(std::memory_order_relaxed) == b->m_InstanceID.load(std::memory_order_relaxed);
    }
    static bool IsNativeObjectAlive(const Object* wrapper)
    {
        return wrapper->m_CachedPtr.load(std::memory_order_acquire) != nullptr;
    }

    // True exactly for a non-null reference whose native object lives.
    explicit operator bool() const { return m_Slot && IsNativeObjectAlive(m_Slot.Get()); }
    friend bool operator==(const ObjectRefBase& a, const ObjectRefBase& b)
    {
        return CompareBaseObjects(a.m_Slot.Get(), b.m_Slot.Get());
    }
    friend bool operator==(const ObjectRefBase& a, std::nullptr_t) { return !a; }

    // A value of another type (a string, say) counts as null.
    bool Equals(MonoObject* other) const;
    bool Equals(const ObjectRefBase& other) const { return Equals(other.m_Slot.Get()); }
    int GetInstanceID() const;
    int GetHashCode() const { return GetInstanceID(); }
    void* GetCachedPtr() const;

    // ---- Internal calls ----
    std::string get_name() const;
    void set_name(const std::string& name) const;
    int get_hideFlags() const;
    void set_hideFlags(int flags) const;
    // "null" for an unbound or dead reference; "name (type)" otherwise.
    std::string ToString() const;

    // ---- Cloning, destruction and searches (static) ----
    // A null reference raises "ArgumentException"; a dead one the internal-call rule.
    static ObjectRef<> Instantiate(const ObjectRefBase& original);
    static ObjectRef<> Instantiate(const ObjectRefBase& original, const Vector3& position, const Quaternion& rotation);
    template<class T>
    static ObjectRef<T> Instantiate(const ObjectRef<T>& original);
    // Null and dead references are ignored.
    static void Destroy(const ObjectRefBase& object, float delay = 0.0f);
    static void DestroyObject(const ObjectRefBase& object, float delay = 0.0f);
    static void DestroyImmediate(const ObjectRefBase& object, bool allowDestroyingAssets = false);
    // Keeps a root game object (or a component's root game object) across single-mode scene
    // loads; null and dead references are ignored.
    static void DontDestroyOnLoad(const ObjectRefBase& object);
    // Arrays whose element type is the given System.Type; null (logged) for a type that is not
    // an engine object type.
    static ScriptRef<MonoArray> FindObjectsOfType(MonoObject* type);
    static ScriptRef<MonoArray> FindSceneObjectsOfType(MonoObject* type);
    static ScriptRef<MonoArray> FindObjectsOfTypeIncludingAssets(MonoObject* type);
    // Every loaded object of the type: assets, hidden objects and inactive ones included.
    static ScriptRef<MonoArray> FindObjectsOfTypeAll(MonoObject* type);
    // Element 0, or null for an empty array; a refused type leaves a null array, whose length
    // cannot be read.
    static ObjectRef<> FindObjectOfType(MonoObject* type);
    static bool DoesObjectWithInstanceIDExist(int instanceID);

    // The wrapper (null for a null reference).
    Object* GetWrapper() const { return m_Slot.Get(); }
    // The native object behind a wrapper, or the internal-call rule's exception.
    static ::Object& NativeObjectOrRaise(const Object* wrapper);
    // The runtime's exception for a member called on a null reference.
    [[noreturn]] static void RaiseNullReference();

    // The object's internal calls, found by their names.
    static void Register();

private:
    static void RegisterLifetimeCalls();

    ScriptRef<Object> m_Slot;
};

// A reference typed by its wrapper class.
template<class T>
class ObjectRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;
    explicit ObjectRef(T* wrapper) : ObjectRefBase(wrapper) {}
    T* GetWrapper() const { return static_cast<T*>(ObjectRefBase::GetWrapper()); }
};

// A clone has the class of its original.
template<class T>
ObjectRef<T> ObjectRefBase::Instantiate(const ObjectRef<T>& original)
{
    return ObjectRef<T>(static_cast<T*>(Instantiate(static_cast<const ObjectRefBase&>(original)).GetWrapper()));
}
} // namespace OrvaneEngine
