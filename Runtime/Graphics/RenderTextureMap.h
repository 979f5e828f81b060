#pragma once
// RenderTextureMap: from a device render surface back to the render texture that owns it.
// Render textures enter their colour and depth surfaces when they create them and remove them
// when they destroy them; the active-target code asks which texture is being drawn into.
#include <cstddef>
#include <cstdint>

struct RenderSurfaceBase;
class RenderTexture;

namespace RenderTextureMap
{
// Creates the empty map (once; later calls keep it). Run while the device is set up, and on
// first use.
void Initialize();
// Drops the map and its entries.
void Cleanup();
// A null surface is ignored; a known surface takes the new texture.
void Update(const RenderSurfaceBase* surface, RenderTexture* texture);
void Remove(const RenderSurfaceBase* surface);
// The surface's render texture; null for the screen's surfaces and unknown ones.
RenderTexture* Query(const RenderSurfaceBase* surface);
// Entries and buckets, for tests of the table's growth.
size_t Size();
size_t BucketCount();
} // namespace RenderTextureMap
