#pragma once
// Marks a state machine behaviour class whose one instance serves every animator: the controller
// playable does not clone it per animator.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace OrvaneEngine
{
struct SharedBetweenAnimatorsAttribute : System::Attribute
{
};
} // namespace OrvaneEngine
