#pragma once
// The override controller's operations through plain engine objects, for callers that cannot
// include the controller headers (the script API, whose legacy animation class shares a name
// with the engine's animation namespace). An object of another class counts as none.
#include "Runtime/Utilities/dynamic_array.h"

class Object;

namespace OverrideControllerAccess
{
// A new override controller, awake.
Object* Create();
// The overridden controller, null when none resolves.
Object* GetController(Object& overrideController);
void SetController(Object& overrideController, Object* controller);
// By an original clip's name, or by the original clip; effective: the clip that plays.
Object* GetClip(Object& overrideController, const char* originalName, bool effective);
Object* GetClip(Object& overrideController, Object* original, bool effective);
void SetClip(Object& overrideController, const char* originalName, Object* overrideClip, bool rebuild);
void SetClip(Object& overrideController, Object* original, Object* overrideClip, bool rebuild);
// Drops the bindings and tells the users.
void SetDirty(Object& overrideController);
// Instance IDs, 0 for a clip that does not resolve.
dynamic_array<int> GetOriginalClipIDs(Object& overrideController);
dynamic_array<int> GetOverrideClipIDs(Object& overrideController);
} // namespace OverrideControllerAccess
