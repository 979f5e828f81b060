// The material inputs on Mesa: a quad drawn with its meta pass lands where its realtime
// lightmap scale-offset puts it, with its colour's channels in order, emission only from
// materials that emit, and the refusals and messages of a render that cannot happen.
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GI/Enlighten/AlbedoRendering.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenepasstests
{
namespace AlbedoRenderingGLESTests
{
// Positions from the realtime lightmap UVs (the quad's corners mapped to 0..1, then the
// scale-offset); albedo (0.8, 0.4, 0.2) when the fragment control asks for albedo, else blue.
std::string MetaShader()
{
    // Corner positions run from -1 to 1, so xy * 0.5 + 0.5 gives UVs of 0 to 1; a scale-offset of
    // (0.5, 0.5, 0, 0) then moves corner (1, 1) to (0.5, 0.5). Culling and the depth test are off
    // so that neither winding nor depth can drop the quad. Both stages live in the vertex source
    // behind #ifdef, which is why the "fp" program holds just a version line. The three albedo
    // channels differ, so a swapped order shows up.
    return R"(Shader "Test/Meta" { SubShader {
Pass { Tags { "LightMode" = "Meta" } Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_DynamicLightmapST;
uniform highp vec4 orvane_MetaFragmentControl;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() {
    vec2 uv = (_glesVertex.xy * 0.5 + 0.5) * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out highp vec4 color;
void main() { color = orvane_MetaFragmentControl.x > 0.5 ? vec4(0.8, 0.4, 0.2, 1.0) : vec4(0.0, 0.0, 1.0, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
} }
)";
}

class AlbedoRenderingTest : public ScenePassTest
{
protected:
    // One quad with the material, placed by the scale-offset.
    std::vector<AlbedoRendererObject> Objects(Orvane::Material* material, const Vector4f& scaleOffset)
    {
        // The returned object holds a raw pointer, so the renderer has to outlive the call; quads
        // owns it until TearDown. Each one sits behind a unique_ptr, so growing the vector never
        // moves a quad that an earlier object points to.
        quads.push_back(std::make_unique<QuadRenderer>(*gpu.device));
        quads.back()->materials.push_back(PPtr<Orvane::Material>(material));
        AlbedoRendererObject object;
        object.renderer = quads.back().get();
        object.scaleOffset = scaleOffset;
        return {object};
    }
    void TearDown() override
    {
        // The quads were made on gpu.device, so they go before the base fixture is torn down.
        quads.clear();
        ScenePassTest::TearDown();
    }
    std::vector<std::unique_ptr<QuadRenderer>> quads;
};

TEST_F(AlbedoRenderingTest, AQuadsMetaPassFillsItsScaleOffsetRectangleWithItsColourInChannelOrder)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Orvane::Material* material = MakeMaterial(MetaShader());
    // Filled with 9s, so a texel the render fails to write matches neither the quad's colour nor
    // the cleared zero.
    std::vector<ColorRGBA32> out(8 * 8, ColorRGBA32(9, 9, 9, 9));
    // The lower-left quarter of the system's texture.
    ASSERT_TRUE(RenderAlbedo(8, 8, Objects(material, Vector4f(0.5f, 0.5f, 0.0f, 0.0f)), out.data(), 8, 8,
                             kGIRenderAlbedo, false, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Texels are stored row by row with row 0 at v = 0. A scale of 0.5 over 8 texels
            // covers 0 to 3 on both axes, which is the x < 4 && y < 4 block.
            const ColorRGBA32& texel = out[static_cast<size_t>(y * 8 + x)];
            if (x < 4 && y < 4)
            {
                // 0.8, 0.4 and 0.2 of 255 are 204, 102 and 51. One step of slack allows for
                // rounding, while the alpha of 1 has to arrive exactly.
                EXPECT_NEAR(texel.r, 204, 1) << x << "," << y;
                EXPECT_NEAR(texel.g, 102, 1) << x << "," << y;
                EXPECT_NEAR(texel.b, 51, 1) << x << "," << y;
                EXPECT_EQ(texel.a, 255) << x << "," << y;
            }
            else
            {
                EXPECT_EQ(texel, ColorRGBA32(0, 0, 0, 0)) << "cleared outside the rectangle " << x << "," << y;
            }
        }
}

TEST_F(AlbedoRenderingTest, EmissionComesOnlyFromMaterialsThatEmitAsTheRenderTypeAsks)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Orvane::Material* material = MakeMaterial(MetaShader());
    std::vector<ColorRGBA32> out(4 * 4);
    // The scale-offset (1, 1, 0, 0) covers the whole target, so out[5], texel (1, 1), would be
    // coloured if the material were drawn at all.
    ASSERT_TRUE(RenderEmissive(4, 4, Objects(material, Vector4f(1, 1, 0, 0)), out.data(), 4, 4,
                               kGIRenderEmissiveRealtime, false, nullptr));
    EXPECT_EQ(out[5], ColorRGBA32(0, 0, 0, 0)) << "a material without realtime emission is skipped";

    material->SetGlobalIlluminationFlags(gi::kRealtimeEmissive);
    ASSERT_TRUE(RenderEmissive(4, 4, Objects(material, Vector4f(1, 1, 0, 0)), out.data(), 4, 4,
                               kGIRenderEmissiveRealtime, false, nullptr));
    EXPECT_EQ(out[5], ColorRGBA32(0, 0, 255, 255)) << "the emissive output of the meta pass";
    // The buffer still holds the blue of the previous render, so the zero below also proves that a
    // render which skips its one object clears the output.
    ASSERT_TRUE(RenderEmissive(4, 4, Objects(material, Vector4f(1, 1, 0, 0)), out.data(), 4, 4, kGIRenderEmissiveBaked,
                               false, nullptr));
    EXPECT_EQ(out[5], ColorRGBA32(0, 0, 0, 0)) << "realtime emission is not baked emission";
}

TEST_F(AlbedoRenderingTest, DilationFillsTheChartAndHalvesDownToTheOutputSize)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Orvane::Material* material = MakeMaterial(MetaShader());
    // Drawn at 8 × 8 over the left half; the output is 4 × 4 after one halving, and the two
    // dilation passes carry the colour two texels into the empty half first.
    std::vector<ColorRGBA32> out(4 * 4);
    // At 8 × 8 the quad covers columns 0 to 3, and the two passes fill columns 4 and 5. Halving
    // pairs the columns: output column 2 comes from 4 and 5 and has the full colour, while column
    // 3 comes from 6 and 7, which were never reached, and keeps alpha 0.
    ASSERT_TRUE(RenderAlbedo(8, 8, Objects(material, Vector4f(0.5f, 1.0f, 0.0f, 0.0f)), out.data(), 4, 4,
                             kGIRenderAlbedo, true, nullptr));
    EXPECT_NEAR(out[0].r, 204, 1);
    EXPECT_NEAR(out[2].r, 204, 1) << "dilated into the empty half";
    EXPECT_EQ(out[3].a, 0) << "beyond the passes' reach";
}

TEST_F(AlbedoRenderingTest, AMaterialWithoutAMetaPassAndNoDefaultToFallBackOnDrawsNothingAndSaysSo)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    // The shader's one pass is ForwardBase, so a search for a Meta pass finds nothing.
    Orvane::Material* plain = MakeMaterial("Shader \"Test/NoMeta\" { SubShader { " +
                                           Pass("Tags { \"LightMode\" = \"ForwardBase\" }") + " } }");
    CapturedLog log;
    std::vector<ColorRGBA32> out(4 * 4);
    // The render still succeeds: a material that cannot be drawn costs its own object, not the
    // whole call, and the output comes back cleared.
    ASSERT_TRUE(
        RenderAlbedo(4, 4, Objects(plain, Vector4f(1, 1, 0, 0)), out.data(), 4, 4, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ(log.Count("GI: material does not have Meta pass, and could not find default material. Object will not "
                        "be affecting GI."),
              1u)
        << log.Text();
    EXPECT_EQ(out[5], ColorRGBA32(0, 0, 0, 0));
}

TEST_F(AlbedoRenderingTest, ASizeOfZeroOrBeyondTheDevicesLimitIsRefused)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    CapturedLog log;
    Image image;
    // A zero width comes first, then a height of 1 << 20, that is 1048576 texels. The object list
    // is empty in both calls, so no material or renderer plays a part in the refusal.
    EXPECT_FALSE(RenderObjects(kAlbedoRenderTexture, 0, 4, {}, kGIRenderAlbedo, image));
    EXPECT_FALSE(RenderObjects(kAlbedoRenderTexture, 4, 1 << 20, {}, kGIRenderAlbedo, image));
    // Matched on the opening words alone, so both refusals count whatever follows in the message.
    EXPECT_EQ(log.Count("GI: an albedo render of"), 2u) << log.Text();
}

// A quad whose realtime lightmap UVs (the third texture coordinate) span 0..1 over its corners.
class LightmappedQuadRenderer : public QuadRenderer
{
public:
    // The device is kept by reference because the destructor needs it again to delete the buffer;
    // it must therefore outlive the quad.
    explicit LightmappedQuadRenderer(GfxDevice& device) : QuadRenderer(device), m_Device(device)
    {
        // Four vertices of five floats, position xyz then UV, in strip order: lower left, upper
        // left, lower right, upper right. The UV is 0 where the position is -1 and 1 where it is
        // 1.
        const float corners[20] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1};
        m_Vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
    }
    ~LightmappedQuadRenderer() override { m_Device.DeleteBuffer(m_Vertices); }
    void Render(int, const ChannelAssigns& channels) override
    {
        // The 20 is the size of one vertex in bytes, five floats of four bytes; it has to change
        // together with the layout of the corners array.
        DrawStrip(m_Vertices, 20, kShaderChannelTexCoord2, 2, channels);
    }

private:
    GfxDevice& m_Device;
    GfxBuffer* m_Vertices = nullptr;
};

