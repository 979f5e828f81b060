#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace shaderscripttests
{
using OrvaneEngine::Shader;

class ShaderScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Cleanup();
        keywords::Initialize();
        ResetSharedPassContextForTests();
    }
    void TearDown() override
    {
        ResetSharedPassContextForTests();
        keywords::Cleanup();
        keywords::Initialize();
        ScriptingApiTest::TearDown();
    }
    static Vector4f Global(const std::string& name)
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int32_t offset =
            sheet.FindPropertyOffset(Prismel::FastPropertyName(name.c_str()), ShaderPropertySheet::kVector);
        return offset < 0 ? Vector4f(-1, -1, -1, -1) : sheet.GetVectorValue(offset);
    }
};

TEST_F(ShaderScriptTest, AGlobalVectorAndAGlobalColorOfTheSameComponentsAreAlike)
{
    Shader::SetGlobalVector("_GlobalByVector", OrvaneEngine::Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    Shader::SetGlobalColor("_GlobalByColor", OrvaneEngine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    const Vector4f byVector = Global("_GlobalByVector"), byColor = Global("_GlobalByColor");
    EXPECT_EQ(byVector.x, 0.1f);
    EXPECT_EQ(byVector.w, 0.4f);
    EXPECT_TRUE(byVector.x == byColor.x && byVector.y == byColor.y && byVector.z == byColor.z &&
                byVector.w == byColor.w);
    Shader::SetGlobalInt("_GlobalCount", 3);
    const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
    const int32_t offset =
        sheet.FindPropertyOffset(Prismel::FastPropertyName("_GlobalCount"), ShaderPropertySheet::kFloat);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(sheet.GetFloatValue(offset), 3.0f);
}

TEST_F(ShaderScriptTest, GlobalKeywordsAndTheLastBitPastAFullTable)
{
    EXPECT_FALSE(Shader::IsKeywordEnabled("SCRIPT_FOG"));
    Shader::EnableKeyword("SCRIPT_FOG");
    EXPECT_TRUE(Shader::IsKeywordEnabled("SCRIPT_FOG"));
    EXPECT_FALSE(Shader::IsKeywordEnabled("SCRIPT_MIST"));
    Shader::DisableKeyword("SCRIPT_FOG");
    EXPECT_FALSE(Shader::IsKeywordEnabled("SCRIPT_FOG"));

    CapturedLog log;
    for (int i = 0; i < 140; ++i)
        keywords::Create(("SCRIPT_FILL_" + std::to_string(i)).c_str());
    Shader::EnableKeyword("SCRIPT_PAST_A");
    EXPECT_TRUE(Shader::IsKeywordEnabled("SCRIPT_PAST_B")) << "both act on the last keyword's bit";
    EXPECT_FALSE(Shader::IsKeywordEnabled("SCRIPT_FILL_0"));
}
} // namespace shaderscripttests
