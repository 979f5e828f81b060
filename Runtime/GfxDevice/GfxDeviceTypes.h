#pragma once
// Small value types shared by the device, the shader runtime and the texture classes.
#include <cstdint>

// What kind of texture a slot holds or accepts; the numbers are stored in shaders and assets.
enum TextureDimension : int
{
    kTexDimNone = 0,
    kTexDimDeprecated1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
    kTexDimCount = 6,
};

// The device's handle of a texture; 0 is none.
struct TextureID
{
    uint32_t m_ID = 0;
    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
};

// What a clear touches.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepthStencil,
};

// Pixel formats of texture data; the numbers are stored in assets.
enum TextureFormat : int
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatUnsized = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatCrunch28 = 28,
    kTexFormatCrunch29 = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatFormat60 = 60,
    kTexFormatFormat61 = 61,
    kTexFormatTotalCount = 63, // 0-62; not every number is a format
    kTexFormatABGR8888 = 1000, // CPU-side images only
};

// Pixel formats of render textures; the numbers are stored in assets.
enum RenderTextureFormat : int
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatVideo = 21,
    kRTFormatPacked32 = 21, // no device mapping here
    kRTFormatCount = 22,
};

enum TextureColorSpace : int
{
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1,
};

enum DepthBufferFormat : int
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
    kDepthFormatCount = 3,
};

enum CompareFunction : int
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

enum StencilOp : int
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum BlendMode : int
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

// 0-4 arithmetic, 5-20 logical operations, 21-35 advanced equations.
enum BlendOp : int
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalFirst = 5,
    kBlendOpMultiply = 21,
    kBlendOpHSLLuminosity = 35,
    kBlendOpCount = 36
};

enum CullMode : int
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

enum TextureFilterMode : int
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear,
    kTexFilterCount
};

enum TextureWrapMode : int
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapCount
};

enum ShadowSamplingMode : int
{
    kShadowSamplingCompareDepths = 0,
    kShadowSamplingRawDepth = 1,
    kShadowSamplingNone = 2,
};

// The sampler states the device keeps sampler objects for; 4 leaves the texture's own.
enum BuiltinSamplerState : int
{
    kSamplerPointClamp = 0,
    kSamplerLinearClamp,
    kSamplerPointRepeat,
    kSamplerLinearRepeat,
    kSamplerNone,
};

// State descriptions; the device interns one object per distinct description (bytewise).
struct GfxBlendState
{
    uint32_t renderTargetWriteMask = 15;
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    uint8_t alphaToMask = 0;
    uint8_t padding = 0;
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    int8_t depthFunc = kFuncLEqual;
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t stencilFuncFront = kFuncAlways;
    uint8_t stencilPassOpFront = kStencilOpKeep;
    uint8_t stencilFailOpFront = kStencilOpKeep;
    uint8_t stencilZFailOpFront = kStencilOpKeep;
    uint8_t stencilFuncBack = kFuncAlways;
    uint8_t stencilPassOpBack = kStencilOpKeep;
    uint8_t stencilFailOpBack = kStencilOpKeep;
    uint8_t stencilZFailOpBack = kStencilOpKeep;
};

struct GfxRasterState
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

// Program stages; indexes of every per-stage array.
enum ShaderType : int
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// One texture binding of a packed parameter buffer (12 bytes, stored as such).
struct GfxTextureParam
{
    int32_t textureIndex = 0; // texture unit
    int32_t samplerIndex = -1;
    TextureID texture;
};
static_assert(sizeof(GfxTextureParam) == 12, "packed into parameter buffers as 12 bytes");

// The device's handle of a compute buffer; 0 is none.
struct ComputeBufferID
{
    uint32_t m_ID = 0;
    ComputeBufferID() = default;
    explicit ComputeBufferID(uint32_t id) : m_ID(id) {}
    bool operator==(const ComputeBufferID& o) const { return m_ID == o.m_ID; }
};
static_assert(sizeof(ComputeBufferID) == 4, "stored in property sheets as 4 bytes");
