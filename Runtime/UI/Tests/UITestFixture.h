#pragma once
// Test fixture of the canvas tests: the object model with the UI, mesh, material and camera
// classes, a recording device, a 1024 x 768 recording screen and a tag manager; helpers that
// build canvases, renderers, quad meshes and materials.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <gtest/gtest.h>

namespace UITesting
{
class UITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A canvas on a new rect-transform object, under parent when given.
    UI::Canvas& MakeCanvas(const char* name, Transform* parent = nullptr, int renderMode = UI::Canvas::kRenderOverlay);
    // A renderer on a new rect-transform object under parent, with the mesh and one material.
    UI::CanvasRenderer& MakeRenderer(const char* name, Transform* parent, Mesh* mesh = nullptr,
                                     Orvane::Material* material = nullptr);
    Camera& MakeCamera(const char* name);
    Orvane::Material* MakeMaterial();
    // A quad of four vertices and six indices from (x0, y0) to (x1, y1) at z, with the
    // channels of the mask (position always).
    Mesh* MakeQuadMesh(float x0, float y0, float x1, float y1, uint32_t channelMask = 1, float z = 0.0f);
    // A mesh of the vertex count (a strip of triangles) in one sub-mesh.
    Mesh* MakeMeshWithVertices(uint32_t vertexCount);
    // Runs one frame of the canvas hooks: rect transforms, will-render and waiting.
    void RunCanvasFrame();

    RecordingGfxDevice device;
    RecordingScreenManager screen;

private:
    bool m_StartedPropertyNames = false;
    Shader* m_UIShader = nullptr;
};

Transform& TransformOf(Orvane::Component& component);
} // namespace UITesting
