#pragma once
// The animator and its controllers through plain engine objects, for the script API, which
// cannot include their headers (they name the engine's animation namespace, which the legacy
// animation script class also names). An object of another class counts as none.
#include "Runtime/Utilities/dynamic_array.h"

class Object;

namespace AnimatorAccess
{
// One instance ID per clip of the controller's clip list, 0 for a clip that does not resolve;
// empty for an object that is not a controller.
dynamic_array<int> ControllerClipIDs(Object& controller);
} // namespace AnimatorAccess
