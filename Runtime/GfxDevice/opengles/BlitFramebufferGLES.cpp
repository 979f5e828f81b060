/*
 * Draws a texture into the bound framebuffer with one oversized triangle and a small GLSL program
 * generated for the context's level. Initialization fills a BlitFramebufferDrawQuad with the
 * program, buffers and fixed-function states, and both blit overloads then go through DrawQuad,
 * which binds all of it and issues the draw. A quad without a program turns the blits into no-ops,
 * so a failed or omitted initialization draws nothing. The draw leaves its own depth, stencil,
 * blend and raster states set on the device.
 */
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Utilities/Format.h"

#include <string>

namespace
{
const char* VersionLine(GfxDeviceLevelGL level)
{
    // ES2 shaders carry no version line and so compile as GLSL ES 1.00, which is why Defines picks
    // the attribute/varying keywords for the same level.
    if (level == kGfxLevelES2)
        return "";
    return IsGfxLevelES(level) ? "#version 300 es" : "#version 150";
}

const char* Defines(GfxDeviceLevelGL level)
{
    // DECLARE_FRAG_COLOR is left undefined here because gl_FragColor is built in. The fragment
    // source tests for it with #ifdef and declares an output for the newer dialects alone.
    if (level == kGfxLevelES2)
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
               "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}

const char* OutputExpression(int alphaMode, int conversion)
{
    // The curve is applied to rgb, never to alpha, which stays linear. Any alphaMode other than
    // kAlphaKeep writes 1.0.
    const bool srgb = conversion == BlitFramebufferDrawQuad::kConversionLinearToSRGB;
    if (alphaMode == BlitFramebufferDrawQuad::kAlphaKeep)
        return srgb ? "vec4(LinearToSRGB(c.rgb), c.a)" : "c";
    return srgb ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(c.rgb, 1.0)";
}
} // namespace

bool gles::InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, int alphaMode,
                                     int conversion)
{
    // An existing program is kept whatever alphaMode and conversion are passed now, so each
    // combination needs its own quad.
    if (quad.program)
        return true;
    ApiGLES& api = device.GetApi();
    const GfxDeviceLevelGL level = device.GetGLDeviceLevel();
    // Each vertex packs the clip-space position in xy and the texture coordinate in zw. The
    // uniform holds the offset in xy and the scale in zw, the order in which the blits fill their
    // uv array.
    const std::string vertex = Format("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\n"
                                      "uniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n"
                                      "    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                                      "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                                      VersionLine(level), Defines(level));
    // step() yields 1 from 0.00313 upwards and selects the power curve per channel; below that the
    // linear segment c * 12.92 applies. For example, 0.5 becomes about 0.749 * 1.055 - 0.055 =
    // 0.735.
    const char* convert = conversion == BlitFramebufferDrawQuad::kConversionLinearToSRGB
                              ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
                                "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n"
                              : "";
    const std::string fragment =
        Format("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n"
               "#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\n"
               "uniform sampler2D tex;\n%svoid main()\n{\n"
               "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
               VersionLine(level), Defines(level), convert, OutputExpression(alphaMode, conversion));
    uint32_t vs = api.CreateShader(gl::kVertexShaderStage, vertex.c_str());
    uint32_t fs = api.CreateShader(gl::kFragmentShaderStage, fragment.c_str());
    const bool compiled = api.CheckShader(vs) && api.CheckShader(fs);
    if (compiled)
    {
        uint32_t program = api.CreateGraphicsProgram(vs, 0, 0, 0, fs);
        // An attribute binding takes effect at the next link, so it has to precede LinkProgram.
        // DrawQuad feeds its vertices to location 0.
        api.glBindAttribLocation(program, 0, "vertex");
        api.LinkProgram(program);
        if (api.CheckProgram(program))
            quad.program = program;
    }
    // The shader objects are not needed once the program is linked, and they are released on the
    // failure path too.
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    if (!quad.program)
        return false;
    quad.textureLocation = api.glGetUniformLocation(quad.program, "tex");
    quad.uvOffsetAndScaleLocation = api.glGetUniformLocation(quad.program, "uvOffsetAndScale");

    // One triangle whose inner part covers clip space, texture coordinates 0..1 over it.
    const float vertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
    // The clip corner (1, 1) is the midpoint between the first and third vertices, (-1, 3) and (3,
    // -1). Its texture coordinate is therefore the midpoint of (0, 2) and (2, 0), which is (1, 1).
    const uint16_t indices[3] = {0, 1, 2};
    quad.vertexBuffer = api.CreateBuffer(gl::kArrayBuffer, sizeof(vertices), vertices, GL_STATIC_DRAW);
    quad.indexBuffer = api.CreateBuffer(gl::kElementArrayBuffer, sizeof(indices), indices, GL_STATIC_DRAW);

    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    quad.depthState = device.CreateDepthState(depth);
    quad.stencilState = device.CreateStencilState(GfxStencilState()); // off, masks 255, always, keep
    quad.blendState = device.CreateBlendState(GfxBlendState());       // mask 15, One/Zero
    GfxRasterState raster;
    // Without culling the triangle is drawn whatever front-face winding is in effect.
    raster.cullMode = kCullOff;
    quad.rasterState = device.CreateRasterState(raster);
    return true;
}

