#pragma once
// MonoObject: the base of every object the scripting runtime hands out. Script-side objects
// are reference counted. ScriptRef<T> holds one counted reference, as script classes do in
// their fields; a raw MonoObject* is a borrowed reference.
//
// An object the runtime creates for engine code (mono_object_new, strings, arrays, boxes,
// exceptions caught at an invoke) starts with one reference held by the collector's list of
// new objects, so that it stays alive while the engine passes it around without counting;
// the next mono_gc_collect drops that reference, and the object then lives only as long as
// counted references to it (handles, fields, array slots) do. Script code that creates
// objects itself with Scripting::New holds them by ScriptRef and never enters that list.
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <atomic>
#include <utility>

struct MonoObject
{
    MonoObject() = default;
    // A copy is a new object: no references yet, the same class.
    MonoObject(const MonoObject& other) noexcept : m_Class(other.m_Class.load(std::memory_order_relaxed)) {}
    MonoObject& operator=(const MonoObject&) noexcept { return *this; }
    virtual ~MonoObject() = default;

    void Retain() const noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The first reference of an object that no other code can reach yet (just made, never
    // handed out): a store, where Retain's atomic add is a third of registering a new string.
    void RetainFirst() const noexcept { m_RefCount.store(1, std::memory_order_relaxed); }
    void Release() const noexcept
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCountForTests() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Set by mono_object_new; objects made directly in C++ find their class through their
    // C++ type on first use (mono_object_get_class).
    mutable std::atomic<MonoClass*> m_Class{nullptr};
    // The liveness walk's mark: set from an object's first finding until the walk ends. Only
    // the thread running the walk touches it.
    mutable uint32_t m_LivenessMark = 0;

private:
    mutable std::atomic<int32_t> m_RefCount{0};
};

template<class T>
class ScriptRef
{
public:
    ScriptRef() = default;
    ScriptRef(std::nullptr_t) {}
    ScriptRef(T* object) : m_Object(object) { RetainIfSet(); }
    ScriptRef(const ScriptRef& other) : m_Object(other.m_Object) { RetainIfSet(); }
    ScriptRef(ScriptRef&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    template<class U>
    ScriptRef(const ScriptRef<U>& other) : m_Object(other.Get())
    {
        RetainIfSet();
    }
    ~ScriptRef() { ReleaseIfSet(); }

    ScriptRef& operator=(const ScriptRef& other)
    {
        ScriptRef copy(other);
        std::swap(m_Object, copy.m_Object);
        return *this;
    }
    ScriptRef& operator=(ScriptRef&& other) noexcept
    {
        ScriptRef moved(std::move(other));
        std::swap(m_Object, moved.m_Object);
        return *this;
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const ScriptRef& other) const { return m_Object == other.m_Object; }
    bool operator==(std::nullptr_t) const { return m_Object == nullptr; }

private:
    void RetainIfSet()
    {
        if (m_Object != nullptr)
            m_Object->MonoObject::Retain();
    }
    void ReleaseIfSet()
    {
        // Qualified: a script class may have a Release of its own (a render texture's, a
        // command buffer's), which must not stand in for dropping the reference.
        if (m_Object != nullptr)
            m_Object->MonoObject::Release();
    }

    T* m_Object = nullptr;
};

namespace Scripting
{
// A new script-side object, held by the returned reference.
template<class T, class... Args>
ScriptRef<T> New(Args&&... args)
{
    return ScriptRef<T>(new T(std::forward<Args>(args)...));
}
} // namespace Scripting

// Gives a new object the collector's reference (see above); returns the object.
MonoObject* mono_orvane_object_register_new(MonoObject* object);
// How many objects wait for the next collection; for tests.
int mono_orvane_new_object_count();
