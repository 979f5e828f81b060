// Packing keeps where each name was found while the sheets keep their structure. These tests
// pin the bytes and patches of typical sheet states, then switch and change sheets between
// calls and compare every result with a fresh layout's (which has found nothing yet).
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/PackedValuesReader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace preparedvaluescachetests
{
using Prismel::FastPropertyName;

// What one packing gave: the bytes, the patches (kind, name, source offset, buffer offset,
// texture and sampler index) and the missing-texture report.
struct Packed
{
    // The four marker bytes Pack puts in front are included, so a reader has to start at offset 4.
    std::vector<unsigned char> bytes;
    // The patches of all kinds are joined into one list, so a comparison also covers their order.
    std::vector<std::tuple<int, int, int, int, int, int>> patches;
    bool missing = false;

    bool operator==(const Packed& other) const
    {
        // Equal bytes are not enough. Two sheets can hold the same value at different offsets, and
        // then only the patches show that a value was taken from the wrong place.
        return bytes == other.bytes && patches == other.patches && missing == other.missing;
    }
};

// Runs one packing and flattens its outputs so that two runs compare with ==. Either sheet may be
// null. The layout is not const here because the tests also pack layouts that were never made
// ready.
Packed Pack(GpuProgramParameters& params, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    Packed packed;
    packed.bytes.assign(4, 0xAB); // what the caller had stays in front
    GfxPatchInfo info;
    // The 40 is a base added to the buffer offset of each patch. The first value therefore lies at
    // 40 + 4 marker bytes + 4 bytes of index = 48.
    params.PrepareValues(local, global, packed.bytes, 40, &info, &packed.missing);
    for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
        for (const GfxPatch& patch : info.patches[kind])
            packed.patches.emplace_back(kind, patch.name.index, patch.sourceOffset, patch.bufferOffset,
                                        patch.textureIndex, patch.samplerIndex);
    return packed;
}

// A layout of every kind: float, vector, built-in vector, matrix, two textures, a buffer.
GpuProgramParameters MakeLayout()
{
    // The layout is returned without MakeReady, so a test that shares it between threads has to
    // call that first. The four value parameters get the indices 0 to 3 that the pinned bytes
    // expect.
    GpuProgramParameters params;
    params.AddVectorParam(0, Prismel::kShaderParamFloat, 1, "_Gloss", -1);
    params.AddVectorParam(1, Prismel::kShaderParamFloat, 4, "_Color", -1);
    // No sheet in these tests sets this name, so its value comes from the device's built-ins.
    params.AddVectorParam(2, Prismel::kShaderParamFloat, 4, "_ScreenParams", -1);
    params.AddMatrixParam(3, Prismel::kShaderParamFloat, "_Xform", 4, 4, -1);
    params.AddTextureParam(0, 0, "_MainTex", kTexDim2D);
    params.AddTextureParam(1, 1, "_Bump", kTexDim2D);
    params.AddBufferParam(0, "_Data", -1, 0);
    return params;
}

// What the same layout packs having found nothing before.
Packed Fresh(const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    GpuProgramParameters params = MakeLayout();
    return Pack(params, local, global);
}

Matrix4x4f Scaled(float s)
{
    // Only element (0, 0) differs from identity, so one number tells which matrix was packed,
    // while element (1, 1) still has to read 1.
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = s;
    return m;
}

// Every test here packs with a layout that may remember earlier lookups and holds the result
// against one that cannot. The fixture gives each possible source its own recognisable values: the
// material's sheet from FillMaterial, a global sheet the test fills, and the built-ins of the
// recording device. A value taken from the wrong source then shows in the bytes, and one taken
// from the wrong offset shows in the bytes or the patches.
class PreparedValuesCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in names have to be in place before "bump" is looked up below, and the
        // property name tables before a test makes its first FastPropertyName.
        InitializeBuiltinShaderParamNames();
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        ResetGraphicsCapsForTests();
        SetGfxDevice(&device);
        device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams) = Vector4f(64, 32, 1, 1);
        // A failed ASSERT in SetUp also skips the test body, so no test runs with bump still at
        // -1.
        ASSERT_TRUE(IsTexEnvBuiltinParam("bump", &bump));
        Prismel::TexEnv& builtin = device.GetBuiltinParamValues().GetWritableTexEnvParam(bump);
        // 90 is used by no sheet, so finding it in a result proves that the built-in was chosen.
        // The 2D dimension set next matches what the layout asks for _Bump.
        builtin.m_TextureID = TextureID(90);
        builtin.m_TexDim = kTexDim2D;
    }
    void TearDown() override
    {
        // The device is a member of the fixture and is destroyed after TearDown, so the global
        // pointer has to be cleared here or it would dangle.
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
    }

    // Leaves out _Bump and _ScreenParams on purpose. They have to come from the global sheet and
    // the device, which gives each packing some patches to compare.
    static void FillMaterial(ShaderPropertySheet& sheet)
    {
        sheet.SetFloat(FastPropertyName("_Gloss"), 0.25f);
        sheet.SetVector(FastPropertyName("_Color"), Vector4f(1, 2, 3, 4));
        sheet.SetMatrix(FastPropertyName("_Xform"), Scaled(3));
        sheet.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(11), kTexDim2D);
        sheet.SetComputeBuffer(FastPropertyName("_Data"), ComputeBufferID(5));
    }

    RecordingGfxDevice device;
    int bump = -1;
};

