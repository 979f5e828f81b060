#pragma once
// The engine side of the plug-in interface registry: its start-up and clean-up, and the
// table given to plug-ins. Device events reach the graphics interface's callbacks through
// the engine's device-event callback list (PluginsSetGraphicsDevice).
#include "Runtime/PluginInterface/IOrvaneInterface.h"

// Null before the registry's start-up and after its clean-up.
IOrvaneInterfaces* GetOrvaneInterfaces();

// Run by the runtime initialisation (registry first, then the graphics interface) and clean-up;
// public so tests can start each case from an empty registry.
void StaticInitializeIOrvaneInterfaces();
void StaticInitializeIOrvaneGraphics();
void StaticCleanupIOrvaneInterfaces();
