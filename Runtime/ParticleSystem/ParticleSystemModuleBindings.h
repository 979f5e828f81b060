#pragma once
// The natives behind the script-facing particle module structs. Each struct holds the particle
// system it belongs to and passes that system's script object first; a script object without a
// native system makes every accessor do nothing (value getters answer 0, false or null, curve,
// colour, box and range getters leave their output as it was), except the collision planes and
// the sub-emitters, which raise the null-reference exception.
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// One emission burst as scripts hold it in their arrays.
struct MonoParticleBurst
{
    float time;
    int16_t minCount;
    int16_t maxCount;
};
static_assert(sizeof(MonoParticleBurst) == 8, "the script burst record is 8 bytes");

// Binds every module accessor under "OrvaneEngine.ParticleSystem/<Module>::<Name>". Binding
// again replaces the same entries. Curve and colour writes refuse a mode that is not one, a
// mode whose curve or gradient is missing, and values that are not finite, naming the module and
// setting in the log line; the native value stays.
void RegisterParticleSystemModuleBindings();