namespace
{
void DrawQuad(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, uint32_t texture, const float uv[4])
{
    ApiGLES& api = device.GetApi();
    DeviceStateGLES& state = device.GetState();
    gles::UseGLSLProgram(state, quad.program, false, 0);
    // The program the device believes current is no longer bound.
    state.activeProgram = nullptr;
    // Cleared together with the program, so that parameters belonging to the previous one are not
    // taken as still applied.
    state.activeParams = nullptr;
    // Arrays left enabled by earlier draws would still be fetched from their own buffers, so
    // everything except attribute 0 is switched off.
    for (uint32_t i = 1; i < ApiGLES::kMaxVertexAttributes; ++i)
        if (api.enabledAttributeMask & (1u << i))
            api.DisableVertexArrayAttrib(i);
    // Stride 16 is four floats per vertex: x, y, u, v.
    api.EnableVertexArrayAttrib(0, quad.vertexBuffer, gl::kVertexArrayAttribFloat, 4, kVertexFormatGLESFloat, 16,
                                nullptr);
    api.BindElementArrayBuffer(quad.indexBuffer);
    gles::SetTexture(state, 0, kTexDim2D, texture, kSamplerNone);
    // Uniform calls act on the program in use, so they must follow UseGLSLProgram. The value 0 is
    // the unit the texture was just bound to.
    api.glUniform1i(quad.textureLocation, 0);
    api.glUniform4fv(quad.uvOffsetAndScaleLocation, 1, uv);
    device.SetDepthState(quad.depthState);
    device.SetStencilState(quad.stencilState, 0);
    device.SetBlendState(quad.blendState);
    device.SetRasterState(quad.rasterState);
    api.DrawElements(kPrimitiveTriangles, nullptr, 3, 0, 1);
    api.BindElementArrayBuffer(0);
}
} // namespace

void gles::BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, uint32_t texture)
{
    if (!quad.program)
        return;
    const float uv[4] = {0, 0, 1, 1};
    DrawQuad(quad, device, texture, uv);
}

void gles::BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceGLES& device, uint32_t texture, int textureWidth,
                           int textureHeight, int srcX, int srcY, int srcWidth, int srcHeight, int dstX, int dstY,
                           int dstWidth, int dstHeight)
{
    // The texture size is a divisor below, so zero must not get through.
    if (!quad.program || textureWidth <= 0 || textureHeight <= 0)
        return;
    DeviceStateGLES& state = device.GetState();
    // Captured before the calls below overwrite the device's viewport and scissor state.
    const bool scissor = state.scissorEnabled;
    const RectInt scissorRect(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
    const RectInt viewport = device.GetViewport();
    device.SetViewport(RectInt(dstX, dstY, dstWidth, dstHeight));
    // An active scissor would clip the destination rectangle.
    device.DisableScissor();
    const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
    // Texels become a normalized offset and scale. A source of (64, 32, 128, 64) in a 256x128
    // texture gives {0.25, 0.25, 0.5, 0.5}, so sampling runs from 0.25 to 0.75 on both axes.
    const float uv[4] = {srcX / w, srcY / h, srcWidth / w, srcHeight / h};
    DrawQuad(quad, device, texture, uv);
    device.SetViewport(viewport);
    if (scissor)
        device.SetScissorRect(scissorRect);
}

void gles::UninitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, ApiGLES& api)
{
    if (quad.program)
        api.DeleteProgram(quad.program);
    if (quad.vertexBuffer)
        api.DeleteBuffer(quad.vertexBuffer);
    if (quad.indexBuffer)
        api.DeleteBuffer(quad.indexBuffer);
    // Resetting the names to 0 makes a repeated call harmless and lets InitializeBlitFramebuffer
    // build again. The state pointers are merely dropped; nothing here frees those objects.
    quad = BlitFramebufferDrawQuad();
}
