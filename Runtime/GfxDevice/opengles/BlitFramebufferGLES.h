#pragma once
// The blit quad: one triangle covering the viewport that samples a texture, optionally
// forcing alpha to 1 and converting linear colour to sRGB on the way. Used where a copy must
// convert or where the driver cannot blit framebuffers.
#include <cstdint>

class ApiGLES;
class GfxDeviceGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

struct BlitFramebufferDrawQuad
{
    enum AlphaMode
    {
        kAlphaOne = 0,  // alpha written as 1.0
        kAlphaKeep = 1, // the texture's alpha
    };
    enum Conversion
    {
        kConversionNone = 0,
        kConversionLinearToSRGB = 1,
    };

    uint32_t program = 0;
    int textureLocation = -1;
    int uvOffsetAndScaleLocation = -1;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    const DeviceBlendState* blendState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
};

namespace gles
{
// Builds the program and geometry once (nothing when a program exists); false when the
// program did not link.
bool InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, int alphaMode, int conversion);
// Draws the whole texture over the viewport of the bound draw framebuffer.
void BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, uint32_t texture);
// Draws the source rectangle of a texture of that size into the destination rectangle; the
// device's viewport and scissor are restored afterwards.
void BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, uint32_t texture, int textureWidth,
                     int textureHeight, int srcX, int srcY, int srcWidth, int srcHeight, int dstX, int dstY,
                     int dstWidth, int dstHeight);
void UninitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, ApiGLES& api);
} // namespace gles
