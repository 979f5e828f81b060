/*
 * Checks the tables that tie shader parameter names to numbers, and the value and index stores
 * addressed by those numbers. Names are looked up in both directions: text to number through the
 * Is... functions, number to text through the Get...Name functions. The fixture fills the name
 * tables first, so tests that resolve names build on it, while the tests of plain values address
 * slots by number and do without it. The remaining cases cover starting values, which matrices get
 * recorded for a program, and the separation of values between devices.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class BuiltinShaderParamNamesTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the initialization is repeated within one process
    // and has to give the same tables every time.
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
};

using IsParamFunction = bool (*)(const char*, int*);
using ParamNameFunction = const char* (*)(int);
} // namespace

TEST_F(BuiltinShaderParamNamesTest, EveryPrimaryNameFindsItsOwnNumber)
{
    struct Kind
    {
        const char* what;
        IsParamFunction is;
        ParamNameFunction name;
        int count;
    } kinds[] = {
        {"instance matrices", &IsShaderInstanceMatrixParam, &GetShaderInstanceMatrixParamName,
         kShaderInstanceMatrixCount},
        {"vectors", &IsVectorBuiltinParam, &GetBuiltinVectorParamName, kShaderVecCount},
        {"matrices", &IsMatrixBuiltinParam, &GetBuiltinMatrixParamName, kShaderMatCount},
        {"textures", &IsTexEnvBuiltinParam, &GetBuiltinTexEnvParamName, kShaderTexEnvCount},
    };
    for (const Kind& kind : kinds)
    {
        for (int i = 0; i < kind.count; ++i)
        {
            const char* text = kind.name(i);
            // An assert, not an expect: an empty name would make the lookups below meaningless, so
            // the test ends here.
            ASSERT_NE(text[0], '\0') << kind.what << " " << i;
            int found = -1;
            EXPECT_TRUE(kind.is(text, &found)) << text;
            // Also catches two numbers sharing one primary name, since the lookup can return only
            // one of them.
            EXPECT_EQ(found, i) << text;
        }
        // One past the end and -1 must both give an empty string; a null pointer would fail the
        // comparison.
        EXPECT_STREQ(kind.name(kind.count), "") << kind.what;
        EXPECT_STREQ(kind.name(-1), "") << kind.what;
        // A miss is asked with a null output pointer, so a failed lookup must not write its
        // result.
        EXPECT_FALSE(kind.is("_MainTex", nullptr)) << kind.what;
    }
}

TEST_F(BuiltinShaderParamNamesTest, SynonymsAndNumberedRunsResolveAsListed)
{
    // Numbered names count up from the start of their run: light positions start at 8, so
    // glstate_light3_position is 8 + 3 = 11. A name without a digit can be the first element:
    // orvane_World2Shadow is 5 and orvane_World2Shadow2 is 5 + 2 = 7.
    struct Case
    {
        IsParamFunction is;
        const char* text;
        int number;
    } cases[] = {
        {&IsVectorBuiltinParam, "glstate_light0_diffuse", 0},
        {&IsVectorBuiltinParam, "glstate_light3_position", 11},
        {&IsVectorBuiltinParam, "glstate_light1_attenuation", 25},
        {&IsVectorBuiltinParam, "glstate_light2_spotDirection", 18},
        {&IsVectorBuiltinParam, "orvane_LightAtten7", 31},
        {&IsVectorBuiltinParam, "_Time", 70},
        {&IsVectorBuiltinParam, "orvane_CameraWorldClipPlanes5", 93},
        {&IsVectorBuiltinParam, "_PlanarReflectionBiTangent2", 106},
        {&IsVectorBuiltinParam, "orvane_SpecCube1_ProbePosition", 114},
        {&IsMatrixBuiltinParam, "orvane_World2Shadow", 5},
        {&IsMatrixBuiltinParam, "orvane_World2Shadow2", 7},
        {&IsMatrixBuiltinParam, "_LightMatrix0", 14},
        {&IsTexEnvBuiltinParam, "bump", 7},
        {&IsTexEnvBuiltinParam, "orvane_NHxRoughness", 18},
        {&IsShaderInstanceMatrixParam, "glstate_matrix_invtrans_modelview0", 5},
    };
    for (const Case& c : cases)
    {
        int found = -1;
        EXPECT_TRUE(c.is(c.text, &found)) << c.text;
        EXPECT_EQ(found, c.number) << c.text;
    }
    // The reverse lookup yields the primary spelling, not a glstate_ synonym.
    EXPECT_STREQ(GetBuiltinVectorParamName(10), "orvane_LightPosition2");
}

// Ties the constants to the name table; inserting or moving a name without updating them would
// make a value land under another name.
TEST_F(BuiltinShaderParamNamesTest, TheNumbersTheEngineWritesDirectlyAreThoseOfTheirNames)
{
    const struct
    {
        int number;
        const char* text;
    } cases[] = {
        {kShaderVecScreenParams, "_ScreenParams"},
        {kShaderVecDynamicLightmapST, "orvane_DynamicLightmapST"},
        {kShaderVecTime, "_Time"},
        {kShaderVecSinTime, "_SinTime"},
        {kShaderVecCosTime, "_CosTime"},
        {kShaderVecPiTime, "_PiTime"},
        {kShaderVecDeltaTime, "orvane_DeltaTime"},
        {kShaderVecColorSpaceGrey, "orvane_ColorSpaceGrey"},
        {kShaderVecColorSpaceDouble, "orvane_ColorSpaceDouble"},
        {kShaderVecColorSpaceLuminance, "orvane_ColorSpaceLuminance"},
        {kShaderVecColorSpaceDielectricSpec, "orvane_ColorSpaceDielectricSpec"},
    };
    for (const auto& c : cases)
    {
        int found = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(c.text, &found)) << c.text;
        EXPECT_EQ(found, c.number) << c.text;
    }
}

TEST(BuiltinShaderParamValuesTest, StartsWithLightPositionsAlongXAndEmptySlots)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const Vector4f& v = values.GetVectorParam(i);
        // Slots 8 to 15 are the light positions and start as (1, 0, 0, 0); all other vectors start
        // at zero.
        const float x = i >= 8 && i < 16 ? 1.0f : 0.0f;
        EXPECT_EQ(v.x, x) << i;
        EXPECT_EQ(v.y + v.z + v.w, 0.0f) << i;
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0f) << i;
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        const Prismel::TexEnv& t = values.GetTexEnvParam(i);
        EXPECT_EQ(t.m_TextureID.m_ID, 0u);
        EXPECT_EQ(t.m_TexDim, kTexDimNone);
        // An empty slot has no texture dimension yet accepts any declared one, so the two fields
        // start out different.
        EXPECT_EQ(t.m_DeclaredDim, kTexDimAny);
        EXPECT_EQ(t.m_DefaultTextureName.index, -1);
    }
}

TEST_F(BuiltinShaderParamNamesTest, OnlyPerInstanceMatricesAreRecordedForAProgram)
{
    BuiltinShaderParamIndices indices;
    // A gpuIndex of -1 marks a matrix the program has not recorded.
    EXPECT_EQ(indices.GetMatrixParam(2).gpuIndex, -1);
    // _Object2World is instance matrix 2, so the data lands in slot 2, while 3 is the index stored
    // there.
    EXPECT_TRUE(indices.CheckMatrixParam("_Object2World", 3, 4, 4, (64 << 16) | 7));
    EXPECT_FALSE(indices.CheckMatrixParam("_WorldToCamera", 9, 4, 4, 0));
    const BuiltinShaderParamIndices::MatrixParamData& data = indices.GetMatrixParam(2);
    EXPECT_EQ(data.gpuIndex, 3);
    EXPECT_EQ(data.rows, 4);
    EXPECT_EQ(data.cols, 4);
    EXPECT_EQ(data.cbKey, (64 << 16) | 7);
    // The other slots must still be unset, which shows that the rejected name left no trace.
    for (int i = 0; i < kShaderInstanceMatrixCount; ++i)
    {
        if (i != 2)
        {
            EXPECT_EQ(indices.GetMatrixParam(i).gpuIndex, -1) << i;
        }
    }
}

TEST(BuiltinShaderParamValuesTest, EveryDeviceKeepsItsOwnValues)
{
    GfxDeviceNull first;
    GfxDeviceNull second;
    EXPECT_EQ(first.GetBuiltinParamValues().GetVectorParam(8).x, 1.0f);
    // The accessor returns a reference, so the assignment changes the first device's own store.
    first.GetBuiltinParamValues().GetWritableVectorParam(70) = Vector4f(1, 2, 3, 4);
    EXPECT_EQ(first.GetBuiltinParamValues().GetVectorParam(70).w, 4.0f);
    // Would read 4 if the devices shared storage.
    EXPECT_EQ(second.GetBuiltinParamValues().GetVectorParam(70).w, 0.0f);
}
