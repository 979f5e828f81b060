/*
 * Keeps the process-wide state of the scripting start: an owned copy of the search paths and a
 * list of registration callbacks. Modules add their callbacks first; the start then stores the
 * paths, attaches the calling thread to the scripting domain and runs the callbacks. The clean-up
 * drops the paths but leaves the callbacks in place, so a later start runs them again.
 */
#include "Runtime/Scripting/MonoRuntime.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
std::vector<std::string>* gMonoPathContainer = nullptr;
CallbackArrayBase<void (*)()> gInternalCallRegistrations;

const std::vector<std::string>& EmptyMonoPaths()
{
    static const std::vector<std::string> s_Empty;
    return s_Empty;
}
} // namespace

bool InitializeMonoFromMain(const std::vector<std::string>& paths, const std::string& configPath, int, const char**,
                            bool)
{
    // A repeated start replaces the earlier list; on the first one the pointer is null and the
    // delete does nothing.
    delete gMonoPathContainer;
    gMonoPathContainer = new std::vector<std::string>(paths);
    for (std::string& path : *gMonoPathContainer)
        ConvertSeparatorsToPlatform(path);
    for (size_t i = 0; i < gMonoPathContainer->size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", static_cast<int>(i), (*gMonoPathContainer)[i].c_str());
    printf_console("Mono config path = '%s'\n", configPath.c_str());

    scripting_thread_attach(scripting_domain_get());
    RegisterAllInternalCalls();
    return true;
}

void CleanupMono()
{
    delete gMonoPathContainer;
    gMonoPathContainer = nullptr;
}

void SetSecurityMode() {}

const std::vector<std::string>& GetMonoPathContainer()
{
    return gMonoPathContainer != nullptr ? *gMonoPathContainer : EmptyMonoPaths();
}

void AddInternalCallRegistration(void (*registerCalls)())
{
    // A function added twice is kept once, so a run calls it once.
    if (!gInternalCallRegistrations.IsRegistered(registerCalls))
        gInternalCallRegistrations.Register(registerCalls);
}

void RegisterAllInternalCalls()
{
    gInternalCallRegistrations.Invoke();
}

void ResetMonoRuntimeForTests()
{
    CleanupMono();
    gInternalCallRegistrations.Clear();
}
