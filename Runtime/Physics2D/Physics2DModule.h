#pragma once
// The 2D physics module's registration with the module manager.
void RegisterModule_Physics2D();
