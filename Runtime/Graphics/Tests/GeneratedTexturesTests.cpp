/*
 * Generates the built-in textures against a recording device and checks them in memory: pixel
 * bytes, formats, sampling settings and the texture slots the device's built-in parameters point
 * to. Tests find most textures by object name and read their stored bytes. The graphics
 * capabilities, the current device and the generated set are global, so the fixture clears or
 * restores them around each test. Capabilities decide the curve formats and whether volume
 * textures are made, so a test has to set them before it generates.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderProps.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace GeneratedTexturesTesting
{
// Handed to StartObjectModel as a callback. Cubemap and Texture3D are registered on top of the
// common test classes because the generated set can contain both.
void RegisterGeneratedTextureClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Cubemap();
    RegisterClass_Texture3D();
}

// Starts each test with no built-in textures generated, so that the test can choose the
// capabilities first and then generate.
class GeneratedTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterGeneratedTextureClasses);
        // A copy of the whole structure, taken before the next line alters it, so TearDown can
        // undo whatever a test changes.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = true;
        SetGfxDevice(&m_Device);
        // Generating is a no-op while the textures exist, so a set left from elsewhere would hide
        // what this test's capabilities produce.
        builtintex::CleanupBuiltinTextures();
    }
    void TearDown() override
    {
        // The textures go first, while the device and the object model they were made under are
        // still in place. The rest undoes SetUp in reverse order.
        builtintex::CleanupBuiltinTextures();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        ObjectModelTesting::StopObjectModel();
    }
    // Returns the first 2D texture whose name matches exactly, or null if there is none.
    static Texture2D* Named(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(kClassTexture2D, objects, false);
        for (Object* object : objects)
            if (std::strcmp(object->GetName(), name) == 0)
                return static_cast<Texture2D*>(object);
        return nullptr;
    }
    // Lets a test show that generating again creates no further 2D textures.
    static size_t TextureCount()
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(kClassTexture2D, objects, false);
        return objects.size();
    }
    // Pixel (x, y) of level 0 (rows from y = 0), as many bytes as the format has.
    static std::array<int, 4> Pixel(const Texture2D& texture, int x, int y)
    {
        const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormatCurrent());
        // Rows follow each other without padding: pixel (200, 1) of a texture 256 wide is number 1
        // * 256 + 200 = 456, times the bytes per pixel.
        const uint8_t* p =
            texture.GetPixelData().data() + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * bytes;
        // Channels the format has no byte for stay 0, so a one-byte pixel of value 8 comes back as
        // {8, 0, 0, 0}.
        std::array<int, 4> out{};
        for (int i = 0; i < bytes && i < 4; ++i)
            out[i] = p[i];
        return out;
    }

    // The global device pointer refers to this member, which is why TearDown resets the pointer
    // before the fixture is destroyed.
    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(GeneratedTexturesTest, TheTexturesHaveTheirSpecifiedPixels)
{
    builtintex::GenerateBuiltinTextures();
    struct Case
    {
        const char* name;
        int x, y;
        std::array<int, 4> pixel;
    };
    // The ramp is read in both of its rows, and the halo at its centre, at a corner and in the
    // middle of an edge, where a little is still left.
    const Case cases[] = {
        {"OrvaneNormalMap", 3, 3, {127, 127, 255, 127}},
        {"OrvaneWhite", 0, 0, {255, 255, 255, 255}},
        {"OrvaneBlack", 1, 2, {0, 0, 0, 0}},
        {"OrvaneRed", 2, 2, {255, 0, 0, 0}},
        {"OrvaneGrey", 0, 3, {127, 127, 127, 127}},
        {"OrvaneGrayscaleRamp", 200, 1, {200, 200, 200, 200}},
        {"OrvaneGrayscaleRamp", 255, 0, {255, 255, 255, 255}},
        {"OrvaneHalo", 31, 31, {255, 0, 0, 0}},
        {"OrvaneHalo", 0, 0, {0, 0, 0, 0}},
        {"OrvaneHalo", 32, 0, {8, 0, 0, 0}},
        {"OrvaneDefault2D", 15, 15, {128, 128, 128, 128}},
        // The same draws from the same start in every run.
        {"OrvaneRandomRotation", 0, 0, {17, 192, 63, 17}},
        {"OrvaneRandomRotation", 1, 0, {17, 192, 63, 17}},
        {"OrvaneRandomRotation", 2, 0, {69, 241, 14, 69}},
    };
    for (const Case& c : cases)
    {
        // Asserted, not expected, because the lines below dereference the pointer.
        const Texture2D* texture = Named(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->GetHideFlags(), 61) << c.name;
        EXPECT_EQ(Pixel(*texture, c.x, c.y), c.pixel) << c.name << " (" << c.x << ", " << c.y << ")";
    }
    EXPECT_EQ(Named("OrvaneWhite")->GetStoredColorSpace(), kTexColorSpaceSRGB);
    // The bytes of a normal map are vector components and not colours. An sRGB conversion would
    // change them, and 127 would no longer read as roughly the middle of the range.
    EXPECT_EQ(Named("OrvaneNormalMap")->GetStoredColorSpace(), kTexColorSpaceLinear);
    EXPECT_TRUE(Named("OrvaneRed")->HasMipMap());
    // With clamping, a lookup at either end of the ramp stays at that end's value instead of
    // blending with the opposite end.
    EXPECT_EQ(Named("OrvaneGrayscaleRamp")->GetWrapMode(), kTexWrapClamp);
    // The mask holds only 0 and 255, and filtering between texels would produce values in between.
    EXPECT_EQ(Named("OrvaneDitherMask2D")->GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(builtintex::GetHaloTexture(), Named("OrvaneHalo"));
    EXPECT_EQ(builtintex::GetBlackTextureID(), Named("OrvaneBlack")->GetTextureID());
    ASSERT_NE(builtintex::GetBlackCube(), nullptr);
    EXPECT_EQ(builtintex::GetBlackCube()->GetImageCount(), 6);
    EXPECT_EQ(builtintex::GetBlackCube()->GetWrapMode(), kTexWrapClamp);
}

// Runs the same checks twice, with and without R16 support. The expected values are computed once
// as fractions and scaled by the largest value of the format in use.
TEST_F(GeneratedTexturesTest, CurvesUseSixteenBitsWhereTheDeviceHasThemAndEightOtherwise)
{
    // Reads one sample as an integer from a format of one or two bytes. The two-byte case copies
    // through memcpy, so it needs no aligned address.
    auto value = [](const Texture2D& texture, int x, int y)
    {
        const uint8_t* row = texture.GetPixelData().data();
        const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormatCurrent());
        const uint8_t* p = row + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * bytes;
        if (bytes == 1)
            return static_cast<int>(*p);
        uint16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<int>(v);
    };
    for (bool sixteen : {true, false})
    {
        // Without this the second round would find the 16-bit textures still there and generate
        // nothing. The capability is changed before generating for the same reason.
        builtintex::CleanupBuiltinTextures();
        GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] = sixteen;
        builtintex::GenerateBuiltinTextures();
        const Texture2D* attenuation = builtintex::GetAttenuationTexture();
        // Searched by format as well as by name, so the texture picked is the one that fits this
        // round's bit depth.
        const Texture2D* nh = nullptr;
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(kClassTexture2D, objects, false);
        for (Object* object : objects)
            if (std::strcmp(object->GetName(), "OrvaneNHxRoughness") == 0 &&
                (static_cast<Texture2D*>(object)->GetTextureFormatCurrent() == kTexFormatR16) == sixteen)
                nh = static_cast<Texture2D*>(object);
        ASSERT_TRUE(attenuation && nh) << sixteen;
        const TextureFormat format = sixteen ? kTexFormatR16 : kTexFormatAlpha8;
        EXPECT_EQ(attenuation->GetTextureFormatCurrent(), format);
        const int full = sixteen ? 65535 : 255;
        // d = 0: 1; d = 0.5: 1 / 13.5; beyond the fall-off start it reaches 0 at the end.
        EXPECT_EQ(value(*attenuation, 0, 0), full);
        // Texel 512 of 1024 is d = 0.5, and 1 / (1 + 25 * 0.5) is 1 / 13.5. Adding 0.5 before the
        // cast rounds to nearest: 4854 in 16 bits and 19 in 8.
        EXPECT_EQ(value(*attenuation, 512, 0), static_cast<int>(1.0f / 13.5f * full + 0.5f));
        const float last = 1023.0f / 1024.0f;
        // From 0.64 on, a linear factor pulls the curve down to 0 at d = 1. The last texel is just
        // short of that, at about 0.0001, which is stored as 7 in 16 bits but rounds to 0 in 8.
        const float fading = 1.0f / (1.0f + 25.0f * last) * (1.0f - (last - 0.64f) / 0.36f);
        EXPECT_EQ(value(*attenuation, 1023, 0), static_cast<int>(fading * full + 0.5f));
        // N.H of 0 gives nothing at any roughness; the smooth end of the last column fades.
        for (int y = 0; y < 64; ++y)
            EXPECT_EQ(value(*nh, 0, y), 0) << y;
        EXPECT_EQ(value(*nh, 255, 0), 0);
        // Away from the faded end the curve must still rise along a row, and the difference has to
        // survive in 8 bits too.
        EXPECT_GT(value(*nh, 255, 10), value(*nh, 128, 10));
    }
}

TEST_F(GeneratedTexturesTest, DefaultsPerDimensionAndTheBuiltinParameters)
{
    // Before generation a default is the null texture ID. This relies on the cleanup in SetUp.
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim2D).m_ID, 0);
    builtintex::GenerateBuiltinTextures();
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim2D).m_ID, 0);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimAny).m_ID, builtintex::GetDefaultTexture(kTexDim2D).m_ID);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimNone).m_ID, 0);
    // This test doesn't turn on has3DTexture and expects no volume default. The volume test sets
    // it and expects one.
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim3D).m_ID, 0);
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDimCUBE).m_ID, 0);
    EXPECT_EQ(builtintex::GetDefaultTexEnv(kTexDimCUBE).m_TexDim, kTexDimCUBE);

    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    struct Case
    {
        int index;
        const char* texture; // null: none
        int dimension;
    };
    // Pairs each slot of the built-in parameters with the texture bound to it. Slots 1 and 10
    // share the black texture, and slot 15 stays empty because it takes the volume dither mask.
    const Case cases[] = {
        {0, "OrvaneWhite", kTexDim2D},         {1, "OrvaneBlack", kTexDim2D},
        {2, "OrvaneRed", kTexDim2D},           {4, "OrvaneGrey", kTexDim2D},
        {6, "OrvaneGrayscaleRamp", kTexDim2D}, {7, "OrvaneNormalMap", kTexDim2D},
        {10, "OrvaneBlack", kTexDim2D},        {15, nullptr, kTexDimNone},
        {16, "OrvaneDitherMask2D", kTexDim2D}, {17, "OrvaneRandomRotation", kTexDim2D},
        {18, "OrvaneNHxRoughness", kTexDim2D},
    };
    for (const Case& c : cases)
    {
        const Prismel::TexEnv& texEnv = values.GetTexEnvParam(c.index);
        EXPECT_EQ(texEnv.m_TexDim, c.dimension) << c.index;
        EXPECT_EQ(texEnv.m_TextureID.m_ID, c.texture ? Named(c.texture)->GetTextureID().m_ID : 0) << c.index;
    }
    EXPECT_EQ(values.GetTexEnvParam(8).m_TextureID.m_ID, builtintex::GetBlackCubeTextureID().m_ID);
    EXPECT_EQ(values.GetTexEnvParam(19).m_TexDim, kTexDimCUBE);

    // A texture property set nowhere samples the default of its dimension.
    Prismel::shaderprops::PropertyLocation location;
    // Both property sources are null, so the lookup finds nothing and has to fall back on the
    // default for the requested dimension.
    const Prismel::TexEnv unset =
        Prismel::shaderprops::GetTexEnv(nullptr, nullptr, Prismel::FastPropertyName("_Unset"), kTexDim2D, location);
    EXPECT_EQ(unset.m_TextureID.m_ID, Named("OrvaneDefault2D")->GetTextureID().m_ID);

    // A second generation changes nothing; rebinding restores what a device lost.
    const size_t count = TextureCount();
    builtintex::GenerateBuiltinTextures();
    EXPECT_EQ(TextureCount(), count);
    // Blanks slot 0 to imitate a device that has lost its bindings. The rebinding must put the
    // existing white texture back, so the ID is compared with that of the object found by name.
    m_Device.GetBuiltinParamValues().GetWritableTexEnvParam(0) = Prismel::TexEnv();
    builtintex::ReinitBuiltinTextures();
    EXPECT_EQ(values.GetTexEnvParam(0).m_TextureID.m_ID, Named("OrvaneWhite")->GetTextureID().m_ID);
}

// Checks the mask as raw bytes: 16 layers of 16 bytes stored one after another, so layer n starts
// at byte 16 * n.
TEST_F(GeneratedTexturesTest, DitherLayersSetOneMoreByteEachExceptTheMiddle)
{
    builtintex::GenerateBuiltinTextures();
    const Texture2D* mask = Named("OrvaneDitherMask2D");
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->GetPixelData().size(), 256u);
    // The number of set bytes goes up by one per layer but passes over 8: layer 7 has 7 and layer
    // 8 has 9, so the last layer ends with all 16 set.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int layer = 0; layer < 16; ++layer)
    {
        int set = 0;
        for (int j = 0; j < 16; ++j)
        {
            const uint8_t byte = mask->GetPixelData()[16 * layer + j];
            EXPECT_TRUE(byte == 0 || byte == 255);
            set += byte == 255;
        }
        EXPECT_EQ(set, expected[layer]) << layer;
    }
    // Mask entry 9 marks the bytes every layer from 8 on sets.
    EXPECT_EQ(mask->GetPixelData()[16 * 1 + 0], 255);
    // Layer 1 has a single set byte. It is the first of the layer, at offset 16, so the one after
    // it must be 0.
    EXPECT_EQ(mask->GetPixelData()[16 * 1 + 1], 0);
}
TEST_F(GeneratedTexturesTest, WithVolumeTexturesTheThreeDimensionalDefaultAndDitherMaskAreMade)
{
    // Has to come before generation, which creates volume textures only for a device that supports
    // them. TearDown puts the old value back.
    GetGraphicsCaps().has3DTexture = true;
    builtintex::GenerateBuiltinTextures();
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Texture3D::kClassID, objects, false);
    const Texture3D* defaultVolume = nullptr;
    const Texture3D* ditherVolume = nullptr;
    for (Object* object : objects)
    {
        if (std::strcmp(object->GetName(), "OrvaneDefault3D") == 0)
            defaultVolume = static_cast<Texture3D*>(object);
        if (std::strcmp(object->GetName(), "OrvaneDitherMask3D") == 0)
            ditherVolume = static_cast<Texture3D*>(object);
    }
    ASSERT_NE(defaultVolume, nullptr);
    ASSERT_NE(ditherVolume, nullptr);
    // The default and the dither mask are the only volumes expected, so an extra or duplicated one
    // fails here.
    EXPECT_EQ(objects.size(), 2u);

    EXPECT_EQ(defaultVolume->GetHideFlags(), 61);
    EXPECT_EQ(defaultVolume->GetStoredColorSpace(), kTexColorSpaceSRGB);
    // Four bytes in all, so the default volume is a single texel with 128 in each channel.
    ASSERT_EQ(defaultVolume->GetDataSize(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(defaultVolume->GetData()[i], 128) << i;
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim3D).m_ID, defaultVolume->GetTextureID().m_ID);
    EXPECT_EQ(builtintex::GetDefaultTexEnv(kTexDim3D).m_TextureID.m_ID, defaultVolume->GetTextureID().m_ID);
    EXPECT_EQ(builtintex::GetDefaultTexEnv(kTexDim3D).m_TexDim, kTexDim3D);

    // The volume mask holds the 2D mask's 16 layers as its 16 slices.
    EXPECT_EQ(ditherVolume->GetHideFlags(), 61);
    EXPECT_EQ(ditherVolume->GetDataWidth(), 4);
    EXPECT_EQ(ditherVolume->GetDataHeight(), 4);
    EXPECT_EQ(ditherVolume->GetDepth(), 16);
    EXPECT_EQ(ditherVolume->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(ditherVolume->GetFilterMode(), kTexFilterNearest);
    const Texture2D* flat = Named("OrvaneDitherMask2D");
    ASSERT_NE(flat, nullptr);
    // The mask needs 4 * 4 * 16 = 256 bytes. Asserting the size first keeps the comparison below
    // from reading past the data.
    ASSERT_GE(ditherVolume->GetDataSize(), 256u);
    // Slice z is bytes 16 * z to 16 * z + 15, the same place layer z has in the 2D mask, so one
    // comparison covers all the slices.
    EXPECT_EQ(std::memcmp(ditherVolume->GetData(), flat->GetPixelData().data(), 256), 0);

    // The slot that is empty without volume support now has to carry the dither volume, with its
    // dimension set to match.
    const Prismel::TexEnv& lod = m_Device.GetBuiltinParamValues().GetTexEnvParam(15);
    EXPECT_EQ(lod.m_TexDim, kTexDim3D);
    EXPECT_EQ(lod.m_TextureID.m_ID, ditherVolume->GetTextureID().m_ID);
}
} // namespace GeneratedTexturesTesting
