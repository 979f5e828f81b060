#pragma once
// The start of a navigation benchmark program of its own: the navigation module's classes
// register before the object model is built, its manager comes up with the module, and the log
// stays quiet (a crowd logs per agent where a row makes hundreds).
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#include <cstdarg>

inline void RegisterNavigationBenchClasses()
{
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// before runs once the object model is up, before the first row (a clock, say).
inline int RunNavigationBenchmarks(int argc, char** argv, void (*before)() = nullptr)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    RegisterModule_AI();
    InitializeObjectModel(&RegisterNavigationBenchClasses, [] { ModuleManager::Get().m_InitializeModule.Invoke(); });
    if (before != nullptr)
        before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
