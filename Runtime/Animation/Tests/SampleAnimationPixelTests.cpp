// A clip sampled onto a lit cube and drawn for real on Mesa: a position curve moves the cube and a
// "[0]._Color.g" curve tints the renderer's own material; at three times the cube's lit face is
// centred where its position projects and its green channel follows the curve, while the shared
// material keeps its colour.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/UnitCubeMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace SampleAnimationPixelTests
{
using SampleAnimationPixels = RenderablePixelTest;

// A 60-degree camera at the origin looking along +z: a point (x, z) lands this many pixels across.
float ProjectedPixel(float x, float z)
{
    return float(int(RealGfxDeviceGLES::kSize)) * 0.5f * (1.0f + x / (z * std::tan(0.523598776f)));
}

TEST_F(SampleAnimationPixels, ACubeMovesAndTintsAsTheClipSaysAtThreeTimes)
{
    Camera& camera = MakeCamera();
    camera.SetOrthographic(false);
    camera.SetFov(60.0f);
    // A dim flat ambient, and a directional light along the camera's view that lights the face
    // turned to the camera fully and the side faces not at all. The light comes after the
    // settings it is ranked by.
    auto* settings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->SetAmbientMode(RenderSettings::kAmbientFlat);
    for (auto set : {&RenderSettings::SetAmbientSkyColor, &RenderSettings::SetAmbientEquatorColor,
                     &RenderSettings::SetAmbientGroundColor})
        (settings->*set)(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Light& light = *CreateGameObject("sun", "Transform", "Light", nullptr).QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetIntensity(0.5f);

    ContentShadersForTests::InitializeRegistries();
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("Diffuse", &error);
    ASSERT_NE(shader, nullptr) << error;
    const Prismel::FastPropertyName color("_Color");
    Orvane::Material* shared = Orvane::Material::CreateMaterial(*shader, 0);
    shared->SetColor(color, ColorRGBAf(1, 1, 0, 1)); // the clip sets green on the renderer's own copy
    // The albedo is the colour itself over a white texture.
    shared->SetTexture(Prismel::FastPropertyName("_MainTex"), &MakeTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)}));

    Orvane::GameObject& cube = CreateGameObject("cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(cube.QueryComponentExactTypeImplementation(MeshFilter::kClassID))
        ->SetSharedMesh(&UnitCubeTesting::MakeUnitCube());
    auto& renderer = *static_cast<MeshRenderer*>(cube.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    renderer.SetMaterial(shared, 0);

    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetLegacy(true);
    AnimationClip::Vector3Curve position;
    position.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(-1.0f, -0.5f, 6.0f)));
    position.curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, Vector3f(1.0f, 0.5f, 6.0f)));
    clip->GetPositionCurves().push_back(position);
    AnimationCurve green;
    green.AddKey(AnimationCurve::Keyframe(0.0f, 0.2f));
    green.AddKey(AnimationCurve::Keyframe(1.0f, 0.9f));
    clip->SetCurve("", 21, {}, "[0]._Color.g", &green, true, true);

    for (float time : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE("time " + std::to_string(time));
        SampleAnimation(cube, *clip, time, 0);
        Renderer::UpdateAllRenderersInternal(true);
        ASSERT_TRUE(renderer.IsInScene());
        const std::vector<Pixel> pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        KeepPNG(pixels, ("sample-animation-" + std::to_string(int(time * 2)) + ".png").c_str());

        // The face turned to the camera is the brightest: its centre is where the cube's x and y
        // project half a unit nearer.
        int brightest = 0;
        for (const Pixel& p : pixels)
            brightest = std::max(brightest, int(p[0]));
        ASSERT_GT(brightest, 60) << "no lit face";
        int x0 = kSize, x1 = -1, y0 = kSize, y1 = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (int(At(pixels, x, y)[0]) >= brightest - 3)
                {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        const Vector3f at = position.curve.EvaluateClamp(time);
        EXPECT_NEAR(0.5f * float(x0 + x1 + 1), ProjectedPixel(at.x, at.z - 0.5f), 1.0f);
        EXPECT_NEAR(0.5f * float(y0 + y1 + 1), ProjectedPixel(at.y, at.z - 0.5f), 1.0f);
        // The side faces get the ambient only.
        EXPECT_LT(int(At(pixels, x0 - 1, (y0 + y1) / 2)[0]) + int(At(pixels, x1 + 1, (y0 + y1) / 2)[0]), 2 * brightest);

        // Under the same light, green is red scaled by the curve's value.
        const Pixel centre = At(pixels, (x0 + x1) / 2, (y0 + y1) / 2);
        const float expected = float(centre[0]) * green.Evaluate(time);
        EXPECT_NEAR(float(centre[1]), expected, 2.0f) << Text(centre);
    }
    Orvane::Material* own = renderer.GetMaterial(0);
    EXPECT_NE(own, shared);
    EXPECT_NEAR(own->GetColor(color).g, 0.9f, 1e-6f);
    EXPECT_EQ(shared->GetColor(color).g, 1.0f);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
}
} // namespace SampleAnimationPixelTests
