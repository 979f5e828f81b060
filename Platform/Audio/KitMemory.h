#pragma once
// The kit's big buffers (sample PCM, stream bytes and rings, effect block buffers) come from the
// heap FMOD_Memory_Initialize installed, tagged with what they hold.
#include "Platform/Audio/AudioKit.h"

#include <cstddef>
#include <new>
#include <vector>

namespace audiokit
{
void* KitAllocate(size_t bytes, FMOD_MEMORY_TYPE type);
void KitFree(void* pointer, FMOD_MEMORY_TYPE type);

template<class T, FMOD_MEMORY_TYPE Type>
struct KitAllocator
{
    using value_type = T;
    template<class U>
    struct rebind
    {
        using other = KitAllocator<U, Type>;
    };
    KitAllocator() = default;
    template<class U>
    KitAllocator(const KitAllocator<U, Type>&)
    {
    }
    T* allocate(size_t count)
    {
        void* memory = KitAllocate(count * sizeof(T), Type);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { KitFree(pointer, Type); }
    template<class U>
    bool operator==(const KitAllocator<U, Type>&) const
    {
        return true;
    }
    template<class U>
    bool operator!=(const KitAllocator<U, Type>&) const
    {
        return false;
    }
};

template<class T, FMOD_MEMORY_TYPE Type>
using KitVector = std::vector<T, KitAllocator<T, Type>>;
} // namespace audiokit
