/*
 * Turns engine enum values into Metal ones, mostly by using the value as an index into a constant
 * table, so the order of a table's entries has to follow the engine's numbering. The state
 * translators go through one checked reader that logs and falls back to the first entry. The pixel
 * format lookups do their own range check and answer Invalid, since no format could stand in for
 * an unknown one. Blend operations are cast by number, while depth, readback and vertex formats
 * are chosen by comparison. The tables are constant and nothing else is kept, so calls do not
 * depend on one another.
 */
#include "Runtime/GfxDevice/metal/FormatsMetal.h"

#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <iterator>

namespace metal
{
namespace
{
using PF = mtl::PixelFormat;

// The table's entry for the value, or its first entry with an error line when outside.
template<class T, size_t N>
T ReadTable(const T (&table)[N], int value, const char* name)
{
    // N is deduced from the array, so a table that gains an entry widens its own range. With the
    // three cull modes, 2 is read and 3 falls through to the error line.
    if (value >= 0 && static_cast<size_t>(value) < N)
        return table[value];
    metal::LogError("Metal: %s %d is outside its table", name, value);
    // The first entry is the fallback, so what a table begins with decides how a bad value
    // behaves: a compare function becomes Always, a stencil operation Keep, a cull mode None.
    return table[0];
}

// One row per engine texture format. Where a format has no separate sRGB variant, both columns
// hold the same value, so asking for sRGB has no effect on it.
struct TextureFormatEntry
{
    PF linear;
    PF srgb;
    // Differs from the source where the pixel format has another memory layout. RGB24 has three
    // bytes per pixel but its texture has four, so its data has to become RGBA32 before the
    // upload.
    TextureFormat upload; // 0: the source format
};
// Zero can serve as the marker because row 0 holds no usable format, so no row needs to name it as
// a real upload target.
constexpr TextureFormat kSame = static_cast<TextureFormat>(0);
// Indexed by TextureFormat 0 to 59.
const TextureFormatEntry kTextureFormats[] = {
    {PF::Invalid, PF::Invalid, kSame},                       // 0
    {PF::A8Unorm, PF::A8Unorm, kSame},                       // 1 Alpha8
    {PF::ABGR4Unorm, PF::ABGR4Unorm, kTexFormatRGBA4444},    // 2 ARGB4444
    {PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32}, // 3 RGB24
    {PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kSame},            // 4 RGBA32
    {PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32}, // 5 ARGB32
    {PF::RGBA32Float, PF::RGBA32Float, kSame},               // 6 ARGBFloat
    {PF::B5G6R5Unorm, PF::B5G6R5Unorm, kSame},               // 7 RGB565
    {PF::RGBA8Unorm, PF::RGBA8Unorm_sRGB, kTexFormatRGBA32}, // 8 BGR24
    {PF::R16Unorm, PF::R16Unorm, kSame},                     // 9 R16
    {PF::Invalid, PF::Invalid, kSame},                       // 10
    {PF::Invalid, PF::Invalid, kSame},                       // 11
    {PF::Invalid, PF::Invalid, kSame},                       // 12
    {PF::ABGR4Unorm, PF::ABGR4Unorm, kSame},                 // 13 RGBA4444
    {PF::BGRA8Unorm, PF::BGRA8Unorm_sRGB, kSame},            // 14 BGRA32
    {PF::R16Float, PF::R16Float, kSame},                     // 15
    {PF::RG16Float, PF::RG16Float, kSame},                   // 16
    {PF::RGBA16Float, PF::RGBA16Float, kSame},               // 17
    {PF::R32Float, PF::R32Float, kSame},                     // 18
    {PF::RG32Float, PF::RG32Float, kSame},                   // 19
    {PF::RGBA32Float, PF::RGBA32Float, kSame},               // 20
    {PF::Invalid, PF::Invalid, kSame},                       // 21
    {PF::Invalid, PF::Invalid, kSame},                       // 22
    {PF::Invalid, PF::Invalid, kSame},                       // 23
    {PF::Invalid, PF::Invalid, kSame},                       // 24
    {PF::Invalid, PF::Invalid, kSame},                       // 25
    {PF::Invalid, PF::Invalid, kSame},                       // 26
    {PF::Invalid, PF::Invalid, kSame},                       // 27
    {PF::Invalid, PF::Invalid, kSame},                       // 28
    {PF::Invalid, PF::Invalid, kSame},                       // 29
    {PF::PVRTC_RGB_2BPP, PF::PVRTC_RGB_2BPP_sRGB, kSame},    // 30
    {PF::PVRTC_RGBA_2BPP, PF::PVRTC_RGBA_2BPP_sRGB, kSame},  // 31
    {PF::PVRTC_RGB_4BPP, PF::PVRTC_RGB_4BPP_sRGB, kSame},    // 32
    {PF::PVRTC_RGBA_4BPP, PF::PVRTC_RGBA_4BPP_sRGB, kSame},  // 33
    {PF::Invalid, PF::Invalid, kSame},                       // 34
    {PF::Invalid, PF::Invalid, kSame},                       // 35
    {PF::Invalid, PF::Invalid, kSame},                       // 36
    {PF::Invalid, PF::Invalid, kSame},                       // 37
    {PF::Invalid, PF::Invalid, kSame},                       // 38
    {PF::Invalid, PF::Invalid, kSame},                       // 39
    {PF::Invalid, PF::Invalid, kSame},                       // 40
    {PF::EAC_R11Unorm, PF::EAC_R11Unorm, kSame},             // 41
    {PF::EAC_R11Snorm, PF::EAC_R11Snorm, kSame},             // 42
    {PF::EAC_RG11Unorm, PF::EAC_RG11Unorm, kSame},           // 43
    {PF::EAC_RG11Snorm, PF::EAC_RG11Snorm, kSame},           // 44
    {PF::ETC2_RGB8, PF::ETC2_RGB8_sRGB, kSame},              // 45
    {PF::ETC2_RGB8A1, PF::ETC2_RGB8A1_sRGB, kSame},          // 46
    {PF::EAC_RGBA8, PF::EAC_RGBA8_sRGB, kSame},              // 47
    {PF::ASTC_4x4_LDR, PF::ASTC_4x4_sRGB, kSame},            // 48
    {PF::ASTC_5x5_LDR, PF::ASTC_5x5_sRGB, kSame},            // 49
    {PF::ASTC_6x6_LDR, PF::ASTC_6x6_sRGB, kSame},            // 50
    {PF::ASTC_8x8_LDR, PF::ASTC_8x8_sRGB, kSame},            // 51
    {PF::ASTC_10x10_LDR, PF::ASTC_10x10_sRGB, kSame},        // 52
    {PF::ASTC_12x12_LDR, PF::ASTC_12x12_sRGB, kSame},        // 53
    {PF::ASTC_4x4_LDR, PF::ASTC_4x4_sRGB, kSame},            // 54
    {PF::ASTC_5x5_LDR, PF::ASTC_5x5_sRGB, kSame},            // 55
    {PF::ASTC_6x6_LDR, PF::ASTC_6x6_sRGB, kSame},            // 56
    {PF::ASTC_8x8_LDR, PF::ASTC_8x8_sRGB, kSame},            // 57
    {PF::ASTC_10x10_LDR, PF::ASTC_10x10_sRGB, kSame},        // 58
    {PF::ASTC_12x12_LDR, PF::ASTC_12x12_sRGB, kSame},        // 59
};
// A row is found by position alone, so one dropped or added row would shift those after it. The
// check catches a changed count, but not two rows that swapped places.
static_assert(std::size(kTextureFormats) == 60);

// Indexed by RenderTextureFormat, in step with the sRGB table below. Too many entries fail to
// compile, but missing ones at the end would be zero-filled without a message.
const PF kMetalRTFormats[kRTFormatCount] = {
    PF::BGRA8Unorm,  PF::Invalid,    PF::RGBA16Float,  PF::Invalid,      PF::B5G6R5Unorm, PF::ABGR4Unorm,
    PF::A1BGR5Unorm, PF::RGBA8Unorm, PF::RGB10A2Unorm, PF::RG11B10Float, PF::Invalid,     PF::RGBA32Float,
    PF::RG32Float,   PF::RG16Float,  PF::R32Float,     PF::R16Float,     PF::R8Unorm,     PF::RGBA32Sint,
    PF::RG32Sint,    PF::R32Sint,    PF::BGRA8Unorm,   PF::Invalid,
};
// Differs from the linear table only at 0, 7, 16 and 20, the 8-bit unorm colour formats. Float,
// integer and packed formats repeat their linear entry, so the sRGB flag does nothing for them.
const PF kMetalRTFormatsSRGB[kRTFormatCount] = {
    PF::BGRA8Unorm_sRGB, PF::Invalid,         PF::RGBA16Float,     PF::Invalid,      PF::B5G6R5Unorm,  PF::ABGR4Unorm,
    PF::A1BGR5Unorm,     PF::RGBA8Unorm_sRGB, PF::RGB10A2Unorm,    PF::RG11B10Float, PF::Invalid,      PF::RGBA32Float,
    PF::RG32Float,       PF::RG16Float,       PF::R32Float,        PF::R16Float,     PF::R8Unorm_sRGB, PF::RGBA32Sint,
    PF::RG32Sint,        PF::R32Sint,         PF::BGRA8Unorm_sRGB, PF::Invalid,
};

using BF = mtl::BlendFactor;
// Indexed by the engine's blend mode: 5 gives SourceAlpha and 10 gives OneMinusSourceAlpha, the
// pair for ordinary transparency.
const BF kBlendModeMetal[kBlendCount] = {
    BF::Zero,
    BF::One,
    BF::DestinationColor,
    BF::SourceColor,
    BF::OneMinusDestinationColor,
    BF::SourceAlpha,
    BF::OneMinusSourceColor,
    BF::DestinationAlpha,
    BF::OneMinusDestinationAlpha,
    BF::SourceAlphaSaturated,
    BF::OneMinusSourceAlpha,
};
using CF = mtl::CompareFunction;
// Both 0 and 8 mean Always, so the mapping cannot be reversed. An out-of-range value also ends at
// Always and lets fragments through rather than hiding them.
const CF kCompareFunctionsMetal[kFuncCount] = {CF::Always,  CF::Never,    CF::Less,         CF::Equal, CF::LessEqual,
                                               CF::Greater, CF::NotEqual, CF::GreaterEqual, CF::Always};
using SO = mtl::StencilOperation;
const SO kStencilOpMetal[kStencilOpCount] = {SO::Keep,           SO::Zero,   SO::Replace,       SO::IncrementClamp,
                                             SO::DecrementClamp, SO::Invert, SO::IncrementWrap, SO::DecrementWrap};
// The length comes from the initialisers, not from an engine count, so the accepted range is
// exactly 0 to 2.
const mtl::CullMode kCullModesMetal[] = {mtl::CullMode::None, mtl::CullMode::Front, mtl::CullMode::Back};
using PT = mtl::PrimitiveType;
// Values 0 and 2 both draw as Triangle, so the engine's topology cannot be recovered from the
// result.
const PT kTopologyMetal[] = {PT::Triangle, PT::TriangleStrip, PT::Triangle, PT::Line, PT::LineStrip, PT::Point};
// Metal sets the filter within a level and the filter between levels separately, so one engine
// filter mode indexes both tables. Mode 1 gives Linear with Nearest mips (bilinear), mode 2 gives
// Linear with Linear mips (trilinear).
const mtl::SamplerMinMagFilter kMetalFilters[kTexFilterCount] = {
    mtl::SamplerMinMagFilter::Nearest, mtl::SamplerMinMagFilter::Linear, mtl::SamplerMinMagFilter::Linear};
const mtl::SamplerMipFilter kMetalFiltersMip[kTexFilterCount] = {
    mtl::SamplerMipFilter::Nearest, mtl::SamplerMipFilter::Nearest, mtl::SamplerMipFilter::Linear};
const mtl::SamplerAddressMode kMetalWrapModes[kTexWrapCount] = {mtl::SamplerAddressMode::Repeat,
                                                                mtl::SamplerAddressMode::ClampToEdge};
} // namespace

// For format 3 with sRGB the result is RGBA8Unorm_sRGB and uploadFormat becomes RGBA32; for format
// 4 the pixel format is the same and uploadFormat stays 4.
mtl::PixelFormat PixelFormat(TextureFormat format, bool sRGB, TextureFormat& uploadFormat)
{
    // Set before the range check, so the caller's variable holds a defined value on the failure
    // path too.
    uploadFormat = format;
    if (format < 0 || static_cast<size_t>(format) >= std::size(kTextureFormats))
    {
        metal::LogError("Metal: texture format %d has no pixel format", static_cast<int>(format));
        return PF::Invalid;
    }
    // Rows such as 10 or 21 are inside the range but hold Invalid. They return it without an error
    // line, so the caller has to test the result and not rely on the log.
    const TextureFormatEntry& entry = kTextureFormats[format];
    if (entry.upload != kSame)
        uploadFormat = entry.upload;
    return sRGB ? entry.srgb : entry.linear;
}

mtl::PixelFormat PixelFormat(RenderTextureFormat format, bool sRGB)
{
    if (format < 0 || format >= kRTFormatCount)
    {
        metal::LogError("Metal: render texture format %d has no pixel format", static_cast<int>(format));
        return PF::Invalid;
    }
    return sRGB ? kMetalRTFormatsSRGB[format] : kMetalRTFormats[format];
}

// Any format other than none gets 32-bit float depth, so the engine's depth bit count does not
// choose the precision here.
mtl::PixelFormat DepthPixelFormat(DepthBufferFormat format)
{
    return format == kDepthFormatNone ? PF::Invalid : PF::Depth32Float;
}

// Depth32Float carries no stencil bits, so stencil needs a pixel format of its own, and only
// kDepthFormat24 asks for one.
mtl::PixelFormat StencilPixelFormat(DepthBufferFormat format)
{
    return format == kDepthFormat24 ? PF::Stencil8 : PF::Invalid;
}

// The linear and sRGB variants of RGBA8 give the same answer because they differ in how values are
// interpreted, not in byte layout. A format without a case, Invalid included, is reported as
// BGRA32.
TextureFormat OrvaneTextureFormat(mtl::PixelFormat format)
{
    switch (format)
    {
    case PF::RGBA8Unorm:
    case PF::RGBA8Unorm_sRGB:
        return kTexFormatRGBA32;
    case PF::RGBA16Float:
        return kTexFormatRGBAHalf;
    case PF::RGBA32Float:
        return kTexFormatRGBAFloat;
    default:
        return kTexFormatBGRA32;
    }
}

mtl::BlendFactor TranslateBlendFactor(int mode)
{
    return ReadTable(kBlendModeMetal, mode, "blend factor");
}

// The operations up to kBlendOpMax are converted by number, with no table between them. The
// engine's values therefore have to stay equal to those of mtl::BlendOperation; reordering either
// enum would change the blending without a compile error.
mtl::BlendOperation TranslateBlendOperation(int op)
{
    if (op < 0 || op >= kBlendOpCount)
    {
        metal::LogError("Metal: blend operation %d is outside its table", op);
        return mtl::BlendOperation::Add;
    }
    // The logical and advanced operations have no counterpart: they add.
    return op <= kBlendOpMax ? static_cast<mtl::BlendOperation>(op) : mtl::BlendOperation::Add;
}

mtl::CompareFunction TranslateCompareFunction(int function)
{
    return ReadTable(kCompareFunctionsMetal, function, "compare function");
}

mtl::StencilOperation TranslateStencilOperation(int op)
{
    return ReadTable(kStencilOpMetal, op, "stencil operation");
}

mtl::CullMode TranslateCullMode(int mode)
{
    return ReadTable(kCullModesMetal, mode, "cull mode");
}

mtl::PrimitiveType TranslateTopology(GfxPrimitiveType topology)
{
    return ReadTable(kTopologyMetal, topology, "primitive type");
}

// Combinations without a counterpart return Invalid and log nothing, so the caller has to check
// for it.
mtl::VertexFormat TranslateVertexFormat(int format, int dimension)
{
    using VF = mtl::VertexFormat;
    switch (format)
    {
    case 0:
    {
        static const VF kFloats[] = {VF::Float, VF::Float2, VF::Float3, VF::Float4};
        // Dimensions count from 1 and the array from 0: dimension 3 reads entry 2, Float3.
        return dimension >= 1 && dimension <= 4 ? kFloats[dimension - 1] : VF::Invalid;
    }
    case 1:
    {
        static const VF kHalves[] = {VF::Half2, VF::Half3, VF::Half4};
        // The list starts at two components, hence the offset of 2: dimension 3 reads entry 1,
        // Half3. A single half is refused.
        return dimension >= 2 && dimension <= 4 ? kHalves[dimension - 2] : VF::Invalid;
    }
    case 2:
        // The dimension is ignored, as a colour is four bytes in any case. Normalized means the
        // shader sees 255 as 1.0.
        return VF::UChar4Normalized;
    case 3:
    {
        // Unlike the colour case these are not normalized, so a byte of 255 reaches the shader as
        // 255.
        static const VF kBytes[] = {VF::UChar2, VF::UChar3, VF::UChar4};
        return dimension >= 2 && dimension <= 4 ? kBytes[dimension - 2] : VF::Invalid;
    }
    default:
        return VF::Invalid;
    }
}

mtl::SamplerMinMagFilter TranslateFilter(int filter)
{
    return ReadTable(kMetalFilters, filter, "filter mode");
}

mtl::SamplerMipFilter TranslateMipFilter(int filter)
{
    return ReadTable(kMetalFiltersMip, filter, "filter mode");
}

mtl::SamplerAddressMode TranslateWrapMode(int wrap)
{
    return ReadTable(kMetalWrapModes, wrap, "wrap mode");
}
} // namespace metal
