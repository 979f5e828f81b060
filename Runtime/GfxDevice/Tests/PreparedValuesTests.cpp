// Values gathered for a program's layout from the material's sheet, the global sheet and the
// device's built-ins, packed as the devices read them; and which program types a device runs.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProps.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/PackedValuesReader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace preparedvaluestests
{
using Prismel::FastPropertyName;

// The tests set values in a local sheet, a global sheet or the device's built-ins, have a layout
// or a getter gather them, and check both the value and where it came from. Packed values are read
// back in layout order, while patches record those the local sheet did not supply. Further tests
// cover the layout's own bookkeeping, the device's choice of program types and small naming and
// rounding rules. All of them rely on the fixture making its recording device the current one,
// since built-ins, renderer and capabilities are read from global state.
class PreparedValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeBuiltinShaderParamNames();
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        ResetGraphicsCapsForTests();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Cleared while the device still exists: as a member of the fixture it is destroyed only
        // after this.
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
    }

    RecordingGfxDevice device;
};

TEST_F(PreparedValues, EveryKindOfValueIsPackedInLayoutOrderWithItsSource)
{
    GpuProgramParameters params;
    params.AddVectorParam(3, Prismel::kShaderParamFloat, 1, "_GlobalOnly", -1);           // 0
    params.AddVectorParam(4, Prismel::kShaderParamFloat, 4, "_Nowhere", -1);              // 1
    params.AddVectorParam(5, Prismel::kShaderParamFloat, 4, "_Local", -1);                // 2
    params.AddVectorParam(6, Prismel::kShaderParamFloat, 4, "_ScreenParams", -1);         // 3: built-in
    params.AddMatrixParam(7, Prismel::kShaderParamFloat, "_Proj", 4, 4, -1);              // 4: nowhere, identity
    params.AddMatrixParam(8, Prismel::kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1); // per instance
    params.AddTextureParam(2, 1, "_MainTex", kTexDim2D);
    params.AddBufferParam(0, "_Data", -1, 0);

    ShaderPropertySheet local;
    ShaderPropertySheet global;
    global.SetFloat(FastPropertyName("_GlobalOnly"), 0.5f);
    local.SetVector(FastPropertyName("_Local"), Vector4f(1, 2, 3, 4));
    local.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(77), kTexDim2D);
    local.SetComputeBuffer(FastPropertyName("_Data"), ComputeBufferID(9));
    device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams) = Vector4f(64, 32, 1, 1);

    // The reader below starts at 8 for the same reason, and patch offsets count these bytes too.
    std::vector<unsigned char> buffer(8, 0xEE); // what the caller had stays in front
    GfxPatchInfo patches;
    bool missing = false;
    params.PrepareValues(&local, &global, buffer, 100, &patches, &missing);
    EXPECT_FALSE(missing);

    // The per-instance matrix went to the built-in indices, not to the value list.
    EXPECT_EQ(params.GetMatrixParams().size(), 1u);
    EXPECT_EQ(params.GetBuiltinParams().GetMatrixParam(0).gpuIndex, 8);

    PackedValuesReader reader{buffer, 8};
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{0.5f, 0, 0, 0}));
    EXPECT_EQ(reader.Int(), 1);
    // A value found nowhere is still written, as zeros, so every value parameter has a record.
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(reader.Int(), 2);
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(reader.Int(), 3);
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{64, 32, 1, 1}));
    EXPECT_EQ(reader.Int(), 4);
    const std::vector<float> identity = reader.Floats(16);
    // Six elements are enough to see the first two diagonal ones, at 0 and 5, with zeros between
    // them.
    EXPECT_EQ(std::vector<float>(identity.begin(), identity.begin() + 6), (std::vector<float>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(reader.Int(), -1);
    EXPECT_EQ(reader.Int(), 1);
    const GfxTextureParam texture = reader.Texture();
    EXPECT_EQ(texture.textureIndex, 2);
    EXPECT_EQ(texture.samplerIndex, 1);
    EXPECT_EQ(texture.texture.m_ID, 77u);
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_EQ(reader.Int(), 9);
    EXPECT_EQ(reader.Int(), -1);
    EXPECT_EQ(reader.at, buffer.size());

    // What the local sheet gave is not patched; the rest is, at its place plus the base.
    ASSERT_EQ(patches.patches[GfxPatchInfo::kFloat].size(), 1u);
    const GfxPatch& fromGlobal = patches.patches[GfxPatchInfo::kFloat][0];
    // For a value from the global sheet the source is its offset in that sheet, where it can be
    // read again later.
    EXPECT_EQ(fromGlobal.sourceOffset,
              global.FindPropertyOffset(FastPropertyName("_GlobalOnly"), ShaderPropertySheet::kFloat));
    // 100 is the base passed in, 8 the caller's bytes and 4 the index in front of the value, so
    // the patch points at the float itself, at 112.
    EXPECT_EQ(fromGlobal.bufferOffset, 100 + 8 + 4);
    // _Nowhere and _ScreenParams, in layout order; _Local is absent because the local sheet
    // supplied it.
    ASSERT_EQ(patches.patches[GfxPatchInfo::kVector].size(), 2u);
    EXPECT_EQ(patches.patches[GfxPatchInfo::kVector][0].sourceOffset, -1); // found nowhere
    // For a built-in the source is the number of the built-in, not an offset into a sheet.
    EXPECT_EQ(patches.patches[GfxPatchInfo::kVector][1].sourceOffset, kShaderVecScreenParams);
    // This is _Proj, which was found nowhere; the per-instance matrix gets no patch.
    EXPECT_EQ(patches.patches[GfxPatchInfo::kMatrix].size(), 1u);
    EXPECT_TRUE(patches.patches[GfxPatchInfo::kTexture].empty());
    EXPECT_TRUE(patches.patches[GfxPatchInfo::kBuffer].empty());
}

TEST_F(PreparedValues, ATextureOfTheWrongDimensionFallsBackToItsBuiltinDefault)
{
    // The choice goes in steps: the sheet's texture if its dimension fits, else the built-in named
    // as its default if that one fits, else an empty slot of the requested dimension. The test
    // changes the built-in's dimension back and forth to reach the last two steps.
    int white = -1;
    ASSERT_TRUE(IsTexEnvBuiltinParam("white", &white));
    Prismel::TexEnv& builtin = device.GetBuiltinParamValues().GetWritableTexEnvParam(white);
    builtin.m_TextureID = TextureID(5);
    builtin.m_TexDim = kTexDim3D;

    ShaderPropertySheet local;
    local.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Volume"), TextureID(7), kTexDim2D);
    // Sets the default on the slot that already holds the 2D texture 7, so one property offers
    // both choices.
    local.GetOrCreateTextureProperty(FastPropertyName("_Volume")).texEnv.m_DefaultTextureName =
        FastPropertyName("white");

    Prismel::shaderprops::PropertyLocation location;
    Prismel::TexEnv found =
        Prismel::shaderprops::GetTexEnv(&local, nullptr, FastPropertyName("_Volume"), kTexDim3D, location);
    EXPECT_EQ(found.m_TextureID.m_ID, 5u);
    EXPECT_EQ(location.source, Prismel::shaderprops::kSourceBuiltin);
    EXPECT_EQ(location.offset, white);

    // A built-in of another dimension does not fit either: the default 3D slot.
    builtin.m_TexDim = kTexDim2D;
    // The built-in is looked at anew on every call, so the change of dimension made through the
    // reference takes effect at once.
    found = Prismel::shaderprops::GetTexEnv(&local, nullptr, FastPropertyName("_Volume"), kTexDim3D, location);
    EXPECT_EQ(found.m_TextureID.m_ID, 0u);
    EXPECT_EQ(found.m_TexDim, kTexDim3D);
    EXPECT_EQ(location.source, Prismel::shaderprops::kSourceNowhere);

    // Packed, a texture found nowhere is reported and not patched.
    GpuProgramParameters params;
    params.AddTextureParam(0, -1, "_Volume", kTexDim3D);
    std::vector<unsigned char> buffer;
    GfxPatchInfo patches;
    bool missing = false;
    params.PrepareValues(&local, nullptr, buffer, 0, &patches, &missing);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(patches.patches[GfxPatchInfo::kTexture].empty());

    // A built-in texture that fits is patched by its number marked as a texture slot.
    builtin.m_TexDim = kTexDim3D;
    // Packing appends, so the old bytes have to go first. The patches can stay, because the first
    // call left their texture list empty and the single entry below must be new.
    buffer.clear();
    params.PrepareValues(&local, nullptr, buffer, 0, &patches, &missing);
    ASSERT_EQ(patches.patches[GfxPatchInfo::kTexture].size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(patches.patches[GfxPatchInfo::kTexture][0].name.index), 0xC0000000u | white);
}

TEST_F(PreparedValues, GettersReportWhereAValueCameFrom)
{
    Prismel::shaderprops::PropertyLocation location;
    // A default-constructed name is reported as having no name, which differs from a name that was
    // looked for and not found.
    EXPECT_EQ(Prismel::shaderprops::GetFloat(nullptr, nullptr, FastPropertyName(), location), 0.0f);
    EXPECT_EQ(location.source, Prismel::shaderprops::kSourceNoName);
    // A float of a built-in reads the x of the vector with that number.
    device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams) = Vector4f(3, 4, 5, 6);
    // Both sheets are null, so just the device can answer. It holds (3, 4, 5, 6), and the float is
    // the 3.
    EXPECT_EQ(Prismel::shaderprops::GetFloat(nullptr, nullptr, FastPropertyName("_ScreenParams"), location), 3.0f);
    EXPECT_EQ(location.source, Prismel::shaderprops::kSourceBuiltin);
    const Matrix4x4f matrix = Prismel::shaderprops::GetMatrix(nullptr, nullptr, FastPropertyName("_NoSuch"), location);
    // A matrix found nowhere is identity, not zeros, so its diagonal is 1.
    EXPECT_EQ(matrix.Get(2, 2), 1.0f);
    EXPECT_EQ(location.source, Prismel::shaderprops::kSourceNowhere);
}

