#pragma once
// The kit's hooks for the recording side in Testing/: the call log, the switch that makes
// creation fail, and events queued as if the step had produced them. Nothing else uses them.
#include "Platform/Physics3D/PxPhysics.h"

#include <functional>
#include <string>
#include <vector>

namespace physx::kit
{
// While a log is set, every creation, release and scene operation of the engine appends a line.
void SetCallLog(std::vector<std::string>* log);
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

enum CreationFailure : unsigned
{
    kFailFoundation = 1,
    kFailPhysics = 2,
    kFailExtensions = 4,
};
void SetCreationFailures(unsigned failures);
unsigned GetCreationFailures();

// Delivered to the scene's callback inside its next fetchResults, after the step's own events.
void QueueEvent(PxScene& scene, std::function<void(PxSimulationEventCallback&)> event);
} // namespace physx::kit
