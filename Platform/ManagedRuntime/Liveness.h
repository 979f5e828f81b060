#pragma once
// The liveness walk: every object reachable from the static fields of the classes outside the
// core library, and from given roots, found through the registered reference fields of each
// class (value types followed in place, arrays through their elements, a class's own visit for
// other containers). Objects of the filter class (or any, without one) are reported in batches
// of 64. Each object is reported at most once per calculation: a mark stays set on it until
// the end. The world counts as stopped from begin to end; the walk allocates nothing then,
// except when a list grows, around which it reports the world started and stopped again.
#include "Platform/ManagedRuntime/MonoTypes.h"

struct LivenessState;
using LivenessReportCallback = void (*)(MonoObject** objects, int count, void* userData);
using LivenessWorldCallback = void (*)();

// Lists start at the expected count (at least 1000) for the work stack and four times that
// for the found list. Either world callback may be null.
LivenessState* mono_orvane_liveness_calculation_begin(MonoClass* filter, int expectedCount,
                                                      LivenessReportCallback callback, void* userData,
                                                      LivenessWorldCallback onWorldStopped,
                                                      LivenessWorldCallback onWorldStarted);
void mono_orvane_liveness_calculation_from_statics(LivenessState* state);
// The root itself is followed but not reported.
void mono_orvane_liveness_calculation_from_root(MonoObject* root, LivenessState* state);
// Clears every mark, restarts the world and frees the state.
void mono_orvane_liveness_calculation_end(LivenessState* state);
