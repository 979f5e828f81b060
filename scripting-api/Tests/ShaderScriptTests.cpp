/*
 * Drives the script Shader class and checks its effects in the engine: global properties in the
 * default pass context, keywords, the native shader's queue and LOD limits, and the built-in
 * resources. Much of that state is process-wide, so the fixture rebuilds the property names and
 * keywords and resets the pass context around the tests. Tests that need a graphics device or
 * resource managers install them themselves and take them down again at their end.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Matrix4x4.h"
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
        // Each cleanup is paired with an initialize, so a test starts from freshly built tables
        // whatever ran before it in the process.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Cleanup();
        keywords::Initialize();
        ResetSharedPassContextForTests();
    }
    void TearDown() override
    {
        ResetSharedPassContextForTests();
        // The keyword table is rebuilt here too, because one test fills it completely and later
        // tests would otherwise find no free keywords.
        keywords::Cleanup();
        keywords::Initialize();
        ScriptingApiTest::TearDown();
    }
    static Vector4f Global(const std::string& name)
    {
        const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
        const int32_t offset =
            sheet.FindPropertyOffset(Prismel::FastPropertyName(name.c_str()), ShaderPropertySheet::kVector);
        // A name missing from the sheet gives a vector of -1, which no test stores, so a property
        // that was never set fails the comparison instead of passing by chance.
        return offset < 0 ? Vector4f(-1, -1, -1, -1) : sheet.GetVectorValue(offset);
    }
};

TEST_F(ShaderScriptTest, AGlobalVectorAndAGlobalColorOfTheSameComponentsAreAlike)
{
    Shader::SetGlobalVector("_GlobalByVector", OrvaneEngine::Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    Shader::SetGlobalColor("_GlobalByColor", OrvaneEngine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    const Vector4f byVector = Global("_GlobalByVector"), byColor = Global("_GlobalByColor");
    // Exact comparison is intended: the components must arrive unchanged, and the colour must not
    // go through any conversion that the vector skips.
    EXPECT_EQ(byVector.x, 0.1f);
    EXPECT_EQ(byVector.w, 0.4f);
    EXPECT_TRUE(byVector.x == byColor.x && byVector.y == byColor.y && byVector.z == byColor.z &&
                byVector.w == byColor.w);
    // An integer global is kept as a float, so it is looked up under kFloat and reads back as 3.0.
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
    // 140 names are more than the table holds. After that, any new name falls on the last
    // keyword's bit, so enabling SCRIPT_PAST_A makes SCRIPT_PAST_B read as enabled too.
    // SCRIPT_FILL_0 was created early, has a bit of its own and stays off.
    for (int i = 0; i < 140; ++i)
        keywords::Create(("SCRIPT_FILL_" + std::to_string(i)).c_str());
    Shader::EnableKeyword("SCRIPT_PAST_A");
    EXPECT_TRUE(Shader::IsKeywordEnabled("SCRIPT_PAST_B")) << "both act on the last keyword's bit";
    EXPECT_FALSE(Shader::IsKeywordEnabled("SCRIPT_FILL_0"));
}
// One pass in a transparent sub-shader that refuses batching, at LOD 300.
const char* const kQueuedShader = R"(Shader "Test/Queued" {
SubShader {
    Tags { "Queue" = "Transparent" "DisableBatching" = "True" }
    LOD 300
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(1.0); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
})";

// The shader's own members read its runtime form; the LOD limits are the engine's.
TEST_F(ShaderScriptTest, AShadersQueueBatchingAndLODLimitsAreTheEngines)
{
    RecordingGfxDevice device;
    // The device is in place before the shader text is loaded. It is a local object, so it has to
    // be detached again before this function returns.
    SetGfxDevice(&device);
    ContentShadersForTests::InitializeRegistries();
    std::string error;
    ::Shader* native = ContentShadersForTests::LoadShaderText(kQueuedShader, &error);
    ASSERT_NE(native, nullptr) << error;
    Shader* shader = Shader::Of(native);
    ASSERT_NE(shader, nullptr);
    // The "Transparent" queue tag reads back as the number 3000, and "DisableBatching" = "True" as
    // 1.
    EXPECT_EQ(shader->get_renderQueue(), 3000);
    EXPECT_EQ(shader->get_disableBatching(), 1);
    shader->set_maximumLOD(250);
    EXPECT_EQ(shader->get_maximumLOD(), 250);
    // Reading the limit from the native shader as well shows that the script setter wrote through
    // and did not keep a value of its own.
    EXPECT_EQ(native->GetMaximumShaderLOD(), 250);
    // The global limit is static and would leak into later tests, so it is saved here and put back
    // below. The checks in between are EXPECTs, which do not leave the function, so the restore is
    // reached even when one fails.
    const int global = Shader::get_globalMaximumLOD();
    Shader::set_globalMaximumLOD(150);
    EXPECT_EQ(Shader::get_globalMaximumLOD(), 150);
    EXPECT_EQ(::Shader::GetGlobalMaximumShaderLOD(), 150);
    Shader::set_globalMaximumLOD(global);
    // Nothing is asserted about the warm-up; the call only has to return with this shader loaded.
    Shader::WarmupAllShaders();
    // Fixed-function texture state is accepted and kept nowhere.
    const int before = GetDefaultPassContext().properties.GetPropertyCount();
    Shader::SetGlobalTexGenMode("_MainTex", OrvaneEngine::TexGenMode::CubeReflect);
    Shader::SetGlobalTextureMatrixName("_MainTex", "_Matrix");
    EXPECT_EQ(GetDefaultPassContext().properties.GetPropertyCount(), before);
    // The shader is destroyed while its device is still installed, and only then is the device
    // detached.
    DestroySingleObject(native);
    SetGfxDevice(nullptr);
}

// A global matrix is stored element for element, by name or by ID.
TEST_F(ShaderScriptTest, AGlobalMatrixIsStoredAsGiven)
{
    OrvaneEngine::Matrix4x4 m;
    // The sixteen values run from 0.5 to 15.5 and all differ, so a transposed or shifted matrix
    // cannot pass the element comparison below.
    for (int i = 0; i < 16; ++i)
        m.set_Item(i, static_cast<float>(i) + 0.5f);
    Shader::SetGlobalMatrix("_ScriptMatrix", m);
    // This one takes the overload with a property ID, and the lookup by name further down shows
    // that both routes reach the same property.
    Shader::SetGlobalMatrix(Shader::PropertyToID("_OtherMatrix"), OrvaneEngine::Matrix4x4::get_identity());
    const ShaderPropertySheet& sheet = GetDefaultPassContext().properties;
    const int32_t offset =
        sheet.FindPropertyOffset(Prismel::FastPropertyName("_ScriptMatrix"), ShaderPropertySheet::kMatrix);
    ASSERT_GE(offset, 0);
    const Matrix4x4f stored = sheet.GetMatrixValue(offset);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(stored.Get(row, column), m.get_Item(row, column)) << row << ", " << column;
    const int32_t other =
        sheet.FindPropertyOffset(Prismel::FastPropertyName("_OtherMatrix"), ShaderPropertySheet::kMatrix);
    ASSERT_GE(other, 0);
    EXPECT_EQ(sheet.GetMatrixValue(other).Get(2, 2), 1.0f);
}

// The built-in resources' shader of a name, as a script shader; a name they do not list (or
// list as another class) finds none.
TEST_F(ShaderScriptTest, FindBuiltinAnswersTheBuiltInShaderOfTheName)
{
    // The persistent manager is set up before the built-in resources and cleaned up after them.
    // Destroying the resource manager first clears whatever an earlier test may have left.
    InitPathNamePersistentManager();
    BuiltinResourceManager::StaticDestroy();
    BuiltinResourceManager::StaticInitialize();
    BuiltinResourceManager::InitializeAllResources();
    // What the resource file would load for the name.
    const int id = GetBuiltinResourceManager().GetResourceInstanceID(::Shader::kClassID, "Internal-Colored.shader");
    ::Object* colored = ::Object::Produce(::Shader::kClassID, id, kMemBaseObject, kCreateObjectDefault);
    // The object was produced by hand under the instance ID that the manager gives for this name,
    // so FindBuiltin can find it without loading a resource file.
    ASSERT_NE(colored, nullptr);
    Shader* found = Shader::FindBuiltin("Internal-Colored.shader");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(&found->NativeShader(), colored);
    {
        CapturedLog log;
        EXPECT_EQ(Shader::FindBuiltin("Nowhere.shader"), nullptr);
        EXPECT_EQ(Shader::FindBuiltin("Soft.psd"), nullptr) << "a texture's name";
    }
    DestroySingleObject(colored);
    BuiltinResourceManager::StaticDestroy();
    CleanupPersistentManager();
}
} // namespace shaderscripttests
