// A camera's image filters on Mesa: the scene goes into the prepared target, each filter blits
// its source into the next one's, and the last writes the screen, so the order of the filters
// shows in the colour read back; BlitMultiTap samples each unit at its own tap.
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs image filters with real shaders over a red quad or a four-texel texture and compares the
// pixels read back with colours worked out by hand. A filter is a plain function and cannot carry
// its material, so InvertFilter and TintFilter take theirs from these two pointers.
// MakeFilterMaterials fills them and has to run before a camera with filters renders; TearDown
// clears them. Two of the tests also count the temporaries still taken, which must be back to zero
// after a render.
Orvane::Material* s_Invert = nullptr;
Orvane::Material* s_Tint = nullptr;

// The destination is null when this is the last filter and the camera draws to the screen. Pass -1
// is accepted in place of a pass index.
void InvertFilter(Orvane::Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination, s_Invert, -1, true, -1, Vector2f(1, 1), Vector2f(0, 0));
}

void TintFilter(Orvane::Component*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination, s_Tint, -1, true, -1, Vector2f(1, 1), Vector2f(0, 0));
}

// The built-in copy shader with its fragment's colour rewritten; c is the sampled colour.
std::string CopyShaderWith(const std::string& name, const std::string& uniforms, const std::string& colour)
{
    // Works by replacing exact pieces of the built-in source. If the wording there changes, a
    // piece is not found, nothing is replaced and no error is raised: the shader stays a plain
    // copy, which then shows up as a wrong colour in the tests.
    std::string text = ShaderTesting::ReadBuiltinShaderSource("Internal-BlitCopy.shader");
    auto replaceAll = [&text](const std::string& from, const std::string& to)
    {
        // The search goes on behind the inserted text. This matters for the uniform line, whose
        // replacement contains the very text searched for: starting again at the same place would
        // find it for ever.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("Shader \"Hidden/BlitCopy\"", "Shader \"" + name + "\"");
    // The added uniforms go right after a declaration the source already has. For the invert
    // shader they are empty, and just a line break is added.
    replaceAll("uniform highp vec4 _MainTex_ST;", "uniform highp vec4 _MainTex_ST;\n" + uniforms);
    replaceAll("gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0);",
               "lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0); gl_FragColor = " + colour + ";");
    // The built-in source writes its colour in two GLSL dialects, gl_FragColor with texture2D and
    // fragColor with texture, so both forms are rewritten.
    replaceAll("fragColor = texture(_MainTex, xlv_TEXCOORD0);",
               "lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0); fragColor = " + colour + ";");
    return text;
}

// Four texture units, each at its own coordinate set; the output adds what they sample.
std::string FourTapShader()
{
    // One sampler is read at four coordinate sets, and each output channel comes from a different
    // one: red from set 0, green from set 1, blue from set 2 and alpha from set 3. A tap that
    // lands on the wrong texel therefore spoils its own channel and leaves the others alone.
    return R"(Shader "T/FourTaps" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Bind "texcoord1" TexCoord1
                Bind "texcoord2" TexCoord2
                Bind "texcoord3" TexCoord3
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp sampler2D _MainTex;
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
in mediump vec4 _glesMultiTexCoord2;
in mediump vec4 _glesMultiTexCoord3;
out mediump vec2 t0;
out mediump vec2 t1;
out mediump vec2 t2;
out mediump vec2 t3;
void main()
{
    t0 = _glesMultiTexCoord0.xy;
    t1 = _glesMultiTexCoord1.xy;
    t2 = _glesMultiTexCoord2.xy;
    t3 = _glesMultiTexCoord3.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
in mediump vec2 t0;
in mediump vec2 t1;
in mediump vec2 t2;
in mediump vec2 t3;
out lowp vec4 fragColor;
void main()
{
    fragColor = vec4(texture(_MainTex, t0).r, texture(_MainTex, t1).g, texture(_MainTex, t2).b,
                     texture(_MainTex, t3).a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3 " { "#version 300 es" }
        }
    }
}
}
)";
}

