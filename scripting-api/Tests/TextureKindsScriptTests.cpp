// The script faces of cube, volume and sparse textures over the recording device: the sizes of
// what they hand out, arrays of the wrong length refused with nothing written, creation
// refusals, tiles reaching the device; and variant collections. On Mesa, cube faces and volume
// slices set from scripts sample as set.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Cubemap.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/Shader.h"
#include "scripting-api/ShaderVariantCollection.h"
#include "scripting-api/SparseTexture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace texturekindsscripttests
{
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::CubemapFace;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Passed to the script constructors as a plain int and also used as the index into the table of
// supported formats.
constexpr int kRGBA32 = 4;

// The colour type picks the overload: Color32 arrays feed the byte setters and the sparse tiles,
// Color arrays feed the float setters.
std::vector<Color32> Filled(size_t count, Color32 color)
{
    return std::vector<Color32>(count, color);
}

std::vector<Color> Filled(size_t count, Color color)
{
    return std::vector<Color>(count, color);
}

// Runs script textures over a device that only records calls. The capabilities are switched on by
// hand, since creation depends on them, and are global, so TearDown resets them; one test turns
// sparse support off and relies on that.
class TextureKindsScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
        GetGraphicsCaps().sparseTextures = 1;
        GetGraphicsCaps().supportsTextureFormat[kRGBA32] = true;
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
        ScriptingApiTest::TearDown();
    }
    // Counts the live native objects of a class. Taken before and after a refused creation, two
    // equal counts show that the half-made native texture did not stay behind.
    static size_t NativeCount(int classID)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(classID, objects, false);
        return objects.size();
    }

    RecordingGfxDevice device;
};

TEST_F(TextureKindsScriptTest, ACubemapHandsOutFacesOfItsMipAndRefusesAFaceArrayOfAnyOtherLength)
{
    ScriptRef<OrvaneEngine::Cubemap> cube = Scripting::New<OrvaneEngine::Cubemap>(16, kRGBA32, true);
    EXPECT_EQ(cube->get_width(), 16);
    EXPECT_EQ(cube->get_format(), kRGBA32);
    // Sides 16, 8, 4, 2 and 1 make five levels.
    EXPECT_EQ(cube->get_mipmapCount(), 5);
    struct Size
    {
        int mip;
        size_t colours;
    };
    // A face of mip m has (16 >> m) squared texels: mip 2 is 4 x 4 = 16 and mip 4 is a single
    // texel.
    for (const Size s : {Size{0, 256}, Size{2, 16}, Size{4, 1}})
        EXPECT_EQ(cube->GetPixels(CubemapFace::NegativeY, s.mip).size(), s.colours) << s.mip;

    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // Read before the write below, so that the comparison afterwards shows whether a neighbouring
    // face was touched.
    const std::vector<Color> otherFace = cube->GetPixels(CubemapFace::NegativeZ, 2);
    cube->SetPixels(Filled(16, red), CubemapFace::PositiveZ, 2);
    // GetPixel takes no mip and reads level 0, which a write to mip 2 must leave alone.
    EXPECT_NE(cube->GetPixel(CubemapFace::PositiveZ, 0, 0), red) << "mip 0 is another block";
    EXPECT_EQ(cube->GetPixels(CubemapFace::PositiveZ, 2), Filled(16, red));
    EXPECT_EQ(cube->GetPixels(CubemapFace::NegativeZ, 2), otherFace) << "one face only";

    // 15 and 17 sit on either side of the right length. 256 is the length of mip 0, so an array
    // that would fit another level is refused as well.
    for (size_t length : {size_t(0), size_t(15), size_t(17), size_t(256)})
    {
        CapturedLog log;
        cube->SetPixels(Filled(length, blue), CubemapFace::PositiveZ, 2);
        EXPECT_EQ(log.Count("SetPixels failed: array of size " + std::to_string(length) +
                            " does not match the 16 texels of the face"),
                  1u)
            << log.Text();
        // Still red after the refused blue array, which rules out a partial copy of the texels
        // that would have fitted.
        EXPECT_EQ(cube->GetPixels(CubemapFace::PositiveZ, 2), Filled(16, red)) << length;
    }

    cube->SetPixel(CubemapFace::PositiveX, 3, 4, blue);
    EXPECT_EQ(cube->GetPixel(CubemapFace::PositiveX, 3, 4), blue);
    // The second argument gives up the readable copy, so this has to follow every other read and
    // write of the cube in the test.
    cube->Apply(false, true);
    const std::string unreadable = ScriptExceptionRaisedBy([&] { cube->GetPixels(CubemapFace::PositiveX); });
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(unreadable.rfind("OrvaneException: Texture '' is not readable", 0), 0u) << unreadable;
}

