/*
 * Checks how SplatMaterials turns a terrain's layer list into materials: how many passes it makes,
 * which shader each one gets and what ends up in the texture and float slots. The fixture builds a
 * flat terrain asset; a test registers shader texts under the names to be looked up, may set
 * layers, and then calls Make, which hands over shaderNames and the asset. Shaders have to be
 * registered before Make. In GetShader, index 0 is the base map shader, 1 the first pass and 2 the
 * add pass.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/LogErrorCount.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SplatMaterialsTests
{
namespace
{
// Handed to the base fixture through extraRegistration, to register the three classes whose
// objects these tests create.
void RegisterTerrainClasses()
{
    RegisterClass_Material();
    RegisterClass_Texture2D();
    RegisterClass_TerrainData();
}

Prismel::FastPropertyName Name(const char* text)
{
    return Prismel::FastPropertyName(text);
}

// A splat shader text with the properties a pass reads; standard adds metallic and smoothness.
std::string SplatShaderText(const std::string& name, const std::string& dependencies, bool standard)
{
    std::string properties = "_MainTex (\"B\", 2D) = \"white\" {}\n_Control (\"C\", 2D) = \"red\" {}\n";
    // Four layers go into one pass, so layer k of a terrain sits in slot k % 4 of pass k / 4:
    // layer 5 is _Splat1 of the second pass.
    for (int j = 0; j < 4; ++j)
    {
        const std::string n = std::to_string(j);
        properties += "_Splat" + n + " (\"L\", 2D) = \"white\" {}\n_Normal" + n + " (\"N\", 2D) = \"bump\" {}\n";
        if (standard)
            properties += "_Metallic" + n + " (\"M\", Float) = 0\n_Smoothness" + n + " (\"S\", Float) = 0\n";
    }
    properties += "_SpecColor (\"SC\", Color) = (0.5, 0.5, 0.5, 1)\n_Shininess (\"Sh\", Float) = 0.1\n";
    const std::string program = LoopTesting::ProgramText(
        "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
        "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
    return "Shader \"" + name + "\" { Properties { " + properties +
           "} SubShader { Tags { \"Queue\"=\"Geometry-100\" } Pass {\n" + program + "} } " + dependencies + " }";
}

class SplatMaterialsTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor because the hook has to be in place before SetUp, which calls the
    // base set-up.
    SplatMaterialsTest() { extraRegistration = &RegisterTerrainClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
    }
    void TearDown() override
    {
        // The materials go while the asset and the shaders still exist. Left to the unique_ptr
        // member, they would be destroyed with the fixture, after the base TearDown.
        materials.reset();
        data->GetSplatDatabase().MainThreadCleanup();
        ShaderTest::TearDown();
    }
    // Dependencies are looked up by registered name, so a shader that another one names should go
    // through here before that other one is made.
    Shader& Named(const std::string& text, const std::string& name)
    {
        Shader& shader = MakeShader(text);
        Register(shader, name);
        return shader;
    }
    // The diffuse set, or the standard one under the names a terrain of that material type looks
    // up: the base map and add pass first, so the first pass's dependencies are registered when it
    // links.
    void InstallDiffuseSet(bool standard = false)
    {
        const char* const* names =
            standard ? SplatMaterials::kStandardShaderNames : SplatMaterials::kDiffuseShaderNames;
        // Make passes this pointer on, so the set chosen here decides which names SplatMaterials
        // looks up.
        shaderNames = names;
        InstallDiffuse();
        // names[1] is the add pass and names[0] the first pass; the base map is "Diffuse" in both
        // sets.
        addPass = &Named(SplatShaderText(names[1], "", standard), names[1]);
        first = &Named(SplatShaderText(names[0],
                                       std::string("Dependency \"AddPassShader\" = \"") + names[1] +
                                           "\" Dependency \"BaseMapShader\" = \"Diffuse\"",
                                       standard),
                       names[0]);
    }
    void InstallDiffuse()
    {
        const std::string program = LoopTesting::ProgramText(
            "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
            "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
        diffuse =
            &Named("Shader \"Diffuse\" { Properties { _MainTex (\"B\", 2D) = \"white\" {} _SpecularTex (\"S\", 2D) = "
                   "\"black\" {} } SubShader { Pass {\n" +
                       program + "} } }",
                   "Diffuse");
    }
    Texture2D* Texture(TextureFormat format)
    {
        auto* t = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        t->InitTexture(4, 4, format, 0, 1);
        return t;
    }
    // Replaces the whole layer list. Every layer gets a texture of its own, so a test can tell by
    // pointer which layer landed in which slot. The 10 x 20 tile and the smoothness of 0.25 are
    // the inputs behind the numbers the tests expect.
    void SetLayers(int count, TextureFormat format = kTexFormatRGB24)
    {
        dynamic_array<SplatPrototype> layers(kMemTempAlloc);
        for (int k = 0; k < count; ++k)
        {
            SplatPrototype p;
            p.texture = Texture(format);
            p.tileSize = Vector2f(10.0f, 20.0f);
            p.smoothness = 0.25f;
            layers.push_back(p);
        }
        data->GetSplatDatabase().SetSplatPrototypes(layers);
    }
    // Copies the pointers out of the temporary array so that a test can keep them beyond this
    // call. Make must have run first, as materials is null until then.
    std::vector<Orvane::Material*> Materials()
    {
        dynamic_array<Orvane::Material*> list(kMemTempAlloc);
        materials->GetMaterials(list);
        return std::vector<Orvane::Material*>(list.begin(), list.end());
    }
    // With a null template the first pass takes its shader from shaderNames; a template brings its
    // own shader for that pass.
    void Make(PPtr<TerrainData> asset, PPtr<Orvane::Material> templ = PPtr<Orvane::Material>())
    {
        materials =
            std::make_unique<SplatMaterials>(asset, templ, shaderNames, ColorRGBA32(127, 127, 127, 255), 0.078125f);
    }

    TerrainData* data = nullptr;
    // Starts on the diffuse names, so a test that registers nothing but "Diffuse" can still call
    // Make and see what happens when the terrain names are not found.
    const char* const* shaderNames = SplatMaterials::kDiffuseShaderNames;
    Shader* first = nullptr;
    Shader* addPass = nullptr;
    Shader* diffuse = nullptr;
    std::unique_ptr<SplatMaterials> materials;
};

TEST_F(SplatMaterialsTest, SixLayersGiveTwoPassesTheSecondAddingOneToTheQueueWithTwoEmptySlots)
{
    InstallDiffuseSet();
    // Layers 0 to 3 fill the first pass. Layers 4 and 5 go to slots 0 and 1 of the second, which
    // leaves its slots 2 and 3 empty.
    SetLayers(6);
    Make(data);
    const std::vector<Orvane::Material*> list = Materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetShader(), first);
    EXPECT_EQ(list[1]->GetShader(), addPass);
    // Geometry is queue 2000, so the tag Geometry-100 gives 1900. The add pass shader carries the
    // same tag, so its 1901 must come from the material; at equal queues nothing here would put
    // the add pass after the first.
    EXPECT_EQ(list[1]->GetActualRenderQueue(), list[0]->GetActualRenderQueue() + 1);
    EXPECT_EQ(list[0]->GetActualRenderQueue(), 1900);
    const SplatDatabase& splat = data->GetSplatDatabase();
    EXPECT_EQ(list[1]->GetTexture(Name("_Control")), splat.GetAlphaTexture(1));
    EXPECT_EQ(list[1]->GetTexture(Name("_Splat0")), static_cast<Texture2D*>(splat.GetSplatPrototypes()[4].texture));
    EXPECT_EQ(list[1]->GetTexture(Name("_Splat1")), static_cast<Texture2D*>(splat.GetSplatPrototypes()[5].texture));
    EXPECT_EQ(list[1]->GetTexture(Name("_Splat2")), nullptr);
    EXPECT_EQ(list[1]->GetTexture(Name("_Splat3")), nullptr);
    // Tiling over the 60 x 60 terrain: 6 and 3 repeats.
    const Vector4f st = list[0]->GetTextureScaleAndOffset(Name("_Splat0"));
    EXPECT_FLOAT_EQ(st.x, 6.0f);
    EXPECT_FLOAT_EQ(st.y, 3.0f);
    ASSERT_NE(materials->GetSplatBaseMaterial(), nullptr);
    EXPECT_EQ(materials->GetSplatBaseMaterial()->GetShader(), diffuse);
    EXPECT_EQ(materials->GetSplatBaseMaterial()->GetTexture(Name("_MainTex")), data->GetSplatDatabase().GetBasemap());
    // The diffuse texts declare no _Metallic or _Smoothness properties, so the database is asked
    // for neither.
    EXPECT_FALSE(splat.GetMaterialRequiresMetallic());
    EXPECT_FALSE(splat.GetMaterialRequiresSmoothness());
}

TEST_F(SplatMaterialsTest, WithoutAnAssetOneMaterialHasItsTexturesCleared)
{
    InstallDiffuseSet();
    // A null asset still gives one pass material but no base material, so GetSplatBaseMaterial can
    // return null.
    Make(PPtr<TerrainData>());
    const std::vector<Orvane::Material*> list = Materials();
    ASSERT_EQ(list.size(), 1u);
    for (const char* name : {"_MainTex", "_Control", "_Splat0", "_Splat3", "_Normal0", "_Normal2"})
        EXPECT_EQ(list[0]->GetTexture(Name(name)), nullptr) << name;
    EXPECT_EQ(materials->GetSplatBaseMaterial(), nullptr);
}

TEST_F(SplatMaterialsTest, ATemplateWithoutAnAddPassUsesTheNamedOne)
{
    InstallDiffuseSet();
    // This shader declares no dependencies, so the add pass comes from the registered name and the
    // base map from "Diffuse". Five layers are the fewest that need an add pass.
    Shader& custom = Named(SplatShaderText("Custom/Terrain", "", false), "Custom/Terrain");
    Orvane::Material* templ = Orvane::Material::CreateMaterial(custom, 0);
    SetLayers(5);
    Make(data, templ);
    EXPECT_EQ(materials->GetShader(1), &custom);
    EXPECT_EQ(materials->GetShader(2), addPass);
    EXPECT_EQ(materials->GetShader(0), diffuse);
    EXPECT_EQ(Materials().size(), 2u);
}

TEST_F(SplatMaterialsTest, ATextureWithAlphaGivesSmoothnessOneAndTheDatabaseLearnsWhatTheShadersNeed)
{
    InstallDiffuseSet(true);
    SetLayers(1, kTexFormatRGBA32);
    Make(data);
    // An RGBA32 layer has an alpha channel and the material gets 1 in place of the prototype's
    // 0.25. An RGB24 layer has none, and 0.25 passes through.
    EXPECT_EQ(Materials()[0]->GetFloat(Name("_Smoothness0")), 1.0f);
    EXPECT_TRUE(data->GetSplatDatabase().GetMaterialRequiresSmoothness());
    EXPECT_TRUE(data->GetSplatDatabase().GetMaterialRequiresMetallic());
    SetLayers(1, kTexFormatRGB24);
    // SetLayers changes the database; the test updates the materials before it reads the new value
    // from them.
    materials->UpdateMaterials();
    EXPECT_EQ(Materials()[0]->GetFloat(Name("_Smoothness0")), 0.25f);
}

TEST_F(SplatMaterialsTest, TheSameSpecularTwiceRefreshesOnce)
{
    InstallDiffuseSet();
    Make(data);
    // Counted from after Make, so that updates made while building do not matter. The second,
    // identical call must add nothing, which leaves a difference of 1.
    const int before = materials->GetUpdateCountForTests();
    materials->SetSpecular(ColorRGBA32(255, 0, 0, 255), 0.5f);
    materials->SetSpecular(ColorRGBA32(255, 0, 0, 255), 0.5f);
    EXPECT_EQ(materials->GetUpdateCountForTests(), before + 1);
    const ColorRGBAf spec = Materials()[0]->GetColor(Name("_SpecColor"));
    EXPECT_FLOAT_EQ(spec.r, 1.0f);
    EXPECT_FLOAT_EQ(spec.g, 0.0f);
    EXPECT_FLOAT_EQ(Materials()[0]->GetFloat(Name("_Shininess")), 0.5f);
}

TEST_F(SplatMaterialsTest, WithoutTerrainShadersAllThreeAreDiffuseWithOneError)
{
    // Neither terrain shader is registered here, so both passes and the base map end up on
    // Diffuse. One error covers them all.
    InstallDiffuse();
    const unsigned before = ErrorEntriesLoggedOnThisThread();
    Make(data);
    EXPECT_EQ(ErrorEntriesLoggedOnThisThread() - before, 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(materials->GetShader(i), diffuse);
}
// The linker looks a dependency up in the name registry when the shader is made: a first pass
// made after its add pass and base map links quietly; one made before them says so once per
// dependency, though the splat materials, which look the names up later, still find both.
TEST_F(SplatMaterialsTest, AFirstPassLinksQuietlyOnlyWhenItsDependenciesAreRegisteredFirst)
{
    {
        CapturedLog log;
        InstallDiffuseSet();
        EXPECT_FALSE(log.Contains("not found")) << log.Text();
    }
    // No other shader here uses these names, so no earlier registration can satisfy the lookup
    // when the first pass links.
    const std::string names[] = {"T/Late/First", "T/Late/AddPass", "T/Late/Base"};
    CapturedLog log;
    Shader& early = Named(SplatShaderText(names[0], "Dependency \"AddPassShader\" = \"" + names[1] +
                                                        "\" Dependency \"BaseMapShader\" = \"" + names[2] + "\"",
                                          false),
                          names[0]);
    EXPECT_TRUE(log.Contains("Shader 'T/Late/First': dependency 'AddPassShader' shader 'T/Late/AddPass' not found"))
        << log.Text();
    EXPECT_TRUE(log.Contains("dependency 'BaseMapShader' shader 'T/Late/Base' not found")) << log.Text();
    Shader& late = Named(SplatShaderText(names[1], "", false), names[1]);
    // The dependency is found now although it was missing at link time, so a failed lookup is not
    // remembered as final.
    EXPECT_EQ(early.GetDependency("AddPassShader"), &late);
}
} // namespace
} // namespace SplatMaterialsTests
