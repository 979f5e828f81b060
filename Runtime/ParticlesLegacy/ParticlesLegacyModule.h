#pragma once
// The legacy particle module's registration and its script-class table.
#include "Runtime/Scripting/ScriptingTypes.h"

struct ParticlesLegacyScriptingClasses
{
    // The script-side particle record; null until the script API registers the type.
    ScriptingClassPtr particle = nullptr;
};

void RegisterModule_ParticlesLegacy();
// Filled on first use; emptied at scripting clean-up.
ParticlesLegacyScriptingClasses& GetParticlesLegacyScriptingClasses();
