#pragma once
// Textures a terrain asset makes for itself (the base map, the detail atlas): made without an
// instance ID so the loading thread may fill them, and destroyed by their owning store.
#include "Runtime/BaseClasses/PPtr.h"

class Texture2D;

namespace TerrainTextures
{
// The texture a reference names; on the loading thread only through the partially-loaded lookup.
Texture2D* Resolve(const PPtr<Texture2D>& reference, bool threaded);
// A reset texture object without an instance ID: it gets one on the main thread, at its upload.
Texture2D* NewGenerated(bool threaded);
// A texture without an instance ID is in no object table and only its store owns it; one with an
// ID is destroyed unless the engine already did (a whole-world tear-down). instanceID is the ID
// the store remembered (0: none), and both are cleared.
void DestroyGenerated(Texture2D*& texture, int& instanceID);
} // namespace TerrainTextures
