#pragma once
// Texel data on the OpenGL ES device: 2D, cube and 3D uploads and 2D sub-rectangles, with
// formats the GPU cannot take converted on the CPU first, and the per-texture record the
// device keeps for each engine texture id.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

#include <cstddef>
#include <cstdint>

class ApiGLES;

// One per engine texture id, held in the shared TextureIdMap.
struct GLESTexture
{
    uint32_t texture = 0;    // GL name; 0 until first needed
    uint64_t writeStamp = 0; // 0: never written by a shader
    TextureDimension dimension = kTexDim2D;
};

namespace gles
{
// The record of the id, created (name 0, 2D) when missing; with `dimension` not none, the
// GL name is generated when it does not exist yet.
GLESTexture* QueryOrCreateTexture(TextureID id, TextureDimension dimension);
// Frees the record of the id (not its GL name); no record does nothing.
void DeleteTextureRecord(TextureID id);
// Binds through the device's texture units when the device state belongs to `api`.
void BindTextureOnUnitZero(ApiGLES& api, uint32_t texture, TextureDimension dimension);

// The format the GPU receives for data of `format`.
TextureFormat GetUploadFormat(TextureFormat format);

// Uploads every face and level of the data (`dataSize` bytes; a cube's face i starts at
// i x faceDataSize) and returns the bytes uploaded in the upload format. Data shorter than
// the faces and levels need is refused with a logged error: nothing is uploaded, 0 returned.
size_t UploadTexture(ApiGLES& api, uint32_t texture, TextureDimension dimension, TextureFormat format, const void* data,
                     size_t dataSize, size_t faceDataSize, int width, int height, int depth, int mipCount,
                     uint32_t uploadFlags, TextureColorSpace colorSpace, int usageMode);
// Replaces a rectangle of a 2D level with tightly packed rows; short data is refused.
bool UploadTexture2DSubData(ApiGLES& api, uint32_t texture, TextureFormat format, const void* data, size_t dataSize,
                            int mipLevel, int x, int y, int width, int height, TextureColorSpace colorSpace);
} // namespace gles
