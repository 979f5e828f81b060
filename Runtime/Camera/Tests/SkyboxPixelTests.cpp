// The sky on Mesa: a camera clearing to a six-sided sky sees each face's colour in its direction,
// and a sky drawn as the sphere samples a cube texture by direction.
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxMeshGenerator.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace skyboxpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;

// Face order +z, -z, +x, -x, +y, -y; the cube texture's order is +x, -x, +y, -y, +z, -z.
const Pixel kFaceColors[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                              {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
// Entry i belongs to entry i of kFaceColors; the tests pair the two arrays by index.
const Vector3f kFaceDirections[6] = {Vector3f(0, 0, 1),  Vector3f(0, 0, -1), Vector3f(1, 0, 0),
                                     Vector3f(-1, 0, 0), Vector3f(0, 1, 0),  Vector3f(0, -1, 0)};

// Turns the 8-bit channels into shader constants from 0 to 1, so 255 becomes 1.0 and the rendered
// pixel can be compared with the same table.
std::string ColorText(const Pixel& p)
{
    return "vec4(" + std::to_string(p[0] / 255.0f) + ", " + std::to_string(p[1] / 255.0f) + ", " +
           std::to_string(p[2] / 255.0f) + ", 1.0)";
}

std::string SixSidedShader()
{
    // One untagged pass per colour, in face order: with exactly six such passes, pass i is drawn
    // on face i.
    std::string text = "Shader \"T/SixSided\" { SubShader { Tags { \"Queue\" = \"Background\" }\n";
    for (const Pixel& color : kFaceColors)
        text += "Pass { ZWrite Off Cull Off\n" +
                LoopTesting::ProgramText(
                    "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
                    "void main() { fragColor = " + ColorText(color) + "; }", "", "Bind \"vertex\" Vertex") +
                "}\n";
    return text + "} }";
}

std::string CubeSamplingShader()
{
    // A single pass, so the sky is drawn as the sphere, whose texture coordinates are the
    // direction from the camera.
    return "Shader \"T/CubeSky\" { Properties { _Tex (\"Cube\", Cube) = \"grey\" {} }\nSubShader { Pass { ZWrite Off "
           "Cull Off\n" +
           LoopTesting::ProgramText("in highp vec4 _glesVertex;\nin highp vec3 _glesMultiTexCoord0;\nout highp vec3 "
                                    "dir;\nvoid main() { dir = _glesMultiTexCoord0; gl_Position = glstate_matrix_mvp * "
                                    "_glesVertex; }",
                                    "in highp vec3 dir;\nvoid main() { fragColor = texture(_Tex, dir); }",
                                    "uniform lowp samplerCube _Tex;",
                                    "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0") +
           "} } }";
}

class SkyboxPixels : public RenderablePixelTest
{
protected:
    void TearDown() override
    {
        // The sky buffers must go while the device still exists, so they are released before the
        // base class tears it down, and only if the test got as far as starting.
        if (m_Started)
            SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        RenderablePixelTest::TearDown();
    }
    Camera& MakeSkyCamera(Orvane::Material& sky)
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(false);
        camera.SetFov(60.0f);
        camera.SetClearFlags(kCameraClearSkybox);
        // Mid grey is far from each face colour, so a sky that was not drawn cannot pass for one.
        camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        auto* skybox = static_cast<Skybox*>(AddComponent(*camera.GetGameObjectPtr(), "Skybox"));
        skybox->SetMaterial(&sky);
        return camera;
    }
    // The centre pixel of the camera looking along each face direction.
    void ExpectFaceColours(Camera& camera, const char* what)
    {
        Transform& transform = *camera.GetGameObjectPtr()->QueryComponent<Transform>();
        for (int face = 0; face < 6; ++face)
        {
            // Looking straight up or down, +y is parallel to the view direction and gives no
            // rotation, so +z serves as the up vector there.
            const Vector3f up = face >= 4 ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
            Quaternionf rotation;
            ASSERT_TRUE(LookRotationToQuaternion(kFaceDirections[face], up, &rotation));
            transform.SetRotation(rotation);
            const std::vector<Pixel> pixels = RenderAndRead();
            ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
            // A cube face spans 45 degrees to each side and the square view only 30, so the pixel
            // 8 off the centre still shows the same face.
            for (const auto& [x, y] : {std::pair{kSize / 2, kSize / 2}, std::pair{kSize / 2 + 8, kSize / 2 - 8}})
                EXPECT_TRUE(Near(At(pixels, x, y), kFaceColors[face], 3))
                    << what << " face " << face << " at " << x << "," << y << ": " << Text(At(pixels, x, y));
        }
    }
};

TEST_F(SkyboxPixels, ASixSidedSkyShowsEachFacesColourInItsDirection)
{
    Orvane::Material& sky = MakeMaterial(SixSidedShader());
    Camera& camera = MakeSkyCamera(sky);
    ExpectFaceColours(camera, "six passes");
}

TEST_F(SkyboxPixels, ASkyDrawnAsTheSphereSamplesItsCubeByDirection)
{
    auto* cube = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    // Without blending between texels each sample returns exactly one stored colour.
    cube->SetFilterMode(kTexFilterNearest);
    // Cube face c holds the sky face of that direction.
    const int skyFaceOfCubeFace[6] = {2, 3, 4, 5, 0, 1};
    // Translates between the two face orders: cube face 4 is +z, which is sky face 0, so it is
    // filled with red.
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        ASSERT_TRUE(cube->GetWriteImageReference(&image, face, 0));
        const Pixel& p = kFaceColors[skyFaceOfCubeFace[face]];
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                std::memcpy(image.GetRowPtr(y) + x * 4, p.data(), 4);
    }
    // The texels were written to the CPU copy only; the upload has to follow the last write for
    // the GPU to sample them.
    cube->UploadTexture(true);
    Orvane::Material& sky = MakeMaterial(CubeSamplingShader());
    sky.SetTexture(Prismel::FastPropertyName("_Tex"), cube);
    Camera& camera = MakeSkyCamera(sky);
    ExpectFaceColours(camera, "sphere");
}
} // namespace skyboxpixeltests
