#pragma once
// The legacy particle module's registration and its script-class table.
#include "Runtime/Scripting/ScriptingTypes.h"

struct ParticlesLegacyScriptingClasses
{
    // The script-side particle record; null until the script API registers the type.
    ScriptingClassPtr particle = nullptr;
};

void RegisterModule_ParticlesLegacy();
// The module's classes in their registration order (tools and tests that build a world of them).
void RegisterParticlesLegacyClasses();
// Filled on first use; emptied at scripting clean-up.
ParticlesLegacyScriptingClasses& GetParticlesLegacyScriptingClasses();
