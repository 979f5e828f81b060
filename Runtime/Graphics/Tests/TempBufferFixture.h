#pragma once
// Test fixture of the temporary render-texture pool on the recording device: the object model
// with cameras, render textures, a fresh pool, and a way to run code while a camera of a given
// pixel size is the render manager's current camera.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <functional>

namespace RenderTextureTesting
{
inline void RegisterTempBufferClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Camera();
}

// An onscreen camera of that pixel size.
inline Camera& MakeTestCamera(float width, float height)
{
    Orvane::GameObject& go = CreateGameObject("camera", "Transform", "Camera", nullptr);
    auto* camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(20));
    camera->SetPixelRect(Rectf(0, 0, width, height));
    const RenderManager::CameraList& cameras = GetRenderManager().GetOnscreenCameras();
    if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
        GetRenderManager().AddCamera(camera);
    return *camera;
}

// Runs `body` once while each onscreen camera is current (one camera in these tests).
inline void WithCurrentCamera(const std::function<void(Camera&)>& body)
{
    static const std::function<void(Camera&)>* s_Body = nullptr;
    s_Body = &body;
    GetRenderManager().SetCameraRenderer([](Camera& camera) { (*s_Body)(camera); });
    GetRenderManager().RenderCameras(0);
    GetRenderManager().SetCameraRenderer(nullptr);
    s_Body = nullptr;
}

class CameraObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterTempBufferClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

class TempBufferTest : public RenderTextureFixture<CameraObjectModelTest>
{
protected:
    void SetUp() override
    {
        RenderTextureFixture<CameraObjectModelTest>::SetUp();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        GetRenderManager().SetCameraRenderer(nullptr);
        ResetActiveColorSpaceForTests();
        RenderTextureFixture<CameraObjectModelTest>::TearDown();
    }
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }

    static Camera& MakeCamera(float width, float height) { return MakeTestCamera(width, height); }
    RenderTexture* Get(int width, int height, int antiAliasing = 1, uint32_t flags = 0,
                       RenderTextureFormat format = kRTFormatARGB32)
    {
        return Pool().GetTempBuffer(width, height, kDepthFormat24, format, flags, kRTReadWriteDefault, antiAliasing);
    }
};
} // namespace RenderTextureTesting