TEST_F(TextureKindsScriptTest, AVolumeHandsOutWholeLevelsAndRefusesALevelArrayOfAnyOtherLength)
{
    ScriptRef<OrvaneEngine::Texture3D> volume = Scripting::New<OrvaneEngine::Texture3D>(4, 2, 8, kRGBA32, true);
    EXPECT_EQ(volume->get_depth(), 8);
    EXPECT_EQ(volume->get_format(), kRGBA32);
    struct Size
    {
        int mip;
        size_t texels;
    };
    // Each side halves on its own and stops at 1: 4 x 2 x 8 = 64, then 2 x 1 x 4 = 8, then 1 x 1 x
    // 2 = 2, then 1.
    for (const Size s : {Size{0, 64}, Size{1, 8}, Size{2, 2}, Size{3, 1}})
    {
        EXPECT_EQ(volume->GetPixels32(s.mip).size(), s.texels) << s.mip;
        EXPECT_EQ(volume->GetPixels(s.mip).size(), s.texels) << s.mip;
    }

    const Color32 green(0, 255, 0, 255), grey(9, 9, 9, 9);
    volume->SetPixels32(Filled(8, green), 1);
    EXPECT_EQ(volume->GetPixels32(1), Filled(8, green));
    // 64 is the length of level 0, wrong here because the call names level 1.
    for (size_t length : {size_t(0), size_t(7), size_t(9), size_t(64)})
    {
        CapturedLog log;
        volume->SetPixels32(Filled(length, grey), 1);
        volume->SetPixels(Filled(length, Color(1, 1, 1, 1)), 1);
        // Two entries, one from the byte setter and one from the float setter, which share this
        // part of the message.
        EXPECT_EQ(
            log.Count("array of size " + std::to_string(length) + " does not match the 8 texels of the mip level"), 2u)
            << log.Text();
        // Read back after both refusals, so it covers the two setters at once.
        EXPECT_EQ(volume->GetPixels32(1), Filled(8, green)) << length;
    }
}

TEST_F(TextureKindsScriptTest, ParametersTheEngineRefusesRaiseAndLeaveNoTextureBehind)
{
    // The creation is held in a function so that the loop can count textures first and then run it
    // where the script exception is caught.
    struct Case
    {
        const char* what;
        std::function<void()> create;
        const char* message;
    };
    const char* const kTexture = "OrvaneException: Failed to create texture because of invalid parameters.";
    const char* const kSparse = "OrvaneException: Failed to create sparse texture because of invalid parameters.";
    // Cube and volume refusals share one message and sparse ones have their own. Sides of 3 are
    // refused because they are not powers of two, sides of 0 and unknown formats for every kind
    // that is tried with them.
    const Case cases[] = {
        {"cube of side 3", [] { Scripting::New<OrvaneEngine::Cubemap>(3, kRGBA32, false); }, kTexture},
        {"cube of side 0", [] { Scripting::New<OrvaneEngine::Cubemap>(0, kRGBA32, false); }, kTexture},
        {"cube of format 999", [] { Scripting::New<OrvaneEngine::Cubemap>(4, 999, false); }, kTexture},
        {"volume of side 3", [] { Scripting::New<OrvaneEngine::Texture3D>(3, 4, 4, kRGBA32, false); }, kTexture},
        {"volume of a block format", [] { Scripting::New<OrvaneEngine::Texture3D>(4, 4, 4, 10, false); }, kTexture},
        {"sparse of side 0", [] { Scripting::New<OrvaneEngine::SparseTexture>(0, 4, kRGBA32, 1); }, kSparse},
        {"sparse of format 999", [] { Scripting::New<OrvaneEngine::SparseTexture>(4, 4, 999, 1); }, kSparse},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        // Counted anew for each case, so a texture left by one case is reported under that case's
        // name only.
        const size_t before = NativeCount(kClassTexture);
        EXPECT_EQ(ScriptExceptionRaisedBy(c.create), c.message) << c.what;
        EXPECT_EQ(NativeCount(kClassTexture), before) << c.what;
    }
    // Switched off only after the table, whose sparse rows must be refused for their parameters
    // and not for lack of support.
    GetGraphicsCaps().sparseTextures = 0;
    CapturedLog log;
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Scripting::New<OrvaneEngine::SparseTexture>(64, 64, kRGBA32, 1); }),
              kSparse);
    // The exception is the same as for bad parameters, so the log is what tells the two refusals
    // apart.
    EXPECT_TRUE(log.Contains("Sparse textures are not supported")) << log.Text();
}

