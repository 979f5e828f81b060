#pragma once
// The 3D physics classes, registered from this one list (tests, the fuzz target and, once the
// module registers itself, the engine's class list).
void RegisterDynamicsClasses();
