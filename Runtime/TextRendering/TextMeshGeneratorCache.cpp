#include "Runtime/TextRendering/TextMeshGeneratorCache.h"

// Generators keep no cache across calls yet: nothing to flush.
void TMGenFlush() {}