TEST_F(TextureKindsScriptTest, SparseTilesReachTheDeviceOnlyWhenTheArrayIsExactlyOneTile)
{
    // Set before the texture is created, because the texture takes its tile size from the device.
    device.sparseTileSize = {64, 32};
    // The -1 asks for the full mip chain: 256 x 128 halves down to 1 x 1 at level 8, so levels 0
    // to 8 exist.
    ScriptRef<OrvaneEngine::SparseTexture> sparse = Scripting::New<OrvaneEngine::SparseTexture>(256, 128, kRGBA32, -1);
    EXPECT_TRUE(sparse->get_isCreated());
    EXPECT_EQ(sparse->get_tileWidth(), 64);
    EXPECT_EQ(sparse->get_tileHeight(), 32);

    struct Case
    {
        const char* what;
        int mip;
        size_t colours; // 0: raw bytes of the same count x 4
        bool raw;
        size_t length;
        bool uploads;
    };
    // Level 3 is 32 x 16, smaller than a tile; level 7 is 2 x 1.
    const Case cases[] = {
        {"a whole tile", 0, 0, false, 64 * 32, true},
        {"one colour short", 0, 0, false, 64 * 32 - 1, false},
        {"one colour over", 0, 0, false, 64 * 32 + 1, false},
        {"no colours", 0, 0, false, 0, false},
        {"a level smaller than a tile", 3, 0, false, 32 * 16, true},
        {"a whole tile for that level", 3, 0, false, 64 * 32, false},
        {"raw, whole", 0, 0, true, 64 * 32 * 4, true},
        {"raw, a byte short", 0, 0, true, 64 * 32 * 4 - 1, false},
        {"raw, empty", 0, 0, true, 0, false},
        {"raw, level 7", 7, 0, true, 2 * 1 * 4, true},
    };
    for (const Case& c : cases)
    {
        // Drops the calls of the creation and of earlier cases, so any entry left afterwards comes
        // from this update.
        device.ClearCalls();
        CapturedLog log;
        if (c.raw)
            sparse->UpdateTileRaw(0, 0, c.mip, std::vector<uint8_t>(c.length, 7));
        else
            sparse->UpdateTile(0, 0, c.mip, Filled(c.length, Color32(1, 2, 3, 4)));
        const bool uploaded = !device.Calls().empty();
        EXPECT_EQ(uploaded, c.uploads) << c.what << ": " << log.Text();
        // Ties each refusal to the length message: an update dropped silently or for another
        // reason fails here, and so does an accepted one that still complains.
        EXPECT_EQ(log.Contains("does not match"), !c.uploads) << c.what << ": " << log.Text();
    }

    device.ClearCalls();
    sparse->UnloadTile(1, 2, 0);
    // Unloading goes through the same device call as an upload, with null data and size 0. The
    // pitch is still that of a full row, 64 texels * 4 bytes = 256.
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"UploadSparseTextureTile 1 2 mip 0 size 0 pitch 256 null"}));
    // A tile or level the texture does not have is the engine's error, before any length.
    device.ClearCalls();
    CapturedLog log;
    // 256 / 64 gives four tiles across, indices 0 to 3, so 4 is the first one outside. The array
    // itself has the right length, which leaves the index as the only error.
    sparse->UpdateTile(4, 0, 0, Filled(64 * 32, Color32()));
    // Level 8 is the last, so 9 is the first that does not exist; with the -1 below it gives the
    // two mip errors counted.
    sparse->UpdateTile(0, 0, 9, Filled(1, Color32()));
    sparse->UpdateTile(0, 0, -1, Filled(1, Color32()));
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(log.Count("Invalid tile X index for sparse texture tile upload"), 1u) << log.Text();
    EXPECT_EQ(log.Count("Invalid mip level for sparse texture tile upload"), 2u) << log.Text();
    // The one-colour arrays would be a poor fit for most levels, yet no length message appears, as
    // the position is checked first.
    EXPECT_FALSE(log.Contains("does not match"));
}

