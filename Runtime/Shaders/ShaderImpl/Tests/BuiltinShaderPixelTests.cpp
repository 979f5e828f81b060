// The built-in shaders on Mesa: compiled by the build's shader compiler, their programs made by
// the device's CreateGpuProgram, their pass state built from the parse tree and applied with
// ApplyShaderState, a quad drawn and read back.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/PropertyNamesSet.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/PrismelStaticInit.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace builtinshaderpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;

// The entries of the shader being built, handed out as the shader asset will.
const std::vector<std::vector<uint8_t>>* s_Entries = nullptr;

// Stands in for the shader asset's blob lookup. The shader argument is ignored, which is why Build
// can pass null for it. A negative index is refused before the cast, which would turn it into a
// huge one, and the bytes are copied so the caller does not depend on s_Entries afterwards.
bool BlobFromCompiledShader(const Shader*, int index, std::vector<uint8_t>& out)
{
    if (!s_Entries || index < 0 || static_cast<size_t>(index) >= s_Entries->size())
        return false;
    out = (*s_Entries)[static_cast<size_t>(index)];
    return true;
}

// Member order matters: names is declared first and so destroyed last, after the state whose
// sub-programs hold a raw pointer to it. Objects are kept on the heap so that this pointer stays
// valid when the passes vector grows.
struct BuiltPass
{
    PropertyNamesSet names;
    std::unique_ptr<Prismel::ShaderState> state;
};

// One corner of a drawn quad: clip-space position, vertex colour, texture coordinate.
struct Corner
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinate make 24. The offsets 12 and 16 in
// Draw's vertex layout depend on there being no padding.
static_assert(sizeof(Corner) == 24, "tightly packed");

