#pragma once
// The allocator interface of the animation runtime: every relocatable record is made through
// one passed by reference. Only the interface lives here so far; blob transfers take it from
// the transfer function's user data to make room for offset-pointer arrays.
#include <cstdint>

namespace torvik
{
namespace memory
{
class Allocator
{
public:
    // A power-of-two alignment; null when no memory is left.
    virtual void* Allocate(uint32_t size, uint32_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};
} // namespace memory
} // namespace torvik
