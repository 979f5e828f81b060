#pragma once
// The script API's one registration: its classes and the methods the engine calls by name,
// added to the engine's library after the runtime has registered it.
void RegisterScriptingApiClasses();