// Tests call Build for the passes of a shader, Draw to apply one and render a quad, and At to read
// a pixel back. The parameter is the GL level of the device.
class BuiltinShaderPixels : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body but not TearDown, so gpu.Stop also runs after a
        // failed start.
        if (!gpu.Start(GetParam()))
            GTEST_SKIP() << "no context of this level on the host";
        Prismel::RestartShaderRegistriesForTests();
        ResetSharedPassContextForTests();
        Prismel::ResetShaderHooksForTests();
        // Installed after the reset, so that the reset cannot remove it.
        Prismel::GetShaderHooks().getBlobData = &BlobFromCompiledShader;
        gpu.device->SetViewport(RectInt(0, 0, RealGfxDeviceGLES::kSize, RealGfxDeviceGLES::kSize));
    }
    void TearDown() override
    {
        // The passes go before the device stops, because their sub-programs hand their GPU
        // programs back to it when destroyed.
        passes.clear();
        Prismel::ResetShaderHooksForTests();
        s_Entries = nullptr;
        gpu.Stop();
    }

    // Compiles the authored shader and builds the state of each of its passes.
    std::vector<BuiltPass*> Build(const char* name)
    {
        // Held by pointer, so the entries that s_Entries refers to do not move when another shader
        // is added.
        compiled.push_back(std::make_unique<shadercompiler::CompiledShader>());
        shadercompiler::CompiledShader& shader = *compiled.back();
        std::string error;
        EXPECT_TRUE(shadercompiler::CompileShaderFile(std::string(ORVANE_SHADER_SOURCE_DIR) + "/" + name + ".shader",
                                                      shader, error))
            << error;
        // Must be set before the programs are created below, since that is when blobs are fetched
        // through the hook. It is cleared again at the end, and TearDown covers the early return.
        s_Entries = &shader.entries;
        ShaderErrors errors;
        std::unique_ptr<Prismel::ParserShader> parsed(
            Prismel::PreParseShader(shader.text.data(), shader.text.size(), gpu.device->GetRenderer(), errors));
        std::vector<BuiltPass*> built;
        // An EXPECT with an explicit return is needed because ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_NE(parsed, nullptr) << name;
        if (!parsed)
            return built;
        // Only the first subshader is built; at() throws if the shader has none.
        for (const auto& basePass : parsed->subShaders.at(0)->passes)
        {
            const auto& pass = static_cast<const Prismel::ParserPass&>(*basePass);
            auto result = std::make_unique<BuiltPass>();
            result->state = std::make_unique<Prismel::ShaderState>();
            result->state->FromParsedShaderState(pass.state, &result->names);
            for (int slot = 0; slot < kShaderTypeCount; ++slot)
            {
                // A stage without a program is skipped and its slot in the state stays null.
                if (!pass.programs[slot])
                    continue;
                Prismel::Program* program =
                    Prismel::Program::CreateFromParsedProgram(*pass.programs[slot], static_cast<ShaderType>(slot),
                                                              pass.state.gpuProgramID, &result->names, nullptr);
                result->state->SetProgram(static_cast<ShaderType>(slot), program, nullptr);
                // Drops the reference held by this function; the state keeps the program through
                // its own.
                program->Release(kMemShader);
            }
            result->state->RemoveUnsupportedPrograms(nullptr);
            // The returned pointers are borrowed. The fixture owns the passes, so they stay valid
            // until TearDown.
            built.push_back(result.get());
            passes.push_back(std::move(result));
        }
        s_Entries = nullptr;
        return built;
    }

    // Applies the pass and draws the rectangle [x0, x1] x [y0, y1] at depth z in the colour;
    // clockwise corners face the front.
    void Draw(BuiltPass& pass, const ShaderPropertySheet* local, const uint8_t color[4], float x0, float y0, float x1,
              float y1, float z = 0.0f, bool clockwise = true)
    {
        // Key 0 selects the record made by FromParsedShaderState, or by a later
        // BuildDeviceStates(0, ...). A failed assertion below leaves Draw only, and the calling
        // test carries on.
        const ChannelAssigns* channels =
            pass.state->ApplyShaderState(0, local, GetDefaultPassContext(), nullptr, nullptr);
        ASSERT_NE(channels, nullptr);
        auto corner = [&](float x, float y, float u, float v) {
            return Corner{x, y, z, {color[0], color[1], color[2], color[3]}, u, v};
        };
        // As listed, the strip runs bottom left, bottom right, top left, top right, which is
        // counter-clockwise. Swapping the middle two turns it clockwise while each corner keeps
        // its own texture coordinate.
        std::vector<Corner> corners = {corner(x0, y0, 0, 0), corner(x1, y0, 1, 0), corner(x0, y1, 0, 1),
                                       corner(x1, y1, 1, 1)};
        if (clockwise)
            std::swap(corners[1], corners[2]);
        auto buffer = std::unique_ptr<GfxBuffer>(gpu.device->CreateVertexBuffer());
        gpu.device->UpdateBuffer(buffer.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                                 corners.size() * sizeof(Corner), corners.data(), 0);
        VertexChannelsInfo layout;
        // The second value is the byte offset inside Corner: 0 for position, 12 for colour, 16 for
        // texture coordinate.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
        VertexStreamSource stream;
        stream.buffer = buffer.get();
        stream.stride = sizeof(Corner);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        gpu.device->DrawBuffers(nullptr, &stream, 1, &range, 1, gpu.device->GetVertexDeclaration(layout), *channels);
        // Handed to the fixture's device wrapper so that the buffer outlives this call.
        gpu.quads.push_back(std::move(buffer));
    }

    // Reads back the whole target on each call and picks row y, column x. A failed read gives a
    // zero pixel, which also differs from the opaque colours the tests expect.
    Pixel At(int x, int y)
    {
        const std::vector<Pixel> pixels = gpu.Read();
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * RealGfxDeviceGLES::kSize + x];
    }

    // Allows one step per channel for rounding: 127 matches 128, 126 does not.
    static bool Near(const Pixel& a, const Pixel& b)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 1)
                return false;
        return true;
    }

    // Declared before passes, so that it is destroyed after them.
    RealGfxDeviceGLES gpu;
    std::vector<std::unique_ptr<shadercompiler::CompiledShader>> compiled;
    std::vector<std::unique_ptr<BuiltPass>> passes;
};

const uint8_t kWhite[4] = {255, 255, 255, 255};

