#include "scripting-api/Animation/Animator.h"

#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine
{
void RegisterAnimatorClass()
{
    EngineClassBuilder("OrvaneEngine", "Animator").Parent(EngineClass("Behaviour"));
}
} // namespace OrvaneEngine
