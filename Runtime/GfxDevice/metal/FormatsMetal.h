#pragma once
// Engine formats and state values to the framework's: texture, render-texture and depth
// formats, blend factors and operations, compare functions, stencil operations, cull modes,
// topologies and vertex attribute formats. Every table is read with a range check: a value
// outside gives Invalid (formats) or the table's first entry, with one error line.
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace metal
{
// The pixel format of an engine texture format, and the engine format its data must be
// handed over in (the source format unless the data is converted first).
mtl::PixelFormat PixelFormat(TextureFormat format, bool sRGB, TextureFormat& uploadFormat);
mtl::PixelFormat PixelFormat(RenderTextureFormat format, bool sRGB);
mtl::PixelFormat DepthPixelFormat(DepthBufferFormat format);
mtl::PixelFormat StencilPixelFormat(DepthBufferFormat format);
// For readback: the engine format a texture's pixels are read in.
TextureFormat OrvaneTextureFormat(mtl::PixelFormat format);

mtl::BlendFactor TranslateBlendFactor(int mode);
mtl::BlendOperation TranslateBlendOperation(int op);
mtl::CompareFunction TranslateCompareFunction(int function);
mtl::StencilOperation TranslateStencilOperation(int op);
mtl::CullMode TranslateCullMode(int mode);
mtl::PrimitiveType TranslateTopology(GfxPrimitiveType topology);
// From a channel's format (0 float, 1 half, 2 colour, 3 bytes) and dimension.
mtl::VertexFormat TranslateVertexFormat(int format, int dimension);

mtl::SamplerMinMagFilter TranslateFilter(int filter);
mtl::SamplerMipFilter TranslateMipFilter(int filter);
mtl::SamplerAddressMode TranslateWrapMode(int wrap);
} // namespace metal
