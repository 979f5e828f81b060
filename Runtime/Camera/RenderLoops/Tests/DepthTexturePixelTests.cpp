// A camera's depth and depth-normals textures and the replacement pass on Mesa: what the
// passes draw, read back through shaders that turn the textures into colours.
#include "Runtime/Camera/RenderLoops/CameraDepthTexture.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Orvane::Material;
using Pixel = RealGfxDeviceGLES::Pixel;

// The RenderType tag with the value Opaque is what the replacement tests match on. The shader's
// own colour pass draws red, so a green pixel in those tests shows that the replacement was used.
// CasterPass() adds the pass for the depth tests.
std::string CasterShader()
{
    return "Shader \"Test/Caster\" {\nSubShader { Tags { \"RenderType\" = \"Opaque\" }\n" +
           Pass("", "color = vec4(1.0, 0.0, 0.0, 1.0);") + CasterPass() + "}\n}\n";
}

// Draws the named texture over the whole target, its red channel as grey.
std::string TextureAsColorShader(const char* texture)
{
    // One GLSL text serves both stages, split by VERTEX and FRAGMENT. The vertex positions go out
    // unchanged as clip coordinates, so position (-1, -1) reads uv (0, 0) and (1, 1) reads uv (1,
    // 1), and no camera matrix takes part. A depth between 0 and 1 never passes the comparison
    // with 2.0, so it takes the grey branch: 0.70 is read back as about 179 in red, green and
    // blue.
    return std::string("Shader \"Test/TextureAsColor\" {\nSubShader { Pass { ZTest Always ZWrite Off Cull Off\n"
                       "    Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex\n"
                       "\"#version 300 es\nuniform highp sampler2D ") +
           texture +
           ";\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nout highp vec2 uv;\n"
           "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
           "#endif\n#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
           "void main() { highp vec4 t = texture(" +
           texture +
           ", uv); color = t.r > 2.0 ? t : vec4(t.rrr, 1.0); }\n#endif\n\" } }\n"
           "    Program \"fp\" { SubProgram \"gles3 \" { \"#version 300 es\" } } } } }\n";
}

// The same, with all four channels.
std::string TextureCopyShader(const char* texture)
{
    std::string text = TextureAsColorShader(texture);
    // This must stay letter for letter the statement in TextureAsColorShader. If the two drift
    // apart, find returns npos and replace throws std::out_of_range instead of giving a shader.
    const std::string grey = "color = t.r > 2.0 ? t : vec4(t.rrr, 1.0);";
    text.replace(text.find(grey), grey.size(), "color = t;");
    return text;
}

// A test adds quads to the nodes, copies them into cull results with Fill, lets the camera update
// its textures and then looks at them through ShowOnScreen. That last step finds a texture by its
// shader property name, so a test that uses it checks the publishing of the texture as well as its
// contents.
class DepthTexturePixelTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        // Without a started fixture the quality settings stay untouched. GoogleTest calls TearDown
        // even after an early return here.
        if (!started)
            return;
        StartQualitySettings();
        SetUseScreenSpaceShadows(false);
    }
    void TearDown() override
    {
        // Screen-space shadows are switched on by single table rows, and a failed assertion can
        // leave a test early, so the setting is put back here whatever the test did.
        SetUseScreenSpaceShadows(false);
        ScenePassTest::TearDown();
    }

    // The results of a cull that found the nodes.
    void Fill(CullResults& results)
    {
        // Starts from an empty list, so filling the same results twice does not double the nodes.
        // Nodes added after this call are not in the results, so a test adds its quads first.
        results.nodes.clear();
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
    }

    // Draws the shader over the screen with the shared context and reads the screen back.
    std::vector<Pixel> ShowOnScreen(const std::string& shaderText)
    {
        // The order matters: the target and viewport are set, the target is cleared, the pass is
        // applied, and then the quad is drawn with the channels that the pass returned. If the
        // pass gives no channels the result is an empty vector, which is why callers assert the
        // size before they look at a pixel.
        Material* show = MakeMaterial(shaderText);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        // Blue marks what the quad did not cover: such a pixel has red 0 and blue 255, while a
        // grey depth pixel has equal red, green and blue.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        const ChannelAssigns* channels = show->SetPassSlow(0, GetDefaultPassContext());
        EXPECT_NE(channels, nullptr);
        if (channels == nullptr)
            return {};
        QuadRenderer screenQuad(*gpu.device);
        screenQuad.Render(0, *channels);
        return gpu.Read();
    }

    // Pixels are stored row after row, kSize to a row. The caller must have asserted that kSize *
    // kSize pixels came back, since a failed ShowOnScreen returns none.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[y * kSize + x]; }
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }
};

