// A collection warmed up on Mesa's real driver: every listed pass has its GL program linked
// before anything is drawn, so the first frame that uses them compiles nothing.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ShaderVariantCollectionGLES : public ShaderTesting::ShaderTest
{
protected:
    void TearDown() override
    {
        ShaderTest::TearDown();
        gpu.Stop();
    }
    Shader& ShaderWithPasses(const std::string& name, const std::vector<std::string>& lightModes, float red)
    {
        std::string text = "Shader \"" + name + "\" { SubShader {";
        for (const std::string& mode : lightModes)
            text += " Pass { Tags { \"LightMode\" = \"" + mode + "\" } " +
                    ShaderTesting::SolidColorProgram(red, 0, 0, 1) + "}";
        return MakeShader(text + " } }");
    }
    // The linked GL programs among the first names the driver hands out.
    static int LinkedPrograms()
    {
        int linked = 0;
        for (GLuint name = 1; name < 512; ++name)
            if (glIsProgram(name))
            {
                GLint status = GL_FALSE;
                glGetProgramiv(name, GL_LINK_STATUS, &status);
                linked += status == GL_TRUE ? 1 : 0;
            }
        return linked;
    }

    RealGfxDeviceGLES gpu;
};
} // namespace

TEST_F(ShaderVariantCollectionGLES, AWarmedCollectionHasLinkedEveryListedProgramBeforeAnyDraw)
{
    // Loaded before the device exists, as at start-up: nothing is compiled yet.
    Shader& first = ShaderWithPasses("G", {"FORWARDBASE", "SHADOWCASTER"}, 0.25f);
    Shader& second = ShaderWithPasses("H", {"FORWARDBASE"}, 0.75f);
    if (!gpu.Start(kGfxLevelES3))
        GTEST_SKIP() << "no OpenGL ES 3 context on the host";
    auto* collection = static_cast<ShaderVariantCollection*>(
        Object::Produce(ShaderVariantCollection::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    collection->AddVariant(&first, 4, ShaderKeywordSet());
    collection->AddVariant(&first, 8, ShaderKeywordSet());
    collection->AddVariant(&second, 4, ShaderKeywordSet());
    const int before = LinkedPrograms();
    collection->WarmupShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(LinkedPrograms() - before, 3) << "one program per listed pass";
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
