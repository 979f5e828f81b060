/*
 * Checks the script-side Material against the engine material it wraps: values, copies, blending,
 * misuse, and the material of a font. MaterialScriptTest rebuilds the name and keyword tables for
 * each test, then loads a small flat-colour shader that the materials share. MaterialPixelTest
 * adds a real OpenGL ES 3 context and reads pixels back, to show that a pass set by a script draws
 * what its material holds. There SetPass has to come first, since the draw uses the channels of
 * the pass last set.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Font.h"
#include "scripting-api/GL.h"
#include "scripting-api/Material.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace materialscripttests
{
using OrvaneEngine::Color;
using OrvaneEngine::Material;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector4;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using Pixel = RealGfxDeviceGLES::Pixel;

// One pass drawing every fragment in _Color at the positions given (clip space).
const char* const kFlatShader = R"(Shader "Tests/Flat" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
    _Value ("Value", Float) = 0
    _Other ("Other", Float) = 0
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Cull Off
        ZWrite Off
        ZTest Always
        Program "vp" {
            SubProgram "gles3 " {
                Bind "vertex" Vertex
"#version 300 es
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main()
{
    gl_Position = vec4(_glesVertex.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main()
{
    fragColor = _Color;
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
})";

// The flat pass through the device's model-view-projection matrix (immediate-mode draws).
std::string TransformedFlatShader()
{
    std::string text = kFlatShader;
    // Replaces the first match only and leaves the text alone when there is none. The strings
    // below must therefore stay identical to the lines of kFlatShader, or a change drops out
    // without an error here.
    const auto replace = [&text](const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    // The transformed shader gets a name of its own, so the two can be loaded side by side.
    replace("Tests/Flat", "Tests/FlatTransformed");
    replace("in highp vec4 _glesVertex;", "in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;");
    replace("gl_Position = vec4(_glesVertex.xyz, 1.0);",
            "gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz, 1.0);");
    return text;
}

class MaterialScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The name table is rebuilt before the shader is loaded, because property names do not
        // intern without it.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Cleanup();
        keywords::Initialize();
        ResetSharedPassContextForTests();
        std::string error;
        m_Shader = ContentShadersForTests::LoadShaderText(kFlatShader, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_Shader
        // without checking it.
        ASSERT_NE(m_Shader, nullptr) << error;
    }
    void TearDown() override
    {
        Material::ResetForTests();
        ResetSharedPassContextForTests();
        keywords::Cleanup();
        keywords::Initialize();
        ScriptingApiTest::TearDown();
    }
    // Materials made here share one shader but hold their own values, which the copy and blend
    // tests depend on.
    ScriptRef<Material> NewMaterial() { return Scripting::New<Material>(OrvaneEngine::Shader::Of(m_Shader)); }

    ::Shader* m_Shader = nullptr;
};

TEST_F(MaterialScriptTest, ValuesReachTheEngineMaterialAndReadBackThroughIt)
{
    ScriptRef<Material> m = NewMaterial();
    Orvane::Material& native = m->NativeRef();
    EXPECT_EQ(&m->get_shader()->NativeShader(), m_Shader);
    // The lookup from the engine material must lead back to the wrapper in hand and not create a
    // second one.
    EXPECT_EQ(Material::Of(&native), m.Get()) << "one wrapper per engine material";

    struct Case
    {
        float set;
        int asInt;
    };
    // Reading as an integer cuts towards zero: -2.9 gives -2, where a floor would give -3. The
    // engine still holds the uncut float.
    for (const Case& c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{7.0f, 7}})
    {
        m->SetFloat("_Value", c.set);
        EXPECT_EQ(m->GetInt("_Value"), c.asInt) << c.set;
        EXPECT_EQ(native.GetFloat(Prismel::FastPropertyName("_Value")), c.set) << "the engine holds the value";
    }
    m->SetInt("_Other", 3);
    EXPECT_EQ(m->GetFloat("_Other"), 3.0f);

    m->set_color(Color(0.25f, 0.5f, 0.75f, 1.0f));
    const ColorRGBAf held = native.GetColor(Prismel::FastPropertyName("_Color"));
    EXPECT_EQ(held.g, 0.5f);
    // Components above 1 are not clamped on the way through, so the alpha reads back as 4.
    m->SetVector("_Color", Vector4(1, 2, 3, 4));
    EXPECT_EQ(m->GetColor("_Color").a, 4.0f) << "a vector is a colour of the same components";

    OrvaneEngine::Matrix4x4 matrix;
    matrix.m03 = 5.0f;
    // The shader does not declare _Transform, yet the matrix is stored and read back. m03 is row
    // 0, column 3, so Get(0, 3) on the engine side also shows that nothing is transposed on the
    // way.
    m->SetMatrix("_Transform", matrix);
    EXPECT_EQ(m->GetMatrix("_Transform").m03, 5.0f);
    EXPECT_EQ(native.GetMatrix(Prismel::FastPropertyName("_Transform")).Get(0, 3), 5.0f);

    m->set_renderQueue(2450);
    EXPECT_EQ(m->get_renderQueue(), 2450);
    EXPECT_EQ(native.GetCustomRenderQueue(), 2450);
    // The tag was never set on the material: it comes from the Tags of the shader's SubShader.
    EXPECT_EQ(m->GetTag("RenderType", true), "Opaque");
    EXPECT_EQ(m->GetTag("NoSuchTag", true), "");
    m->EnableKeyword("ORVANE_TEST_KEYWORD");
    EXPECT_TRUE(native.IsKeywordEnabled("ORVANE_TEST_KEYWORD"));
    EXPECT_TRUE(m->HasProperty("_Value"));
    EXPECT_FALSE(m->HasProperty("_Absent"));
}

// Integers are stored as floats: int.MaxValue becomes 2^31, past the int range, and a float
// set by a script may be anything. Reading them as integers saturates as the phone's processor
// converts (NaN 0) instead of being undefined.
TEST_F(MaterialScriptTest, IntegerReadsOfFloatsOutsideTheIntRangeSaturate)
{
    ScriptRef<Material> m = NewMaterial();
    struct IntCase
    {
        int set;
        int read;
    };
    // 16777217 has no float of its own and is stored as 16777216.
    for (const IntCase& c :
         {IntCase{INT32_MAX, INT32_MAX}, IntCase{INT32_MIN, INT32_MIN}, IntCase{16777217, 16777216}, IntCase{-3, -3}})
    {
        // INT32_MIN is -2^31, which a float holds exactly, so it returns unchanged. INT32_MAX is
        // stored as 2147483648 and has to be brought back to 2147483647.
        m->SetInt("_Value", c.set);
        EXPECT_EQ(m->GetInt("_Value"), c.read) << c.set;
    }
    struct Case
    {
        float set;
        int asInt;
    };
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so it must convert exactly and not
    // saturate. -0.9 is cut to 0, and the values beyond the range go to the nearer end.
    for (const Case& c : {Case{std::nanf(""), 0}, Case{1e30f, INT32_MAX}, Case{-INFINITY, INT32_MIN},
                          Case{2147483520.0f, 2147483520}, Case{-0.9f, 0}})
    {
        m->SetFloat("_Other", c.set);
        EXPECT_EQ(m->GetInt("_Other"), c.asInt) << c.set;
    }
}

TEST_F(MaterialScriptTest, TextureOffsetAndScaleKeepEachOtherAndTheMainTextureIsTheEngines)
{
    ScriptRef<Material> m = NewMaterial();
    // Each setter runs while its counterpart already holds a value other than the default, so a
    // setter that wrote both the scale and the offset would show.
    m->SetTextureScale("_MainTex", Vector2(2, 3));
    m->SetTextureOffset("_MainTex", Vector2(0.5f, 0.25f));
    EXPECT_EQ(m->GetTextureScale("_MainTex").x, 2.0f) << "the offset kept the scale";
    m->set_mainTextureScale(Vector2(4, 4));
    // The offset was set under the name _MainTex, so reading it here also shows that the main
    // texture accessors work on that property.
    EXPECT_EQ(m->get_mainTextureOffset().y, 0.25f) << "the scale kept the offset";

    ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
    m->set_mainTexture(texture.Get());
    EXPECT_EQ(m->NativeRef().GetTexture(Prismel::FastPropertyName("_MainTex")), &texture->NativeRef());
    EXPECT_EQ(m->get_mainTexture(), texture.Get());
    m->SetTexture("_MainTex", nullptr);
    EXPECT_EQ(m->get_mainTexture(), nullptr) << "null clears";
}

TEST_F(MaterialScriptTest, ACopyIsANewEngineMaterialWithTheSourcesValuesAndKeywords)
{
    ScriptRef<Material> source = NewMaterial();
    source->set_name("Masked");
    source->set_hideFlags(61);
    source->SetFloat("_Value", 3.0f);
    source->EnableKeyword("K");
    ScriptRef<Material> copy = Scripting::New<Material>(*source);
    // Changing the source after the copy tells a real copy from one that shares its values.
    source->SetFloat("_Value", 9.0f);
    EXPECT_NE(copy->Native(), source->Native());
    EXPECT_EQ(copy->get_name(), "Masked");
    EXPECT_EQ(copy->get_hideFlags(), 61);
    EXPECT_EQ(copy->GetFloat("_Value"), 3.0f) << "a later change of the source stays there";
    EXPECT_TRUE(copy->IsKeywordEnabled("K"));
    // The values are copied but the shader is shared, down to the same script wrapper.
    EXPECT_EQ(copy->get_shader(), source->get_shader());
}

TEST_F(MaterialScriptTest, LerpBlendsFloatsAndColoursOfTheStartTowardsTheEnd)
{
    ScriptRef<Material> start = NewMaterial(), end = NewMaterial(), m = NewMaterial();
    start->SetColor("_Color", Color(1, 0, 0, 1));
    end->SetColor("_Color", Color(0, 0, 1, 0));
    start->SetFloat("_Value", 2.0f);
    end->SetFloat("_Value", 6.0f);
    m->SetFloat("_Other", 5.0f); // the start has it at 0, the end too: the blend gives 0
    struct Case
    {
        float t;
        float value, red, blue;
    };
    // The blend factor is clamped to 0..1, so 1.5 gives the end and -1 the start. At 0.25 the
    // value is 2 + 0.25 * (6 - 2) = 3, red falls from 1 to 0.75 and blue rises from 0 to 0.25.
    const Case cases[] = {{0.25f, 3.0f, 0.75f, 0.25f}, {1.5f, 6.0f, 0.0f, 1.0f}, {-1.0f, 2.0f, 1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // The result depends on start and end alone. What m holds from the previous case does not
        // enter it.
        m->Lerp(start.Get(), end.Get(), c.t);
        EXPECT_FLOAT_EQ(m->GetFloat("_Value"), c.value) << c.t;
        EXPECT_FLOAT_EQ(m->GetColor("_Color").r, c.red) << c.t;
        EXPECT_FLOAT_EQ(m->GetColor("_Color").b, c.blue) << c.t;
    }
    EXPECT_EQ(m->GetFloat("_Other"), 0.0f);
    EXPECT_EQ(start->GetFloat("_Value"), 2.0f) << "the start is not touched";

    CapturedLog log;
    // The last case, with t = -1, left _Value at 2, and that is what must still be there after the
    // NaN.
    m->Lerp(start.Get(), end.Get(), std::nanf(""));
    EXPECT_EQ(log.Count("not a number"), 1u);
    EXPECT_FLOAT_EQ(m->GetFloat("_Value"), 2.0f) << "a NaN blend changes nothing";
}

TEST_F(MaterialScriptTest, MisuseLogsOrRaisesAndChangesNothing)
{
    ScriptRef<Material> m = NewMaterial();
    m->set_name("Flat");
    ASSERT_EQ(m->get_passCount(), 1);
    // With one pass the only valid index is 0, so -1 and 1 are the nearest invalid ones on either
    // side. Each gets a log of its own, so that one message cannot stand in for the other.
    for (int pass : {-1, 1})
    {
        CapturedLog log;
        EXPECT_FALSE(m->SetPass(pass));
        EXPECT_TRUE(log.Contains("Trying to access pass " + std::to_string(pass) +
                                 ", but material 'Flat' subshader (0) has only 1 valid passes."))
            << log.Text();
    }
    // Both SetPass calls were refused, so there are no channels to draw with. DrawnWith tests for
    // this null before it draws.
    EXPECT_EQ(Material::GetPassChannels(), nullptr);

    CapturedLog log;
    m->SetFloat("_Value", 4.0f);
    // A null source is logged and not raised, and the value set just before survives.
    m->CopyPropertiesFromMaterial(nullptr);
    EXPECT_EQ(log.Count("Trying to copy properties from null material."), 1u);
    EXPECT_EQ(m->GetFloat("_Value"), 4.0f);

    // The cast selects the constructor that takes a shader. A null shader raises with the full
    // message, while the destroyed material below raises with nothing after the colon.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Scripting::New<Material>(static_cast<OrvaneEngine::Shader*>(nullptr)); }),
              "NullReferenceException: Object reference not set to an instance of an object");
    // Destroys the engine material under a wrapper that is still held. From here Native() is null,
    // and both setting a value and copying from the wrapper raise.
    DestroySingleObject(m->Native());
    EXPECT_EQ(m->Native(), nullptr);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m->SetFloat("_Value", 1.0f); }), "NullReferenceException: ");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Scripting::New<Material>(*m); }), "NullReferenceException: ");
}

// The font's material is the engine font's, and its main texture the glyph atlas.
TEST_F(MaterialScriptTest, AFontsMaterialIsItsEngineMaterialOverTheAtlas)
{
    OrvaneEngine::Font font = OrvaneEngine::Font::CreateDynamicFontFromOSFont("DejaVu Sans", 16);
    ASSERT_TRUE(font);
    Material* material = font.get_material();
    ASSERT_NE(material, nullptr);
    // The script sees the engine font's own material through a wrapper, not a copy, so a change
    // made to it reaches the font's text.
    EXPECT_EQ(material->Native(), font.Native().GetMaterial());
    ASSERT_NE(material->get_mainTexture(), nullptr);
    EXPECT_EQ(&material->get_mainTexture()->NativeTexture(), font.Native().GetTexture());

    ScriptRef<Material> other = NewMaterial();
    font.set_material(other.Get());
    EXPECT_EQ(font.get_material(), other.Get());
}

// ---- On Mesa ----

class MaterialPixelTest : public MaterialScriptTest
{
protected:
    void SetUp() override
    {
        // The context is started before the base fixture loads its shader, so the load meets a
        // real device. A host without OpenGL ES 3 skips these tests and does not fail them.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        MaterialScriptTest::SetUp();
    }
    void TearDown() override
    {
        // Materials and pass state go first, then the shaders, and the context last, because GL
        // objects can be deleted only while their context exists.
        MaterialScriptTest::TearDown();
        ::Shader::ResetForTests();
        gpu.Stop();
    }
    // The left half of the target drawn after the material's pass 0 was set.
    Pixel DrawnWith(Material& material)
    {
        // Opaque black is the background that the right-half check below compares against, so the
        // target is cleared for each draw.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_TRUE(material.SetPass(0));
        const ChannelAssigns* channels = Material::GetPassChannels();
        EXPECT_NE(channels, nullptr);
        // EXPECT_NE does not stop the function, and the fatal ASSERT macros cannot be used where a
        // value is returned. This return keeps the null from being dereferenced below.
        if (channels == nullptr)
            return {};
        RealGfxDeviceGLES::Program program;
        program.channels = *channels;
        // Four corners in clip space, x from -1 to 0 and y from -1 to 1, cover the left half. The
        // probe at x = 16 falls inside it and the one at x = 48 outside.
        gpu.DrawCorners(program, {-1, -1, 0, 0, -1, 0, -1, 1, 0, 0, 1, 0});
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        const std::vector<Pixel> pixels = gpu.Read();
        EXPECT_TRUE(RealGfxDeviceGLES::Near(RealGfxDeviceGLES::At(pixels, 48, 32), Pixel{0, 0, 0, 255}, 0))
            << "the right half stays clear";
        return RealGfxDeviceGLES::At(pixels, 16, 32);
    }

    RealGfxDeviceGLES gpu;
};

TEST_F(MaterialPixelTest, APassSetByTheScriptDrawsTheMaterialsColourAndALerpedOne)
{
    ScriptRef<Material> red = NewMaterial(), blue = NewMaterial(), blend = NewMaterial();
    red->set_color(Color(1, 0, 0, 1));
    blue->set_color(Color(0, 0, 1, 1));
    struct Case
    {
        const char* what;
        Material* material;
        Pixel expected;
    };
    blend->Lerp(red.Get(), blue.Get(), 0.25f);
    // At a quarter, red is 0.75 * 255 = 191.25 and blue 0.25 * 255 = 63.75, hence 191 and 64. The
    // tolerance of 1 allows for the rounding of the device.
    const Case cases[] = {{"red", red.Get(), {255, 0, 0, 255}},
                          {"blue", blue.Get(), {0, 0, 255, 255}},
                          {"a quarter from red to blue", blend.Get(), {191, 0, 64, 255}}};
    for (const Case& c : cases)
    {
        const Pixel drawn = DrawnWith(*c.material);
        EXPECT_TRUE(RealGfxDeviceGLES::Near(drawn, c.expected, 1))
            << c.what << ": " << RealGfxDeviceGLES::Text(drawn) << " wanted " << RealGfxDeviceGLES::Text(c.expected);
    }
}
// Immediate-mode quads in a pixel matrix, drawn with the channels of the script's last pass.
TEST_F(MaterialPixelTest, QuadsOfTheImmediateModeLandAtTheirPixels)
{
    std::string error;
    ::Shader* transformed = ContentShadersForTests::LoadShaderText(TransformedFlatShader().c_str(), &error);
    ASSERT_NE(transformed, nullptr) << error;
    // The plain flat shader takes positions as clip space and ignores the matrix, so the quads
    // given in pixels need the transformed one.
    ScriptRef<Material> red = Scripting::New<Material>(OrvaneEngine::Shader::Of(transformed));
    red->set_color(Color(1, 0, 0, 1));
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The pass comes before Begin, because the immediate-mode draw takes its channels from it.
    ASSERT_TRUE(red->SetPass(0));
    OrvaneEngine::GL::PushMatrix();
    // Maps 0..64 on both axes to clip space -1..1, so pixel 8 lands at -0.75 and pixel 24 at
    // -0.25.
    OrvaneEngine::GL::LoadPixelMatrix(0, 64, 0, 64);
    OrvaneEngine::GL::Begin(OrvaneEngine::GL::QUADS);
    // Both quads go into one Begin and End, four vertices each: one covers 8 to 24 on both axes,
    // the other 40 to 56.
    for (const float origin : {8.0f, 40.0f})
    {
        OrvaneEngine::GL::Vertex3(origin, origin, 0);
        OrvaneEngine::GL::Vertex3(origin + 16, origin, 0);
        OrvaneEngine::GL::Vertex3(origin + 16, origin + 16, 0);
        OrvaneEngine::GL::Vertex3(origin, origin + 16, 0);
    }
    OrvaneEngine::GL::End();
    OrvaneEngine::GL::PopMatrix();
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    const std::vector<Pixel> pixels = gpu.Read();
    // The first two probes are the centres of the quads. (16, 48) and (48, 16) would turn red if y
    // were flipped, (4, 4) lies just outside the first quad, and (30, 30) lies in the gap, which
    // fills if the vertices are grouped wrongly.
    const struct
    {
        int x, y;
        Pixel expected;
    } probes[] = {{16, 16, {255, 0, 0, 255}}, {48, 48, {255, 0, 0, 255}}, {16, 48, {0, 0, 0, 255}},
                  {48, 16, {0, 0, 0, 255}},   {4, 4, {0, 0, 0, 255}},     {30, 30, {0, 0, 0, 255}}};
    for (const auto& probe : probes)
    {
        const Pixel drawn = RealGfxDeviceGLES::At(pixels, probe.x, probe.y);
        EXPECT_TRUE(RealGfxDeviceGLES::Near(drawn, probe.expected, 1))
            << probe.x << "," << probe.y << ": " << RealGfxDeviceGLES::Text(drawn);
    }
}
} // namespace materialscripttests
