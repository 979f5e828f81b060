#pragma once
// Managed arrays of rank 1 to 3: the elements lie contiguously, the last index varying
// fastest. Elements of a reference type are 8-byte slots that hold a counted reference each;
// store them through mono_gc_wbarrier_set_arrayref, never by writing the slot directly.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstddef>
#include <new>

// The elements of an array. They lie in the array's own allocation, after its header, as a
// managed runtime lays them out: reaching them costs no load of a pointer held elsewhere.
class MonoArrayElements
{
public:
    unsigned char* get() const { return m_Begin; }
    unsigned char& operator[](size_t index) const { return m_Begin[index]; }
    friend bool operator==(const MonoArrayElements& elements, std::nullptr_t) { return elements.m_Begin == nullptr; }

private:
    friend struct MonoArray;
    unsigned char* m_Begin = nullptr;
};

struct MonoArray : MonoObject
{
    ~MonoArray() override;

    // A new array of elementBytes zeroed element bytes, or null when there is no memory.
    static MonoArray* Allocate(size_t elementBytes);
    // The delete of the last release frees the one block.
    static void operator delete(void* block) noexcept { ::operator delete(block); }

    uintptr_t length = 0;             // all elements
    uintptr_t lengths[3] = {0, 0, 0}; // per dimension
    int rank = 1;
    int elementSize = 0;
    bool holdsReferences = false;
    MonoArrayElements data; // none in an array made otherwise (the abstract class's factory)
};
