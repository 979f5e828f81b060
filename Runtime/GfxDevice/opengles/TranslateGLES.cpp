/*
 * Turns the engine's enums for formats, render state and targets into the values that GL calls
 * take. Fixed pairs sit in constant tables, while answers that depend on the GL level or the
 * driver's caps are written into member tables by Init, which has to run before those lookups mean
 * anything. A texture format takes two steps: the engine number becomes a gl::TexFormat, moved to
 * its sRGB twin if asked, and that picks a descriptor with internal format, external format, type,
 * flags and swizzle. Table lookups check their index first and answer a bad one with a fallback
 * value.
 */
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
using namespace gl;

// Marks an engine value with no GL counterpart. Zero could not do this job, because GL_ZERO,
// GL_NONE and GL_POINTS are all 0 and are proper entries in the tables below.
constexpr uint32_t kInvalid = gl::kInvalidValue;

// TextureFormat -> gl::TexFormat; unlisted formats are 0.
constexpr int kTextureFormatMap[TranslateGLES::kTextureFormatMapCount] = {
    0,  13, 18, 1,  3,  9,  25, 15, 5,  14, // 0-9
    33, 35, 37, 17, 7,  19, 20, 21, 22, 23, // 10-19
    25, 0,  0,  24, 0,  0,  0,  0,  0,  0,  // 20-29
    39, 43, 41, 45, 49, 47, 48, 0,  0,  0,  // 30-39
    0,  57, 58, 59, 60, 51, 53, 55, 61, 63, // 40-49
    65, 67, 69, 71, 61, 63, 65, 67, 69, 71, // 50-59
    0,  0,                                  // 60-61
};

// RenderTextureFormat -> gl::TexFormat; the video format has none (-1).
constexpr int kRenderTextureFormatMap[kRTFormatCount] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0, 0,
                                                         25, 23, 20, 22, 19, 12, 28, 27, 26, 7, -1};

// Like the two maps above, this holds gl::TexFormat numbers written as plain integers, so
// renumbering that enum means editing all three.
constexpr int kDepthFormatMap[kDepthFormatCount] = {0, 29, 30};

