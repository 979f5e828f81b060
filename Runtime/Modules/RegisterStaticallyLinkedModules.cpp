#include "Runtime/Modules/ModuleManager.h"

// The registration function of every module linked into the engine, one call each, in the
// order the modules are listed. No optional module is linked in yet.
void RegisterStaticallyLinkedModules() {}
