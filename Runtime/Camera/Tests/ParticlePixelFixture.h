#pragma once
// The set-up the particle pixel tests share: the shipped particle shader loaded, a fresh dynamic
// vertex buffer, and a 60-degree perspective camera at the origin looking along +z, whose
// projection ScreenX gives.
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <cmath>
#include <string>

class ParticlePixelTest : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        DynamicVBO::ResetForTests();
        RenderablePixelTest::SetUp();
        if (!m_Started)
            return;
        ContentShadersForTests::InitializeRegistries();
        std::string error;
        shader = ContentShadersForTests::LoadContentShader("Sample-Particle", &error);
        ASSERT_NE(shader, nullptr) << error;
        Camera& camera = MakeCamera();
        camera.SetOrthographic(false);
        camera.SetFov(60.0f);
    }
    void TearDown() override
    {
        RenderablePixelTest::TearDown();
        DynamicVBO::ResetForTests();
    }
    // Where x at depth z lands across the picture: kSize / 2 + x / (z tan 30) * kSize / 2.
    static float ScreenX(float x, float z)
    {
        return static_cast<float>(int(kSize)) * 0.5f * (1.0f + x / (z * std::tan(0.523598776f)));
    }

    Shader* shader = nullptr;
};
