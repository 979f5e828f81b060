/*
 * Numbers GL concepts densely from 0, so that each value can index a plain array. Where an enum
 * ends in a count, that count is the array length, and a new entry belongs before it. Reordering
 * entries shifts the index of every later one, so tables written out in enum order must change
 * with it. FormatDesc ties the pieces together: it holds GL values for a format beside flag bits
 * and a swizzle index defined here.
 */
#pragma once
// The OpenGL ES back end's own enumerations: indices into its shadow state and translation
// tables. No GL header here, so engine code may name them.
#include <cstdint>

namespace gl
{
// Every GL object name is an unsigned 32-bit value; deletion leaves this one behind.
constexpr uint32_t kInvalidName = 0xFFFFFFFFu;
// A GL value that the device cannot express.
constexpr uint32_t kInvalidValue = 0xBEEFBEEFu;

enum FramebufferTarget : int
{
    kDrawFramebuffer = 0,
    kReadFramebuffer = 1,
    kFramebufferTargetCount
};

// The order carries meaning: targets with one binding come first (0-9), then those that GL also
// binds by index (10-13). A test against kBufferTargetSingleBindingCount tells the two groups
// apart, so a new target must go into the right group.
enum BufferTarget : int
{
    kElementArrayBuffer = 0,
    kArrayBuffer,
    kCopyWriteBuffer,
    kCopyReadBuffer,
    kPixelPackBuffer,
    kPixelUnpackBuffer,
    kDispatchIndirectBuffer,
    kDrawIndirectBuffer,
    kParameterBuffer,
    kQueryBuffer,
    kBufferTargetSingleBindingCount, // the targets with one binding each
    // Reuses the count's value, so the numbering has no gap: kQueryBuffer is 9, this is 10 and
    // kBufferTargetCount comes out as 14.
    kUniformBuffer = kBufferTargetSingleBindingCount,
    kTransformFeedbackBuffer,
    kShaderStorageBuffer,
    kAtomicCounterBuffer,
    kBufferTargetCount
};

// These are indices, not the GL enable constants, so they need translating before a glEnable or
// glDisable call. The count is 27.
enum EnabledCap : int
{
    kBlend = 0,
    kColorLogicOp,
    kCullFace,
    kDebugOutput,
    kDebugOutputSynchronous,
    kDepthClamp,
    kDepthTest,
    kDither,
    kFramebufferSRGB,
    kLineSmooth,
    kMultisample,
    kPolygonOffsetFill,
    kPolygonOffsetLine,
    kPolygonOffsetPoint,
    kPolygonSmooth,
    kPrimitiveRestart,
    kPrimitiveRestartFixedIndex,
    kRasterizerDiscard,
    kSampleAlphaToCoverage,
    kSampleAlphaToOne,
    kSampleCoverage,
    kSampleShading,
    kSampleMask,
    kScissorTest,
    kStencilTest,
    kTextureCubeMapSeamless,
    kProgramPointSize,
    kEnabledCapCount
};

enum ObjectType : int
{
    kBuffer = 0,
    kShader,
    kProgram,
    kVertexArray,
    kQuery,
    kProgramPipeline,
    kTransformFeedback,
    kSampler,
    kTexture,
    kRenderbuffer,
    kFramebuffer,
    kObjectTypeCount
};

// The five graphics stages take 0-4 in pipeline order and compute follows at 5, so a loop over the
// graphics stages can stop before kComputeShaderStage.
enum ShaderStage : int
{
    kVertexShaderStage = 0,
    kControlShaderStage,
    kEvalShaderStage,
    kGeometryShaderStage,
    kFragmentShaderStage,
    kComputeShaderStage,
    kShaderStageCount
};

enum FramebufferRead : int
{
    kFramebufferReadNone = 0,
    kFramebufferReadKeep = 1, // leave the read buffer as it is
    kFramebufferReadBack = 2,
    // Attachment n is kFramebufferReadColor0 + n: attachment 2 gives 5, and attachment 7 gives 10,
    // the last value below the count. The values in between have no names of their own.
    kFramebufferReadColor0 = 3, // 3-10: colour attachments 0-7
    kFramebufferReadCount = 11
};

// Despite the names these are indices, not bits, and must not be ORed: colour | depth would be 0 |
// 1 = 1, which is depth alone. Colour with depth therefore has its own entry, 3.
enum FramebufferMask : int
{
    kFramebufferColorBit = 0,
    kFramebufferDepthBit,
    kFramebufferStencilBit,
    kFramebufferColorDepthBits,
    kFramebufferMaskCount
};

// Consecutive indices from 0 to 12 rather than GL barrier bits, so several barriers cannot be
// combined by ORing these values.
enum MemoryBarrierType : int
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray,
    kBarrierUniform,
    kBarrierTextureFetch,
    kBarrierShaderImageAccess,
    kBarrierCommand,
    kBarrierPixelBuffer,
    kBarrierTextureUpdate,
    kBarrierBufferUpdate,
    kBarrierFramebuffer,
    kBarrierTransformFeedback,
    kBarrierAtomicCounter,
    kBarrierShaderStorage,
    kMemoryBarrierTypeCount
};

enum TextureSwizzleFunc : int
{
    kTextureSwizzleFuncRGBA0001 = 0,
    kTextureSwizzleFuncR001 = 1,
    kTextureSwizzleFuncRG01 = 2,
    kTextureSwizzleFuncRGB1 = 3,
    kTextureSwizzleFuncRGBA = 4,
    kTextureSwizzleFuncBGR1 = 5,
    kTextureSwizzleFuncBGRA = 6,
    kTextureSwizzleFunc000R = 7,
    kTextureSwizzleFuncARGB = 8,
    // Takes the value after the last explicit one, so it is 9 only while the highest function
    // stays last.
    kTextureSwizzleFuncCount
};