// The scene is built twice, with the near quad added before and after the far one. The same pixels
// are expected both times, so the result has to come from the depth test and not from the order of
// the nodes.
TEST_F(DepthTexturePixelTest, DepthModeOneDrawsTheNearerOfTwoCastersDarkerInEitherOrder)
{
    Material* caster = MakeMaterial(CasterShader());
    for (const bool nearFirst : {true, false})
    {
        nodes.clear();
        renderers.clear();
        // A far quad over the whole view, a near one over the left half of the middle rows.
        if (nearFirst)
            AddNode({caster}, 3.0f, -1.0f, 0.0f, 1.0f);
        AddNode({caster}, 10.0f, 0.0f, 0.0f, 20.0f);
        if (!nearFirst)
            AddNode({caster}, 3.0f, -1.0f, 0.0f, 1.0f);
        camera->SetDepthTextureMode(1);
        CullResults results;
        Fill(results);
        camera->UpdateDepthTextures(results);
        RenderTexture* depth = camera->GetDepthTexture();
        ASSERT_NE(depth, nullptr);
        EXPECT_STREQ(depth->GetName(), "Camera DepthTexture");
        // The depth texture is also published under a second name. A negative offset would mean
        // that the property sheet has no texture of that name.
        EXPECT_EQ(GetDefaultPassContext().properties.FindPropertyOffset(
                      Prismel::FastPropertyName("_LastCameraDepthTexture"), ShaderPropertySheet::kTexture) >= 0,
                  true);

        const std::vector<Pixel> pixels = ShowOnScreen(TextureAsColorShader("_CameraDepthTexture"));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        // Column 16 lies in the near quad and column 48 beside it, both in the middle row. Row 4
        // is below the near quad, so the third sample sees the far quad in the same column as the
        // first.
        const Pixel nearPixel = At(pixels, 16, 32);
        const Pixel farPixel = At(pixels, 48, 32);
        const Pixel farCorner = At(pixels, 16, 4);
        // Window depths of 3 and 10 between planes 1 and 20: about 0.70 and 0.95.
        EXPECT_LT(nearPixel[0], farPixel[0]) << Text(nearPixel) << " " << Text(farPixel);
        // The window depth is 20/19 * (1 - 1/d) for planes 1 and 20. For d = 3 that is 0.702,
        // times 255 about 179; for d = 10 it is 0.947, about 242. The tolerance of 4 leaves room
        // for rounding.
        EXPECT_NEAR(nearPixel[0], 179, 4) << Text(nearPixel);
        EXPECT_NEAR(farPixel[0], 242, 4) << Text(farPixel);
        // The far quad faces the camera, so its depth is the same over the whole view and a
        // tolerance of 1 is enough.
        EXPECT_NEAR(farCorner[0], farPixel[0], 1) << Text(farCorner);
        // The texture is given up inside the loop, so that the second order begins without one and
        // cannot pass on the result of the first.
        camera->CleanupDepthTextures();
        EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    }
}

