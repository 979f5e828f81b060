#pragma once
// The immediate-mode GUI module's registration: its interface, its scripting classes and the
// GUI manager, made at module initialisation and destroyed at clean-up.
void RegisterModule_IMGUI();
void InitializeModule_IMGUI();
void CleanupModule_IMGUI();

class IIMGUI;
// The module's own interface object, whether or not it is installed.
IIMGUI& GetIMGUIModuleForTests();