// Calls with the same function give equal filters, so a test can remove a filter with a newly
// built one instead of keeping the one it added.
ImageFilters::ImageFilter FilterOf(ImageFilters::RenderFunc function)
{
    ImageFilters::ImageFilter filter;
    filter.renderFunc = function;
    return filter;
}

class ImageFiltersPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        if (!m_Started)
            return;
        // Replaces the buffer manager with a new one, so that the count of taken temporaries
        // starts from zero in each test.
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        s_Invert = s_Tint = nullptr;
        if (m_Started)
        {
            // No temporary may still be the active target when the buffers are freed, so the
            // active texture is reset first. The manager goes after its buffers, and the base
            // fixture comes last.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            ImageFilters::CleanupImageFilterGlobals();
        }
        RenderablePixelTest::TearDown();
    }
    void MakeFilterMaterials()
    {
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-BlitCopy.shader")), "Hidden/BlitCopy");
        s_Invert = &MakeMaterial(CopyShaderWith("T/Invert", "", "vec4(1.0 - c.rgb, c.a)"));
        s_Tint = &MakeMaterial(CopyShaderWith("T/Tint", "uniform lowp vec4 _Color;", "c * _Color"),
                               ColorRGBAf(0.5f, 0.5f, 0.25f, 1));
    }
};
} // namespace

