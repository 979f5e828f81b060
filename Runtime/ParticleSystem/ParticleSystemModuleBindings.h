#pragma once
// The natives behind the script-facing particle module structs. Each struct holds the particle
// system it belongs to and passes that system's script object first; a script object without a
// native system makes every accessor do nothing (value getters answer 0 or false, curve and
// range getters leave their output as it was).
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Binds every module accessor under "OrvaneEngine.ParticleSystem/<Module>::<Name>". Binding
// again replaces the same entries.
void RegisterParticleSystemModuleBindings();
