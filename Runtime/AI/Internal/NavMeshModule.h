#pragma once
// The navigation module's registration with the module manager.
void RegisterModule_AI();
