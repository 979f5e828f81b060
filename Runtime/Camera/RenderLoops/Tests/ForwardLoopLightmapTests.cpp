// Lightmaps in the forward loop on Mesa: an object's baked and realtime lightmap indices pick
// the lightmap keywords and textures its base pass samples, the settings' decode values reach
// the pass, and one object's lightmap never leaks into the next object's draw.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;

// Builds one vertex sub-program entry for the given keyword set; an empty keywords string gives
// the variant used when no lightmap keyword set matches.
std::string Variant(const std::string& keywords, const std::string& declarations, const std::string& body)
{
    return LoopTesting::WorldPositionSubProgram(keywords, declarations, body);
}

// Blue without a lightmap; the baked lightmap times its decode range; the directional texture
// with combined directional lightmaps; the realtime lightmap times its gamma term.
std::string LightmappedShader()
{
    const std::string baked = R"(Keywords { "LIGHTMAP_ON" })";
    const std::string combined = R"(Keywords { "LIGHTMAP_ON" "DIRLIGHTMAP_COMBINED" })";
    const std::string realtime = R"(Keywords { "DYNAMICLIGHTMAP_ON" })";
    // The fragment program lists the same four keyword sets as the vertex program, in the same
    // order. Its entries hold no more than a version line, because the sampling code is in the
    // text that Variant returns.
    const std::string fp = R"( SubProgram "gles3 " { "#version 300 es" } SubProgram "gles3 " { )" + baked +
                           R"( "#version 300 es" } SubProgram "gles3 " { )" + combined +
                           R"( "#version 300 es" } SubProgram "gles3 " { )" + realtime + R"( "#version 300 es" } )";
    // Each variant computes its colour from a different source, so a pixel tells both which
    // keywords were on and which texture and decode value reached the pass. There is no
    // DIRLIGHTMAP_SEPARATE variant, so that mode has to fall back to the plain baked one.
    return R"(Shader "Test/Lightmapped" { SubShader {
Pass { Tags { "LightMode" = "ForwardBase" } ZTest LEqual ZWrite On Cull Off
    Program "vp" { )" +
           Variant("", "", "color = vec4(0.0, 0.0, 1.0, 1.0);") +
           Variant(baked, "uniform lowp sampler2D orvane_Lightmap;\nuniform highp vec4 orvane_Lightmap_HDR;\n",
                   "color = vec4(texture(orvane_Lightmap, vec2(0.5)).rgb * orvane_Lightmap_HDR.x, 1.0);") +
           Variant(combined, "uniform lowp sampler2D orvane_LightmapInd;\n",
                   "color = vec4(texture(orvane_LightmapInd, vec2(0.5)).rgb, 1.0);") +
           Variant(realtime,
                   "uniform lowp sampler2D orvane_DynamicLightmap;\nuniform highp vec4 orvane_DynamicLightmap_HDR;\n",
                   "color = vec4(texture(orvane_DynamicLightmap, vec2(0.5)).rgb * orvane_DynamicLightmap_HDR.y, "
                   "1.0);") +
           " }\n    Program \"fp\" {" + fp + "} }\n} }\n";
}

// The tests change settings, which the loop reaches through the manager context, and give
// renderers their lightmap indices; Draw then turns both into pixels.
class ForwardLoopLightmapTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        ScenePassTest::SetUp();
        if (!started)
            return;
        StartQualitySettings();
        loop.reset(CreateRenderLoop(*camera));
        settings = ObjectTransferTesting::Produce<LightmapSettings>();
        // Registering the object makes it the current lightmap settings, so a change made through
        // the settings pointer is what the next draw sees.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    }
    void TearDown() override
    {
        if (started)
        {
            // The context lets go of the settings before they are destroyed, so it does not keep a
            // pointer to a dead object.
            SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
            DestroySingleObject(settings);
            loop.reset();
        }
        ScenePassTest::TearDown();
    }

    // One texel with nearest filtering gives the exact colour wherever it is sampled. The usage
    // mode decides the decode values: 1 is used for the encoded lightmaps, 0 for plain colours.
    Texture2D* MakeTexture(uint8_t r, uint8_t g, uint8_t b, int usageMode = 0)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(1, 1, kTexFormatRGBA32);
        const uint8_t pixel[4] = {r, g, b, 255};
        EXPECT_TRUE(texture->SetPixelData(pixel, sizeof(pixel)));
        texture->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        // The usage mode is set before the image data is uploaded on the next line.
        texture->SetUsageMode(usageMode);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    // Draws the nodes' objects as the driver's opaque stage into a black screen.
    std::vector<Pixel> Draw()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        camera->SetupRender(GetDefaultPassContext(), 0);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // The results are new for each draw, so nodes from an earlier case cannot be drawn again.
        CullResults results;
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        DrawOpaqueForward(*loop, *camera, results, nullptr);
        return gpu.Read();
    }
    // The pixels are stored row by row, kSize to a row.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)];
    }

    // Loops from CreateRenderLoop are released with DeleteRenderLoop.
    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    LightmapSettings* settings = nullptr;
};

