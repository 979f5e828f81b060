// The deferred loops on the recording device: what depth each renderer's pre-pass exposes, and
// that every temporary texture a loop takes goes back to the pool with the camera's render,
// also when a loop returns early for want of its light material.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void RegisterDeferredLoopRecordingTestClasses()
{
    RegisterCameraTestClasses();
    RegisterClass_Material();
}

class DeferredLoopRecordingTest : public CameraTest
{
protected:
    Registration ClassRegistration() const override { return &RegisterDeferredLoopRecordingTestClasses; }
    void SetUp() override
    {
        CameraTest::SetUp();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        camera = &MakeCamera();
        GetRenderManager().SetCurrentCamera(camera);
        loop = CreateRenderLoop(*camera);
    }
    void TearDown() override
    {
        DeleteRenderLoop(loop);
        GetRenderManager().SetCurrentCamera(nullptr);
        CleanupPrepassRenderLoop();
        ResetDeferredShadingMaterialsForTests();
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        CameraTest::TearDown();
    }

    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
};

TEST_F(DeferredLoopRecordingTest, EachRendererExposesItsOwnPrePassDepth)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        // The built-in type of the texture the loop hands back as its depth; 7 is the
        // normals-and-specular buffer, whose colour pairs with the camera's depth.
        int depthType;
        bool resolved;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 6, true}, // the base passes again into a depth texture
        {kGfxRendererOpenGLES3x, 5, true}, // a copy of the depth buffer
        {kGfxRendererMetal, 7, false},
    };
    for (const Case& c : cases)
    {
        m_Device.SetRendererForTests(c.renderer);
        CullResults results;
        loop->cullResults = &results;
        loop->PrepareFrame(false, false);
        dynamic_array<RenderObjectData> forward(kMemTempAlloc);
        RenderTexture* depth = reinterpret_cast<RenderTexture*>(0x1);
        RenderTexture* depthNormals = reinterpret_cast<RenderTexture*>(0x1);
        bool resolved = !c.resolved;
        DoPrePassRenderLoop(*loop, loop->opaqueObjects, forward, depth, depthNormals, results.activeLights, &resolved);
        EXPECT_EQ(resolved, c.resolved) << c.renderer;
        ASSERT_NE(depth, nullptr) << c.renderer << ": even without any light";
        EXPECT_EQ(depth, loop->tempBuffers[c.depthType]) << c.renderer;
        EXPECT_EQ(depthNormals, nullptr) << c.renderer << ": no depth-normals without the mode";
        EXPECT_TRUE(forward.empty());
        // Without a light material no light buffer exists: the final pass reads "no light".
        EXPECT_EQ(loop->tempBuffers[8], nullptr) << c.renderer;
        CleanupAfterRenderLoop(*loop);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << c.renderer << ": all back in the pool";
        loop->cullResults = nullptr;
    }
}

TEST_F(DeferredLoopRecordingTest, DeferredShadingWithoutItsLightMaterialDrawsAndTakesNothing)
{
    CullResults results;
    loop->cullResults = &results;
    loop->PrepareFrame(false, false);
    dynamic_array<RenderObjectData> forward(kMemTempAlloc);
    RenderTexture* depth = reinterpret_cast<RenderTexture*>(0x1);
    RenderTexture* depthNormals = reinterpret_cast<RenderTexture*>(0x1);
    bool resolved = true;
    const size_t calls = m_Device.Calls().size();
    DoDeferredRenderLoop(*loop, loop->opaqueObjects, forward, depth, depthNormals, results.activeLights, &resolved);
    EXPECT_EQ(depth, nullptr) << "the outputs are cleared on entry";
    EXPECT_EQ(depthNormals, nullptr);
    EXPECT_FALSE(resolved);
    EXPECT_TRUE(forward.empty());
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(m_Device.Calls().size(), calls) << "nothing reached the device";
    loop->cullResults = nullptr;
}

// The loops keep their light and reflection materials from one render to the next; one that was
// destroyed in between (anything may destroy an object) is made again, not drawn through.
TEST_F(DeferredLoopRecordingTest, ALoopMaterialDestroyedBetweenRendersIsMadeAgain)
{
    Shader* lighting = ContentShadersForTests::LoadCopyPassShader(2);
    Shader* reflections = ContentShadersForTests::LoadCopyPassShader(1);
    ASSERT_NE(lighting, nullptr);
    ASSERT_NE(reflections, nullptr);
    auto* settings = ObjectTransferTesting::Produce<GraphicsSettings>();
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
    settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader = lighting;
    settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader = reflections;
    settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader = lighting;
    const auto materialsOf = [](const Shader* shader)
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(Orvane::Material::kClassID, all, false);
        std::vector<Orvane::Material*> found;
        for (Object* object : all)
            if (auto* material = static_cast<Orvane::Material*>(object); material->GetShader() == shader)
                found.push_back(material);
        return found;
    };
    for (int render = 0; render < 3; ++render)
    {
        SCOPED_TRACE(render);
        CullResults results;
        loop->cullResults = &results;
        loop->PrepareFrame(false, false);
        dynamic_array<RenderObjectData> forward(kMemTempAlloc);
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool resolved = false;
        DoDeferredRenderLoop(*loop, loop->opaqueObjects, forward, depth, depthNormals, results.activeLights, &resolved);
        DoPrePassRenderLoop(*loop, loop->opaqueObjects, forward, depth, depthNormals, results.activeLights, &resolved);
        CleanupAfterRenderLoop(*loop);
        loop->cullResults = nullptr;
        // The deferred and the pre-pass light materials, and the reflections one.
        const std::vector<Orvane::Material*> lights = materialsOf(lighting);
        const std::vector<Orvane::Material*> probes = materialsOf(reflections);
        ASSERT_EQ(lights.size(), 2u);
        ASSERT_EQ(probes.size(), 1u);
        if (render == 1)
            continue; // kept: the next render makes none
        for (Orvane::Material* material : {lights[0], lights[1], probes[0]})
            DestroySingleObject(material);
    }
}
} // namespace
