#include "Runtime/Misc/RuntimeInitialize.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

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
    // Every load goes through the virtual file system: it exists before any module starts.
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

void RuntimeCleanup()
{
    if (!s_IsRuntimeInitialized)
        return;
    s_IsRuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    FileSystem::Shutdown();
    GetMemoryManager().FrameMaintenance(true);
    ReleaseLogHandlers();
    GetMemoryManager().StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return s_IsRuntimeInitialized;
}
