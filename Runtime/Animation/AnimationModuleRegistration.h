#pragma once
// The animation module's registration with the module manager.
void RegisterModule_Animation();