TEST_F(PreparedValues, TheLookupFindsValueParametersByName)
{
    // The status starts as empty, turns dirty with the first parameter and ready with MakeReady.
    // Adding another parameter makes it dirty again, so the layout needs a new MakeReady after any
    // later addition.
    GpuProgramParameters params;
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusEmpty);
    params.AddVectorParam(0, Prismel::kShaderParamFloat, 4, "_Zeta", -1);
    params.AddVectorParam(1, Prismel::kShaderParamFloat, 4, "_Alpha", -1);
    params.AddMatrixParam(2, Prismel::kShaderParamFloat, "_Mid", 4, 4, -1);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusDirty);
    params.MakeReady();
    EXPECT_TRUE(params.IsReady());
    const std::vector<GpuProgramParameters::NameToValueIndex>& index = params.GetNameToValueIndex();
    ASSERT_EQ(index.size(), 3u);
    // Strictly ascending, whatever the order of adding, so there are no duplicates among the
    // names.
    EXPECT_TRUE(index[0].name < index[1].name && index[1].name < index[2].name);
    for (const auto& entry : index)
        EXPECT_EQ(entry.location & 0xFFFFu, 0xFFFFu);
    ASSERT_NE(params.FindValueParam(FastPropertyName("_Mid")), nullptr);
    EXPECT_TRUE(params.FindValueParam(FastPropertyName("_Mid"))->isMatrix);
    EXPECT_EQ(params.FindValueParam(FastPropertyName("_Alpha"))->index, 1);
    // An unknown name gives null, so callers have to test the result before using it.
    EXPECT_EQ(params.FindValueParam(FastPropertyName("_Other")), nullptr);
    params.AddTextureParam(0, -1, "_Tex", kTexDim2D);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusDirty);
}

