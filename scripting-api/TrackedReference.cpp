/*
 * Compares and hashes script references by the native pointer they hold, so two objects for one
 * item are equal. Register publishes the class and its pointer field to the script runtime.
 */
#include "scripting-api/TrackedReference.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine
{
bool TrackedReference::op_Equality(const TrackedReference* a, const TrackedReference* b)
{
    if (a == nullptr && b == nullptr)
        return true;
    // Exactly one side is null here, so the conditional picks the other, and a zeroed pointer
    // makes it equal to null.
    if (a == nullptr || b == nullptr)
        return (a != nullptr ? a : b)->m_Ptr.load(std::memory_order_acquire) == nullptr;
    return a->m_Ptr.load(std::memory_order_acquire) == b->m_Ptr.load(std::memory_order_acquire);
}

bool TrackedReference::Equals(MonoObject* other) const
{
    // The dynamic_cast gives null for a foreign type, so a reference with a zero pointer equals
    // any such object.
    return op_Equality(this, dynamic_cast<const TrackedReference*>(other));
}

int TrackedReference::GetHashCode() const
{
    // Keeps the low 32 bits on a 64-bit platform: equal pointers hash equally, but equal hashes do
    // not prove equal pointers.
    return static_cast<int>(reinterpret_cast<intptr_t>(m_Ptr.load(std::memory_order_acquire)));
}

void TrackedReference::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder tracked(image, "OrvaneEngine", "TrackedReference");
    tracked.Parent(mono_orvane_defaults().objectClass).CppType<TrackedReference>();
    tracked.AddField({"m_Ptr", MONO_TYPE_I, mono_orvane_class_for_cpp_type(typeid(void*)),
                      ORVANE_SCRIPT_FIELD_OFFSET(TrackedReference, m_Ptr), FIELD_ATTRIBUTE_PRIVATE});
}
} // namespace OrvaneEngine