// ---- Pinned bytes and patches ----

struct SheetCase
{
    const char* name;
    // Applied after the layout has already packed both sheets once, so it changes them underneath
    // whatever the layout kept.
    std::function<void(ShaderPropertySheet& local, ShaderPropertySheet& global)> change;
    float gloss;
    Vector4f color;
    float xform; // element (0, 0) of an otherwise identity matrix
    // 0 is what a texture or buffer found nowhere packs as.
    uint32_t mainTex, bumpTex, data;
    // True exactly in the cases where one of the two textures packs as 0.
    bool missing;
    // Patched names in patch order (float, vector, matrix, texture, buffer lists).
    std::vector<std::string> patched;
};

TEST_F(PreparedValuesCache, PackedBytesAndPatchesFollowEverySheetChange)
{
    // The numbers after each change follow the field order of SheetCase. The last list names what
    // did not come from the material: in the first case _ScreenParams from the device and _Bump
    // from the global sheet.
    const std::vector<SheetCase> cases = {
        {"the material's own values; _Bump only global",
         [](ShaderPropertySheet&, ShaderPropertySheet&) {},
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         12,
         5,
         false,
         {"_ScreenParams", "_Bump"}},
        {"values changed only",
         [](ShaderPropertySheet& local, ShaderPropertySheet&)
         {
             // The names and kinds stay as they were, so places found earlier still hold, but the
             // values have to be read again: 0.75 must come out, not the 0.25 of the first run.
             local.SetFloat(FastPropertyName("_Gloss"), 0.75f);
             local.SetVector(FastPropertyName("_Color"), Vector4f(5, 6, 7, 8));
             local.SetMatrix(FastPropertyName("_Xform"), Scaled(9));
             local.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(13), kTexDim2D);
         },
         0.75f,
         Vector4f(5, 6, 7, 8),
         9,
         13,
         12,
         5,
         false,
         {"_ScreenParams", "_Bump"}},
        {"the global _Bump added to the material, into an earlier kind than the buffer",
         [](ShaderPropertySheet& local, ShaderPropertySheet&)
         { local.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Bump"), TextureID(14), kTexDim2D); },
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         14,
         5,
         false,
         {"_ScreenParams"}},
        {"a float added in front of every other kind",
         [](ShaderPropertySheet& local, ShaderPropertySheet&) { local.SetFloat(FastPropertyName("_Unused"), 1); },
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         12,
         5,
         false,
         {"_ScreenParams", "_Bump"}},
        {"_Gloss only in the global sheet",
         [](ShaderPropertySheet& local, ShaderPropertySheet& global)
         {
             // The material is replaced by a copy of a sheet without _Gloss. That was its only
             // float, so the name now has to be found in the global sheet, and places remembered
             // for the other names may no longer apply.
             ShaderPropertySheet rest;
             rest.SetVector(FastPropertyName("_Color"), Vector4f(1, 2, 3, 4));
             rest.SetMatrix(FastPropertyName("_Xform"), Scaled(3));
             rest.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(11), kTexDim2D);
             rest.SetComputeBuffer(FastPropertyName("_Data"), ComputeBufferID(5));
             local.CopyFrom(rest);
             global.SetFloat(FastPropertyName("_Gloss"), 0.5f);
         },
         0.5f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         12,
         5,
         false,
         {"_Gloss", "_ScreenParams", "_Bump"}},
        {"_Bump nowhere: missing, not patched",
         [](ShaderPropertySheet&, ShaderPropertySheet& global) { global.Clear(true); },
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         0,
         5,
         true,
         {"_ScreenParams"}},
        {"_Bump of the wrong dimension falls back to its built-in default",
         [](ShaderPropertySheet&, ShaderPropertySheet& global)
         {
             // The slot already exists and still holds texture 12; only its dimension and default
             // name change. Whether a texture fits must therefore be checked on every packing, not
             // just when its name is first found. A 3D slot does not fit the layout's 2D
             // parameter, so the default name leads to the built-in 90.
             Prismel::TexEnv& slot = global.GetOrCreateTextureProperty(FastPropertyName("_Bump")).texEnv;
             slot.m_TexDim = kTexDim3D;
             slot.m_DefaultTextureName = FastPropertyName("bump");
         },
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         11,
         90,
         5,
         false,
         {"_ScreenParams", "bump"}},
        {"the material's _MainTex loses its texture (a value change): missing",
         [](ShaderPropertySheet& local, ShaderPropertySheet&)
         { local.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(0), kTexDim2D); },
         0.25f,
         Vector4f(1, 2, 3, 4),
         3,
         0,
         12,
         5,
         true,
         {"_ScreenParams", "_Bump"}},
        {"everything cleared: defaults, found nowhere",
         [](ShaderPropertySheet& local, ShaderPropertySheet& global)
         {
             // With both sheets empty the float and vector become zeros, the matrix identity (so
             // element (0, 0) is 1) and the IDs 0. Values and the buffer are still patched
             // although found nowhere, whereas the two textures are only reported as missing.
             local.Clear(false);
             global.Clear(false);
         },
         0,
         Vector4f(0, 0, 0, 0),
         1,
         0,
         0,
         0,
         true,
         {"_Gloss", "_Color", "_ScreenParams", "_Xform", "_Data"}},
    };

    // One layout packs every case in turn (after a first run with each case's sheets before
    // the change), so what it kept from the previous state is put to the test.
    GpuProgramParameters params = MakeLayout();
    for (const SheetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sheets are new objects in each round and may well sit at the addresses of the
        // previous ones, so an address alone cannot tell the layout which sheet it has seen.
        ShaderPropertySheet local;
        ShaderPropertySheet global;
        FillMaterial(local);
        global.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Bump"), TextureID(12), kTexDim2D);
        Pack(params, &local, &global);
        c.change(local, global);
        const Packed packed = Pack(params, &local, &global);
        // This comparison catches results that depend on what was kept. The pinned values below
        // catch mistakes that a fresh layout would make as well.
        EXPECT_EQ(packed, Fresh(&local, &global));

        PackedValuesReader reader{packed.bytes, 4};
        EXPECT_EQ(reader.Int(), 0);
        EXPECT_EQ(reader.Floats(4), (std::vector<float>{c.gloss, 0, 0, 0}));
        EXPECT_EQ(reader.Int(), 1);
        EXPECT_EQ(reader.Floats(4), (std::vector<float>{c.color.x, c.color.y, c.color.z, c.color.w}));
        EXPECT_EQ(reader.Int(), 2);
        EXPECT_EQ(reader.Floats(4), (std::vector<float>{64, 32, 1, 1}));
        EXPECT_EQ(reader.Int(), 3);
        const std::vector<float> matrix = reader.Floats(16);
        EXPECT_EQ(matrix[0], c.xform);
        // Element 5 is (1, 1), which every case leaves at 1.
        EXPECT_EQ(matrix[5], 1.0f);
        EXPECT_EQ(reader.Int(), -1);
        // The count stays 2 even when a texture is missing: it keeps its record, with ID 0, so the
        // records stay in step with the layout.
        EXPECT_EQ(reader.Int(), 2);
        const GfxTextureParam mainTex = reader.Texture();
        const GfxTextureParam bumpTex = reader.Texture();
        EXPECT_EQ(mainTex.texture.m_ID, c.mainTex);
        EXPECT_EQ(bumpTex.texture.m_ID, c.bumpTex);
        EXPECT_EQ(bumpTex.textureIndex, 1);
        // A buffer record is the buffer's index followed by its ID, and -1 ends the list.
        EXPECT_EQ(reader.Int(), 0);
        EXPECT_EQ(static_cast<uint32_t>(reader.Int()), c.data);
        EXPECT_EQ(reader.Int(), -1);
        EXPECT_EQ(reader.at, packed.bytes.size());
        EXPECT_EQ(packed.missing, c.missing);

        std::vector<std::string> patched;
        for (const auto& patch : packed.patches)
        {
            FastPropertyName name;
            name.index = std::get<1>(patch);
            // A built-in texture is patched by its slot number with the top two bits set, so slot
            // 3 would give 0xC0000003. That is no index into the name table, and GetName must not
            // be asked for it.
            const bool builtinTexture =
                std::get<0>(patch) == GfxPatchInfo::kTexture && name.index == int(0xC0000000u | uint32_t(bump));
            patched.push_back(builtinTexture ? "bump" : name.GetName());
        }
        EXPECT_EQ(patched, c.patched);
    }
}