// Indexed by CompareFunction. The first and last entries are both GL_ALWAYS, so engine value 0
// lets everything pass instead of being rejected.
constexpr uint32_t kCompareFunctions[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// GL_INCR and GL_DECR stop at the ends of the stencil range, while the two _WRAP entries roll
// over, so the pairs are not interchangeable.
constexpr uint32_t kStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The position is the BlendMode number, so the order must follow that enum and not GL's numbering.
// Index 5 gives GL_SRC_ALPHA and index 10 GL_ONE_MINUS_SRC_ALPHA, the usual pair for transparency.
constexpr uint32_t kBlendFactors[kBlendCount] = {GL_ZERO,
                                                 GL_ONE,
                                                 GL_DST_COLOR,
                                                 GL_SRC_COLOR,
                                                 GL_ONE_MINUS_DST_COLOR,
                                                 GL_SRC_ALPHA,
                                                 GL_ONE_MINUS_SRC_COLOR,
                                                 GL_DST_ALPHA,
                                                 GL_ONE_MINUS_DST_ALPHA,
                                                 GL_SRC_ALPHA_SATURATE,
                                                 GL_ONE_MINUS_SRC_ALPHA};
// Operations 5 to 20 have no blend equation and give kInvalid; the advanced ones start at 21 with
// GL_MULTIPLY_KHR. Those work only where the driver offers advanced blend equations, which this
// table does not check.
constexpr uint32_t kBlendEquations[kBlendOpCount] = {GL_FUNC_ADD,
                                                     GL_FUNC_SUBTRACT,
                                                     GL_FUNC_REVERSE_SUBTRACT,
                                                     GL_MIN,
                                                     GL_MAX,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     kInvalid,
                                                     GL_MULTIPLY_KHR,
                                                     GL_SCREEN_KHR,
                                                     GL_OVERLAY_KHR,
                                                     GL_DARKEN_KHR,
                                                     GL_LIGHTEN_KHR,
                                                     GL_COLORDODGE_KHR,
                                                     GL_COLORBURN_KHR,
                                                     GL_HARDLIGHT_KHR,
                                                     GL_SOFTLIGHT_KHR,
                                                     GL_DIFFERENCE_KHR,
                                                     GL_EXCLUSION_KHR,
                                                     GL_HSL_HUE_KHR,
                                                     GL_HSL_SATURATION_KHR,
                                                     GL_HSL_COLOR_KHR,
                                                     GL_HSL_LUMINOSITY_KHR};
// Used in both directions: one GetShaderStage overload indexes it by stage, the other scans it for
// a GL shader type and returns the position.
constexpr uint32_t kShaderStages[kShaderStageCount] = {GL_VERTEX_SHADER,          GL_TESS_CONTROL_SHADER,
                                                       GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER,
                                                       GL_FRAGMENT_SHADER,        GL_COMPUTE_SHADER};
// Shares its index with kShaderStages, so the two lists must keep the same order.
const char* const kShaderTitles[kShaderStageCount] = {"vertex shader",
                                                      "tessellation control shader",
                                                      "tessellation evaluation shader",
                                                      "geometry evaluation shader",
                                                      "fragment evaluation shader",
                                                      "compute evaluation shader"};
// The length comes from the list itself, but Topology checks against a literal 6, so a new entry
// means changing both. Slot 2 has no GL primitive.
constexpr uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kInvalid, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n sits at index n + 3, so attachment 2 is entry 5. Entry 0 is GL_NONE, a valid
// choice that reads from no buffer, unlike the kInvalid beside it.
constexpr uint32_t kFramebufferReads[kFramebufferReadCount] = {GL_NONE,
                                                               kInvalid,
                                                               GL_BACK,
                                                               GL_COLOR_ATTACHMENT0,
                                                               GL_COLOR_ATTACHMENT1,
                                                               GL_COLOR_ATTACHMENT2,
                                                               GL_COLOR_ATTACHMENT3,
                                                               GL_COLOR_ATTACHMENT4,
                                                               GL_COLOR_ATTACHMENT5,
                                                               GL_COLOR_ATTACHMENT6,
                                                               GL_COLOR_ATTACHMENT7};
// The third filter blends between mip levels, so it has no form without mips and comes out as
// kInvalid.
constexpr uint32_t kFilterMinNoMips[kTexFilterCount] = {GL_NEAREST, GL_LINEAR, kInvalid};
// The second filter takes the nearest mip level and the third blends two levels; within a level
// both are linear.
constexpr uint32_t kFilterMinMips[kTexFilterCount] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                                      GL_LINEAR_MIPMAP_LINEAR};
// Magnification never uses mip levels, so the second and third filters end up the same here.
constexpr uint32_t kFilterMag[kTexFilterCount] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
constexpr uint32_t kWraps[kTexWrapCount] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// The index is a choice, not a set of bits: entry 3 stands for colour and depth together, and
// indices cannot be or-ed to get other combinations.
constexpr uint32_t kFramebufferMasks[kFramebufferMaskCount] = {
    GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Translation only: nothing here asks whether the context knows the cap. Several, such as colour
// logic op and line smoothing, belong to desktop GL and not to core ES, so a caller has to know
// that before enabling them.
constexpr uint32_t kEnabledCaps[kEnabledCapCount] = {GL_BLEND,
                                                     ORVANE_GL_COLOR_LOGIC_OP,
                                                     GL_CULL_FACE,
                                                     GL_DEBUG_OUTPUT,
                                                     GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                                     ORVANE_GL_DEPTH_CLAMP,
                                                     GL_DEPTH_TEST,
                                                     GL_DITHER,
                                                     ORVANE_GL_FRAMEBUFFER_SRGB,
                                                     ORVANE_GL_LINE_SMOOTH,
                                                     ORVANE_GL_MULTISAMPLE,
                                                     GL_POLYGON_OFFSET_FILL,
                                                     ORVANE_GL_POLYGON_OFFSET_LINE,
                                                     ORVANE_GL_POLYGON_OFFSET_POINT,
                                                     ORVANE_GL_POLYGON_SMOOTH,
                                                     ORVANE_GL_PRIMITIVE_RESTART,
                                                     GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                                     GL_RASTERIZER_DISCARD,
                                                     GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                     ORVANE_GL_SAMPLE_ALPHA_TO_ONE,
                                                     GL_SAMPLE_COVERAGE,
                                                     GL_SAMPLE_SHADING,
                                                     GL_SAMPLE_MASK,
                                                     GL_SCISSOR_TEST,
                                                     GL_STENCIL_TEST,
                                                     ORVANE_GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                                     ORVANE_GL_PROGRAM_POINT_SIZE};
// Bits for glMemoryBarrier. 0x10 is left out, so an entry is not simply 1 shifted by its index:
// index 3 gives 0x8, but index 4 gives 0x20.
constexpr uint32_t kMemoryBarriers[kMemoryBarrierTypeCount] = {0x1,   0x2,   0x4,   0x8,   0x20,   0x40,  0x80,
                                                               0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
// Init copies this whole list into m_BufferTarget, which GetBufferTarget reads, so its order must
// follow gl::BufferTarget.
constexpr uint32_t kBufferTargets[kBufferTargetCount] = {
    GL_ELEMENT_ARRAY_BUFFER,        GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
    GL_PIXEL_PACK_BUFFER,           GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
    ORVANE_GL_PARAMETER_BUFFER_ARB, ORVANE_GL_QUERY_BUFFER,  GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER,       GL_ATOMIC_COUNTER_BUFFER};

// A row names the stored channel, or constant, that a shader sees as r, g, b and a. Row 7 is for
// alpha kept in a red-only texture: a stored red of 0.5 is read as (0, 0, 0, 0.5). Row 5 exchanges
// red and blue and fixes alpha at 1.
constexpr uint32_t kSwizzles[kTextureSwizzleFuncCount][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},
    {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE}};

// Computed at the first Init and copied into every later translator.
struct ProcessTables
{
    // While this is false the arrays below hold nothing usable. Init tests it, fills them and then
    // sets it.
    bool ready = false;
    // Depends on the GL level through the half-float entry, which has a different value on ES 2.
    uint32_t vertexType[TranslateGLES::kVertexFormatCount];
    uint32_t objectType[kObjectTypeCount];
    uint32_t framebufferTarget[kFramebufferTargetCount];
};
// Shared by all translators and not guarded by a lock, so calls to Init must not overlap on
// different threads.
ProcessTables s_ProcessTables;

// Fills the descriptors before Init and is the answer to a bad format number. Having static
// storage, it can be returned by reference.
const gl::FormatDesc kNoFormat = {0, 0, 0, 0, kTextureSwizzleFuncRGBA0001, 0};

// Takes a plain int, so an enum cast from a bad number, negative ones included, is caught before
// it is used as an index.
bool InRange(int value, int count)
{
    return value >= 0 && value < count;
}
} // namespace

