/*
 * Creates and destroys heap stacks, aligned to 8 bytes for their tagged word.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryMacros.h"

AtomicStack* CreateAtomicStack()
{
    return ORVANE_NEW_ALIGNED(AtomicStack, kMemThread, 8)();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    ORVANE_DELETE(stack, kMemThread);
}