TEST_P(BuiltinShaderPixels, TheErrorShaderDrawsMagenta)
{
    std::vector<BuiltPass*> error = Build("Internal-ErrorShader");
    ASSERT_EQ(error.size(), 1u);
    ASSERT_TRUE(error[0]->state->IsShaderStateSupported());
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The vertices are white, so magenta can only come from the shader. Pixel 32, 32 lies inside
    // the quad, and 2, 2 outside it must keep the clear colour.
    Draw(*error[0], nullptr, kWhite, -0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(At(32, 32), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(At(2, 2), (Pixel{0, 0, 0, 255}));
}

TEST_P(BuiltinShaderPixels, TheCanvasShaderBlendsVertexColourTimesTextureOverWhatIsThere)
{
    std::vector<BuiltPass*> ui = Build("UI-Default");
    std::vector<BuiltPass*> error = Build("Internal-ErrorShader");
    ASSERT_EQ(ui.size(), 1u);
    ASSERT_EQ(error.size(), 1u);
    // Shows that a name read by the pass reached its set.
    EXPECT_TRUE(ui[0]->names.Contains(Prismel::GetFastPropertyIndexByName("_TextureSampleAdd")));

    const TextureID white(901);
    // The device's record of the texture lives in the process-wide id map until the texture is
    // deleted: left there it outlives the device, and a later test finds it.
    struct DeleteAtEnd
    {
        GfxDevice& device;
        TextureID id;
        // A destructor also runs when an ASSERT returns early, and it runs before TearDown stops
        // the device.
        ~DeleteAtEnd() { device.DeleteTexture(id); }
    } deleteWhite{*gpu.device, white};
    // Sixteen bytes are 2 x 2 texels of four channels, all white, so multiplying by the texture
    // leaves the vertex colour unchanged.
    const std::vector<uint8_t> texels(4 * 4, 255);
    ASSERT_TRUE(gpu.device->UploadTexture2D(white, kTexDim2D, texels.data(), static_cast<int>(texels.size()), 2, 2,
                                            kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
    gpu.device->SetTextureParams(white, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false,
                                 kTexColorSpaceLinear, kShadowSamplingNone);
    ShaderPropertySheet material;
    material.SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName("_MainTex"), white, kTexDim2D);
    material.SetVector(Prismel::FastPropertyName("_TextureSampleAdd"), Vector4f(0, 0, 0, 0));
    // The rectangle spans x from -0.5 to 0, the left half of the quad. It is set now but stays
    // switched off until the last part of the test.
    material.SetVector(Prismel::FastPropertyName("_ClipRect"), Vector4f(-0.5f, -0.5f, 0.0f, 0.5f));
    material.SetFloat(Prismel::FastPropertyName("_UseClipRect"), 0.0f);
    // The stencil and colour mask a material of the shader starts with: all colours, no stencil.
    for (const auto& [name, value] : {std::pair<const char*, float>{"_ColorMask", 15.0f},
                                      {"_StencilComp", 8.0f},
                                      {"_Stencil", 0.0f},
                                      {"_StencilOp", 0.0f},
                                      {"_StencilReadMask", 255.0f},
                                      {"_StencilWriteMask", 255.0f}})
        material.SetFloat(Prismel::FastPropertyName(name), value);
    // The pass's states read those values: built again from this sheet, as a material's are.
    ui[0]->state->ClearDeviceStates();
    // The old key-0 record must be dropped first, since it was built without this material's
    // values. Draw applies key 0, so the new record has to use the same key.
    ui[0]->state->BuildDeviceStates(0, &material, &GetDefaultPassContext().properties);

    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f, 0);
    // Read back instead of assumed, because 0.5 may be stored as 127 or 128.
    const Pixel grey = At(2, 2);
    const uint8_t red[4] = {255, 0, 0, 128};
    // Drawn facing away: Cull Off keeps it.
    Draw(*ui[0], &material, red, -0.5f, -0.5f, 0.5f, 0.5f, 0.0f, false);
    const float alpha = 128.0f / 255.0f;
    // With alpha 128/255 and a grey of 128, red gives 128 + 63.7, about 192, and green gives 0 +
    // 63.7, about 64.
    auto blend = [&](float source, uint8_t destination)
    { return static_cast<uint8_t>(std::lround(source * 255.0f * alpha + destination * (1.0f - alpha))); };
    // Alpha is blended like the colours, so the source alpha is multiplied by itself: about 64.3 +
    // 127 = 191 over an opaque target.
    const Pixel want = {blend(1.0f, grey[0]), blend(0.0f, grey[1]), blend(0.0f, grey[2]), blend(alpha, grey[3])};
    const Pixel got = At(32, 32);
    EXPECT_TRUE(Near(got, want)) << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                                 << " want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
    EXPECT_EQ(At(2, 2), grey);

    // ZWrite Off: a quad behind it still passes the depth test.
    Draw(*error[0], nullptr, kWhite, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    // The error quad lies at depth 0.5, behind the canvas quad at 0. It shows only if the depth
    // buffer still holds the cleared 1.
    EXPECT_EQ(At(32, 32), (Pixel{255, 0, 255, 255}));

    // With the clip rectangle on, only its inside is drawn: here the left half of the quad.
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Changing the sheet is enough here, as Draw passes it to ApplyShaderState each time; the
    // device states are not rebuilt.
    material.SetFloat(Prismel::FastPropertyName("_UseClipRect"), 1.0f);
    Draw(*ui[0], &material, kWhite, -0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(At(24, 32), (Pixel{255, 255, 255, 255}));
    // This pixel is inside the quad but right of the rectangle, so it keeps the black of the
    // clear.
    EXPECT_EQ(At(40, 32), (Pixel{0, 0, 0, 255}));
}

// The pass index is read as bits: 1 for colour, 2 for depth, 4 for stencil. Pass 5 must therefore
// write colour and stencil and leave depth alone.
TEST_P(BuiltinShaderPixels, EachClearPassWritesExactlyTheBuffersOfItsBits)
{
    std::vector<BuiltPass*> clear = Build("Internal-Clear");
    std::vector<BuiltPass*> error = Build("Internal-ErrorShader");
    ASSERT_EQ(clear.size(), 8u);
    ASSERT_EQ(error.size(), 1u);
    // A probe drawn only where the stencil holds 0, with the error shader's programs.
    BuiltPass stencilProbe;
    stencilProbe.state = std::make_unique<Prismel::ShaderState>();
    Prismel::ShaderState& probeState = *stencilProbe.state;
    // The descriptions start out as zeros, colour mask included, so what the probe needs is set by
    // hand. The -1 means a literal value with no property named.
    probeState.m_Blend.colorMask = Prismel::FloatVal{15.0f, -1};
    probeState.m_Blend.srcBlend = probeState.m_Blend.srcBlendAlpha = Prismel::FloatVal{1.0f, -1};
    // The probe must not depend on depth, because some of the passes leave the quad's own depth
    // behind.
    probeState.m_Depth.depthFunc = Prismel::FloatVal{8.0f, -1};
    probeState.m_Stencil.stencilOp.comp = Prismel::FloatVal{3.0f, -1}; // equal to the reference, 0
    probeState.m_Programs[kShaderVertex] = error[0]->state->m_Programs[kShaderVertex];
    probeState.m_Programs[kShaderFragment] = error[0]->state->m_Programs[kShaderFragment];
    // Filling m_Programs directly bypasses SetProgram, so the references for this second owner are
    // added by hand.
    for (Prismel::Program* program : probeState.m_Programs)
        if (program)
            program->AddRef();
    // Comes after the descriptions are filled, since the records are converted from them. Null
    // sheets are enough because each value is a literal.
    probeState.BuildDeviceStates(0, nullptr, nullptr);

    const uint8_t green[4] = {0, 255, 0, 255};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(clear[i]->state->IsShaderStateSupported());
        // Each buffer starts with a value the pass would change: blue instead of green, depth 1
        // instead of 0, stencil 5 instead of 0.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 5);
        Draw(*clear[i], nullptr, green, -1, -1, 1, 1, 0.0f);
        EXPECT_EQ(At(8, 8), (i & 1) ? (Pixel{0, 255, 0, 255}) : (Pixel{0, 0, 255, 255}));
        // A probe behind the quad's depth shows whether depth was written.
        Draw(*error[0], nullptr, kWhite, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
        const Pixel probe = At(32, 32);
        // The sense is inverted: a pass that wrote depth 0 hides the probe at 0.5. Pass 1
        // therefore shows magenta here and pass 2 does not.
        EXPECT_EQ(probe == (Pixel{255, 0, 255, 255}), (i & 2) == 0);
        // The stencil was cleared to 5: the probe shows only where the pass wrote its 0.
        gpu.device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        Draw(stencilProbe, nullptr, kWhite, -1, -1, 1, 1, 0.0f);
        // Pass 4 has set the stencil to 0, so the probe appears. Pass 3 has left the 5, so the
        // pixel stays black.
        EXPECT_EQ(At(8, 8) == (Pixel{255, 0, 255, 255}), (i & 4) != 0);
    }
}

// Runs each test once per level. The name suffix is the level's number, which keeps the generated
// names distinct.
INSTANTIATE_TEST_SUITE_P(Levels, BuiltinShaderPixels, ::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });
} // namespace builtinshaderpixeltests