TEST_F(DepthTexturePixelTest, TheReplacementPassDrawsMatchingObjectsWithTheReplacementsSubshader)
{
    // Red on the left is opaque, on the right transparent: only the left one has a subshader
    // in the replacement, which draws green.
    Material* opaque = MakeMaterial(CasterShader());
    Material* transparent =
        MakeMaterial("Shader \"Test/Glass\" {\nSubShader { Tags { \"RenderType\" = \"Transparent\" }\n" +
                     Pass("", "color = vec4(1.0, 0.0, 0.0, 1.0);") + "}\n}\n");
    // Cull Off and ZTest Always take winding and depth out of the test: whether a quad shows
    // depends only on whether a subshader was found for its tag value.
    Shader& replacement = MakeShader("Shader \"Test/Green\" {\nSubShader { Tags { \"RenderType\" = \"Opaque\" }\n" +
                                     Pass("Cull Off ZTest Always", "color = vec4(0.0, 1.0, 0.0, 1.0);") + "}\n}\n");
    AddNode({opaque}, 5.0f, -1.5f, 0.0f, 1.0f);
    AddNode({transparent}, 5.0f, 1.5f, 0.0f, 1.0f);

    RenderTexture::SetActive(nullptr, 0, -1, 0);
    ShaderPassContext& context = GetDefaultPassContext();
    // RenderSceneShaderReplacement is given nodes, a shader, a tag name and a context but no
    // camera, so the view has to be set up before it. The clear comes after the setup and before
    // the draw, and its blue is what the right half must still show.
    camera->SetupRender(context, kRenderFlagSetRenderTarget);
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    RenderSceneShaderReplacement(nodes, &replacement, "RenderType", context);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    const Pixel left = At(pixels, 16, 32);
    const Pixel right = At(pixels, 48, 32);
    EXPECT_EQ(left, (Pixel{0, 255, 0, 255})) << Text(left);
    EXPECT_EQ(right, (Pixel{0, 0, 255, 255})) << Text(right);
    // The draw counts tell an object that was left out from one that was submitted but did not
    // show. The unmatched object must not be submitted at all.
    EXPECT_EQ(renderers[0]->draws, 1);
    EXPECT_EQ(renderers[1]->draws, 0);
}

TEST_F(DepthTexturePixelTest, DepthModeTwoDrawsTheDepthNormalsOverTheirClearColour)
{
    Shader& shader = MakeShader(ShaderTesting::ReadBuiltinShaderSource("Camera-DepthNormalTexture.shader"));
    Register(shader, "Hidden/Camera-DepthNormalTexture");
    // The getter has to return the shader registered just above. The test stops here otherwise,
    // since the pixels below would come from something else.
    ASSERT_EQ(GetCameraDepthNormalsTextureShader(), &shader);
    Material* opaque = MakeMaterial(CasterShader());
    AddNode({opaque}, 5.0f, -1.5f, 0.0f, 1.0f);

    camera->SetDepthTextureMode(2);
    CullResults results;
    Fill(results);
    camera->UpdateDepthTextures(results);
    // Mode 2 alone gives a depth-normals texture and no separate depth texture.
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    RenderTexture* normals = camera->GetDepthNormalsTexture();
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(normals->GetName(), "Camera DepthNormalsTexture");

    const std::vector<Pixel> pixels = ShowOnScreen(TextureCopyShader("_CameraDepthNormalsTexture"));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    const Pixel empty = At(pixels, 48, 32);
    const Pixel drawn = At(pixels, 16, 32);
    // The right half holds only the clear, so it is compared exactly. Blue at 255 there is the far
    // end of the depth, against about 64 for the quad.
    EXPECT_EQ(empty, (Pixel{128, 128, 255, 255})) << Text(empty);
    // Depth 5 over the far plane of 20 packs to 0.25: blue 64 (and alpha 0).
    EXPECT_NEAR(drawn[2], 64, 1) << Text(drawn);
    EXPECT_NE(drawn, empty);
}