enum TextureSrgbDecode : int
{
    kTextureSrgbDecode = 0,
    kTextureSrgbSkipDecode = 1,
};

enum VertexArrayAttribKind : int
{
    kVertexArrayAttribFloat = 0,
    kVertexArrayAttribNormalized = 1,
    kVertexArrayAttribInteger = 2,
};

enum DriverQuery : int
{
    kDriverQueryVendor = 0,
    kDriverQueryRenderer = 1,
    kDriverQueryVersion = 2,
};

// In GL a flush returns without waiting for the commands to complete, while a finish blocks until
// they have.
enum SubmitMode : int
{
    kSubmitFlush = 0,
    kSubmitFinish = 1,
};

// The back end's texture formats, 0-72 (see TranslateGLES).
enum TexFormat : int
{
    // From 1 to 10 a linear format is odd and its sRGB twin is the next value, but the pattern
    // does not hold for the whole enum: 12 and 13 are R8 and A8, and 57 and 58 are unsigned and
    // signed EAC.
    kTexFormatNone = 0,
    kTexFormatRGB8 = 1,
    kTexFormatSRGB8 = 2,
    kTexFormatRGBA8 = 3,
    kTexFormatSRGB8A8 = 4,
    kTexFormatBGR8 = 5,
    kTexFormatSBGR8 = 6,
    kTexFormatBGRA8 = 7,
    kTexFormatSBGRA8 = 8,
    kTexFormatARGB8 = 9,
    kTexFormatSARGB8 = 10,
    kTexFormatRGB10A2 = 11,
    kTexFormatR8 = 12,
    kTexFormatA8 = 13,
    kTexFormatA16 = 14,
    kTexFormatRGB565 = 15,
    kTexFormatRGB5A1 = 16,
    kTexFormatRGBA4 = 17,
    kTexFormatARGB4 = 18,
    kTexFormatR16F = 19,
    kTexFormatRG16F = 20,
    kTexFormatRGBA16F = 21,
    kTexFormatR32F = 22,
    kTexFormatRG32F = 23,
    kTexFormatRGB32F = 24,
    kTexFormatRGBA32F = 25,
    kTexFormatR32I = 26,
    kTexFormatRG32I = 27,
    kTexFormatRGBA32I = 28,
    kTexFormatDepth16 = 29,
    kTexFormatDepth24Stencil8 = 30,
    kTexFormatStencil8 = 31,
    kTexFormatCoverage = 32,
    kTexFormatDXT1 = 33,
    kTexFormatSDXT1 = 34,
    kTexFormatDXT3 = 35,
    kTexFormatSDXT3 = 36,
    kTexFormatDXT5 = 37,
    kTexFormatSDXT5 = 38,
    kTexFormatPVRTCRGB2 = 39,
    kTexFormatSPVRTCRGB2 = 40,
    kTexFormatPVRTCRGB4 = 41,
    kTexFormatSPVRTCRGB4 = 42,
    kTexFormatPVRTCRGBA2 = 43,
    kTexFormatSPVRTCRGBA2 = 44,
    kTexFormatPVRTCRGBA4 = 45,
    kTexFormatSPVRTCRGBA4 = 46,
    kTexFormatATCRGB = 47,
    kTexFormatATCRGBA = 48,
    kTexFormatETC1 = 49,
    kTexFormatSETC1 = 50,
    kTexFormatETC2RGB8 = 51,
    kTexFormatSETC2RGB8 = 52,
    kTexFormatETC2RGB8A1 = 53,
    kTexFormatSETC2RGB8A1 = 54,
    kTexFormatETC2RGBA8 = 55,
    kTexFormatSETC2RGBA8 = 56,
    kTexFormatEACR11 = 57,
    kTexFormatEACR11Signed = 58,
    kTexFormatEACRG11 = 59,
    kTexFormatEACRG11Signed = 60,
    // The linear format of the k-th block size, counted from 0, is 61 + 2k, with sRGB one higher.
    // So 6x6 (k = 2) is 65 and 66, and 12x12 (k = 5) is 71 and 72.
    kTexFormatASTC4x4 = 61, // 61-72: 4x4, 5x5, 6x6, 8x8, 10x10, 12x12, each linear then sRGB
    kTexFormatSASTC12x12 = 72,
    kTexFormatCount = 73
};

// Flag bits of a format descriptor.
constexpr uint32_t kTexFormatFlagCompressed = 0x01;
// Each flag is a separate bit, so a descriptor can carry several: compressed with 4x4 blocks is
// 0x01 | 0x02 = 0x03.
constexpr uint32_t kTexFormatFlagBlock4x4 = 0x02; // levels below 4x4 are not allocated
constexpr uint32_t kTexFormatFlagImmutable = 0x04;
constexpr uint32_t kTexFormatFlagDepth = 0x08;
constexpr uint32_t kTexFormatFlagStencil = 0x10;
constexpr uint32_t kTexFormatFlagFloat = 0x20;
constexpr uint32_t kTexFormatFlagHalf = 0x40;
constexpr uint32_t kTexFormatFlagInteger = 0x80;

// The first three fields hold GL's own values, whereas swizzle is an index from this header and
// must not be passed to GL as it stands.
struct FormatDesc
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t flags;
    TextureSwizzleFunc swizzle;
    uint32_t size; // kept for the record; nothing reads it
};

bool IsFormatDepthStencil(const FormatDesc& desc);
bool IsFormatIEEE754(const FormatDesc& desc);
bool IsFormatInteger(const FormatDesc& desc);
} // namespace gl