// Both flags are needed: a depth-only format such as kTexFormatDepth16 and the stencil-only
// kTexFormatStencil8 both give false.
bool gl::IsFormatDepthStencil(const FormatDesc& desc)
{
    return (desc.flags & (kTexFormatFlagDepth | kTexFormatFlagStencil)) ==
           (kTexFormatFlagDepth | kTexFormatFlagStencil);
}

// True for 16-bit as well as 32-bit floats, since Init gives them separate flags and a format
// carries one or the other.
bool gl::IsFormatIEEE754(const FormatDesc& desc)
{
    return (desc.flags & (kTexFormatFlagFloat | kTexFormatFlagHalf)) != 0;
}

// Covers the formats uploaded with an _INTEGER external format. Shaders read these through integer
// samplers, and GL does not filter them linearly.
bool gl::IsFormatInteger(const FormatDesc& desc)
{
    return (desc.flags & kTexFormatFlagInteger) != 0;
}

// Clears the tables so that a lookup made before Init gives 0 or the empty descriptor and not
// leftover memory.
TranslateGLES::TranslateGLES()
{
    std::memset(m_FramebufferTarget, 0, sizeof(m_FramebufferTarget));
    std::memset(m_TextureTarget, 0, sizeof(m_TextureTarget));
    for (gl::FormatDesc& desc : m_FormatDesc)
        desc = kNoFormat;
    std::memset(m_TextureFormat, 0, sizeof(m_TextureFormat));
    std::memset(m_RenderTextureFormat, 0, sizeof(m_RenderTextureFormat));
    std::memset(m_DepthFormat, 0, sizeof(m_DepthFormat));
    std::memset(m_VertexType, 0, sizeof(m_VertexType));
    std::memset(m_BufferTarget, 0, sizeof(m_BufferTarget));
    std::memset(m_ObjectType, 0, sizeof(m_ObjectType));
}

