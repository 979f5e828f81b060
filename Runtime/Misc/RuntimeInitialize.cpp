#include "Runtime/Misc/RuntimeInitialize.h"

#include "Platform/URLLoading/URLConnection.h"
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
    // The modules have ended their connections; the thread that ran them is joined here, so
    // none is left for a static destructor after main returns.
    URLLoading::ShutdownTransport();
    // The file layer is cleaned up before the file system goes, not after: the current
    // directory is a process-wide buffer that File::CleanupClass can only reach through the
    // mounted file system, and left set it would carry over into the next start.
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
