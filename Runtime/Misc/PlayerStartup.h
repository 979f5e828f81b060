#pragma once
// The player's two start-up halves, the first scene and the final clean-up, in the order
// the shell drives them:
//   RuntimeInitialize → PlayerInitEngineNoGraphics → (graphics device) →
//   PlayerInitEngineGraphics → PlayerLoadFirstScene → PlayerLoop per tick …
//   PlayerCleanup(true) → RuntimeCleanup.
// A false from either start-up half is final: the shell prints its line and exits 1.
#include <string>

class AsyncOperation;

// The data folder's files.
extern const char* const kPlayerDataBundleFilename;    // "data.orvane3d"
extern const char* const kGlobalGameManagersPath;      // "globalgamemanagers"
extern const char* const kGlobalGameManagersAssetPath; // "globalgamemanagers.assets"

// Makes the data folder current, starts the persistent manager, registers the built-in
// resource remaps, initialises the engine without graphics, mounts the data folder and loads
// the settings and input managers. False (with its console line) when the engine does not
// start, "globalgamemanagers" is missing or a manager fails to load.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
// Graphics half, after the shell created the device: engine graphics, the GPU check and all
// global managers with their assets. False (with its console line) on failure.
bool PlayerInitEngineGraphics(bool batchMode);
// Prepares the bootstrap scene and loads the first scene (or lets a VR splash screen do it).
AsyncOperation* PlayerLoadFirstScene();
// Loads "level0" with "sharedassets0.assets" as the build list's first scene; asynchronously
// (returning the operation, with one reference for the caller) or at once (returning null).
AsyncOperation* PlayerStartFirstScene(bool async);

// "library/orvane default resources" → <applicationFolder>/Data/orvane default resources,
// "resources/orvane_builtin_extra" → "Resources/orvane_builtin_extra".
void AddPathRemapsForBuiltinResources(const std::string& applicationFolder);
// Notes, once, that "ORVANE_GIVE_CHANCE_TO_ATTACH_DEBUGGER" asked for a pause; this platform
// neither shows nor waits for anything.
void GiveDebuggerChanceToAttachIfRequired();
bool WasDebuggerAttachAsked();

// Tests only: the debugger question may be asked again.
void ResetPlayerStartupForTests();
