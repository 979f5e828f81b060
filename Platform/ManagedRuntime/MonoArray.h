#pragma once
// Managed arrays of rank 1 to 3: the elements lie contiguously, the last index varying
// fastest. Elements of a reference type are 8-byte slots that hold a counted reference each;
// store them through mono_gc_wbarrier_set_arrayref, never by writing the slot directly.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstddef>
#include <memory>

struct MonoArray : MonoObject
{
    ~MonoArray() override;

    uintptr_t length = 0;             // all elements
    uintptr_t lengths[3] = {0, 0, 0}; // per dimension
    int rank = 1;
    int elementSize = 0;
    bool holdsReferences = false;
    std::unique_ptr<unsigned char[]> data;
};
