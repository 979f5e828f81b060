// The engine's entry to the runtime's liveness walk (the unused-asset collection asks it
// which engine objects scripts can still reach).
#include "Platform/ManagedRuntime/Liveness.h"
#include "Runtime/Scripting/ScriptingApi.h"

LivenessState* scripting_liveness_calculation_begin(ScriptingClassPtr filterClass, int maxObjects,
                                                    LivenessCallback callback, void* userData, void (*onWorldStopped)(),
                                                    void (*onWorldStarted)())
{
    return mono_orvane_liveness_calculation_begin(filterClass, maxObjects, callback, userData, onWorldStopped,
                                                  onWorldStarted);
}

void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, LivenessState* state)
{
    mono_orvane_liveness_calculation_from_root(root, state);
}

void scripting_liveness_calculation_from_statics(LivenessState* state)
{
    mono_orvane_liveness_calculation_from_statics(state);
}

void scripting_liveness_calculation_end(LivenessState* state)
{
    mono_orvane_liveness_calculation_end(state);
}
