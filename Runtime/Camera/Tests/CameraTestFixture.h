#pragma once
// Shared by the camera tests: the object model with the camera class, a recording device and
// a 1024 x 768 screen, and cameras on fresh game objects.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A component that writes the camera messages its game object receives into a journal
// ("<object name> OnPreCull") and then runs the test's hook for that message, if any.
class CameraMessageProbe : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(CameraMessageProbe, Orvane::Component, 326, "CameraMessageProbe")
public:
    CameraMessageProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();

    static std::vector<std::string>& Journal();
    // Keyed by message name; cleared by the fixture.
    static std::function<void(Camera&, const std::string&)>& Hook();
};

void RegisterCameraTestClasses();

// Element for element, exactly.
inline bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(a.Get(r, c) == b.Get(r, c)))
                return false;
    return true;
}

class CameraTest : public ::testing::Test
{
protected:
    using Registration = void (*)();
    // A fixture whose tests need more classes registers them after the camera's.
    virtual Registration ClassRegistration() const { return &RegisterCameraTestClasses; }

    void SetUp() override
    {
        // The process-wide render state a camera reads starts as the engine's start-up leaves it,
        // whichever tests ran before: the property-name table up (a render publishes its matrices
        // and textures by name), default device capabilities and an empty shared pass context.
        Prismel::CommonPropertyNames::StaticInitialize();
        ResetGraphicsCapsForTests();
        ResetSharedPassContextForTests();
        ObjectModelTesting::StartObjectModel(ClassRegistration());
        CameraMessageProbe::Journal().clear();
        CameraMessageProbe::Hook() = nullptr;
        m_Screen.width = 1024;
        m_Screen.height = 768;
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Device);
        m_Device.SetBackBufferSize(1024, 768);
    }
    void TearDown() override
    {
        CameraMessageProbe::Hook() = nullptr;
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        ObjectModelTesting::StopObjectModel();
        ResetSharedPassContextForTests();
        ResetGraphicsCapsForTests();
    }

    Camera& MakeCamera(const char* name = "camera")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    // A camera whose game object also carries a message probe.
    Camera& MakeProbedCamera(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "CameraMessageProbe", "Camera", nullptr);
        EXPECT_NE(go.QueryComponentExactTypeImplementation(CameraMessageProbe::kClassID), nullptr);
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    static Transform& TransformOf(Camera& camera) { return camera.GetGameObject().GetComponentTransform(); }

    RecordingScreenManager m_Screen;
    RecordingGfxDevice m_Device;
};
