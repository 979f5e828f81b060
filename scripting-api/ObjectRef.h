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

    // The wrapper (null for a null reference).
    Object* GetWrapper() const { return m_Slot.Get(); }
    // The native object behind a wrapper, or the internal-call rule's exception.
    static ::Object& NativeObjectOrRaise(const Object* wrapper);
    // The runtime's exception for a member called on a null reference.
    [[noreturn]] static void RaiseNullReference();

    // The object's internal calls, found by their names.
    static void Register();

private:
    ScriptRef<Object> m_Slot;
};

// A reference typed by its wrapper class.
template<class T = Object>
class ObjectRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;
    explicit ObjectRef(T* wrapper) : ObjectRefBase(wrapper) {}
    T* GetWrapper() const { return static_cast<T*>(ObjectRefBase::GetWrapper()); }
};
} // namespace OrvaneEngine
