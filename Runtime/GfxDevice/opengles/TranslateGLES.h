#pragma once
// TranslateGLES: engine enumerations to OpenGL ES / OpenGL values. The fixed tables are
// constants; the format descriptors, texture targets, vertex types and framebuffer targets
// are built once from the capability record by Init. Lookups whose input can come from
// assets (texture, render-texture and depth formats) are range-checked: a value outside the
// tables gives "no format" and a logged error. A value the device cannot express is
// gl::kInvalidValue (0xBEEFBEEF).
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include <cstdint>

struct GraphicsCaps;

class TranslateGLES
{
public:
    enum
    {
        kTextureFormatMapCount = 62,
        kVertexFormatCount = 5,
    };

    TranslateGLES();
    void Init(const GraphicsCaps& caps, GfxDeviceLevelGL level);

    uint32_t GetTextureTarget(TextureDimension dimension) const;
    // Red, green, blue and alpha sources of a swizzle.
    const uint32_t* GetTextureSwizzle(gl::TextureSwizzleFunc swizzle) const;

    const gl::FormatDesc& GetFormatDesc(gl::TexFormat format) const;
    gl::TexFormat GetFormat(TextureFormat format, TextureColorSpace colorSpace) const;
    const gl::FormatDesc& GetFormatDesc(TextureFormat format, TextureColorSpace colorSpace) const;
    gl::TexFormat GetFormat(RenderTextureFormat format, TextureColorSpace colorSpace) const;
    const gl::FormatDesc& GetFormatDesc(RenderTextureFormat format, TextureColorSpace colorSpace) const;
    gl::TexFormat GetFormat(DepthBufferFormat format) const;
    // The back end's format of a GL internal format (RGBA8 for anything unknown).
    gl::TexFormat GetFormatGLES(uint32_t internalFormat) const;
    // The sRGB partner of a format, or the format itself.
    static gl::TexFormat GetSRGBFormat(gl::TexFormat format);

    uint32_t GetBufferTarget(gl::BufferTarget target) const;
    uint32_t Func(CompareFunction function) const;
    uint32_t StencilOperation(StencilOp op) const;
    uint32_t BlendFactor(BlendMode mode) const;
    uint32_t BlendEquation(BlendOp op) const;
    // Device vertex formats in this order: float, half, colour, byte, 32-bit unsigned.
    uint32_t VertexType(int vertexFormat) const;
    uint32_t ObjectType(gl::ObjectType type) const;
    uint32_t GetShaderStage(gl::ShaderStage stage) const;
    // The stage of a GL shader type; gl::kInvalidValue for anything else.
    uint32_t GetShaderStage(uint32_t glShaderType) const;
    const char* GetShaderTitle(gl::ShaderStage stage) const;
    uint32_t Topology(GfxPrimitiveType type) const;
    uint32_t FramebufferTarget(gl::FramebufferTarget target) const;
    uint32_t FramebufferRead(gl::FramebufferRead read) const;
    uint32_t FilterMin(TextureFilterMode filter, bool hasMipMap) const;
    uint32_t FilterMag(TextureFilterMode filter) const;
    uint32_t Wrap(TextureWrapMode wrap) const;
    uint32_t FramebufferMask(gl::FramebufferMask mask) const;
    uint32_t Enable(gl::EnabledCap cap) const;
    uint32_t MemoryBarrierBits(gl::MemoryBarrierType type) const;

    // The packed vertex-attribute format byte of ApiGLES's attribute records.
    static uint8_t VertexArrayKindBitfield(gl::VertexArrayAttribKind kind);
    static uint8_t VertexArraySizeBitfield(int componentCount);
    static uint8_t VertexArrayTypeBitfield(int vertexFormat);

    // Tests only: the next Init computes the process-wide tables again.
    static void ResetProcessTablesForTests();

private:
    static gl::TexFormat LookUpFormat(const int* table, int count, int value, const char* kind,
                                      TextureColorSpace colorSpace);

    uint32_t m_FramebufferTarget[gl::kFramebufferTargetCount];
    uint32_t m_TextureTarget[kTexDimCount];
    gl::FormatDesc m_FormatDesc[gl::kTexFormatCount];
    int m_TextureFormat[kTextureFormatMapCount];
    int m_RenderTextureFormat[kRTFormatCount];
    int m_DepthFormat[kDepthFormatCount];
    uint32_t m_VertexType[kVertexFormatCount];
    uint32_t m_BufferTarget[gl::kBufferTargetCount];
    uint32_t m_ObjectType[gl::kObjectTypeCount];
};