// ---- Variant collections ----

const char* const kTwoPassShader = R"(Shader "Tests/Variants" {
SubShader { Pass { Tags { "LightMode" = "ForwardBase" } } Pass { Tags { "LightMode" = "ShadowCaster" } } } })";

TEST_F(TextureKindsScriptTest, AVariantCollectionListsEachVariantOnceAndAnAddedOneMakesItCold)
{
    using OrvaneEngine::Rendering::PassType;
    using Variant = OrvaneEngine::ShaderVariantCollection::ShaderVariant;
    // The same text is loaded twice to get two separate shaders with equal names; the shader count
    // of 2 further down holds only if the collection tells them apart by object and not by name.
    std::string error;
    ::Shader* first = ContentShadersForTests::LoadShaderText(kTwoPassShader, &error);
    ASSERT_NE(first, nullptr) << error;
    ::Shader* second = ContentShadersForTests::LoadShaderText(kTwoPassShader, &error);
    ASSERT_NE(second, nullptr) << error;
    OrvaneEngine::Shader* a = OrvaneEngine::Shader::Of(first);
    OrvaneEngine::Shader* b = OrvaneEngine::Shader::Of(second);

    ScriptRef<OrvaneEngine::ShaderVariantCollection> collection =
        Scripting::New<OrvaneEngine::ShaderVariantCollection>();
    EXPECT_EQ(collection->get_variantCount(), 0);
    // An empty collection starts cold too, and WarmUp marks it warm although there is nothing to
    // prepare.
    EXPECT_FALSE(collection->get_isWarmedUp());
    collection->WarmUp();
    EXPECT_TRUE(collection->get_isWarmedUp());

    struct Case
    {
        const char* what;
        Variant variant;
        bool added;
    };
    // The rows build on one another in this order, since a duplicate is one only after the row
    // that added it. Keywords are compared as a set with the spaces trimmed. The keywords and the
    // Normal pass do not occur in the shader text and are still accepted; apart from duplicates,
    // Add turns down a null shader and a pass type out of range.
    const Case cases[] = {
        {"new", Variant(a, PassType::ForwardBase, {"FOG", "SHADOWS"}), true},
        {"the same again", Variant(a, PassType::ForwardBase, {"FOG", "SHADOWS"}), false},
        {"the same keywords in another order and spacing", Variant(a, PassType::ForwardBase, {" SHADOWS", "FOG "}),
         false},
        {"another pass type", Variant(a, PassType::ShadowCaster, {"FOG", "SHADOWS"}), true},
        {"another shader", Variant(b, PassType::Normal, {}), true},
        {"a null shader", Variant(nullptr, PassType::Normal, {}), false},
        {"pass type 12", Variant(a, static_cast<PassType>(12), {}), false},
        {"pass type -1", Variant(a, static_cast<PassType>(-1), {}), false},
    };
    for (const Case& c : cases)
    {
        // Warmed again before each case, so the flag afterwards reflects this Add alone: a variant
        // taken in makes the collection cold, a refused one leaves it warm.
        collection->WarmUp();
        EXPECT_EQ(collection->Add(c.variant), c.added) << c.what;
        EXPECT_EQ(collection->get_isWarmedUp(), !c.added) << c.what;
    }
    // The three accepted rows: two passes of the first shader and one of the second.
    EXPECT_EQ(collection->get_variantCount(), 3);
    EXPECT_EQ(collection->get_shaderCount(), 2);
    EXPECT_TRUE(collection->Contains(Variant(a, PassType::ShadowCaster, {"SHADOWS", "FOG"})));
    // The keyword set has to match in full; a subset of a stored variant is not contained.
    EXPECT_FALSE(collection->Contains(Variant(a, PassType::ShadowCaster, {"FOG"})));

    EXPECT_TRUE(collection->Remove(Variant(b, PassType::Normal, {})));
    // Removing the same variant again reports false, as nothing is left to remove.
    EXPECT_FALSE(collection->Remove(Variant(b, PassType::Normal, {})));
    EXPECT_EQ(collection->get_shaderCount(), 1) << "a shader without variants is not counted";
    collection->Clear();
    EXPECT_EQ(collection->get_variantCount(), 0);

    // Destroys the native object while the script object is still referenced, so the next call
    // through it has to raise and not touch freed memory.
    DestroySingleObject(&collection->NativeRef());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { collection->get_variantCount(); }), "NullReferenceException: ");
    ::Shader::ResetForTests();
}