// ---- Switching and changing sheets between calls ----

TEST_F(PreparedValuesCache, SwitchedAndChangedSheetsPackAsAFreshLayout)
{
    GpuProgramParameters params = MakeLayout();
    // Held in an optional so that one step can destroy the sheet and build another at the same
    // address.
    std::optional<ShaderPropertySheet> a(std::in_place);
    ShaderPropertySheet b;
    ShaderPropertySheet global;
    FillMaterial(*a);
    // b lacks _Gloss, _Xform and _MainTex, so what it is paired with decides where these are
    // found, if at all.
    b.SetVector(FastPropertyName("_Color"), Vector4f(9, 9, 9, 9));
    b.SetComputeBuffer(FastPropertyName("_Data"), ComputeBufferID(6));
    global.SetFloat(FastPropertyName("_Gloss"), 0.5f);
    global.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Bump"), TextureID(12), kTexDim2D);
    // Declared outside the steps because b is still packed in later steps after taking over this
    // block.
    std::vector<uint8_t> block;

    // The steps build on each other, unlike the cases above, so their order matters. The _Gloss of
    // b, for example, is first absent, then 2, then the 0.25 copied from a, then 7.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"nothing changed", [] {}},
        {"a value of a", [&] { a->SetVector(FastPropertyName("_Color"), Vector4f(4, 3, 2, 1)); }},
        {"b gains the float a found globally", [&] { b.SetFloat(FastPropertyName("_Gloss"), 2); }},
        {"the global sheet gains a texture b lacks",
         [&] { global.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_MainTex"), TextureID(21), kTexDim2D); }},
        {"the global _Bump loses its texture (a value change)",
         [&] { global.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Bump"), TextureID(0), kTexDim2D); }},
        {"a grows past the name index size",
         [&]
         {
             // a goes from 5 properties to 17, so its floats take more room and the places of the
             // other kinds can move.
             for (int i = 0; i < 12; ++i)
                 a->SetFloat(FastPropertyName(("_Extra" + std::to_string(i)).c_str()), float(i));
         }},
        {"b copied from a", [&] { b.CopyFrom(*a); }},
        {"b cleared, memory kept, refilled without _Color",
         [&]
         {
             // b held a _Color until now. Once it is gone, the pair of b and a has to find the
             // name in a, and the pair of b and the global sheet nowhere.
             b.Clear(true);
             b.SetFloat(FastPropertyName("_Gloss"), 7);
             b.SetMatrix(FastPropertyName("_Xform"), Scaled(8));
         }},
        {"b adopts a's flat form",
         [&]
         {
             block.assign(a->GetSerializeSize(), 0);
             a->SerializeTo(block.data());
             // An ASSERT inside a lambda leaves only the lambda, so after a failure the loop would
             // go on with b as it is.
             ASSERT_TRUE(b.SerializeFromExternal(block.data(), block.size()));
         }},
        {"b, adopted, takes a new property", [&] { b.SetVector(FastPropertyName("_Color"), Vector4f(6, 6, 6, 6)); }},
        {"a destroyed and made again in the same place, with other offsets",
         [&]
         {
             // An optional keeps its value inside itself, so the new sheet gets the old address.
             // It has no _Gloss and no texture and takes its properties in another order, so
             // anything remembered by address would be wrong.
             a.reset();
             a.emplace();
             a->SetComputeBuffer(FastPropertyName("_Data"), ComputeBufferID(8));
             a->SetMatrix(FastPropertyName("_Xform"), Scaled(4));
             a->SetVector(FastPropertyName("_Color"), Vector4f(1, 1, 1, 1));
         }},
        {"a built-in value changed",
         [&] { device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecScreenParams) = Vector4f(1, 2, 3, 4); }},
    };
    for (const auto& [name, change] : steps)
    {
        SCOPED_TRACE(name);
        change();
        // Each pair twice: the second call of a pair reuses what the first found. As many pairs
        // as the layout keeps, so what each found before the change is still there to be misused.
        const ShaderPropertySheet* pairs[][2] = {{&*a, &global}, {&b, &global}, {&b, &*a}, {&*a, nullptr}};
        // a and b each appear first in two pairs, and a is also the second sheet of one. A result
        // remembered for one sheet alone, or without regard to its role, would turn up in the
        // wrong pair.
        for (const auto& pair : pairs)
        {
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(Pack(params, pair[0], pair[1]), Fresh(pair[0], pair[1]));
        }
    }
    // Missing sheets take the place of either.
    const ShaderPropertySheet* pairs[][2] = {{nullptr, &global}, {nullptr, nullptr}, {&b, nullptr}};
    // These pairs run on the state the last step left. With two null sheets just the device's
    // built-ins and the defaults remain.
    for (const auto& pair : pairs)
    {
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(Pack(params, pair[0], pair[1]), Fresh(pair[0], pair[1]));
    }
}

TEST_F(PreparedValuesCache, AStructureStampChangesWithStructureOnly)
{
    ShaderPropertySheet sheet;
    ShaderPropertySheet other;
    // Even two empty sheets differ, so equal contents never make the stamp of one pass for the
    // other's here.
    EXPECT_NE(sheet.GetStructureStamp(), other.GetStructureStamp());
    EXPECT_NE(sheet.GetStructureStamp(), 0u);

    sheet.SetFloat(FastPropertyName("_A"), 1);
    // Taken once _A exists, so that the next SetFloat only overwrites a value.
    uint64_t stamp = sheet.GetStructureStamp();
    sheet.SetFloat(FastPropertyName("_A"), 2); // a value
    EXPECT_EQ(sheet.GetStructureStamp(), stamp);
    // The comma makes ComputeHash run before GetHash reads its result. At this point the sheet
    // holds just _A = 2, the same contents that other gets further down.
    const uint32_t hash = (sheet.ComputeHash(), sheet.GetHash());
    const size_t size = sheet.GetSerializeSize();

    sheet.SetVector(FastPropertyName("_B"), Vector4f(1, 1, 1, 1));
    EXPECT_NE(sheet.GetStructureStamp(), stamp);
    stamp = sheet.GetStructureStamp();
    // Keeping the memory does not keep the stamp, since the properties are gone all the same.
    sheet.Clear(true);
    EXPECT_NE(sheet.GetStructureStamp(), stamp);
    stamp = sheet.GetStructureStamp();
    other.SetFloat(FastPropertyName("_A"), 2);
    sheet.CopyFrom(other);
    EXPECT_NE(sheet.GetStructureStamp(), stamp);
    // A copy has the same contents but shares no stamp with its source, so a later change to
    // either cannot be mistaken for the other's state.
    EXPECT_NE(sheet.GetStructureStamp(), other.GetStructureStamp());

    // The stamp is no part of the hash or the flat form.
    other.ComputeHash();
    // The contents are equal and the stamps are not, so equal hashes and sizes show that the stamp
    // enters neither.
    EXPECT_EQ(other.GetHash(), hash);
    EXPECT_EQ(other.GetSerializeSize(), size);
}

// ---- Several threads ----

TEST_F(PreparedValuesCache, ThreadsSharingALayoutWithDifferentSheetsEachGetTheirOwnValues)
{
    constexpr int kThreads = 4;
    ShaderPropertySheet global;
    global.SetTextureWithNoAuxiliaryProperties(FastPropertyName("_Bump"), TextureID(12), kTexDim2D);
    // Two sheets for each thread, all created up front so that their addresses stay fixed while
    // the threads use them.
    std::vector<ShaderPropertySheet> materials(kThreads * 2);
    std::vector<Packed> expected;
    for (size_t m = 0; m < materials.size(); ++m)
    {
        // Different structures, so offsets differ between materials.
        for (size_t i = 0; i < m; ++i)
            materials[m].SetFloat(FastPropertyName(("_Pad" + std::to_string(i)).c_str()), 0);
        materials[m].SetVector(FastPropertyName("_Color"), Vector4f(float(m), 0, 0, 1));
        // Odd materials find _Gloss nowhere and get a patch for it, so neighbouring materials
        // differ in their patches as well as in their offsets.
        if (m % 2 == 0)
            materials[m].SetFloat(FastPropertyName("_Gloss"), float(m));
        // Worked out on this thread before the others start, so the expected results do not depend
        // on any sharing.
        expected.push_back(Fresh(&materials[m], &global));
    }

    // This layout has packed nothing yet, so the first lookups also happen while several threads
    // use it.
    GpuProgramParameters params = MakeLayout();
    params.MakeReady(); // layouts are read-only once ready
    // Each thread counts in an element of its own, so the counting needs no lock.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 400; ++i)
                {
                    // Thread 1, for example, alternates between materials 2 and 3, so every call
                    // meets another structure than the one before, while the other threads pack
                    // sheets of their own.
                    const size_t m = static_cast<size_t>(t * 2 + (i & 1));
                    if (!(Pack(params, &materials[m], &global) == expected[m]))
                        ++mismatches[static_cast<size_t>(t)];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read only after every join, when no thread can still be writing a count.
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}
} // namespace preparedvaluescachetests
