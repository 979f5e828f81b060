// The meta pass lookup: the later of two meta passes, none without one, none without a shader.
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/GIUtils.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace GIUtilsTests
{
// Passed to the shader fixture as its extra registration hook, because the tests here create
// Material objects and the class has to be registered first.
void RegisterMaterialForGIUtils()
{
    RegisterClass_Material();
}

// Builds the source text of one pass around a solid red program. A null lightMode leaves out the
// whole Tags block, so the pass carries no LightMode at all rather than an empty one.
std::string NamedPass(const std::string& name, const char* lightMode)
{
    std::string tags = lightMode != nullptr ? std::string("Tags { \"LightMode\" = \"") + lightMode + "\" }" : "";
    return "Pass { Name \"" + name + "\" " + tags + "\n" + ShaderTesting::SolidColorProgram(1, 0, 0, 1) + "}\n";
}

class GIUtilsTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp is called, so the hook is already in place while the fixture
        // starts up.
        extraRegistration = &RegisterMaterialForGIUtils;
        ShaderTesting::ShaderTest::SetUp();
    }
};

TEST_F(GIUtilsTest, TheLaterOfTwoMetaPassesIsFound)
{
    // Passes count in source order: A is 0, M1 is 1, M2 is 2 and F is 3. A result of 2 therefore
    // tells the last meta pass from both the first meta pass (1) and the last pass of the shader
    // (3).
    Shader& shader = MakeShader("Shader \"T/Meta\" { SubShader { " + NamedPass("A", nullptr) +
                                NamedPass("M1", "Meta") + NamedPass("M2", "Meta") + NamedPass("F", "ForwardBase") +
                                "} }");
    ASSERT_TRUE(shader.IsSupported());
    Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 61);
    ASSERT_NE(material, nullptr);
    const Prismel::Pass* pass = nullptr;
    // 7 is no index in a shader of four passes, so an output that was never written fails the
    // check.
    int index = 7;
    GetMetaShaderPass(*material, pass, index);
    EXPECT_EQ(index, 2);
    // Compares addresses, so the returned pass must be the very object at index 2 of the active
    // subshader, not one with equal contents.
    EXPECT_EQ(pass, shader.GetPrismelShader()->GetActiveSubShaderPtr()->GetPass(2));
    EXPECT_EQ(GetMetaShaderPassIndex(*material), 2);
}

TEST_F(GIUtilsTest, NoMetaPassOrNoShaderGivesMinusOne)
{
    // One pass has no LightMode and the other has a different one, so neither a missing tag nor a
    // foreign one may count as a match.
    Shader& shader = MakeShader("Shader \"T/NoMeta\" { SubShader { " + NamedPass("A", nullptr) +
                                NamedPass("F", "ForwardBase") + "} }");
    Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 61);
    ASSERT_NE(material, nullptr);
    // Starts on a real pass so the reset to null is seen.
    const Prismel::Pass* pass = shader.GetPrismelShader()->GetActiveSubShaderPtr()->GetPass(0);
    int index = 7;
    GetMetaShaderPass(*material, pass, index);
    EXPECT_EQ(pass, nullptr);
    EXPECT_EQ(index, -1);

    // This material has no shader whose passes could be searched, and the lookup must still answer
    // -1.
    Orvane::Material* bare = Orvane::Material::CreateWithoutShader(61);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetMetaShaderPassIndex(*bare), -1);
}

// Missing data counts as a failure. Without that check a texture with no bytes would pass, since
// all_of is true for an empty range.
bool AllZero(Texture2D& texture)
{
    SharedTextureData* data = texture.GetSharedTextureData();
    if (data == nullptr || !data->HasData())
        return false;
    const uint8_t* bytes = data->GetData();
    return std::all_of(bytes, bytes + data->GetDataSize(), [](uint8_t b) { return b == 0; });
}

using GIUtilsTextureTest = CameraTest;

TEST_F(GIUtilsTextureTest, SystemTexturesAreHiddenZeroedAndTypedAsAsked)
{
    // One row per texture type with the settings it must get. The two linear types expect usage 2
    // with colour space 0 and the other four usage 0 with colour space 1. The filter varies
    // separately: 1 for linear directional and albedo, 0 for the rest.
    struct Case
    {
        GITextureType type;
        int usage, colorSpace, filter;
    };
    const Case cases[] = {{kGITextureIrradiance, 0, 1, 0},        {kGITextureDirectionality, 0, 1, 0},
                          {kGITextureLinearData, 2, 0, 0},        {kGITextureLinearDirectional, 2, 0, 1},
                          {kGITextureAlbedo, 0, 1, 1},            {kGITextureDebug, 0, 1, 0}};
    for (const Case& c : cases)
    {
        // Width and height differ (6 by 3), so swapping them would show.
        Texture2D* texture = BuildSystemTexture(6, 3, c.type, "gi output");
        ASSERT_NE(texture, nullptr) << c.type;
        EXPECT_EQ(texture->GetHideFlags(), 61) << c.type;
        EXPECT_EQ(texture->GetDataWidth(), 6);
        EXPECT_EQ(texture->GetDataHeight(), 3);
        EXPECT_EQ(static_cast<int>(texture->GetTextureFormat()), 4);
        EXPECT_EQ(texture->CountMipmaps(), 1) << c.type;
        EXPECT_EQ(texture->GetName(), std::string("gi output"));
        EXPECT_EQ(texture->GetUsageMode(), c.usage) << c.type;
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace) << c.type;
        EXPECT_EQ(static_cast<int>(texture->GetFilterMode()), c.filter) << c.type;
        EXPECT_TRUE(AllZero(*texture)) << c.type;
        // The test destroys the texture it asked for before the next row builds another.
        DestroySingleObject(texture);
    }
}

TEST_F(GIUtilsTextureTest, TheSystemCubemapHasSixZeroedFacesAndTrilinearFiltering)
{
    // This overload takes the edge length and whether to build mipmaps: true must give more than
    // one level here, and false exactly one further down.
    Cubemap* cubemap = BuildSystemTexture(8, true);
    ASSERT_NE(cubemap, nullptr);
    EXPECT_EQ(cubemap->GetHideFlags(), 61);
    EXPECT_EQ(cubemap->GetDataWidth(), 8);
    EXPECT_EQ(cubemap->GetSharedTextureData()->GetImageCount(), 6);
    EXPECT_GT(cubemap->CountMipmaps(), 1);
    EXPECT_EQ(static_cast<int>(cubemap->GetFilterMode()), 2);
    EXPECT_EQ(cubemap->GetUsageMode(), 2);
    EXPECT_EQ(cubemap->GetStoredColorSpace(), 0);
    EXPECT_EQ(cubemap->GetName(), std::string("Orvane GI cubemap"));
    EXPECT_TRUE(AllZero(*cubemap));
    DestroySingleObject(cubemap);

    Cubemap* plain = BuildSystemTexture(4, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->CountMipmaps(), 1);
    DestroySingleObject(plain);
}
} // namespace GIUtilsTests
