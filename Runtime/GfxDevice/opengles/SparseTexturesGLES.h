#pragma once
// Sparse (tiled, partially resident) 2D textures: created with the format's page size as
// tile size, their tiles committed and filled one at a time; the mip tail is always resident.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

#include <cstddef>

struct SparseTextureInfoGLES
{
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int sparseMipLevels = 0; // levels at or above it form the resident tail
    gl::TexFormat format = gl::kTexFormatNone;
};

struct SparseTileSizeGLES
{
    int width = 1;
    int height = 1;
};

// The tile size, or 1x1 (nothing recorded) when the texture cannot be made sparse.
SparseTileSizeGLES CreateSparseTextureGLES(TextureID id, int width, int height, gl::TexFormat format, int mipCount);
// Commits and fills the tile with data, or de-commits it without; unknown ids do nothing.
// Data shorter than the tile needs is refused with a logged error.
void UploadSparseTextureTileGLES(TextureID id, int tileX, int tileY, int mipLevel, const void* data, size_t dataSize,
                                 int bytesPerRow);
void DeleteSparseTextureGLES(TextureID id);
// Null when the id is not a sparse texture.
const SparseTextureInfoGLES* FindSparseTextureGLES(TextureID id);
void InitializeSparseTexturesGLES();
void DestroySparseTexturesGLES();
