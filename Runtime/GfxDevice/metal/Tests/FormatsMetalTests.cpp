/*
 * Pins the translation tables from engine enums to Metal enums, using literal numbers where a raw
 * value or one outside the tables matters. Valid entries are checked for their result, and values
 * past the tables for their fallback and their logged errors. The fixture's captured log tells an
 * entry that is validly Invalid from an index that is out of range.
 */
#include "Runtime/GfxDevice/metal/FormatsMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

using PF = mtl::PixelFormat;

class MetalFormats : public MetalDeviceFixture
{
};

// The function has two results: the pixel format, and the format the data must be in for upload.
// Formats 3, 5 and 8 upload as 4, and 2 uploads as 13; the other rows keep their own number.
TEST_F(MetalFormats, TextureFormatsAndTheirUploadFormats)
{
    struct Case
    {
        int format;
        bool srgb;
        PF pixel;
        int upload;
    };
    // The sRGB flag changes the result only where a variant exists: row 17 asks for sRGB and still
    // expects RGBA16Float. Rows 10 and 0 lie inside the table but have no Metal format, so they
    // give Invalid and upload as themselves.
    const Case cases[] = {
        {3, false, PF::RGBA8Unorm, 4},     {5, true, PF::RGBA8Unorm_sRGB, 4},       {8, false, PF::RGBA8Unorm, 4},
        {4, true, PF::RGBA8Unorm_sRGB, 4}, {2, false, PF::ABGR4Unorm, 13},          {13, false, PF::ABGR4Unorm, 13},
        {1, false, PF::A8Unorm, 1},        {14, true, PF::BGRA8Unorm_sRGB, 14},     {6, false, PF::RGBA32Float, 6},
        {17, true, PF::RGBA16Float, 17},   {32, true, PF::PVRTC_RGB_4BPP_sRGB, 32}, {47, false, PF::EAC_RGBA8, 47},
        {54, true, PF::ASTC_4x4_sRGB, 54}, {59, false, PF::ASTC_12x12_LDR, 59},     {10, false, PF::Invalid, 10},
        {0, false, PF::Invalid, 0},
    };
    for (const Case& c : cases)
    {
        // Set afresh for each row, so an upload format left over from the previous row cannot
        // satisfy the check.
        TextureFormat upload = kTexFormatAlpha8;
        EXPECT_EQ(metal::PixelFormat(static_cast<TextureFormat>(c.format), c.srgb, upload), c.pixel) << c.format;
        EXPECT_EQ(upload, c.upload) << c.format;
    }
    // Invalid for 10 and 0 must come from the table itself, without an out-of-range error.
    EXPECT_EQ(ErrorsContaining("outside"), 0);
}

// Formats fall back to Invalid, while state values fall back to a usable setting, such as Always
// for comparisons. Both ends are tried: 60 directly follows the last texture format tested above,
// and -3 and -1 would index before the table.
TEST_F(MetalFormats, ValuesOutsideTheTablesGiveInvalidOrTheFirstEntryWithOneError)
{
    // Left unset because only the returned pixel format is looked at here.
    TextureFormat upload;
    EXPECT_EQ(metal::PixelFormat(static_cast<TextureFormat>(60), false, upload), PF::Invalid);
    EXPECT_EQ(metal::PixelFormat(static_cast<TextureFormat>(-3), false, upload), PF::Invalid);
    EXPECT_EQ(metal::PixelFormat(static_cast<RenderTextureFormat>(22), false), PF::Invalid);
    EXPECT_EQ(metal::TranslateBlendFactor(11), mtl::BlendFactor::Zero);
    EXPECT_EQ(metal::TranslateBlendOperation(36), mtl::BlendOperation::Add);
    EXPECT_EQ(metal::TranslateCompareFunction(9), mtl::CompareFunction::Always);
    EXPECT_EQ(metal::TranslateStencilOperation(8), mtl::StencilOperation::Keep);
    EXPECT_EQ(metal::TranslateCullMode(-1), mtl::CullMode::None);
    EXPECT_EQ(metal::TranslateTopology(static_cast<GfxPrimitiveType>(6)), mtl::PrimitiveType::Triangle);
    EXPECT_EQ(metal::TranslateWrapMode(2), mtl::SamplerAddressMode::Repeat);
    // Ten calls above, ten log entries: a fallback that logs nothing, or logs twice, changes the
    // total.
    EXPECT_EQ(Logs().size(), 10u);
}