TEST_F(DepthTexturePixelTest, WhatTheModeAndSettingsAskForAndTheSoftParticlesKeyword)
{
    Material* caster = MakeMaterial(CasterShader());
    AddNode({caster}, 5.0f);
    const int softParticles = keywords::Create("SOFTPARTICLES_ON");
    struct Case
    {
        // The name labels a failure. The next five fields are the input of a row; depthTexture and
        // keyword are what is expected from it.
        const char* name;
        int mode;
        bool orthographic;
        bool softParticlesQuality;
        bool screenSpaceShadows;
        bool shadowedMainLight;
        bool depthTexture;
        bool keyword;
    };
    // The rows show which conditions have to meet. Soft particles in the quality settings ask for
    // no depth texture by themselves, and their keyword needs the depth texture and a perspective
    // camera too. Screen-space shadows bring a depth texture even in mode 0, but only together
    // with a shadowed main light.
    const Case cases[] = {
        {"mode 0", 0, false, true, false, false, false, false},
        {"mode 1", 1, false, false, false, false, true, false},
        {"mode 1 with soft particles", 1, false, true, false, false, true, true},
        {"orthographic with soft particles", 1, true, true, false, false, true, false},
        {"screen-space shadows of a shadowed main light", 0, false, false, true, true, true, false},
        {"screen-space shadows without a shadowed main light", 0, false, false, true, false, false, false},
        {"a shadowed main light without screen-space shadows", 0, false, false, false, true, false, false},
    };
    // The shadow quality is the same for every row, so the rows differ only by their own flags.
    Level().shadows = 2;
    Level().shadowDistance = 50.0f;
    // What an earlier camera left behind stays unless a depth texture replaces it.
    auto* earlier =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Prismel::FastPropertyName depthName("_CameraDepthTexture");
    // Gives the texture now published as the camera depth texture, or a default TextureID when the
    // sheet has none of that name.
    auto publishedID = [&]
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int offset = sheet.FindPropertyOffset(depthName, ShaderPropertySheet::kTexture);
        return offset < 0 ? TextureID() : sheet.GetTextureProperty(offset).texEnv.m_TextureID;
    };
    for (const Case& c : cases)
    {
        ShaderPassContext& context = GetDefaultPassContext();
        // Each row starts with a foreign texture published and the keyword on. A row that expects
        // the keyword off therefore shows that the update turned it off, and a row without a depth
        // texture shows that the update left the published one alone.
        context.properties.SetTexture(depthName, earlier);
        context.keywords.Enable(softParticles);
        Level().softParticles = c.softParticlesQuality;
        SetUseScreenSpaceShadows(c.screenSpaceShadows);
        camera->SetOrthographic(c.orthographic);
        camera->SetDepthTextureMode(c.mode);
        CullResults results;
        Fill(results);
        results.activeLights.hasMainLight = c.shadowedMainLight;
        results.activeLights.anyDirectionalCastsShadows = c.shadowedMainLight;
        // Counted before the update, so the difference is what the camera took from the pool. A
        // row with a depth texture goes from taken to taken + 1 and back to taken after the
        // cleanup.
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        camera->UpdateDepthTextures(results);
        EXPECT_EQ(camera->GetDepthTexture() != nullptr, c.depthTexture) << c.name;
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken + (c.depthTexture ? 1u : 0u)) << c.name;
        EXPECT_EQ(context.keywords.IsEnabled(softParticles), c.keyword) << c.name;
        EXPECT_EQ(publishedID() == earlier->GetTextureID(), !c.depthTexture) << c.name;
        camera->CleanupDepthTextures();
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken) << c.name;
    }
    DestroySingleObject(earlier);
}

