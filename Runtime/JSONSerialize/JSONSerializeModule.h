#pragma once
// The JSON serialization module: its registration with the module manager and its phases.
class ClassRegistrationContext;

void _RegisterModule_JSONSerialize();
void RegisterModuleClasses_JSONSerialize(ClassRegistrationContext& context);
void RegisterModuleICalls_JSONSerialize();
// Registers the JSON queue builders with the script classes' serialization cache.
void InitializeModule_JSONSerialize();
void CleanupModule_JSONSerialize();