TEST_F(ForwardLoopLightmapTest, AnObjectsLightmapIndicesPickItsKeywordsAndTextures)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    // Lightmap 0: RGBM-encoded 100 red, so the decode range 2 of the first lightmap doubles it;
    // lightmap 1: plain green with a yellow directional texture.
    Texture2D* red = MakeTexture(100, 0, 0, 1);
    Texture2D* green = MakeTexture(0, 255, 0, 1);
    Texture2D* yellow = MakeTexture(255, 255, 0);
    dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
    // The position in this list is the baked index a renderer refers to: red is 0, green is 1.
    // Both carry the yellow texture, so yellow on screen can come just from the second sampler.
    lightmaps.push_back(LightmapData{PPtr<Texture2D>(red), PPtr<Texture2D>(yellow)});
    lightmaps.push_back(LightmapData{PPtr<Texture2D>(green), PPtr<Texture2D>(yellow)});
    settings->SetLightmaps(lightmaps);
    // The realtime atlas is plain white, which makes the pixel equal to the decode factor. Its
    // other two textures stay empty, since the shader does not sample them.
    const RealtimeLightmapIDData atlas = {MakeTexture(255, 255, 255)->GetTextureID(), TextureID(), TextureID()};
    settings->SetDynamicGILightmapTextures(&atlas, 1);

    struct Case
    {
        const char* name;
        int mode;
        int baked, realtime;
        Pixel expected;
    };
    // Traced examples: baked index 0 samples 100 and doubles it to 200; the realtime map samples
    // 255 and multiplies by 1/2.2, giving 115.9, which is stored as 116. An index of 0xFFFF means
    // no lightmap of that kind.
    const Case cases[] = {
        {"first baked lightmap, decoded", kNonDirectionalLightmapsMode, 0, 0xFFFF, {200, 0, 0, 255}},
        {"second baked lightmap", kNonDirectionalLightmapsMode, 1, 0xFFFF, {0, 255, 0, 255}},
        {"combined directional: its second texture", kCombinedDirectionalLightmapsMode, 1, 0xFFFF, {255, 255, 0, 255}},
        {"separate directional has no variant here: plain baked",
         kSeparateDirectionalLightmapsMode,
         1,
         0xFFFF,
         {0, 255, 0, 255}},
        // Gamma space: the realtime decode's second term is 1/2.2.
        {"realtime lightmap, decoded", kNonDirectionalLightmapsMode, 0xFFFF, 0, {116, 116, 116, 255}},
        {"no lightmap", kCombinedDirectionalLightmapsMode, 0xFFFF, 0xFFFF, {0, 0, 255, 255}},
        {"the second marker is no lightmap either", kNonDirectionalLightmapsMode, 0xFFFE, 0xFFFF, {0, 0, 255, 255}},
    };
    Orvane::Material* material = MakeMaterial(LightmappedShader());
    // The counter gives each case's kept picture its own file name.
    int caseIndex = 0;
    for (const Case& c : cases)
    {
        nodes.clear();
        renderers.clear();
        settings->SetLightmapsMode(c.mode);
        // The lightmapped object on the left; an unlightmapped one drawn after it on the right
        // (same state but for the lightmap, so the lightmap must not stay set for it).
        AddNode({material}, 5.0f, -1.0f, 0.0f, 1.0f);
        // renderers.back() is the left object at this point, so both indices must be set before
        // the second AddNode makes the right object the last one.
        renderers.back()->SetLightmapIndexIntNoDirty(c.baked, kStaticLightmap);
        renderers.back()->SetLightmapIndexIntNoDirty(c.realtime, kDynamicLightmap);
        // This renderer gets no indices and must come out blue. If the loop kept the keywords or
        // textures of the object before it, it would show the left object's colour instead.
        AddNode({material}, 5.0f, 1.0f, 0.0f, 1.0f);
        const std::vector<Pixel> pixels = Draw();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        KeepPNG(pixels, ("forward-lightmap-" + std::to_string(caseIndex++) + ".png").c_str());
        // The samples lie four pixels to either side of the centre, one on each quad.
        const Pixel left = At(pixels, kSize / 2 - 4, kSize / 2);
        const Pixel right = At(pixels, kSize / 2 + 4, kSize / 2);
        // One step of tolerance covers rounding of the decoded values; the right pixel is compared
        // exactly, because pure blue involves no multiplication.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(left[k], c.expected[k], 1) << c.name << " channel " << k;
        EXPECT_EQ(right, (Pixel{0, 0, 255, 255})) << c.name << ": the next object has no lightmap";
    }
}