TEST_F(AlbedoRenderingTest, TheSampleLitSurfacesMetaPassIsItsColourUnderTheMaximumAndEmitsNothing)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Orvane::Material* lit =
        Orvane::Material::CreateMaterial(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-Lit.shader")), 0);
    // A local of the test body, so its buffer is deleted before TearDown runs and the device is
    // still there to do it.
    LightmappedQuadRenderer quad(*gpu.device);
    quad.materials.push_back(PPtr<Orvane::Material>(lit));
    AlbedoRendererObject object;
    object.renderer = &quad;
    // u becomes 0.5 * u + 0.5, which runs from 0.5 to 1: the quad fills columns 2 and 3 of the
    // four, in every row. Hence out[0] is outside it, and out[3] and out[15], the last texels of
    // the first and last rows, are inside.
    object.scaleOffset = Vector4f(0.5f, 1.0f, 0.5f, 0.0f);
    std::vector<ColorRGBA32> out(4 * 4);
    ASSERT_TRUE(RenderAlbedo(4, 4, {object}, out.data(), 4, 4, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ(out[0], ColorRGBA32(0, 0, 0, 0)) << "the left half is outside the scale-offset";
    // 0.97 * 255 is 247.35, stored as 247.
    EXPECT_EQ(out[3], ColorRGBA32(247, 247, 247, 255)) << "0.97 of white";
    EXPECT_EQ(out[15], ColorRGBA32(247, 247, 247, 255));
    lit->SetGlobalIlluminationFlags(gi::kRealtimeEmissive);
    ASSERT_TRUE(RenderEmissive(4, 4, {object}, out.data(), 4, 4, kGIRenderEmissiveRealtime, false, nullptr));
    // The alpha tells the two kinds of black apart: 255 where the quad was drawn, 0 where the
    // target was just cleared.
    EXPECT_EQ(out[3], ColorRGBA32(0, 0, 0, 255)) << "drawn, emitting nothing";

    // The material's colour is its albedo: a red surface bounces red.
    lit->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(0.9f, 0.1f, 0.08f, 1.0f));
    // 0.9, 0.1 and 0.08 of 255 are about 230, 26 and 20. All three lie below the 0.97 maximum that
    // the white surface ran into. The emissive flag is still set here and must not change the
    // albedo.
    ASSERT_TRUE(RenderAlbedo(4, 4, {object}, out.data(), 4, 4, kGIRenderAlbedo, false, nullptr));
    EXPECT_NEAR(out[3].r, 230, 3);
    EXPECT_NEAR(out[3].g, 26, 3);
    EXPECT_NEAR(out[3].b, 20, 3);
}

// Positions from the realtime UVs placed by the scale-offset; the colour is the realtime UV
// itself, so each texel says which point of the terrain landed on it.
std::string TerrainCoordinateMetaShader()
{
    // The UV is passed on before the scale-offset is applied, so red and green report the place on
    // the terrain, not the place in the texture. Alpha is 1 wherever the terrain was drawn. The
    // mesh must supply the third texture coordinate, bound as "texcoord2".
    return R"(Shader "Test/TerrainMeta" { SubShader {
Pass { Tags { "LightMode" = "Meta" } Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord2" TexCoord2
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_DynamicLightmapST;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord2;
out highp vec2 terrainUV;
void main() {
    terrainUV = _glesMultiTexCoord2.xy;
    gl_Position = glstate_matrix_mvp * vec4(terrainUV * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in highp vec2 terrainUV;
out highp vec4 color;
void main() { color = vec4(terrainUV, 0.0, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
} }
)";
}

void RegisterTerrainMetaClasses()
{
    RegisterClass_Material();
    RegisterClass_Terrain();
}

// The terrain module with a splat base material of the test's choosing.
class SplatMaterialTerrainManager : public TerrainManager
{
public:
    // Gives the same material for whichever terrain asks. It is null until a test sets it, and the
    // manager does not own it.
    Orvane::Material* TryGetSplatBaseMaterial(Terrain*) override { return material; }
    Orvane::Material* material = nullptr;
};

class TerrainMetaTest : public AlbedoRenderingTest
{
protected:
    // Set in the constructor because gtest runs that before SetUp, so the choice is in place by
    // the time the base fixture starts.
    TerrainMetaTest() { scenePassRegistration = &RegisterTerrainMetaClasses; }
    void TearDown() override
    {
        // A test points the global at a manager on its own stack, and an assertion that fails
        // early leaves it there. Restoring it first keeps the base teardown from meeting a manager
        // that has already been destroyed.
        SetITerrainManager(previous);
        AlbedoRenderingTest::TearDown();
    }
    // Read while the fixture is constructed, before a test body can replace the manager.
    ITerrainManager* previous = GetITerrainManager();
};

// The second of a terrain's 2 x 1 chunk systems: the terrain's right half fills the system's
// texture, drawn through the terrain manager's meta draw of the terrain's proxy mesh.
TEST_F(TerrainMetaTest, AChunkSystemDrawsItsChunkOfTheTerrainThroughTheTerrainManager)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    SplatMaterialTerrainManager terrains;
    terrains.material = MakeMaterial(TerrainCoordinateMetaShader());
    SetITerrainManager(&terrains);
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    AlbedoRendererObject object;
    object.terrain = go.QueryComponent<Terrain>();
    ASSERT_NE(object.terrain, nullptr);
    // The chunk lies at (0.5, 0) in the terrain's UVs, half as wide: its inverse.
    object.scaleOffset = Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
    // Starts at 1 x 1; the reads below go up to texel (7, 7), so they depend on RenderObjects
    // giving the image the requested size.
    Image image(1, 1, kTexFormatRGBA32);
    ASSERT_TRUE(RenderObjects(kAlbedoRenderTexture, 8, 8, {object}, kGIRenderAlbedo, image));
    // Holds the image by reference and asks for the row on each call, so it stays valid after the
    // second render. A texel is four bytes.
    const auto Texel = [&image](int x, int y) { return image.GetRowPtr(y) + 4 * x; };
    // Texel centres: terrain u = 0.5 + (x + 0.5) / 16, v = (y + 0.5) / 8.
    for (int y : {0, 7})
        for (int x : {0, 3, 7})
        {
            SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
            // Column 0 expects u = 0.53125, about 135, and column 7 expects 0.96875, about 247.
            // Had the left half been drawn instead, column 0 would read about 8.
            EXPECT_NEAR(Texel(x, y)[0], 255.0f * (0.5f + (static_cast<float>(x) + 0.5f) / 16.0f), 1.5f);
            EXPECT_NEAR(Texel(x, y)[1], 255.0f * (static_cast<float>(y) + 0.5f) / 8.0f, 1.5f);
            EXPECT_EQ(Texel(x, y)[3], 255);
        }

    // Without a terrain module the terrain draws nothing.
    SetITerrainManager(nullptr);
    // The call still reports success; the alpha of 0 below shows a target that was cleared and not
    // drawn on.
    ASSERT_TRUE(RenderObjects(kAlbedoRenderTexture, 8, 8, {object}, kGIRenderAlbedo, image));
    EXPECT_EQ(Texel(4, 4)[3], 0);
}

// The terrain a chunk system draws: a table of 2 x 1 chunks in systems 1 and 2 (system 0 is some
// other object's), whose main system names the terrain.
TEST_F(TerrainMetaTest, EachChunkSystemOfATerrainDrawsTheTerrainPlacedToFillItWithItsChunk)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    Terrain* terrain = go.QueryComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EnlightenSceneMapping mapping;
    // Ids 0 to 3 are positions in the list. System 3 lies just past the terrain's two chunks and
    // system 0 just before them, so both edges of the range get tested.
    for (uint64_t id = 0; id < 4; ++id)
    {
        EnlightenSystemInformation system;
        system.inputSystemHash = Hash128(id + 1, 7);
        mapping.Systems().push_back(system);
    }
    EnlightenRendererInformation entry;
    entry.renderer = PPtr<Object>(terrain);
    entry.systemId = 1;
    mapping.Renderers().push_back(entry);
    // The renderer range is set on the first chunk's system alone. System 2 has none, so it can
    // reach the terrain only through the chunk table's firstSystemId.
    mapping.Systems()[1].rendererIndex = 0;
    mapping.Systems()[1].rendererSize = 1;
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 1;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    mapping.TerrainChunks().push_back(chunks);
    // Called after the systems, renderers and chunks are all in place, since nothing is added to
    // them afterwards.
    mapping.BuildRemapTables();

    // With two chunks in x the scale is 2 and the offset is minus the chunk's column: 0 for system
    // 1, -1 for system 2. The ids -1 and 4 lie outside the list of four systems and must be
    // refused without being looked up.
    const struct
    {
        int system;
        bool found;
        Vector4f scaleOffset;
    } cases[] = {{1, true, Vector4f(2.0f, 1.0f, 0.0f, 0.0f)},
                 {2, true, Vector4f(2.0f, 1.0f, -1.0f, 0.0f)},
                 {0, false, Vector4f()},
                 {3, false, Vector4f()},
                 {-1, false, Vector4f()},
                 {4, false, Vector4f()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "system " << c.system);
        AlbedoRendererObject object;
        ASSERT_EQ(GetTerrainChunkAlbedoObject(mapping, c.system, object), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(object.terrain, terrain);
        EXPECT_EQ(object.renderer, nullptr);
        EXPECT_EQ(object.instanceID, terrain->GetInstanceID());
        EXPECT_EQ(object.scaleOffset, c.scaleOffset);
    }
    // A terrain that is gone draws nothing.
    DestroyObjectHighLevel(&go);
    AlbedoRendererObject object;
    // System 2 was found in the loop above and the mapping has not changed; the entry's PPtr
    // simply no longer leads to a living terrain.
    EXPECT_FALSE(GetTerrainChunkAlbedoObject(mapping, 2, object));
}

TEST(AlbedoRenderingWithoutDevice, RenderingAlbedoWithoutADeviceIsAnError)
{
    // The reverse of the other skips: this case needs the device to be absent, and another test in
    // the same process may have left one current.
    if (IsGfxDevice())
        GTEST_SKIP() << "a device is current";
    CapturedLog log;
    std::vector<ColorRGBA32> out(4);
    EXPECT_FALSE(RenderAlbedo(2, 2, {}, out.data(), 2, 2, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ(log.Count("Error: Global Illumination requires a graphics device to render albedo."), 1u) << log.Text();
}
} // namespace AlbedoRenderingGLESTests
} // namespace scenepasstests
