// The memory manager is made by the first allocation and takes no lock doing so, because the app
// allocates before it starts a thread. A test program may start threads in the first test of its
// share (whichever test that is): it makes the manager before any test runs, as the app's start
// does, so that two threads of a test never both make it.
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

namespace
{
class MemoryManagerAtStart : public ::testing::Environment
{
public:
    void SetUp() override { GetMemoryManager(); }
};

// Registered before main() runs; Google Test sets its environments up before the first test.
::testing::Environment* const g_MemoryManagerAtStart = ::testing::AddGlobalTestEnvironment(new MemoryManagerAtStart);
} // namespace