// Calls SetupObjectLightmaps directly, without drawing. No lightmaps are put into the settings, so
// an index such as 3 is past the list, yet the keywords must still follow from the index and the
// mode.
TEST_F(ForwardLoopLightmapTest, LightmapKeywordsAreOneOfEachGroupAndFollowTheMode)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    struct Case
    {
        int mode;
        int baked, realtime;
        // One expected keyword from each of the three groups: baked, directional, realtime.
        const char* on[3];
    };
    // The directional keyword follows the mode when either kind of lightmap is present: mode 2
    // with realtime index 2 alone gives DIRLIGHTMAP_SEPARATE. In the fourth row both indices are
    // 0xFFFE, and the directional keyword is off although the realtime one is on, so that group
    // does not count this marker as a lightmap.
    const Case cases[] = {
        {0, 3, 0xFFFF, {"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"}},
        {1, 3, 0xFFFF, {"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF"}},
        {2, 0xFFFF, 2, {"LIGHTMAP_OFF", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON"}},
        // 0xFFFE is a realtime lightmap index here: only 0xFFFF turns the realtime map off.
        {1, 0xFFFE, 0xFFFE, {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON"}},
        {2, 0xFFFF, 0xFFFF, {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"}},
    };
    const char* const all[] = {"LIGHTMAP_OFF",         "LIGHTMAP_ON",          "DIRLIGHTMAP_OFF",
                               "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF",
                               "DYNAMICLIGHTMAP_ON"};
    ShaderPassContext& context = GetDefaultPassContext();
    // Starting with all seven enabled shows that the call also turns off the keywords that do not
    // apply. Later cases start from what the case before left, so they test switching on as well:
    // the second needs DIRLIGHTMAP_COMBINED, which the first turned off.
    for (const char* name : all)
        context.keywords.Enable(keywords::Create(name));
    for (const Case& c : cases)
    {
        settings->SetLightmapsMode(c.mode);
        LightmapIndices indices;
        indices.indices[kStaticLightmap] = static_cast<uint16_t>(c.baked);
        indices.indices[kDynamicLightmap] = static_cast<uint16_t>(c.realtime);
        SetupObjectLightmaps(*settings, indices, context);
        for (const char* name : all)
        {
            // Wrapping the name in std::string compares the characters; two const char pointers
            // would be compared by address.
            const bool expected =
                std::string(name) == c.on[0] || std::string(name) == c.on[1] || std::string(name) == c.on[2];
            EXPECT_EQ(context.keywords.IsEnabled(keywords::Create(name)), expected)
                << "mode " << c.mode << " baked " << c.baked << " realtime " << c.realtime << ": " << name;
        }
    }
}

TEST_F(ForwardLoopLightmapTest, TheSettingsCacheTheirTexturesAndDecodeValues)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    // Without lightmaps: the values of usage mode 0; past the list: the empty pair.
    EXPECT_EQ(settings->GetLightmapDecodeValues(), GetTextureDecodeValues(0, 0));
    // The second component is the factor the realtime variant multiplies by, 1/2.2. It is there
    // before a realtime texture has been set.
    EXPECT_EQ(settings->GetRealtimeLightmapDecodeValues(), Vector4f(5.0f, 0.454545468f, 0.0f, 0.0f));
    // Nothing is drawn in this test, so the colour does not matter; the usage mode of 1 does,
    // since it must change the decode values.
    Texture2D* rgbm = MakeTexture(1, 2, 3, 1);
    dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
    // The second texture is gone: it binds black.
    lightmaps.push_back(LightmapData{PPtr<Texture2D>(rgbm), PPtr<Texture2D>()});
    settings->SetLightmaps(lightmaps);
    EXPECT_EQ(settings->GetLightmapDecodeValues(), GetTextureDecodeValues(1, 0)) << "the first lightmap decides";
    EXPECT_EQ(settings->GetLightmapTextures(0).lightmap, rgbm->GetTextureID());
    // An entry that exists but lacks its second texture yields the black texture, whereas index 1,
    // past this list of one, yields empty ids.
    EXPECT_EQ(settings->GetLightmapTextures(0).indirect, builtintex::GetBlackTextureID());
    EXPECT_EQ(settings->GetLightmapTextures(1).lightmap, TextureID());
    // Setting baked lightmaps leaves the realtime list empty, so index 0 is already past its end.
    EXPECT_EQ(settings->GetDynamicGILightmapTextures(0).lightmap, TextureID());
    const RealtimeLightmapIDData atlas = {rgbm->GetTextureID(), TextureID(), TextureID()};
    settings->SetDynamicGILightmapTextures(&atlas, 1);
    EXPECT_EQ(settings->GetDynamicGILightmapTextures(0).lightmap, rgbm->GetTextureID());
    // A null pointer with a count of 0 clears the list, after which index 0 gives the empty id
    // again instead of the old texture.
    settings->SetDynamicGILightmapTextures(nullptr, 0);
    EXPECT_EQ(settings->GetDynamicGILightmapTextures(0).lightmap, TextureID());
}
} // namespace
} // namespace scenepasstests