TEST_F(PreparedValues, StoredBufferBindingsAreIndexedByBindingAndCappedOnOpenGL)
{
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    // With 4 bindings the valid ones are 0 to 3, so 2 is accepted, while 4 and 0x7FFFFFFF are
    // refused.
    GetGraphicsCaps().gles.maxShaderStorageBufferBindings = 4;
    GpuProgramParameters params;
    CapturedLog log;
    params.AddBufferParam(2, "_B", nullptr, -1, -1);
    params.AddBufferParam(4, "_Past", nullptr, -1, -1);
    params.AddBufferParam(0x7FFFFFFF, "_Huge", nullptr, -1, -1);
    // Binding 2 is stored at position 2, so the list grows to three and positions 0 and 1 are
    // filled with unnamed entries. The refused bindings must not grow it: the huge one would ask
    // for about two thousand million entries.
    ASSERT_EQ(params.GetBufferParams().size(), 3u);
    EXPECT_EQ(params.GetBufferParams()[0].name, "");
    EXPECT_EQ(params.GetBufferParams()[0].index, 0);
    EXPECT_EQ(params.GetBufferParams()[2].name, "_B");
    EXPECT_EQ(log.Count("outside the device's 4 buffer bindings"), 2u);

    device.SetRendererForTests(kGfxRendererNull);
    GpuProgramParameters appended;
    // Off OpenGL the same binding is simply appended, so the list has one entry and no filler.
    appended.AddBufferParam(2, "_B", nullptr, -1, -1);
    EXPECT_EQ(appended.GetBufferParams().size(), 1u);
}

