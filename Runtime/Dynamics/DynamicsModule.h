#pragma once
// The 3D physics module's registration with the module manager: its classes join the engine's
// class list, and the physics manager's class start brings the kit up.
void RegisterModule_Physics();
