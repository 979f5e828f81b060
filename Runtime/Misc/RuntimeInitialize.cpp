#include "Runtime/Misc/RuntimeInitialize.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_IsRuntimeInitialized = false;
}

void RuntimeInitialize()
{
    if (s_IsRuntimeInitialized)
        return;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    s_IsRuntimeInitialized = true;
    GetMemoryManager().StaticInitialize();
    // The virtual file system joins here (start) once it exists.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

void RuntimeCleanup()
{
    if (!s_IsRuntimeInitialized)
        return;
    s_IsRuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    // The virtual file system and the file layer shut down here once they exist.
    GetMemoryManager().FrameMaintenance(true);
    ReleaseLogHandlers();
    GetMemoryManager().StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return s_IsRuntimeInitialized;
}
