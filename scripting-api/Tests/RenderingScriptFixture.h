#pragma once
// Test fixture of the rendering script faces: behaviours and the script API over the
// recording device (render textures made on it, the temporary pool, a 200 x 100 screen), with
// cameras made on game objects as scenes hold them.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/ScriptingApiRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace RenderingScriptTesting
{
class RenderingScriptTest
    : public RenderTextureTesting::RenderTextureFixture<BehaviourScriptTesting::BehaviourScriptTest>
{
protected:
    void SetUp() override
    {
        RenderTextureFixture::SetUp();
        RegisterScriptingApiClasses();
        // Engine render textures made by the pool get script render textures as wrappers.
        m_Manager->RebuildClassIDToScriptingClass();
        m_Screen.width = 200;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        OrvaneEngine::CameraRef::ResetForTests();
        OrvaneEngine::Graphics::ResetForTests();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureFixture::TearDown();
        SetScreenManager(nullptr);
    }

    // An enabled camera at the origin looking along +z; tag 5 makes it a main camera.
    OrvaneEngine::CameraRef MakeCamera(const char* name, float depth = 0.0f, bool mainCamera = false)
    {
        Orvane::GameObject& go = MakeObject(name);
        auto* camera = static_cast<::Camera*>(AddComponent(go, "Camera"));
        EXPECT_NE(camera, nullptr);
        camera->SetDepth(depth);
        camera->ResetAspect();
        if (mainCamera)
            go.SetTag(5);
        return OrvaneEngine::CameraRef::From(camera);
    }

    RecordingScreenManager m_Screen;
};
} // namespace RenderingScriptTesting
