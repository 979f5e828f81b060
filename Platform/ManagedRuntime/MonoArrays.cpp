/*
 * Makes arrays and their classes and finds element addresses. An element class caches one array
 * class per rank; mono_array_new fetches the rank 1 class and goes on to mono_array_new_full,
 * which checks the size, allocates header and elements as one block, fills in the header and
 * registers the object. The destructor relies on the length and holdsReferences set there.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoArray.h"

#include <cstring>
#include <new>

namespace
{
// The largest array the runtime makes; a larger request is refused, not attempted.
constexpr uintptr_t kMaxArrayBytes = uintptr_t(1) << 31;
// The elements start on a 16-byte boundary after the header, as the allocator's blocks do.
constexpr size_t kElementsOffset = (sizeof(MonoArray) + 15) & ~size_t(15);
} // namespace

// Leaves the class, lengths and element size for the caller to set. Zeroed slots read as null
// references, which the destructor skips.
MonoArray* MonoArray::Allocate(size_t elementBytes)
{
    // One byte more, so that an empty array's elements have an address inside its block.
    void* block = ::operator new(kElementsOffset + elementBytes + 1, std::nothrow);
    if (block == nullptr)
        return nullptr;
    auto* array = new (block) MonoArray();
    array->data.m_Begin = static_cast<unsigned char*>(block) + kElementsOffset;
    std::memset(array->data.m_Begin, 0, elementBytes + 1);
    return array;
}

MonoArray::~MonoArray()
{
    if (!holdsReferences || data == nullptr)
        return;
    auto** slots = reinterpret_cast<MonoObject**>(data.get());
    // length counts the elements of all dimensions, so a 2 by 3 array is covered by this one loop
    // over 6 slots.
    for (uintptr_t i = 0; i < length; ++i)
        if (slots[i] != nullptr)
            slots[i]->Release();
}

MonoClass* mono_array_class_get(MonoClass* elementClass, uint32_t rank)
{
    if (elementClass == nullptr || rank < 1 || rank > 3)
        return nullptr;
    // Held over both the check and the store, so concurrent callers get the same class. The mutex
    // is not recursive: nothing called below may take it again.
    std::lock_guard<std::mutex> lock(ManagedRuntimeInternal::LazyCreationMutex());
    std::unique_ptr<MonoClass>& slot = elementClass->arrayClasses[rank - 1];
    if (slot == nullptr)
    {
        auto klass = std::make_unique<MonoClass>();
        klass->image = elementClass->image;
        klass->nameSpace = elementClass->nameSpace;
        klass->name = elementClass->name + (rank == 1 ? "[]" : rank == 2 ? "[,]" : "[,,]");
        klass->parent = mono_orvane_defaults().arrayClass;
        klass->flags = TYPE_ATTRIBUTE_PUBLIC | TYPE_ATTRIBUTE_SEALED;
        klass->elementClass = elementClass;
        klass->rank = static_cast<int>(rank);
        klass->instanceSize = static_cast<int>(sizeof(MonoArray));
        klass->byvalType.type = rank == 1 ? MONO_TYPE_SZARRAY : MONO_TYPE_ARRAY;
        klass->byvalType.klass = elementClass;
        klass->byvalType.rank = static_cast<int>(rank);
        slot = std::move(klass);
    }
    return slot.get();
}

int32_t mono_array_element_size(MonoClass* arrayClass)
{
    return arrayClass != nullptr ? mono_class_array_element_size(arrayClass->elementClass) : 0;
}

MonoArray* mono_array_new(MonoDomain* domain, MonoClass* elementClass, uintptr_t length)
{
    return mono_array_new_full(domain, mono_array_class_get(elementClass, 1), &length, nullptr);
}

MonoArray* mono_array_new_full(MonoDomain*, MonoClass* arrayClass, const uintptr_t* lengths, const intptr_t*)
{
    if (arrayClass == nullptr || arrayClass->elementClass == nullptr || lengths == nullptr)
        return nullptr;
    const int rank = arrayClass->rank;
    const auto elementSize = static_cast<uintptr_t>(mono_class_array_element_size(arrayClass->elementClass));
    // Also keeps the size check below from dividing by zero.
    if (elementSize == 0)
        return nullptr;
    uintptr_t count = 1;
    for (int i = 0; i < rank; ++i)
    {
        // Dividing instead of multiplying keeps the test itself from overflowing: for 65536 by
        // 65536, the second step finds 65536 > 32768 and refuses. A length of -1 arrives as a huge
        // unsigned value and fails the first test.
        if (lengths[i] > kMaxArrayBytes || (lengths[i] != 0 && count > kMaxArrayBytes / lengths[i]))
            return nullptr;
        count *= lengths[i];
    }
    if (count > kMaxArrayBytes / elementSize)
        return nullptr;

    auto* array = MonoArray::Allocate(count * elementSize);
    if (array == nullptr)
        return nullptr;
    array->length = count;
    for (int i = 0; i < rank; ++i)
        array->lengths[i] = lengths[i];
    array->rank = rank;
    array->elementSize = static_cast<int>(elementSize);
    array->holdsReferences = !arrayClass->elementClass->isValueType;
    // Relaxed order is enough while no other thread can reach the array. Registration comes last,
    // once the header is complete.
    array->m_Class.store(arrayClass, std::memory_order_relaxed);
    ManagedRuntimeInternal::RegisterUnsharedNewObject(array);
    return array;
}

uintptr_t mono_array_length(MonoArray* array)
{
    return array != nullptr ? array->length : 0;
}

char* mono_array_addr_with_size(MonoArray* array, int elementSize, uintptr_t index)
{
    if (array == nullptr)
        return nullptr;
    // The index is flat and must be below length: in a 2 by 3 array, [1,2] is 1 * 3 + 2 = 5, so
    // 4-byte elements give offset 20.
    return reinterpret_cast<char*>(array->data.get()) + static_cast<uintptr_t>(elementSize) * index;
}
