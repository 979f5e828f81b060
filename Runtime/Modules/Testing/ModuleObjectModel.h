#pragma once
// The object model for a program that runs registered modules outside the engine (benchmarks,
// fuzz targets): every registered module's classes, then the program's own, with the modules'
// managers made where engine start-up makes them: after the registry, before the class
// initialisations.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleManager.h"

namespace ModuleObjectModel
{
inline void (*&ExtraClasses())()
{
    static void (*extra)() = nullptr;
    return extra;
}

inline void RegisterClasses()
{
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
    if (ExtraClasses() != nullptr)
        ExtraClasses()();
}

// extraClasses, when given, registers the program's own classes after the modules'.
inline void Initialize(void (*extraClasses)() = nullptr)
{
    ExtraClasses() = extraClasses;
    InitializeObjectModel(&RegisterClasses, [] { ModuleManager::Get().m_InitializeModule.Invoke(); });
}
} // namespace ModuleObjectModel