TEST_F(MetalFormats, RenderTextureDepthAndReverseFormats)
{
    EXPECT_EQ(metal::PixelFormat(kRTFormatARGB32, false), PF::BGRA8Unorm);
    EXPECT_EQ(metal::PixelFormat(kRTFormatARGB32, true), PF::BGRA8Unorm_sRGB);
    EXPECT_EQ(metal::PixelFormat(kRTFormatDefault, true), PF::RGBA8Unorm_sRGB);
    EXPECT_EQ(metal::PixelFormat(kRTFormatR8, true), PF::R8Unorm_sRGB);
    // Half-float targets have no sRGB variant, so the flag is ignored.
    EXPECT_EQ(metal::PixelFormat(kRTFormatARGBHalf, true), PF::RGBA16Float);
    // A depth render texture has no colour format; its formats come from the two depth functions
    // below.
    EXPECT_EQ(metal::PixelFormat(kRTFormatDepth, false), PF::Invalid);
    EXPECT_EQ(metal::DepthPixelFormat(kDepthFormatNone), PF::Invalid);
    // Depth and stencil are separate textures: 16-bit depth becomes a 32-bit float texture with no
    // stencil, and the 24-bit format is the one that adds Stencil8.
    EXPECT_EQ(metal::DepthPixelFormat(kDepthFormat16), PF::Depth32Float);
    EXPECT_EQ(metal::StencilPixelFormat(kDepthFormat16), PF::Invalid);
    EXPECT_EQ(metal::StencilPixelFormat(kDepthFormat24), PF::Stencil8);
    // The way back drops the sRGB distinction, so a round trip does not preserve it.
    EXPECT_EQ(metal::OrvaneTextureFormat(PF::RGBA8Unorm_sRGB), kTexFormatRGBA32);
    EXPECT_EQ(metal::OrvaneTextureFormat(PF::RGBA16Float), kTexFormatRGBAHalf);
    EXPECT_EQ(metal::OrvaneTextureFormat(PF::RGBA32Float), kTexFormatRGBAFloat);
    EXPECT_EQ(metal::OrvaneTextureFormat(PF::BGRA8Unorm), kTexFormatBGRA32);
}

TEST_F(MetalFormats, StateTablesAndVertexFormats)
{
    EXPECT_EQ(metal::TranslateBlendFactor(kBlendOneMinusSrcAlpha), mtl::BlendFactor::OneMinusSourceAlpha);
    EXPECT_EQ(metal::TranslateBlendFactor(kBlendDstColor), mtl::BlendFactor::DestinationColor);
    EXPECT_EQ(metal::TranslateBlendOperation(kBlendOpRevSub), mtl::BlendOperation::ReverseSubtract);
    // This operation yields Add without being outside the table, the same result an unknown value
    // gets.
    EXPECT_EQ(metal::TranslateBlendOperation(kBlendOpMultiply), mtl::BlendOperation::Add);
    // A disabled test has to let everything pass, hence Always.
    EXPECT_EQ(metal::TranslateCompareFunction(kFuncDisabled), mtl::CompareFunction::Always);
    EXPECT_EQ(metal::TranslateCompareFunction(kFuncLEqual), mtl::CompareFunction::LessEqual);
    EXPECT_EQ(metal::TranslateStencilOperation(kStencilOpIncrWrap), mtl::StencilOperation::IncrementWrap);
    // Quads map to the triangle type, as Metal has no quad primitive.
    EXPECT_EQ(metal::TranslateTopology(kPrimitiveQuads), mtl::PrimitiveType::Triangle);
    EXPECT_EQ(metal::TranslateTopology(kPrimitiveLineStrip), mtl::PrimitiveType::LineStrip);
    struct Case
    {
        int format, dimension;
        mtl::VertexFormat expected;
    };
    // The result depends on both numbers: format 0 accepts 1 and 4 components but not 5, and
    // format 1 accepts 3 but not 1. Format 2 gives four normalized bytes even for a dimension of
    // 1, so that dimension is not a component count there.
    const Case cases[] = {
        {0, 1, mtl::VertexFormat::Float},   {0, 4, mtl::VertexFormat::Float4},
        {0, 5, mtl::VertexFormat::Invalid}, {1, 1, mtl::VertexFormat::Invalid},
        {1, 3, mtl::VertexFormat::Half3},   {2, 1, mtl::VertexFormat::UChar4Normalized},
        {3, 2, mtl::VertexFormat::UChar2},  {4, 1, mtl::VertexFormat::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(metal::TranslateVertexFormat(c.format, c.dimension), c.expected) << c.format << "/" << c.dimension;
}