// Copies the constant maps, writes the format descriptors from this device's caps and level, and
// then sets the targets. Descriptors belong to this translator alone, while vertex types, object
// types and framebuffer targets come from the process-wide tables, whatever caps a later call
// passes in.
void TranslateGLES::Init(const GraphicsCaps& caps, GfxDeviceLevelGL level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    // The copy length is that of the member array, so the constant map must have at least as many
    // entries.
    std::memcpy(m_TextureFormat, kTextureFormatMap, sizeof(m_TextureFormat));
    std::memcpy(m_RenderTextureFormat, kRenderTextureFormatMap, sizeof(m_RenderTextureFormat));
    std::memcpy(m_DepthFormat, kDepthFormatMap, sizeof(m_DepthFormat));

    // ---- Format descriptors ----
    const bool storage = gles.hasTextureStorage;
    const bool es2 = IsGfxLevelES2(level);
    const bool es2NoStorage = es2 && !storage; // uploads pass the external format as internal
    const bool desktop = IsGfxLevelCore(level);
    // Marks a format for immutable storage. It is 0 without texture storage, so the calls below
    // can or it in without a test of their own.
    const uint32_t F = storage ? kTexFormatFlagImmutable : 0;
    // The ES 2 extension gave half floats another enum value than the later core name, and each
    // API accepts only its own.
    const uint32_t half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const bool srgb = gles.hasSRGB;
    // Writes one descriptor. The last argument is a row number in kSwizzles: 1 is red only, 3 is
    // RGB with alpha 1, 4 leaves RGBA alone and 7 reads red as alpha. The format index is not
    // checked, so only real gl::TexFormat values may be passed.
    auto set = [this](int format, uint32_t internal, uint32_t external, uint32_t type, uint32_t flags, int swizzle)
    { m_FormatDesc[format] = {internal, external, type, flags, static_cast<TextureSwizzleFunc>(swizzle), 0}; };

    // ES 2 uploads want the unsized name as internal format, equal to the external one, whereas
    // storage allocation accepts only sized names such as GL_RGBA8.
    const uint32_t rgb8 = es2NoStorage ? GL_RGB : GL_RGB8;
    const uint32_t rgba8 = es2NoStorage ? GL_RGBA : GL_RGBA8;
    // Without sRGB support these become the linear formats: the texture still loads, but sampling
    // does no conversion. With it, ES 2 without storage needs the sRGB name on both sides,
    // GL_SRGB_EXT and GL_SRGB_EXT, while elsewhere GL_SRGB8 goes with plain GL_RGB. That is why
    // the external format is also worked out.
    const uint32_t srgb8Internal = srgb ? (es2NoStorage ? GL_SRGB_EXT : GL_SRGB8) : rgb8;
    const uint32_t srgb8External = srgb && es2NoStorage ? GL_SRGB_EXT : GL_RGB;
    const uint32_t srgb8a8Internal = srgb ? (es2NoStorage ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8) : rgba8;
    const uint32_t srgb8a8External = srgb && es2NoStorage ? GL_SRGB_ALPHA_EXT : GL_RGBA;

    set(kTexFormatNone, 0, 0, 0, 0, 0);
    set(kTexFormatRGB8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, F, 3);
    set(kTexFormatSRGB8, srgb8Internal, srgb8External, GL_UNSIGNED_BYTE, F, 3);
    set(kTexFormatRGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, F, 4);
    set(kTexFormatSRGB8A8, srgb8a8Internal, srgb8a8External, GL_UNSIGNED_BYTE, F, 4);
    set(kTexFormatBGR8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, F, 5);
    set(kTexFormatSBGR8, srgb8Internal, srgb8External, GL_UNSIGNED_BYTE, F, 5);
    // With value 1 the bytes are handed to GL in BGRA order under that external format. With other
    // values they go up as if they were RGBA, and swizzle row 6 describes the exchange of red and
    // blue that puts them right.
    if (gles.swizzleSupport == 1)
    {
        // Desktop GL knows BGRA only as an external format, so the texture itself is GL_RGBA8. The
        // ES extension instead wants internal and external formats to match, or the sized
        // GL_BGRA8_EXT when storage is allocated.
        const uint32_t bgraInternal = desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
        set(kTexFormatBGRA8, bgraInternal, GL_BGRA_EXT, GL_UNSIGNED_BYTE, F, 6);
        set(kTexFormatSBGRA8, srgb8a8Internal, GL_BGRA_EXT, GL_UNSIGNED_BYTE, F, 6);
    }
    else
    {
        set(kTexFormatBGRA8, rgba8, GL_RGBA, GL_UNSIGNED_BYTE, F, 6);
        set(kTexFormatSBGRA8, srgb8a8Internal, GL_RGBA, GL_UNSIGNED_BYTE, F, 6);
    }
    set(kTexFormatARGB8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, F, 8);
    set(kTexFormatSARGB8, es2NoStorage ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, F, 8);
    set(kTexFormatRGB10A2, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, F, 4);
    set(kTexFormatR8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, F, 1);
    // Value 2 keeps alpha in a red-only texture, to be read back through swizzle row 7; other
    // values use the old GL_ALPHA format. Neither is marked immutable on ES 2, even when texture
    // storage is there.
    if (gles.swizzleSupport == 2)
        set(kTexFormatA8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, storage && !es2 ? kTexFormatFlagImmutable : 0, 7);
    else
        set(kTexFormatA8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE,
            storage && !es2 && gles.swizzleSupport != 0 ? kTexFormatFlagImmutable : 0, 7);
    set(kTexFormatA16, ORVANE_GL_R16, GL_RED, GL_UNSIGNED_SHORT, F, 7);
    set(gl::kTexFormatRGB565, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, F, 3);
    set(kTexFormatRGB5A1, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, F, 4);
    set(kTexFormatRGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, F, 4);
    set(kTexFormatARGB4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, F, 6);
    set(kTexFormatR16F, GL_R16F, GL_RED, half, F | kTexFormatFlagHalf, 1);
    set(kTexFormatRG16F, GL_RG16F, GL_RG, half, F | kTexFormatFlagHalf, 2);
    set(kTexFormatRGBA16F, GL_RGBA16F, GL_RGBA, half, F | kTexFormatFlagHalf, 4);
    set(kTexFormatR32F, GL_R32F, GL_RED, GL_FLOAT, F | kTexFormatFlagFloat, 1);
    set(kTexFormatRG32F, GL_RG32F, GL_RG, GL_FLOAT, F | kTexFormatFlagFloat, 2);
    set(kTexFormatRGB32F, GL_RGB32F, GL_RGB, GL_FLOAT, F | kTexFormatFlagFloat, 3);
    set(kTexFormatRGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, F | kTexFormatFlagFloat, 4);
    set(kTexFormatR32I, GL_R32I, GL_RED_INTEGER, GL_INT, F | kTexFormatFlagInteger, 1);
    set(kTexFormatRG32I, GL_RG32I, GL_RG_INTEGER, GL_INT, F | kTexFormatFlagInteger, 2);
    set(kTexFormatRGBA32I, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, F | kTexFormatFlagInteger, 4);
    // The nonlinear variant also takes 16 bits but spends them more evenly over distance.
    // GetFormatGLES maps both names back to kTexFormatDepth16.
    const uint32_t depth16 = gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    set(kTexFormatDepth16, depth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, F | kTexFormatFlagDepth, 4);
    // Lacking the packed format, this slot falls back to 24-bit depth, or to 16-bit when that is
    // absent too. Both flags stay set, so IsFormatDepthStencil still returns true: the flags tell
    // what was asked for, not which bits the GL format holds.
    if (gles.hasPackedDepthStencil)
        set(kTexFormatDepth24Stencil8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
            F | kTexFormatFlagDepth | kTexFormatFlagStencil, 4);
    else
        set(kTexFormatDepth24Stencil8, gles.hasDepth24 ? GL_DEPTH_COMPONENT24 : depth16, GL_DEPTH_COMPONENT,
            gles.hasDepth24 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT, F | kTexFormatFlagDepth | kTexFormatFlagStencil, 4);
    set(kTexFormatStencil8, GL_STENCIL_INDEX8, 0, 0, F | kTexFormatFlagStencil, 4);
    set(kTexFormatCoverage, GL_COVERAGE_COMPONENT4_NV, 0, 0, F, 4);

    // On this GPU family the DXT formats are not marked immutable, even when texture storage is
    // available.
    const uint32_t dxtFlags = gles.isVivante ? kTexFormatFlagCompressed : (F | kTexFormatFlagCompressed);
    // Without this cap the sRGB slots repeat the linear GL name: the data loads, but colours are
    // sampled unconverted.
    const bool s3tcSRGB = gles.hasS3TCSRGB;
    set(gl::kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, dxtFlags, 3);
    set(kTexFormatSDXT1, s3tcSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_NV : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, dxtFlags,
        3);
    set(gl::kTexFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, dxtFlags, 4);
    set(kTexFormatSDXT3, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0,
        dxtFlags, 4);
    set(gl::kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, dxtFlags, 4);
    set(kTexFormatSDXT5, s3tcSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0,
        dxtFlags, 4);

    // External format and type are 0 for compressed formats, because glCompressedTexImage2D has no
    // parameter for either.
    const uint32_t compressed = F | kTexFormatFlagCompressed;
    // Works as for DXT: with no sRGB support, the sRGB slots take the linear PVRTC names.
    const bool pvrtcSRGB = gles.hasPVRTCSRGB;
    set(kTexFormatPVRTCRGB2, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, compressed, 3);
    set(kTexFormatSPVRTCRGB2, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0,
        0, compressed, 3);
    set(kTexFormatPVRTCRGB4, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, compressed, 3);
    set(kTexFormatSPVRTCRGB4, pvrtcSRGB ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0,
        0, compressed, 3);
    set(kTexFormatPVRTCRGBA2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, compressed, 4);
    set(kTexFormatSPVRTCRGBA2,
        pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, compressed,
        4);
    set(kTexFormatPVRTCRGBA4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, compressed, 4);
    set(kTexFormatSPVRTCRGBA4,
        pvrtcSRGB ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, compressed,
        4);
    set(kTexFormatATCRGB, GL_ATC_RGB_AMD, 0, 0, compressed, 3);
    set(kTexFormatATCRGBA, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, compressed, 4);

    // Only the ETC and EAC formats get the 4x4 flag. DXT also uses 4x4 blocks but is set without
    // it, so the absence of the flag does not prove another block size.
    const uint32_t block = F | kTexFormatFlagCompressed | kTexFormatFlagBlock4x4;
    // ETC1 data is valid ETC2 RGB8 data: on ES 3 and desktop it goes up under the ETC2 name.
    set(kTexFormatETC1, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, block, 3);
    set(kTexFormatSETC1, es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, block, 3);
    set(kTexFormatETC2RGB8, GL_COMPRESSED_RGB8_ETC2, 0, 0, block, 3);
    set(kTexFormatSETC2RGB8, GL_COMPRESSED_SRGB8_ETC2, 0, 0, block, 3);
    set(kTexFormatETC2RGB8A1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, block, 4);
    set(kTexFormatSETC2RGB8A1, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, block, 4);
    set(kTexFormatETC2RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, block, 4);
    set(kTexFormatSETC2RGBA8, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, block, 4);
    set(kTexFormatEACR11, GL_COMPRESSED_R11_EAC, 0, 0, block, 1);
    set(kTexFormatEACR11Signed, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, block, 1);
    set(kTexFormatEACRG11, GL_COMPRESSED_RG11_EAC, 0, 0, block, 2);
    set(kTexFormatEACRG11Signed, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, block, 2);
    // Linear and sRGB names alternate in the same order as the enum from kTexFormatASTC4x4 on.
    // GetSRGBFormat counts on this: 6x6 is offset 4 and its sRGB twin is offset 5.
    const uint32_t astc[12] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,
                               GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                               GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,
                               GL_COMPRESSED_RGBA_ASTC_8x8_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                               GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR,
                               GL_COMPRESSED_RGBA_ASTC_12x12_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    for (int i = 0; i < 12; ++i)
        set(kTexFormatASTC4x4 + i, astc[i], 0, 0, compressed, 4);

    // ---- Targets ----
    m_TextureTarget[kTexDim2D] = GL_TEXTURE_2D;
    // kInvalid says that 3D textures are unsupported, which differs from the 0 the constructor
    // leaves in slots not assigned here.
    m_TextureTarget[kTexDim3D] = caps.has3DTexture ? GL_TEXTURE_3D : kInvalid;
    m_TextureTarget[kTexDimCUBE] = GL_TEXTURE_CUBE_MAP;
    std::memcpy(m_BufferTarget, kBufferTargets, sizeof(m_BufferTarget));

    // The first caller's level and caps fix these values for the whole process, so devices created
    // later are taken to share them.
    if (!s_ProcessTables.ready)
    {
        const uint32_t vertexTypes[kVertexFormatCount] = {GL_FLOAT, half, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
        std::memcpy(s_ProcessTables.vertexType, vertexTypes, sizeof(vertexTypes));
        const bool khr = gles.hasDriverDebug;
        // Object kinds for debug labels: KHR debug identifiers when the driver has them, otherwise
        // those of the EXT label extension. The last five entries have the same name in both, so
        // they need no choice.
        const unsigned objectTypes[kObjectTypeCount] = {
            khr ? 0x82E0u : GL_BUFFER_OBJECT_EXT,  // GL_BUFFER
            khr ? 0x82E1u : GL_SHADER_OBJECT_EXT,  // GL_SHADER
            khr ? 0x82E2u : GL_PROGRAM_OBJECT_EXT, // GL_PROGRAM
            khr ? unsigned(GL_VERTEX_ARRAY) : unsigned(GL_VERTEX_ARRAY_OBJECT_EXT),
            khr ? 0x82E3u : GL_QUERY_OBJECT_EXT, // GL_QUERY
            khr ? unsigned(GL_PROGRAM_PIPELINE) : unsigned(GL_PROGRAM_PIPELINE_OBJECT_EXT),
            GL_TRANSFORM_FEEDBACK,
            GL_SAMPLER,
            GL_TEXTURE,
            GL_RENDERBUFFER,
            GL_FRAMEBUFFER};
        std::memcpy(s_ProcessTables.objectType, objectTypes, sizeof(objectTypes));
        // Without separate targets both entries become GL_FRAMEBUFFER, so binding one for reading
        // also replaces the one being drawn to.
        s_ProcessTables.framebufferTarget[kDrawFramebuffer] =
            gles.hasReadDrawFramebuffer ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
        s_ProcessTables.framebufferTarget[kReadFramebuffer] =
            gles.hasReadDrawFramebuffer ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
        s_ProcessTables.ready = true;
    }
    std::memcpy(m_VertexType, s_ProcessTables.vertexType, sizeof(m_VertexType));
    std::memcpy(m_ObjectType, s_ProcessTables.objectType, sizeof(m_ObjectType));
    std::memcpy(m_FramebufferTarget, s_ProcessTables.framebufferTarget, sizeof(m_FramebufferTarget));
}

// Clears only the flag. The old values stay until the next Init overwrites them, and translators
// already initialised keep their own copies.
void TranslateGLES::ResetProcessTablesForTests()
{
    s_ProcessTables.ready = false;
}

uint32_t TranslateGLES::GetTextureTarget(TextureDimension dimension) const
{
    return InRange(dimension, kTexDimCount) ? m_TextureTarget[dimension] : kInvalid;
}

// Points to four values in a static table, so the caller must not free them. A bad number gets the
// RGBA row, which leaves the channels as they are, because a caller reads through the pointer at
// once and could not use kInvalid.
const uint32_t* TranslateGLES::GetTextureSwizzle(gl::TextureSwizzleFunc swizzle) const
{
    return kSwizzles[InRange(swizzle, kTextureSwizzleFuncCount) ? swizzle : kTextureSwizzleFuncRGBA];
}

// The reference points into this translator's table, so it must not outlive the translator, and
// another Init rewrites what it refers to. A bad number is logged and gets the static empty
// descriptor.
const gl::FormatDesc& TranslateGLES::GetFormatDesc(gl::TexFormat format) const
{
    if (!InRange(format, kTexFormatCount))
    {
        ErrorString(Format("OpenGL ES: no texture format %d", static_cast<int>(format)).c_str());
        return kNoFormat;
    }
    return m_FormatDesc[format];
}

// Relies on the enum placing each sRGB twin directly after its linear format, so a new case here
// needs that neighbour. Formats with no twin, or already sRGB, come back unchanged, which makes a
// second call harmless: RGB8 becomes SRGB8 and then stays SRGB8.
gl::TexFormat TranslateGLES::GetSRGBFormat(gl::TexFormat format)
{
    switch (format)
    {
    case kTexFormatRGB8:
    case kTexFormatRGBA8:
    case kTexFormatBGR8:
    case kTexFormatBGRA8:
    case kTexFormatARGB8:
    case gl::kTexFormatDXT1:
    case gl::kTexFormatDXT3:
    case gl::kTexFormatDXT5:
    case kTexFormatPVRTCRGB2:
    case kTexFormatPVRTCRGB4:
    case kTexFormatPVRTCRGBA2:
    case kTexFormatPVRTCRGBA4:
    case kTexFormatETC1:
    case kTexFormatETC2RGB8:
    case kTexFormatETC2RGB8A1:
    case kTexFormatETC2RGBA8:
        return static_cast<gl::TexFormat>(format + 1);
    default:
        break;
    }
    // ASTC: the even offsets from 4x4 are the linear forms.
    if (format >= kTexFormatASTC4x4 && format <= kTexFormatSASTC12x12 && (format - kTexFormatASTC4x4) % 2 == 0)
        return static_cast<gl::TexFormat>(format + 1);
    return format;
}

// Shared by the three GetFormat overloads; `kind` serves only the log text. The range test must
// come first, because the second test reads the table. An entry of 0 passes both and is returned
// as format 0 without a log line, as for texture format 21.
gl::TexFormat TranslateGLES::LookUpFormat(const int* table, int count, int value, const char* kind,
                                          TextureColorSpace colorSpace)
{
    // Formats come from assets: a number outside the table, or one without a GL format
    // (entry -1), is "no format" and logged, never read past the table.
    if (!InRange(value, count) || table[value] < 0)
    {
        ErrorString(Format("OpenGL ES: unknown %s %d", kind, value).c_str());
        return kTexFormatNone;
    }
    const gl::TexFormat linear = static_cast<gl::TexFormat>(table[value]);
    return colorSpace == kTexColorSpaceSRGB ? GetSRGBFormat(linear) : linear;
}

gl::TexFormat TranslateGLES::GetFormat(TextureFormat format, TextureColorSpace colorSpace) const
{
    return LookUpFormat(m_TextureFormat, kTextureFormatMapCount, format, "texture format", colorSpace);
}

// A bad asset format is logged by GetFormat and ends at the all-zero descriptor of kTexFormatNone,
// so the caller always has a valid reference but should expect an internal format of 0.
const gl::FormatDesc& TranslateGLES::GetFormatDesc(TextureFormat format, TextureColorSpace colorSpace) const
{
    return GetFormatDesc(GetFormat(format, colorSpace));
}

gl::TexFormat TranslateGLES::GetFormat(RenderTextureFormat format, TextureColorSpace colorSpace) const
{
    return LookUpFormat(m_RenderTextureFormat, kRTFormatCount, format, "render texture format", colorSpace);
}

const gl::FormatDesc& TranslateGLES::GetFormatDesc(RenderTextureFormat format, TextureColorSpace colorSpace) const
{
    return GetFormatDesc(GetFormat(format, colorSpace));
}

// Depth has no sRGB form, so the linear colour space is passed and the entry is returned as it
// stands.
gl::TexFormat TranslateGLES::GetFormat(DepthBufferFormat format) const
{
    return LookUpFormat(m_DepthFormat, kDepthFormatCount, format, "depth format", kTexColorSpaceLinear);
}

// Goes backwards from a GL internal format. The switch settles names that a search could not,
// either because several mean one format or because several descriptors share one, as RGB8 and
// BGR8 share GL_RGB8. The rest are looked up in the descriptors, which Init must have filled.
gl::TexFormat TranslateGLES::GetFormatGLES(uint32_t internalFormat) const
{
    switch (internalFormat)
    {
    case GL_ALPHA:
    case ORVANE_GL_ALPHA8:
        return kTexFormatA8;
    case ORVANE_GL_ALPHA16:
        return kTexFormatA16;
    case GL_RGB8:
        return kTexFormatRGB8;
    case GL_RGBA4:
        return kTexFormatRGBA4;
    case GL_RGB5_A1:
        return kTexFormatRGB5A1;
    case GL_RGB10_A2:
        return kTexFormatRGB10A2;
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return kTexFormatDepth16;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return kTexFormatDepth24Stencil8;
    case ORVANE_GL_R16:
    case GL_R16F:
        return kTexFormatR16F;
    case GL_R32F:
        return kTexFormatR32F;
    case GL_RG16F:
        return kTexFormatRG16F;
    case GL_RG32F:
        return kTexFormatRG32F;
    case GL_RGBA16F:
        return kTexFormatRGBA16F;
    case GL_RGB32F:
        return kTexFormatRGB32F;
    case GL_RGBA32F:
        return kTexFormatRGBA32F;
    case GL_SRGB8:
        return kTexFormatSRGB8;
    case GL_SRGB_ALPHA_EXT:
    case GL_SRGB8_ALPHA8:
        return kTexFormatSRGB8A8;
    case GL_RGB565:
        return gl::kTexFormatRGB565;
    case GL_BGRA8_EXT:
        return kTexFormatBGRA8;
    default:
        break;
    }
    // The compressed formats: whichever descriptor carries that internal format.
    for (int format = gl::kTexFormatDXT1; format < kTexFormatCount; ++format)
    {
        // The first match wins. When an sRGB slot took over the linear GL name in Init, its linear
        // neighbour comes earlier and is the one returned.
        if (m_FormatDesc[format].internalFormat == internalFormat)
            return static_cast<gl::TexFormat>(format);
    }
    // Serves both as the proper answer for GL_RGBA8, which has no case above, and as the default
    // for unknown names. Nothing is logged, so a caller cannot tell the two apart.
    return kTexFormatRGBA8;
}

uint32_t TranslateGLES::GetBufferTarget(gl::BufferTarget target) const
{
    return InRange(target, kBufferTargetCount) ? m_BufferTarget[target] : kInvalid;
}

// As in the other state lookups here, a bad value gives kInvalid instead of some legal mode that
// would quietly change the rendering.
uint32_t TranslateGLES::Func(CompareFunction function) const
{
    return InRange(function, kFuncCount) ? kCompareFunctions[function] : kInvalid;
}

uint32_t TranslateGLES::StencilOperation(StencilOp op) const
{
    return InRange(op, kStencilOpCount) ? kStencilOps[op] : kInvalid;
}

uint32_t TranslateGLES::BlendFactor(BlendMode mode) const
{
    return InRange(mode, kBlendCount) ? kBlendFactors[mode] : kInvalid;
}

uint32_t TranslateGLES::BlendEquation(BlendOp op) const
{
    return InRange(op, kBlendOpCount) ? kBlendEquations[op] : kInvalid;
}

// Takes a plain int and reads the copy made by Init, so the half-float answer follows the first
// device of the process.
uint32_t TranslateGLES::VertexType(int vertexFormat) const
{
    return InRange(vertexFormat, kVertexFormatCount) ? m_VertexType[vertexFormat] : kInvalid;
}

uint32_t TranslateGLES::ObjectType(gl::ObjectType type) const
{
    return InRange(type, kObjectTypeCount) ? m_ObjectType[type] : kInvalid;
}

// The argument type picks the direction: a gl::ShaderStage gives the GL enum, while a plain
// uint32_t selects the overload below, which does the reverse.
uint32_t TranslateGLES::GetShaderStage(gl::ShaderStage stage) const
{
    return InRange(stage, kShaderStageCount) ? kShaderStages[stage] : kInvalid;
}

// Returns the stage's index, so GL_FRAGMENT_SHADER gives 4. Types not in the table give kInvalid,
// which must be tested for before the result is used as an index.
uint32_t TranslateGLES::GetShaderStage(uint32_t glShaderType) const
{
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (kShaderStages[stage] == glShaderType)
            return static_cast<uint32_t>(stage);
    }
    return kInvalid;
}

