#pragma once
// The steps a scene load runs around loading: destroying the current scenes' game objects
// before a single-mode load (leaving those marked to survive it, which carry hide flag 4 for
// the duration), and the clean-up once the new scene has been awakened.
#include "Runtime/Utilities/dynamic_array.h"

// Appends the live game objects that are neither persistent nor carry hide flag 4.
void CollectSceneGameObjects(dynamic_array<int>& out);
// Destroys the scene game objects, roots first and then whatever is left (children of kept
// or persistent roots), unloads the scenes and logs the time it took.
void UnloadGameScene();
// Modules' after-load callbacks, render buffers, device state, repeated-message record,
// managed garbage, renderers, physics settings, the delayed calls of mode 16, quality.
void CleanupAfterLoad();