// ---- On Mesa ----

class TextureKindsPixelTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // 96 divides evenly into the 6 strips of the cube test (16 pixels each) and the 4 of the
    // volume test (24 each).
    enum
    {
        kWidth = 96,
        kHeight = 16
    };
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The skip leaves SetUp at once, but TearDown still runs; started stays false and keeps it
        // from destroying textures without a device.
        if (!gpu.Start(kGfxLevelES3, false, kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        gpu.DisableDepthAndCulling();
        started = true;
    }
    void TearDown() override
    {
        if (started)
        {
            // Every texture goes while the device that holds its GL objects exists.
            dynamic_array<Object*> textures(kMemTempAlloc);
            // Gathers the textures first and destroys them in a second step, so the search does
            // not run over objects that are going away.
            Object::FindObjectsOfType(kClassTexture, textures, false);
            for (Object* texture : textures)
                DestroySingleObject(texture);
        }
        ScriptingApiTest::TearDown();
        // Comes after the base class has torn down, and also runs after a failed Start.
        gpu.Stop();
    }
    // Draws `columns` strips side by side; strip i samples the texture at `lookup`, GLSL in
    // which `i` is the strip's index as a float.
    void DrawStrips(TextureID texture, const char* sampler, const char* lookup, int columns)
    {
        // The vertex stage maps x from -1..1 to 0..columns, and floor in the fragment stage turns
        // that into the strip index. With 6 columns, pixel 8 has its centre at 8.5 / 96 * 6 = 0.53
        // and belongs to strip 0. The count is written with ".0" because GLSL ES does not convert
        // an int to a float by itself.
        RealGfxDeviceGLES::Program& program =
            gpu.Build(std::string("#version 300 es\n"
                                  "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp float strip;\n"
                                  "void main() { strip = (_glesVertex.x * 0.5 + 0.5) * ") +
                      std::to_string(columns) +
                      ".0; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                      "#endif\n#ifdef FRAGMENT\nuniform highp " +
                      sampler +
                      " _MainTex;\nin highp float strip;\nout highp vec4 color;\n"
                      "void main() { highp float i = floor(strip); color = " +
                      lookup + "; }\n#endif\n");
        const float none[4] = {};
        const std::vector<unsigned char> values = RealGfxDeviceGLES::Values(program, "_Color", none);
        gpu.device->SetShaders(program.program.get(), &program.params, values.data());
        GfxTextureParam param;
        param.texture = texture;
        gpu.device->SetTextures(kShaderFragment, 1, &param);
        // The four corners of clip space, so the strips cover the whole target and no clear is
        // needed before reading.
        gpu.DrawCorners(program, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    }
    // The centre pixel of each strip.
    std::vector<RealGfxDeviceGLES::Pixel> StripCentres(int columns)
    {
        const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.Read(kWidth, kHeight);
        std::vector<RealGfxDeviceGLES::Pixel> centres;
        // Strip i is sampled at (2i + 1) * 96 / (2 * columns): for 6 strips at x = 8, 24, up to
        // 88, for 4 at 12, 36, 60 and 84. The middle stays clear of the borders, where rounding
        // could pick the neighbour.
        for (int i = 0; i < columns; ++i)
            centres.push_back(RealGfxDeviceGLES::At(pixels, (2 * i + 1) * kWidth / (2 * columns), kHeight / 2, kWidth));
        return centres;
    }

    RealGfxDeviceGLES gpu;
    bool started = false;
};

TEST_F(TextureKindsPixelTest, EachCubeFaceSetByAScriptSamplesAlongItsAxis)
{
    // Indexed by the number of the face, in the order +X, -X, +Y, -Y, +Z, -Z. All six differ, so
    // two swapped faces show up as wrong colours.
    const RealGfxDeviceGLES::Pixel colours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    ScriptRef<OrvaneEngine::Cubemap> cube = Scripting::New<OrvaneEngine::Cubemap>(4, kRGBA32, false);
    // Point filtering returns one texel unblended, so each strip shows exactly one face's colour.
    cube->set_filterMode(OrvaneEngine::FilterMode::Point);
    for (int face = 0; face < 6; ++face)
    {
        const RealGfxDeviceGLES::Pixel& p = colours[face];
        cube->SetPixels(Filled(16, Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f)),
                        static_cast<CubemapFace>(face));
    }
    // A wrong length changes nothing on the device either.
    CapturedLog log;
    // White is none of the six colours; had the refused array been stored, the Apply below would
    // send it and strip 0 would not be red.
    cube->SetPixels(Filled(15, Color(1, 1, 1, 1)), CubemapFace::PositiveX);
    EXPECT_EQ(log.Count("does not match the 16 texels of the face"), 1u) << log.Text();
    cube->Apply();

    // Strips +X, -X, +Y, -Y, +Z, -Z.
    DrawStrips(cube->NativeRef().GetTextureID(), "samplerCube",
               "texture(_MainTex, i < 1.0 ? vec3(1, 0.1, 0.2) : i < 2.0 ? vec3(-1, 0.1, 0.2) : i < 3.0 ? "
               "vec3(0.1, 1, 0.2) : i < 4.0 ? vec3(0.1, -1, 0.2) : i < 5.0 ? vec3(0.1, 0.2, 1) : vec3(0.1, 0.2, -1))",
               6);
    // Each lookup has one component of length 1 and two small ones. The large one selects the
    // face, and the small ones keep the sample off its edges.
    const std::vector<RealGfxDeviceGLES::Pixel> centres = StripCentres(6);
    // One step of difference per channel is allowed for the conversion from float to byte and
    // back.
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(RealGfxDeviceGLES::Near(centres[face], colours[face], 1))
            << "face " << face << ": " << int(centres[face][0]) << "," << int(centres[face][1]) << ","
            << int(centres[face][2]);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(TextureKindsPixelTest, EachVolumeSliceSetByAScriptSamplesAtItsDepth)
{
    const Color32 slices[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    ScriptRef<OrvaneEngine::Texture3D> volume = Scripting::New<OrvaneEngine::Texture3D>(2, 2, 4, kRGBA32, false);
    volume->set_filterMode(OrvaneEngine::FilterMode::Point);
    // Level data runs slice by slice with z changing slowest: 2 * 2 = 4 texels per slice, so 0 to
    // 3 are red and 12 to 15 are white.
    std::vector<Color32> texels;
    for (const Color32& slice : slices)
        for (int i = 0; i < 4; ++i)
            texels.push_back(slice);
    volume->SetPixels32(texels);
    CapturedLog log;
    // One texel short of 2 * 2 * 4 = 16, in a black that no slice uses, so a partial write would
    // be seen in the strips.
    volume->SetPixels32(Filled(15, Color32(0, 0, 0, 255)));
    EXPECT_EQ(log.Count("does not match the 16 texels of the mip level"), 1u) << log.Text();
    volume->Apply(false);

    // (i + 0.5) / 4 is the centre of slice i: 0.125, 0.375, 0.625 and 0.875. A lookup on a border
    // such as 0.25 could fall to either slice.
    DrawStrips(volume->NativeRef().GetTextureID(), "sampler3D", "texture(_MainTex, vec3(0.5, 0.5, (i + 0.5) / 4.0))",
               4);
    const std::vector<RealGfxDeviceGLES::Pixel> centres = StripCentres(4);
    for (int z = 0; z < 4; ++z)
        EXPECT_TRUE(RealGfxDeviceGLES::Near(centres[z], {slices[z].r, slices[z].g, slices[z].b, 255}, 1))
            << "slice " << z << ": " << int(centres[z][0]) << "," << int(centres[z][1]) << "," << int(centres[z][2]);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace texturekindsscripttests