// Gives an empty string, never null, for a bad stage, so the result can go straight into a
// message.
const char* TranslateGLES::GetShaderTitle(gl::ShaderStage stage) const
{
    return InRange(stage, kShaderStageCount) ? kShaderTitles[stage] : "";
}

uint32_t TranslateGLES::Topology(GfxPrimitiveType type) const
{
    return InRange(type, 6) ? kTopologies[type] : kInvalid;
}

uint32_t TranslateGLES::FramebufferTarget(gl::FramebufferTarget target) const
{
    return InRange(target, kFramebufferTargetCount) ? m_FramebufferTarget[target] : kInvalid;
}

uint32_t TranslateGLES::FramebufferRead(gl::FramebufferRead read) const
{
    return InRange(read, kFramebufferReadCount) ? kFramebufferReads[read] : kInvalid;
}

// The mip flag has to match the texture: with a mipmap filter, a texture lacking its mip levels is
// incomplete in GL and does not sample properly.
uint32_t TranslateGLES::FilterMin(TextureFilterMode filter, bool hasMipMap) const
{
    if (!InRange(filter, kTexFilterCount))
        return kInvalid;
    return hasMipMap ? kFilterMinMips[filter] : kFilterMinNoMips[filter];
}

uint32_t TranslateGLES::FilterMag(TextureFilterMode filter) const
{
    return InRange(filter, kTexFilterCount) ? kFilterMag[filter] : kInvalid;
}

