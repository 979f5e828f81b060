#pragma once
// ModuleManager: the registry through which each engine module hooks into start-up. A
// module's registration function (RegisterModule_<Name>) adds its class registration,
// internal-call registration, initialisation and clean-up functions; the engine runs each
// list in its own phase, in registration order. Load registers the statically linked
// modules once per process.
#include "Runtime/Utilities/CallbackArray.h"

class ClassRegistrationContext;

class ModuleManager
{
public:
    using RegisterClassesCallback = void (*)(ClassRegistrationContext& context);
    using LoadedCallback = void (*)(ModuleManager& manager);

    // The process-wide instance, created by the first call.
    static ModuleManager& Get();

    // Once: registers the statically linked modules, runs the start-up registry's
    // initialisations, then the loaded callbacks with the manager.
    void Load();
    bool IsLoaded() const { return m_Loaded; }

    // Loads when needed, then runs every module initialisation.
    void InvokeSetup();
    void InvokeRegisterClasses(ClassRegistrationContext& context);
    void InvokeCleanupAllModules();

    // What one module registration function registers; null entries are skipped.
    void RegisterModule(RegisterClassesCallback registerClasses, void (*registerICalls)(), void (*initialize)(),
                        void (*cleanup)());

    CallbackArray m_InitializeModule;                             // run by InvokeSetup
    CallbackArrayBase<RegisterClassesCallback> m_RegisterClasses; // run by InvokeRegisterClasses
    CallbackArray m_RegisterICalls;                               // internal-call registration
    CallbackArray m_CleanupModule;                                // run by InvokeCleanupAllModules
    CallbackArrayBase<LoadedCallback> m_ModulesLoaded;            // run at the end of Load

    // Tests only: cleans up modules that were set up and not cleaned up, then destroys the
    // instance; the next Get makes a fresh one.
    static void ResetForTests();

private:
    bool m_Loaded = false;
    bool m_SetUp = false; // between InvokeSetup and InvokeCleanupAllModules
};

// Calls every statically linked module's registration function.
void RegisterStaticallyLinkedModules();
