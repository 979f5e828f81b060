#pragma once
// The high-level multiplayer library's one registration: its image ("OrvaneEngine.Networking.dll")
// and the classes the scripting runtime finds in it. Called beside RegisterScriptingApiClasses().
void RegisterNetworkingClasses();
// Tests only: the library's process-wide state back to its start.
void ResetNetworkingForTests();