TEST_F(DepthTexturePixelTest, EqualDepthStatesShareOnePassApplicationAndEveryObjectIsDrawn)
{
    Material* a = MakeMaterial(CasterShader());
    Material* b = MakeMaterial(CasterShader());
    struct Case
    {
        const char* name;
        std::vector<Material*> materials;
        std::vector<float> fades;
        int applications;
    };
    // The fade counts in steps of a sixteenth: 0.50 * 16 is 8 and 0.53 * 16 is 8.48, which share
    // step 8, while 0.5625 * 16 is 9 and needs its own pass application. In the row a, b, a the
    // two objects of one material share an application although the other lies between them in
    // depth.
    const Case cases[] = {
        {"one material", {a, a, a}, {0.0f, 0.0f, 0.0f}, 1},
        {"two materials", {a, b, a}, {0.0f, 0.0f, 0.0f}, 2},
        {"fades in one sixteenth", {a, a}, {0.50f, 0.53f}, 1},
        {"fades in two sixteenths", {a, a}, {0.50f, 0.5625f}, 2},
    };
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        for (size_t i = 0; i < c.materials.size(); ++i)
            AddNode({c.materials[i]}, 4.0f + static_cast<float>(i), 0.0f, 0.0f, 1.0f).lodFade = c.fades[i];
        // RenderSceneDepthPass takes no target and draws into the active one, so a depth buffer is
        // made active first. No camera is set up, because this test counts passes and draws and
        // reads no pixels.
        RenderTexture* target = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatDepth, 0,
                                                                       kRTReadWriteLinear, 1);
        ASSERT_NE(target, nullptr);
        RenderTexture::SetActive(target, 0, -1, 0);
        // The device's counter keeps running, so only the difference across the pass belongs to
        // this row.
        const int before = gpu.device->GetStats().setPassCalls;
        RenderSceneDepthPass(nodes, ShaderReplaceData(), false, GetDefaultPassContext());
        EXPECT_EQ(gpu.device->GetStats().setPassCalls - before, c.applications) << c.name;
        for (const auto& renderer : renderers)
            EXPECT_EQ(renderer->draws, 1) << c.name;
        // The buffer is unbound before it goes back to the pool, so the active target is never a
        // buffer that another taker may get.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        GetRenderBufferManager().ReleaseTempBuffer(target);
    }
}

// A quad that joins batches: a multiple draw is journalled, then each instance drawn.
class BatchingQuad : public QuadRenderer
{
public:
    using QuadRenderer::QuadRenderer;
    bool AllowsBatching() const override { return true; }
    // One call stands for a whole batch, so the world matrix of each instance has to be set here
    // before that instance is drawn. The cast holds only while each renderer in the batch is a
    // BatchingQuad, so a test must not mix in other quads with the same state.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override
    {
        submissions.push_back(static_cast<int>(data.instanceCount));
        for (uint32_t i = 0; i < data.instanceCount; ++i)
        {
            GetGfxDevice().SetWorldMatrixAndType(data.instances[i].matrix, data.instances[i].transformType);
            static_cast<BatchingQuad*>(data.instances[i].renderer)->Render(0, channels);
        }
    }
    // Shared by all quads, because a batch arrives at one renderer and the test wants the calls of
    // the whole pass. Each entry is the instance count of one call: three quads in one batch give
    // {3}, three batches of one would give {1, 1, 1}. It has to be emptied before each case.
    static std::vector<int> submissions;
};
std::vector<int> BatchingQuad::submissions;

TEST_F(DepthTexturePixelTest, EqualDepthStatesGoOutAsOneBatchUnlessBatchingIsLimited)
{
    Material* caster = MakeMaterial(CasterShader());
    struct Case
    {
        const char* name;
        bool limitBatching;
        std::vector<int> submissions;
    };
    // The nodes' second renderer value is 0: a limited pass draws each alone.
    const Case cases[] = {{"free", false, {3}}, {"limited", true, {}}};
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        BatchingQuad::submissions.clear();
        // Side by side at one depth, so each shows where it was drawn.
        for (int i = 0; i < 3; ++i)
            AddNode<BatchingQuad>({caster}, 5.0f, -2.0f + 2.0f * static_cast<float>(i), 0.0f, 0.9f);
        RenderTexture* target = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatDepth, 0,
                                                                       kRTReadWriteLinear, 1);
        ASSERT_NE(target, nullptr);
        RenderTexture::SetActive(target, 0, -1, 0);
        RenderSceneDepthPass(nodes, ShaderReplaceData(), c.limitBatching, GetDefaultPassContext());
        // An empty list means that RenderMultiple was not called. The draw counts below then show
        // that the limited pass still drew each quad once.
        EXPECT_EQ(BatchingQuad::submissions, c.submissions) << c.name;
        for (const auto& renderer : renderers)
            EXPECT_EQ(renderer->draws, 1) << c.name;
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        GetRenderBufferManager().ReleaseTempBuffer(target);
    }
}

