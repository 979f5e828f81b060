// The overriding values a property sheet gives a program's parameter layout, byte for byte in
// the packed value format the devices read.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/PackedValuesReader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Prismel::FastPropertyName;

// Each test builds a parameter layout and a property sheet by hand, packs the sheet's values with
// PrepareOverridingValues and reads the bytes back in the order they were written. The result is a
// value list of index and floats ended by -1, then a counted texture list, then a buffer list
// ended by -1. Layout and sheet meet only through property names, so the name tables are rebuilt
// before each test, and the layout is made ready before it is packed.
class GpuProgramParametersOverriding : public ::testing::Test
{
protected:
    // Sheets find properties by interned name.
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }
};

TEST_F(GpuProgramParametersOverriding, OnlyValuesAndTexturesTheSheetHoldsUnderTheRightKindAreWritten)
{
    GpuProgramParameters params;
    params.AddVectorParam(3, Prismel::kShaderParamFloat, 1, "_Cutoff", -1);  // 0: float, in the sheet
    params.AddVectorParam(4, Prismel::kShaderParamFloat, 4, "_Color", -1);   // 1: vector, in the sheet
    params.AddVectorParam(5, Prismel::kShaderParamFloat, 4, "_Missing", -1); // 2: not in the sheet
    params.AddVectorParam(6, Prismel::kShaderParamFloat, 4, "_AsFloat", -1); // 3: sheet has a float
    params.AddVectorParam(7, Prismel::kShaderParamFloat, 0, "_Arr", -1);     // 4: array base, never
    params.AddMatrixParam(8, "_Proj", 4, -1);                                // 5: matrix, in the sheet
    params.AddTextureParam(0, 2, "_MainTex", kTexDim2D);                     // set, 2D: written
    params.AddTextureParam(1, -1, "_CubeTex", kTexDimCUBE);                  // 2D in the sheet: not
    params.AddTextureParam(2, -1, "_AnyTex", kTexDimAny);                    // any dimension: written
    params.AddTextureParam(3, -1, "_EmptyTex", kTexDim2D);                   // no texture set: not
    params.AddBufferParam(0, "_Buffer", -1, 0);
    params.MakeReady();

    ShaderPropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    sheet.SetVector(FastPropertyName("_Color"), Vector4f(1, 2, 3, 4));
    sheet.SetFloat(FastPropertyName("_AsFloat"), 9.0f);
    // _Arr has a vector in the sheet, so its absence from the result comes from the parameter's
    // size of 0 and not from a failed lookup.
    sheet.SetVector(FastPropertyName("_Arr"), Vector4f(5, 5, 5, 5));
    Matrix4x4f proj;
    // Sixteen different numbers make a transposed or shifted matrix show up in the comparison.
    for (int i = 0; i < 16; ++i)
        proj.GetPtr()[i] = static_cast<float>(i);
    sheet.SetMatrix(FastPropertyName("_Proj"), proj);
    sheet.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(11), kTexDim2D);
    // The texture ID is set, so only the 2D against cube mismatch can keep this one out.
    sheet.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_CubeTex"), TextureID(12), kTexDim2D);
    sheet.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_AnyTex"), TextureID(13), kTexDim3D);
    sheet.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_EmptyTex"), TextureID(0), kTexDim2D);
    ComputeBufferID buffer;
    buffer.m_ID = 7;
    // The sheet holds the buffer the layout asks for, so the empty buffer list below shows that
    // this call leaves buffers out even when they are found.
    sheet.SetComputeBuffer(FastPropertyName("_Buffer"), buffer);

    std::vector<unsigned char> bytes = {0xAB}; // appended to, never replaced
    params.PrepareOverridingValues(sheet, bytes);
    ASSERT_EQ(bytes[0], 0xAB);
    PackedValuesReader r{bytes, 1};
    EXPECT_EQ(r.Int(), 0);
    // A single float still fills a four-float slot, padded with zeros.
    EXPECT_EQ(r.Floats(4), (std::vector<float>{0.25f, 0, 0, 0}));
    EXPECT_EQ(r.Int(), 1);
    EXPECT_EQ(r.Floats(4), (std::vector<float>{1, 2, 3, 4}));
    // Parameters 2, 3 and 4 leave no record at all, so index 5 follows 1 directly. The index
    // counts vectors and matrices together in the order added; it is not the 8 passed to
    // AddMatrixParam.
    EXPECT_EQ(r.Int(), 5);
    EXPECT_EQ(r.Floats(16), std::vector<float>(proj.GetPtr(), proj.GetPtr() + 16));
    EXPECT_EQ(r.Int(), -1);

    // This has to be an ASSERT, because the array below has room for exactly two records.
    ASSERT_EQ(r.Int(), 2);
    GfxTextureParam textures[2];
    ASSERT_LE(r.at + sizeof(textures), bytes.size());
    std::memcpy(textures, bytes.data() + r.at, sizeof(textures));
    r.at += sizeof(textures);
    EXPECT_EQ(textures[0].textureIndex, 0);
    EXPECT_EQ(textures[0].samplerIndex, 2);
    EXPECT_EQ(textures[0].texture.m_ID, 11u);
    EXPECT_EQ(textures[1].textureIndex, 2);
    EXPECT_EQ(textures[1].texture.m_ID, 13u);
    // No buffer records: the list ends at once.
    EXPECT_EQ(r.Int(), -1);
    // Reaching the exact end rules out stray bytes after the last list.
    EXPECT_EQ(r.at, bytes.size());
}

TEST_F(GpuProgramParametersOverriding, AnEmptySheetGivesEmptyLists)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, Prismel::kShaderParamFloat, 4, "_Color", -1);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D);
    params.MakeReady();
    std::vector<unsigned char> bytes;
    params.PrepareOverridingValues(ShaderPropertySheet(), bytes);
    PackedValuesReader r{bytes};
    // With nothing to override, the three lists shrink to -1, 0 and -1, which is 12 bytes.
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.Int(), 0);
    EXPECT_EQ(r.Int(), -1);
    EXPECT_EQ(r.at, bytes.size());
}
} // namespace