uint32_t TranslateGLES::Wrap(TextureWrapMode wrap) const
{
    return InRange(wrap, kTexWrapCount) ? kWraps[wrap] : kInvalid;
}

// The result is a set of bits, so a bad value gives 0, which selects no buffer, and not kInvalid,
// whose bits would be taken as buffers.
uint32_t TranslateGLES::FramebufferMask(gl::FramebufferMask mask) const
{
    return InRange(mask, kFramebufferMaskCount) ? kFramebufferMasks[mask] : 0;
}

uint32_t TranslateGLES::Enable(gl::EnabledCap cap) const
{
    return InRange(cap, kEnabledCapCount) ? kEnabledCaps[cap] : kInvalid;
}

// Returns 0 for a bad type for the same reason as FramebufferMask: the result is or-ed together or
// passed on as bits.
uint32_t TranslateGLES::MemoryBarrierBits(gl::MemoryBarrierType type) const
{
    return InRange(type, kMemoryBarrierTypeCount) ? kMemoryBarriers[type] : 0;
}

// The three bitfield functions use separate bits of one byte: kind in bits 0-1, size in bits 2-3
// and type in bits 4-6. Kind 1 with 3 components of vertex format 1 gives 0x01 | 0x08 | 0x10 =
// 0x19. A kind above 3 loses its higher bits.
uint8_t TranslateGLES::VertexArrayKindBitfield(gl::VertexArrayAttribKind kind)
{
    return static_cast<uint8_t>(kind & 0x3);
}

uint8_t TranslateGLES::VertexArraySizeBitfield(int componentCount)
{
    // 1-4 components as 0, 4, 8, 12; a count of 0 is read as 3.
    const int count = componentCount >= 1 && componentCount <= 4 ? componentCount : 3;
    // Subtracting one lets four counts fit in two bits: 4 components give 3 << 2 = 12. Counts
    // above 4 are read as 3 too, so 7 gives 8.
    return static_cast<uint8_t>((count - 1) << 2);
}

uint8_t TranslateGLES::VertexArrayTypeBitfield(int vertexFormat)
{
    // Must keep the order of vertexTypes in Init: float, half, unsigned byte, byte, unsigned int.
    // The values are already shifted clear of the kind and size bits.
    constexpr uint8_t kTypeBits[kVertexFormatCount] = {0x00, 0x10, 0x30, 0x20, 0x40};
    // A bad format gives 0, the same bits as float, so the result alone does not reveal the
    // mistake.
    return InRange(vertexFormat, kVertexFormatCount) ? kTypeBits[vertexFormat] : 0;
}