TEST_F(PreparedValues, ProgramTypesAreUsableByRendererAndLevel)
{
    // GL-family renderers run types 2-5 from these lowest levels on; 6-8 need desktop levels.
    const int lowestLevel[] = {0, 0, 4, 3, 2, 1, 99, 99, 99};
    for (int renderer : {4, 8, 11, 16, 17})
    {
        device.SetRendererForTests(static_cast<GfxDeviceRenderer>(renderer));
        for (int level = 1; level <= 4; ++level)
        {
            GetGraphicsCaps().gles.level = static_cast<GfxDeviceLevelGL>(level);
            for (int type = 0; type <= 25; ++type)
            {
                int want = 1;
                // The order of these tests matters. Renderer 4, type 0 and types from 25 on give 0
                // before any level is looked at. On renderer 16, types 2 to 8 fall through to the
                // default of 1, and types 23 and 24 give 0 on that renderer, or on renderer 4 by
                // the first test.
                if (renderer == 4 || type == 0 || type >= 25)
                    want = 0;
                else if (type >= 2 && type <= 8 && renderer != 16)
                    want = level >= lowestLevel[type] ? 0 : 1;
                else if (type == 23 || type == 24)
                    want = renderer == 16 ? 0 : 1;
                EXPECT_EQ(CheckGpuProgramUsable(type), want)
                    << "type " << type << " renderer " << renderer << " level " << level;
            }
        }
    }
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    GetGraphicsCaps().gles.level = kGfxLevelES3;
    EXPECT_EQ(CheckGpuProgramUsable(kShaderGpuProgramGLES31AEP), 1);
    // The level stays the same, so this flag alone turns the answer from refused to usable.
    GetGraphicsCaps().gles.hasES31Compatibility = true;
    EXPECT_EQ(CheckGpuProgramUsable(kShaderGpuProgramGLES31AEP), 0);
}

TEST_F(PreparedValues, AnUnrecognisedTypeWarnsAndMakesNoProgram)
{
    CapturedLog log;
    CreateGpuProgramOutput output;
    EXPECT_EQ(device.CreateGpuProgram(30, {}, output), nullptr);
    EXPECT_TRUE(log.Contains("GpuProgram creation error: shader program type is unrecognised."));
    // Emptied so that the last check sees only what the second attempt logs.
    log.Clear();
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    // This type is known but cannot run on the renderer, so there is no program and, unlike for an
    // unknown type, no message.
    EXPECT_EQ(device.CreateGpuProgram(kShaderGpuProgramMetalVS, {}, output), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PreparedValues, ArrayNamesEndInTheFirstElementSuffix)
{
    // A name counts as an array if it ends in "[0]" with something in front of it, or if its size
    // is above 1. The suffix flag reports the first reason alone, so "_Plain" with size 3 is an
    // array without a suffix, and "[0]" by itself is neither.
    struct Case
    {
        const char* name;
        int size;
        bool want, wantSuffix;
    } cases[] = {
        {"_Colors[0]", 1, true, true}, {"[0]", 1, false, false}, {"_Plain", 3, true, false},
        {"_Plain", 1, false, false},   {"a[0]", 1, true, true},  {"_Colors[1]", 1, false, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unset
        // fails.
        bool suffix = !c.wantSuffix;
        EXPECT_EQ(IsShaderParameterArray(c.name, static_cast<int>(std::strlen(c.name)), c.size, &suffix), c.want)
            << c.name;
        EXPECT_EQ(suffix, c.wantSuffix) << c.name;
    }
}

TEST_F(PreparedValues, TheLODFadeIsQuantisedToSixteenths)
{
    int lodFade = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_LODFade", &lodFade));
    struct Case
    {
        // The fade is rounded down to a sixteenth and stops at 15/16. 0.3 × 16 = 4.8 becomes 4,
        // which is 0.25, while 1.0 would give 16 sixteenths and is held at 15, which is 0.9375.
        float fade, want;
    } cases[] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.3f, 0.25f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        device.SetLODFade(c.fade);
        const Vector4f& value = device.GetBuiltinParamValues().GetVectorParam(lodFade);
        EXPECT_EQ(value.x, c.fade);
        // Sixteenths are exact in a float, so the comparison needs no tolerance. x keeps the
        // unrounded fade next to it.
        EXPECT_EQ(value.y, c.want) << c.fade;
        EXPECT_EQ(value.z, 0.0f);
    }
}
} // namespace preparedvaluestests