// The two orders of the same pair give different colours, (0, 128, 64) against (128, 255, 255), so
// a swapped chain cannot pass.
TEST_F(ImageFiltersPixels, TwoFiltersOnACameraRunInOrderFromTheSceneToTheScreen)
{
    Camera& camera = MakeCamera();
    MakeFilterMaterials();
    Orvane::Material& red = MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", "ZTest LEqual ZWrite On Cull Off"),
                                         ColorRGBAf(1, 0, 0, 1));
    AddQuad("quad", {&red}, 5, ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        const char* what;
        std::vector<ImageFilters::RenderFunc> filters;
        Pixel expected;
    };
    // Red (1, 0, 0) inverted is (0, 1, 1), tinted by (0.5, 0.5, 0.25) (0, 0.5, 0.25); tinted
    // first it is (0.5, 0, 0), inverted (0.5, 1, 1).
    const Case cases[] = {
        {"none", {}, {255, 0, 0, 255}},
        {"invert", {&InvertFilter}, {0, 255, 255, 255}},
        {"invert then tint", {&InvertFilter, &TintFilter}, {0, 128, 64, 255}},
        {"tint then invert", {&TintFilter, &InvertFilter}, {128, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        for (ImageFilters::RenderFunc f : c.filters)
            camera.AddImageFilter(FilterOf(f));
        // The camera needs a render texture just when it has filters; in the first case it draws
        // straight to the screen.
        EXPECT_EQ(camera.CalculateNeedsToRenderIntoRT(), !c.filters.empty()) << c.what;
        const std::vector<Pixel> pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        // The centre and two opposite corners: a blit that missed part of the target would show at
        // one of them.
        for (const auto& [x, y] : {std::pair{kSize / 2, kSize / 2}, std::pair{3, 3}, std::pair{kSize - 4, kSize - 2}})
            EXPECT_TRUE(Near(At(pixels, x, y), c.expected, 2))
                << c.what << " at " << x << "," << y << ": " << Text(At(pixels, x, y));
        // The camera is shared by the cases, so a filter left on it would join the next chain.
        for (ImageFilters::RenderFunc f : c.filters)
            camera.RemoveImageFilter(FilterOf(f));
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << c.what << ": every temporary went back";
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// Had the blue been drawn before the filter, the right half would read yellow, the inverse of
// blue, rather than blue.
TEST_F(ImageFiltersPixels, AnOpaqueStageFilterRunsBeforeTheTransparentObjects)
{
    Camera& camera = MakeCamera();
    MakeFilterMaterials();
    Orvane::Material& red = MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", "ZTest LEqual ZWrite On Cull Off"),
                                         ColorRGBAf(1, 0, 0, 1));
    Orvane::Material& blue = MakeMaterial(LoopTesting::UnlitColorShader("T/Blue", "Tags { \"Queue\"=\"Transparent\" }",
                                                                        "ZTest LEqual ZWrite Off Cull Off"),
                                          ColorRGBAf(0, 0, 1, 1));
    AddQuad("opaque", {&red}, 5, ColorRGBAf(1, 0, 0, 1));
    LoopTesting::QuadRenderer& front = AddQuad("transparent", {&blue}, 3, ColorRGBAf(0, 0, 1, 1));
    // The blue is at distance 3, in front of the red at 5, so it passes a depth test against the
    // scene's own depth. Column 54 lies in its half, column 10 outside it.
    front.SetQuad(0, -1, 1, 1, 3, ColorRGBAf(0, 0, 1, 1)); // the right half only
    ImageFilters::ImageFilter opaque = FilterOf(&InvertFilter);
    opaque.afterOpaque = true;
    camera.AddImageFilter(opaque);
    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // The red scene is inverted; the blue drawn afterwards over it is not, and keeps its depth test.
    EXPECT_TRUE(Near(At(pixels, 10, 32), Pixel{0, 255, 255, 255}, 2)) << Text(At(pixels, 10, 32));
    EXPECT_TRUE(Near(At(pixels, 54, 32), Pixel{0, 0, 255, 255}, 2)) << Text(At(pixels, 54, 32));
    camera.RemoveImageFilter(opaque);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(ImageFiltersPixels, BlitMultiTapSamplesEachUnitAtItsOwnTexelOffset)
{
    // A 4 x 1 source: texel i has value 60 (i + 1) in the channel of unit i, so each unit's tap
    // shows in its own channel of the output.
    std::vector<ColorRGBA32> texels;
    for (int i = 0; i < 4; ++i)
    {
        // Runs from 60 to 240, so the values fit a byte and lie far enough apart for the tolerance
        // of 2.
        const uint8_t v = static_cast<uint8_t>(60 * (i + 1));
        texels.push_back(ColorRGBA32(i == 0 ? v : 0, i == 1 ? v : 0, i == 2 ? v : 0, i == 3 ? v : 0));
    }
    Texture2D& source = MakeTexture(4, 1, texels);
    Orvane::Material& taps = MakeMaterial(FourTapShader());
    // Onto the screen: a pixel over texel 0 samples unit i at offset i, that is texel i.
    const Vector2f offsets[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(3, 0)};
    // The control case: with no offsets all four taps read texel 0, which has red alone, so the
    // result is (60, 0, 0, 0).
    const Vector2f back[4] = {Vector2f(0, 0), Vector2f(0, 0), Vector2f(0, 0), Vector2f(0, 0)};
    struct Case
    {
        const char* what;
        // Points to four entries, the count passed to BlitMultiTap below.
        const Vector2f* offsets;
        Pixel texel0;
    };
    const Case cases[] = {
        {"each at its tap", offsets, {60, 120, 180, 240}},
        {"all at the texel itself", back, {60, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // No camera renders in this test, so the viewport is set by hand before the blit to the
        // screen.
        GetGfxDevice().SetViewport(RectInt(0, 0, kSize, kSize));
        ImageFilters::BlitMultiTap(&source, nullptr, &taps, 4, c.offsets, -1);
        const std::vector<Pixel> read = gpu.Read();
        ASSERT_EQ(read.size(), size_t(kSize * kSize)) << c.what;
        // The source is one texel high, so the rows near the bottom, middle and top must agree.
        // Column 4 lies in the first quarter of the width, over texel 0.
        for (int y : {2, kSize / 2, kSize - 3})
            EXPECT_TRUE(Near(At(read, 4, y), c.texel0, 2)) << c.what << ": " << Text(At(read, 4, y));
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