TEST_F(DepthTexturePixelTest, ObjectsADeferredLoopHandsBackAreAddedToItsDepthTexture)
{
    // The test both renders into a depth buffer and samples it as a texture.
    if (!GetGraphicsCaps().hasNativeDepthTexture)
        GTEST_SKIP() << "no native depth textures";
    Material* caster = MakeMaterial(CasterShader());
    struct Case
    {
        const char* name;
        int mode;
        bool skipDepth;
        bool drawn;
    };
    // The object is added only when the mode asks for depth and the depth is not skipped; either
    // condition alone leaves the texture as it was.
    const Case cases[] = {
        {"depth asked for", 1, false, true},
        {"depth skipped", 1, true, false},
        {"the camera asks for no depth", 0, false, false},
    };
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        // Over the left half of the view, in front of a far plane the texture is cleared to.
        AddNode({caster}, 3.0f, -1.0f, 0.0f, 1.0f);
        camera->SetDepthTextureMode(c.mode);
        CullResults results;
        Fill(results);
        RenderLoop* loop = CreateRenderLoop(*camera);
        // The loop keeps a pointer to the local results, so these must outlive its use. The
        // pointer is cleared again before the loop is deleted.
        loop->cullResults = &results;
        loop->PrepareFrame(false, false);
        BuildRenderObjectLists(*loop, results);
        // The list built here plays the part of the objects a deferred loop hands back. It must
        // hold the one quad, or the rows that expect no draw would pass for the wrong reason.
        ASSERT_EQ(loop->opaqueObjects.size(), 1u) << c.name;

        RenderTexture* depth = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatDepth, 0,
                                                                      kRTReadWriteLinear, 1);
        ASSERT_NE(depth, nullptr);
        // As after the deferred loop: the camera set up, its depth copied into the texture.
        camera->SetupRender(GetDefaultPassContext(), 0);
        RenderTexture::SetActive(depth, 0, -1, 0);
        // Depth 1.0 is the far plane and reads back as 255, so an object that was not added cannot
        // be told from the cleared half.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        UpdateCameraDepthTextures(*camera, depth, nullptr, loop->opaqueObjects, ShaderReplaceData(), true, c.skipDepth,
                                  true, GetDefaultPassContext());
        EXPECT_EQ(renderers.back()->draws, c.drawn ? 1 : 0) << c.name;

        // Bound under a name of its own, so that the pixels come from this buffer and not from a
        // texture the camera published.
        GetDefaultPassContext().properties.SetTexture(Prismel::FastPropertyName("_HandedDepth"), depth);
        const std::vector<Pixel> pixels = ShowOnScreen(TextureAsColorShader("_HandedDepth"));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        const Pixel object = At(pixels, 16, 32);
        const Pixel cleared = At(pixels, 48, 32);
        EXPECT_EQ(cleared[0], 255) << c.name << " " << Text(cleared);
        // The quad is 3 deep between planes 1 and 20, so it reads 0.702 * 255, about 179, if it
        // was drawn with the camera's projection.
        if (c.drawn)
            EXPECT_NEAR(object[0], 179, 4) << c.name << " " << Text(object);
        else
            EXPECT_EQ(object[0], 255) << c.name << " " << Text(object);
        loop->cullResults = nullptr;
        DeleteRenderLoop(loop);
        GetRenderBufferManager().ReleaseTempBuffer(depth);
    }
}

