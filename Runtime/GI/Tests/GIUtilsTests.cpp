// The meta pass lookup: the later of two meta passes, none without one, none without a shader.
#include "Runtime/GI/GIUtils.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace GIUtilsTests
{
void RegisterMaterialForGIUtils()
{
    RegisterClass_Material();
}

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
        extraRegistration = &RegisterMaterialForGIUtils;
        ShaderTesting::ShaderTest::SetUp();
    }
};

TEST_F(GIUtilsTest, TheLaterOfTwoMetaPassesIsFound)
{
    Shader& shader = MakeShader("Shader \"T/Meta\" { SubShader { " + NamedPass("A", nullptr) +
                                NamedPass("M1", "Meta") + NamedPass("M2", "Meta") + NamedPass("F", "ForwardBase") +
                                "} }");
    ASSERT_TRUE(shader.IsSupported());
    Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 61);
    ASSERT_NE(material, nullptr);
    const Prismel::Pass* pass = nullptr;
    int index = 7;
    GetMetaShaderPass(*material, pass, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(pass, shader.GetPrismelShader()->GetActiveSubShaderPtr()->GetPass(2));
    EXPECT_EQ(GetMetaShaderPassIndex(*material), 2);
}

TEST_F(GIUtilsTest, NoMetaPassOrNoShaderGivesMinusOne)
{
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

    Orvane::Material* bare = Orvane::Material::CreateWithoutShader(61);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetMetaShaderPassIndex(*bare), -1);
}
} // namespace GIUtilsTests
