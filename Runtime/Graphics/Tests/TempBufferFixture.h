#pragma once
// Test fixture of the temporary render-texture pool on the recording device: the object model
// with cameras, render textures, a fresh pool, and a way to run code while a camera of a given
// pixel size is the render manager's current camera.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <functional>

namespace RenderTextureTesting
{
// The screen the test cameras fill.
inline RecordingScreenManager& TestCameraScreen()
{
    static RecordingScreenManager s_Screen;
    return s_Screen;
}

// An onscreen camera filling a screen of that pixel size.
inline Camera& MakeTestCamera(float width, float height)
{
    TestCameraScreen().width = static_cast<int>(width);
    TestCameraScreen().height = static_cast<int>(height);
    SetScreenManager(&TestCameraScreen());
    Orvane::GameObject& go = CreateGameObject("camera", "Transform", "Camera", nullptr);
    return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
}

// Runs `body` once while each onscreen camera is current (one camera in these tests).
inline void WithCurrentCamera(const std::function<void(Camera&)>& body)
{
    RenderManager& manager = GetRenderManager();
    const RenderManager::CameraList cameras = manager.GetOnscreenCameras();
    for (const PPtr<Camera>& entry : cameras)
    {
        if (Camera* camera = entry)
        {
            manager.SetCurrentCamera(camera);
            body(*camera);
        }
    }
    manager.SetCurrentCamera(nullptr);
}

class CameraObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        ObjectModelTesting::StopObjectModel();
    }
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