TEST_F(DepthTexturePixelTest, EveryPassOfTheChosenReplacementSubshaderDrawsTheObjectOnce)
{
    Material* opaque = MakeMaterial(CasterShader());
    Shader& replacement =
        MakeShader("Shader \"Test/TwoPasses\" {\nSubShader { Tags { \"RenderType\" = \"Opaque\" }\n" +
                   Pass("Cull Off ZTest Always", "color = vec4(0.0, 1.0, 0.0, 1.0);") +
                   Pass("Cull Off ZTest Always Blend One One", "color = vec4(1.0, 0.0, 0.0, 1.0);") + "}\n}\n");
    AddNode({opaque, opaque}, 5.0f, -1.5f, 0.0f, 1.0f);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    ShaderPassContext& context = GetDefaultPassContext();
    camera->SetupRender(context, kRenderFlagSetRenderTarget);
    // Over black a missing green pass would leave plain red and a missing additive pass plain
    // green. Both together give yellow, and since the colour stops at 255, repeating the pair for
    // the second slot does not change it.
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    RenderSceneShaderReplacement(nodes, &replacement, "RenderType", context);
    // Two slots, two passes each; the second pass adds red over the first's green.
    EXPECT_EQ(renderers[0]->draws, 4);
    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    EXPECT_EQ(At(pixels, 16, 32), (Pixel{255, 255, 0, 255})) << Text(At(pixels, 16, 32));
    EXPECT_EQ(At(pixels, 48, 32), (Pixel{0, 0, 0, 255})) << Text(At(pixels, 48, 32));
}

TEST_F(DepthTexturePixelTest, ADeferredCameraNeverGetsADepthNormalsTextureAndNeedsDepthOnlyWithoutStencilTargets)
{
    Shader& shader = MakeShader(ShaderTesting::ReadBuiltinShaderSource("Camera-DepthNormalTexture.shader"));
    Register(shader, "Hidden/Camera-DepthNormalTexture");
    AddNode({MakeMaterial(CasterShader())}, 5.0f);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capability is set by hand so that the camera can settle on the deferred path. The
    // assertion below makes sure it did, because the table holds for that path only.
    caps.renderingPath3Available = true;
    camera->SetRenderingPath(kRenderPathDeferred);
    ASSERT_EQ(camera->CalculateRenderingPath(), kRenderPathDeferred);
    const int softParticles = keywords::Create("SOFTPARTICLES_ON");
    Level().softParticles = true;
    struct Case
    {
        int mode;
        bool stencilTargets;
        bool depthTexture;
    };
    // The mode does not decide here. Without stencil targets there is a depth texture even in mode
    // 0, and with them there is none even in mode 1, where the camera asks for it.
    const Case cases[] = {{2, false, true}, {2, true, false}, {1, true, false}, {0, false, true}};
    for (const Case& c : cases)
    {
        caps.hasRenderTargetStencil = c.stencilTargets;
        camera->SetDepthTextureMode(c.mode);
        CullResults results;
        Fill(results);
        camera->UpdateDepthTextures(results);
        EXPECT_EQ(camera->GetDepthTexture() != nullptr, c.depthTexture) << c.mode << " " << c.stencilTargets;
        EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr) << c.mode << " " << c.stencilTargets;
        // Deferred paths always have a depth to soften particles against.
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(softParticles));
        camera->CleanupDepthTextures();
    }
}

TEST_F(DepthTexturePixelTest, ARenderMakesTheDepthTextureBeforeItsLoopAndGivesItBackAfterwards)
{
    AddNode({MakeMaterial(CasterShader())}, 5.0f);
    // The mode doubles as the expected number of new buffers: none for 0, one for 1.
    for (const int mode : {0, 1})
    {
        camera->SetDepthTextureMode(mode);
        CullResults results;
        Fill(results);
        // No cull ran, so the hand-filled results are marked valid by the test itself.
        results.isValid = true;
        RenderBufferManager& pool = GetRenderBufferManager();
        const int created = pool.GetCreatedCount();
        const size_t taken = pool.GetTakenCount();
        camera->Render(results, GetDefaultPassContext(), 0);
        // Afterwards the camera holds no texture and the pool's taken count is back where it was.
        // That alone would also be true if nothing had been made, so the created count shows that
        // mode 1 really made a buffer during the render.
        EXPECT_EQ(camera->GetDepthTexture(), nullptr) << mode;
        EXPECT_EQ(pool.GetTakenCount(), taken) << mode;
        EXPECT_EQ(pool.GetCreatedCount(), created + mode) << mode;
    }
}
} // namespace
} // namespace scenepasstests
