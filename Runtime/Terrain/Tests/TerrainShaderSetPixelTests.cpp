// The terrain's specular and standard shader sets drawn for real on Mesa beside the diffuse set:
// one face of a cube turned to a perspective camera, lit by a directional light along the view,
// so the highlight sits at the face's centre. A set that drew like the diffuse one (or fell back
// to "Diffuse") shows no highlight; one whose gloss, metallic or smoothness were ignored shows it
// where the values say there is none.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/UnitCubeMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TerrainShaderSetPixelTests
{
namespace
{
struct Look
{
    RealGfxDeviceGLES::Pixel centre;
    RealGfxDeviceGLES::Pixel corner;
};

class TerrainShaderSetPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        if (!m_Started)
            return;
        Camera& camera = MakeCamera();
        camera.SetOrthographic(false);
        camera.SetFov(60.0f);
        // A dim flat ambient and a half-strength light along the view: the face turned to the
        // camera gets n.l = 1 everywhere, and the half vector meets its normal at the centre.
        auto* settings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        settings->SetAmbientMode(RenderSettings::kAmbientFlat);
        for (auto set : {&RenderSettings::SetAmbientSkyColor, &RenderSettings::SetAmbientEquatorColor,
                         &RenderSettings::SetAmbientGroundColor})
            (settings->*set)(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        Light& light = *CreateGameObject("sun", "Transform", "Light", nullptr).QueryComponent<Light>();
        light.SetType(kLightDirectional);
        light.SetIntensity(0.5f);

        // The face nearest the camera is at z = 1.5, about 37 pixels wide.
        Orvane::GameObject& cube = CreateGameObject("cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        cube.GetComponentTransform().SetPosition(Vector3f(0, 0, 2));
        static_cast<MeshFilter*>(cube.QueryComponentExactTypeImplementation(MeshFilter::kClassID))
            ->SetSharedMesh(&UnitCubeTesting::MakeUnitCube());
        m_Renderer = static_cast<MeshRenderer*>(cube.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    }

    Orvane::Material& Load(const char* file)
    {
        std::string error;
        Shader* shader = ContentShadersForTests::LoadContentShader(file, &error);
        EXPECT_NE(shader, nullptr) << file << ": " << error;
        return *Orvane::Material::CreateMaterial(*shader, 0);
    }
    // A splat pass with its first layer only, of the given colour and alpha.
    Orvane::Material& Splat(const char* file, ColorRGBA32 layer)
    {
        Orvane::Material& material = Load(file);
        material.SetTexture(Prismel::FastPropertyName("_Control"), &MakeTexture(1, 1, {ColorRGBA32(255, 0, 0, 0)}));
        material.SetTexture(Prismel::FastPropertyName("_Splat0"), &MakeTexture(1, 1, {layer}));
        return material;
    }
    // A base-map pass over a base map of the colour.
    Orvane::Material& Base(const char* file, ColorRGBA32 baseMap)
    {
        Orvane::Material& material = Load(file);
        material.SetTexture(Prismel::FastPropertyName("_MainTex"), &MakeTexture(1, 1, {baseMap}));
        return material;
    }
    Look Draw(Orvane::Material& material, const char* name)
    {
        m_Renderer->SetMaterial(&material, 0);
        Renderer::UpdateAllRenderersInternal(true);
        const std::vector<Pixel> pixels = RenderAndRead();
        EXPECT_EQ(pixels.size(), size_t(kSize) * kSize);
        KeepPNG(pixels, (std::string("terrain-set-") + name + ".png").c_str());
        // The centre, and a point well inside the face's corner, 0.43 units off both axes.
        return {At(pixels, kSize / 2, kSize / 2), At(pixels, kSize / 2 + 16, kSize / 2 + 16)};
    }
    static void Set(Orvane::Material& material, const char* name, float value)
    {
        material.SetFloat(Prismel::FastPropertyName(name), value);
    }

    MeshRenderer* m_Renderer = nullptr;
};

const ColorRGBA32 kGlossyGrey(128, 128, 128, 255);
const ColorRGBA32 kMatteGrey(128, 128, 128, 0);

TEST_F(TerrainShaderSetPixels, TheSpecularSetAddsAHighlightWhereTheLayersAreGlossyAndTheDiffuseSetNone)
{
    const Look diffuse = Draw(Splat("Nature-Terrain-Diffuse", kGlossyGrey), "diffuse");
    const Look diffuseAdd = Draw(Splat("Nature-Terrain-Diffuse-AddPass", kGlossyGrey), "diffuse-add");
    const Look diffuseBase = Draw(Base("Diffuse", kGlossyGrey), "diffuse-base");
    // Lit flat: 0.5 * (0.5 + 0.1) of the layer everywhere on the face.
    for (const Look* look : {&diffuse, &diffuseAdd, &diffuseBase})
    {
        EXPECT_TRUE(Near(look->centre, Pixel{77, 77, 77, 255}, 3)) << Text(look->centre);
        EXPECT_TRUE(Near(look->corner, look->centre, 2)) << Text(look->corner);
    }

    struct Case
    {
        const char* file;
        bool base;
    };
    for (const Case& c : {Case{"Nature-Terrain-Specular", false}, Case{"Nature-Terrain-Specular-AddPass", false},
                          Case{"Nature-Terrain-Specular-Base", true}})
    {
        SCOPED_TRACE(c.file);
        auto make = [&](ColorRGBA32 colour) -> Orvane::Material&
        {
            Orvane::Material& m = c.base ? Base(c.file, colour) : Splat(c.file, colour);
            m.SetColor(Prismel::FastPropertyName("_SpecColor"), ColorRGBAf(1, 1, 1, 1));
            Set(m, "_Shininess", 0.5f);
            return m;
        };
        const Look glossy = Draw(make(kGlossyGrey), "specular");
        const Look matte = Draw(make(kMatteGrey), "specular-matte");
        // The highlight of a white specular colour at full gloss adds the light's 0.5 at the centre
        // and falls off (n.h to the 64th) towards the corner.
        EXPECT_GE(int(glossy.centre[0]), int(diffuse.centre[0]) + 100) << Text(glossy.centre);
        EXPECT_LT(int(glossy.corner[0]), int(glossy.centre[0]) - 40) << Text(glossy.corner);
        EXPECT_GT(int(glossy.corner[0]), int(diffuse.corner[0]) + 5) << Text(glossy.corner);
        // Without gloss the pass is the diffuse one.
        EXPECT_TRUE(Near(matte.centre, diffuse.centre, 2)) << Text(matte.centre);
        EXPECT_TRUE(Near(matte.corner, diffuse.corner, 2)) << Text(matte.corner);
    }
}

TEST_F(TerrainShaderSetPixels, TheStandardSetReflectsInTheAlbedoWhenMetallicAndSpreadsWhenRough)
{
    const ColorRGBA32 red(255, 0, 0, 255);
    const Look diffuse = Draw(Splat("Nature-Terrain-Diffuse", red), "standard-diffuse");
    EXPECT_TRUE(Near(diffuse.centre, Pixel{153, 0, 0, 255}, 3)) << Text(diffuse.centre);

    for (const char* file : {"Nature-Terrain-Standard", "Nature-Terrain-Standard-AddPass"})
    {
        SCOPED_TRACE(file);
        auto make = [&](float metallic, float smoothness) -> Orvane::Material&
        {
            Orvane::Material& m = Splat(file, red);
            Set(m, "_Metallic0", metallic);
            Set(m, "_Smoothness0", smoothness);
            return m;
        };
        // A smooth metal: no diffuse light, a red highlight at the centre, dark at the corner.
        const Look metal = Draw(make(1.0f, 0.7f), "standard-metal");
        EXPECT_GE(int(metal.centre[0]), 250) << Text(metal.centre);
        EXPECT_LE(int(metal.centre[1]), 2) << Text(metal.centre);
        EXPECT_LT(int(metal.corner[0]), int(diffuse.corner[0]) / 2) << Text(metal.corner);
        // A rough dielectric: the diffuse colour with a faint, wide, white sheen.
        const Look rough = Draw(make(0.0f, 0.0f), "standard-rough");
        EXPECT_TRUE(Near(rough.centre, diffuse.centre, 4)) << Text(rough.centre);
        EXPECT_GT(int(rough.centre[1]), 0) << Text(rough.centre);
        // The other layers' values do not leak into the first layer's texels.
        Orvane::Material& other = make(0.0f, 0.0f);
        Set(other, "_Metallic1", 1.0f);
        Set(other, "_Smoothness1", 1.0f);
        const Look isolated = Draw(other, "standard-other-layers");
        EXPECT_TRUE(Near(isolated.centre, rough.centre, 1)) << Text(isolated.centre);
    }
}
} // namespace
} // namespace TerrainShaderSetPixelTests
