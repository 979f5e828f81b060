#pragma once
// TrackedReference: the script object of an engine item that is not an engine object (an
// animation state, say). The engine hands out one such object per item and writes zero into
// its pointer when the item is destroyed; a reference with a zero pointer equals null.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <atomic>
#include <cstdint>

namespace OrvaneEngine
{
struct TrackedReference : MonoObject
{
    std::atomic<void*> m_Ptr{nullptr};

    // Both null: true; one null: whether the other's pointer is zero; else equal pointers.
    static bool op_Equality(const TrackedReference* a, const TrackedReference* b);
    static bool op_Inequality(const TrackedReference* a, const TrackedReference* b) { return !op_Equality(a, b); }
    static bool op_Implicit(const TrackedReference* reference) { return !op_Equality(reference, nullptr); }
    // A value of another type counts as null.
    bool Equals(MonoObject* other) const;
    int GetHashCode() const;

    static void Register();
};
} // namespace OrvaneEngine
