#include "Runtime/Utilities/GlobalCallbacks.h"

#include <new>

namespace
{
// Constant-initialised (all zero) before any dynamic initialiser runs, so registering from
// another file's static initialisation is safe.
constinit GlobalCallbacks s_GlobalCallbacks;
} // namespace

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_GlobalCallbacks;
}

void GlobalCallbacks::ResetForTests()
{
    s_GlobalCallbacks.~GlobalCallbacks();
    ::new (&s_GlobalCallbacks) GlobalCallbacks();
}
