#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>
#include <vector>

ApiGLES* gGL = nullptr;

namespace
{
const GraphicsCapsGLES& CapsGLES()
{
    return GetGraphicsCaps().gles;
}

void MarkTransformDirty()
{
    if (g_DeviceStateGLES)
        g_DeviceStateGLES->transformDirty |= DeviceStateGLES::kTransformAll;
}

} // namespace

// Puts the active unit's texture back when the operation that bound another one ends.
class ApiGLES::ScopedTextureBinding
{
public:
    explicit ScopedTextureBinding(ApiGLES& api)
        : m_Api(api), m_Unit(api.activeTextureUnit < kMaxTextureUnits ? api.activeTextureUnit : 0),
          m_Texture(api.textureBinding[m_Unit]), m_Dimension(api.textureTarget[m_Unit])
    {
    }
    ~ScopedTextureBinding() { m_Api.BindTexture(m_Texture, m_Dimension); }

private:
    ApiGLES& m_Api;
    uint32_t m_Unit;
    uint32_t m_Texture;
    TextureDimension m_Dimension;
};

ApiGLES::ApiGLES()
    : ownedTranslate(new TranslateGLES()), ownedDebug(new DebugGLES(*this)), translate(*ownedTranslate),
      debug(*ownedDebug), context(gl::GetCurrentContext()), threadId(std::this_thread::get_id())
{
    for (TextureDimension& target : textureTarget)
        target = kTexDim2D;
}

ApiGLES::~ApiGLES()
{
    if (gGL == this)
        gGL = nullptr;
    delete ownedDebug;
    delete ownedTranslate;
}

// ---- Life cycle ----

void ApiGLES::Init(const GfxContextGLES& ctx, GfxDeviceLevelGL& level)
{
    context = gl::GetCurrentContext();
    threadId = std::this_thread::get_id();
    gGL = this;
    GraphicsCaps& caps = GetGraphicsCaps();
    g_GraphicsCapsGLES = &caps.gles;
    caps.gles.level = level;
    Load(level);
    gles::InitCaps(this, &caps, level);
    ownedTranslate->Init(caps, level);
    gles::InitRenderTextureFormatSupport(this, &caps);
    if (caps.gles.debugOutputEnabled)
        ownedDebug->Init(*this);
}

void ApiGLES::Invalidate(const GfxContextGLES& ctx)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    context = gl::GetCurrentContext();
    threadId = std::this_thread::get_id();
    cacheValid = false;
    enabledCaps = 0;

    Disable(gl::kDepthTest);
    Disable(gl::kBlend);
    Disable(gl::kStencilTest);
    Disable(gl::kPolygonOffsetFill);
    Disable(gl::kScissorTest);
    if (gles.hasFramebufferSRGBEnable)
        Disable(gl::kFramebufferSRGB);
    Enable(gl::kDither);
    if (gles.isDesktopGL && caps.hasMultiSample)
        Enable(gl::kMultisample);
    if (gles.hasSeamlessCubemap)
        Enable(gl::kTextureCubeMapSeamless);
    glDepthFunc(GL_NEVER);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    SetCullMode(kCullBack);
    glFrontFace(GL_CW);
    if (gles.hasPolygonMode)
        SetPolygonMode(false);

    for (uint32_t& sampler : samplerBinding)
        sampler = gl::kInvalidName;
    if (gles.hasSamplerObjects)
    {
        const int units = std::min(caps.maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
        for (int unit = 0; unit < units; ++unit)
            BindSampler(unit, 0);
    }

    for (uint32_t& binding : bufferBinding)
        binding = gl::kInvalidName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (gles.hasQueryBuffer)
        glBindBuffer(ORVANE_GL_QUERY_BUFFER, 0);
    if (gles.hasIndirectParameters)
        glBindBuffer(ORVANE_GL_PARAMETER_BUFFER_ARB, 0);
    if (gles.hasDrawIndirect)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (gles.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    const int uniformPoints = std::min(gles.maxUniformBufferBindings, static_cast<int>(kMaxUniformBufferBindings));
    for (int i = 0; i < uniformPoints; ++i)
    {
        uniformBufferBinding[i] = gl::kInvalidName;
        glBindBufferBase(GL_UNIFORM_BUFFER, i, 0);
    }
    const int feedbackPoints =
        std::min(gles.maxTransformFeedbackBuffers, static_cast<int>(kMaxTransformFeedbackBufferBindings));
    for (int i = 0; i < feedbackPoints; ++i)
    {
        transformFeedbackBufferBinding[i] = gl::kInvalidName;
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }
    if (caps.hasComputeShaders)
    {
        const int storagePoints =
            std::min(gles.maxShaderStorageBufferBindings, static_cast<int>(kMaxShaderStorageBufferBindings));
        for (int i = 0; i < storagePoints; ++i)
        {
            shaderStorageBufferBinding[i] = gl::kInvalidName;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, i, 0);
        }
        const int atomicPoints =
            std::min(gles.maxAtomicCounterBufferBindings, static_cast<int>(kMaxAtomicCounterBufferBindings));
        for (int i = 0; i < atomicPoints; ++i)
        {
            atomicCounterBufferBinding[i] = gl::kInvalidName;
            glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, i, 0);
        }
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }
    patchVertices = static_cast<int32_t>(gl::kInvalidName);
    currentProgram = 0;
    currentProgramHasPatches = false;
    glUseProgram(0);

    activeTextureUnit = gl::kInvalidName;
    const int units = std::min(caps.maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
    for (int unit = units - 1; unit >= 0; --unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        textureBinding[unit] = 0;
        textureTarget[unit] = kTexDim2D;
    }
    if (units > 0)
        activeTextureUnit = 0;
    if (!IsGfxLevelES2(gles.level))
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    framebufferBinding[gl::kDrawFramebuffer] = gl::kInvalidName;
    framebufferBinding[gl::kReadFramebuffer] = gl::kInvalidName;
    BindFramebuffer(gl::kDrawFramebuffer, ctx.GetDefaultFBO());
    BindFramebuffer(gl::kReadFramebuffer, 0);

    defaultVertexArray = ctx.GetDefaultVertexArray();
    if (gles.hasVertexArrayObject)
    {
        vertexArrayBinding = gl::kInvalidName;
        BindVertexArray(defaultVertexArray);
    }
    const int attributes = std::min(gles.maxVertexAttributes, static_cast<int>(kMaxVertexAttributes));
    for (int i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(i);
    enabledAttributeMask = 0;
    for (VertexArray& attribute : vertexAttribute)
        attribute = VertexArray();
    cacheValid = true;
}

// ---- Queries ----

std::string ApiGLES::GetDriverString(gl::DriverQuery query) const
{
    const GLubyte* text = glGetString ? glGetString(GL_VENDOR + query) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int ApiGLES::QueryCap(uint32_t cap) const
{
    GLint value = 0;
    glGetIntegerv(cap, &value);
    return value;
}

ApiGLES::FramebufferInfo ApiGLES::GetFramebufferInfo() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    FramebufferInfo info;
    if (IsGfxLevelCore(caps.gles.level))
    {
        // Desktop core profiles name the default framebuffer's attachments instead.
        auto attachment = [this](GLenum which, GLenum what)
        {
            GLint value = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, which, what, &value);
            return static_cast<int>(value);
        };
        const GLenum color = framebufferBinding[gl::kDrawFramebuffer] == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0;
        info.redBits = attachment(color, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE);
        info.greenBits = attachment(color, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE);
        info.blueBits = attachment(color, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE);
        info.alphaBits = attachment(color, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE);
    }
    else
    {
        info.redBits = QueryCap(GL_RED_BITS);
        info.greenBits = QueryCap(GL_GREEN_BITS);
        info.blueBits = QueryCap(GL_BLUE_BITS);
        info.alphaBits = QueryCap(GL_ALPHA_BITS);
        info.depthBits = QueryCap(GL_DEPTH_BITS);
        if (caps.hasStencil)
            info.stencilBits = QueryCap(GL_STENCIL_BITS);
    }
    if (caps.hasMultiSample)
    {
        info.sampleBuffers = QueryCap(GL_SAMPLE_BUFFERS);
        info.samples = QueryCap(GL_SAMPLES);
    }
    if (QueryExtension("GL_NV_coverage_sample"))
    {
        info.coverageBuffers = QueryCap(GL_COVERAGE_BUFFERS_NV);
        info.coverageSamples = QueryCap(GL_COVERAGE_SAMPLES_NV);
    }
    return info;
}

void ApiGLES::Submit(gl::SubmitMode mode)
{
    if (mode == gl::kSubmitFinish)
        glFinish();
    else
        glFlush();
}

// ---- Draws ----

uint32_t ApiGLES::PrimitiveOf(GfxPrimitiveType topology) const
{
    return currentProgramHasPatches ? GL_PATCHES : translate.Topology(topology);
}

void ApiGLES::DrawArrays(GfxPrimitiveType topology, uint32_t first, uint32_t count, uint32_t instances)
{
    const GLenum mode = PrimitiveOf(topology);
    if (instances > 1 && GetGraphicsCaps().hasInstancing)
        glDrawArraysInstanced(mode, first, count, instances);
    else
        glDrawArrays(mode, first, count);
}

void ApiGLES::DrawElements(GfxPrimitiveType topology, const void* indexOffset, uint32_t count, uint32_t baseVertex,
                           uint32_t instances)
{
    const GLenum mode = PrimitiveOf(topology);
    const bool instanced = instances > 1 && GetGraphicsCaps().hasInstancing;
    if (baseVertex != 0 && CapsGLES().hasDrawBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, indexOffset, instances, baseVertex);
        else
            glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, indexOffset, baseVertex);
        return;
    }
    if (instanced)
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, indexOffset, instances);
    else
        glDrawElements(mode, count, GL_UNSIGNED_SHORT, indexOffset);
}

void ApiGLES::DrawCapture(GfxPrimitiveType topology, uint32_t count)
{
    glBeginTransformFeedback(translate.Topology(topology));
    DrawArrays(topology, 0, count, 1);
    glEndTransformFeedback();
}

void ApiGLES::DrawIndirect(GfxPrimitiveType topology, intptr_t offset)
{
    glDrawArraysIndirect(PrimitiveOf(topology), reinterpret_cast<const void*>(offset));
}

void ApiGLES::Clear(uint32_t mask, const ColorRGBAf& color, float depth, int stencil)
{
    if (mask == 0)
        return;
    if (mask & GL_COLOR_BUFFER_BIT)
        glClearColor(color.r, color.g, color.b, color.a);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        if (CapsGLES().hasClearDepthf && glClearDepthf)
            glClearDepthf(depth);
        else
            glClearDepth(depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        glClearStencil(stencil);
    glClear(mask);
}

// ---- Shaders and programs ----

uint32_t ApiGLES::CreateShader(gl::ShaderStage stage, const char* source)
{
    const GLuint shader = glCreateShader(translate.GetShaderStage(stage));
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

bool ApiGLES::CheckShader(uint32_t& shader)
{
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status)
        return true;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        printf_console("-------- Shader compilation failed\n");
        printf_console("%s", log.data());
        GLint sourceLength = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength > 0)
        {
            std::vector<char> text(static_cast<size_t>(sourceLength) + 1, '\0');
            glGetShaderSource(shader, sourceLength, nullptr, text.data());
            DebugTextLineByLine(text.data());
        }
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        const uint32_t stage = translate.GetShaderStage(static_cast<uint32_t>(type));
        printf_console("-------- failed compiling:\n%s\n",
                       stage == gl::kInvalidValue ? "" : translate.GetShaderTitle(static_cast<gl::ShaderStage>(stage)));
    }
    else
    {
        ErrorString("GLSL compilation failed, no infolog provided");
    }
    DeleteShader(shader);
    return false;
}

void ApiGLES::DeleteShader(uint32_t& shader)
{
    if (shader == 0 || shader == gl::kInvalidName)
        return;
    glDeleteShader(shader);
    shader = gl::kInvalidName;
}

uint32_t ApiGLES::CreateProgram()
{
    return glCreateProgram();
}

uint32_t ApiGLES::CreateGraphicsProgram(uint32_t vertex, uint32_t control, uint32_t evaluation, uint32_t geometry,
                                        uint32_t fragment)
{
    const GLuint program = glCreateProgram();
    for (uint32_t shader : {vertex, control, evaluation, geometry, fragment})
    {
        if (shader != 0)
            glAttachShader(program, shader);
    }
    return program;
}

uint32_t ApiGLES::CreateComputeProgram(uint32_t shader)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    return program;
}

void ApiGLES::LinkProgram(uint32_t program)
{
    glLinkProgram(program);
}

bool ApiGLES::CheckProgram(uint32_t& program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status)
        return true;
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        ErrorString(Format("-------- GLSL link error: %s\n\n", log.data()).c_str());
    }
    else
    {
        ErrorString("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void ApiGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == gl::kInvalidName)
        return;
    if (currentProgram == program)
    {
        glUseProgram(0);
        currentProgram = 0;
        currentProgramHasPatches = false;
    }
    glDeleteProgram(program);
    program = gl::kInvalidName;
}

void ApiGLES::BindProgram(uint32_t program, bool hasPatches)
{
    if (cacheValid && currentProgram == program)
        return;
    currentProgram = program;
    currentProgramHasPatches = hasPatches;
    glUseProgram(program);
}

// ---- Framebuffers ----

uint32_t ApiGLES::CreateFramebuffer()
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    return framebuffer;
}

void ApiGLES::BindFramebuffer(gl::FramebufferTarget target, uint32_t framebuffer)
{
    // Compared even before the first Invalidate: the slots start as "unknown" there.
    if (framebufferBinding[target] == framebuffer)
        return;
    const GLenum glTarget = translate.FramebufferTarget(target);
    if (glTarget == GL_FRAMEBUFFER)
    {
        framebufferBinding[gl::kDrawFramebuffer] = framebuffer;
        framebufferBinding[gl::kReadFramebuffer] = framebuffer;
    }
    else
    {
        framebufferBinding[target] = framebuffer;
    }
    glBindFramebuffer(glTarget, framebuffer);
}

uint32_t ApiGLES::GetFramebufferBinding(gl::FramebufferTarget target) const
{
    return framebufferBinding[target];
}

namespace
{
const char* FramebufferStatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA: // GL_FRAMEBUFFER_INCOMPLETE_FORMATS
        return "INCOMPLETE_FORMATS";
    case 0x8CDB: // GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER
        return "INCOMPLETE_DRAW_BUFFER";
    case 0x8CDC: // GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER
        return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default:
        return "unknown error";
    }
}

const char* AttachmentTypeName(GLint type)
{
    switch (type)
    {
    case GL_RENDERBUFFER:
        return "GL_RENDERBUFFER";
    case GL_TEXTURE:
        return "GL_TEXTURE";
    default:
        return "GL_NONE";
    }
}
} // namespace

bool ApiGLES::CheckFramebuffer(uint32_t framebuffer, bool report)
{
    const uint32_t previous = framebufferBinding[gl::kDrawFramebuffer];
    BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && report)
    {
        std::string text =
            Format("OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n", FramebufferStatusName(status));
        auto describe = [&](GLenum attachment, const std::string& label)
        {
            GLint type = GL_NONE, name = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &type);
            if (type == GL_NONE)
                return;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                  &name);
            text += Format("%s Type:%s Value:%d\n", label.c_str(), AttachmentTypeName(type), name);
        };
        const int targets = std::max(1, std::min(GetGraphicsCaps().maxMRTs, 8));
        for (int i = 0; i < targets; ++i)
            describe(GL_COLOR_ATTACHMENT0 + i, Format("GL_COLOR_ATTACHMENT%d", i));
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
        ErrorString(text.c_str());
    }
    BindFramebuffer(gl::kDrawFramebuffer, previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void ApiGLES::DeleteFramebuffer(uint32_t& framebuffer, uint32_t fallback)
{
    if (framebuffer == 0 || framebuffer == gl::kInvalidName)
        return;
    const uint32_t rebind = fallback == framebuffer ? 0 : fallback;
    for (gl::FramebufferTarget target : {gl::kDrawFramebuffer, gl::kReadFramebuffer})
    {
        if (framebufferBinding[target] == framebuffer)
            BindFramebuffer(target, rebind);
    }
    glDeleteFramebuffers(1, &framebuffer);
    framebuffer = gl::kInvalidName;
}

void ApiGLES::BindFramebufferDrawBuffers(uint32_t framebuffer, int count, const uint32_t* buffers)
{
    BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    if (count > 1 || IsGfxLevelES(CapsGLES().level))
        glDrawBuffers(count, buffers);
    else
        glDrawBuffer(buffers[0]);
}

void ApiGLES::BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination,
                              uint32_t resolveTarget, int srcX, int srcY, int srcWidth, int srcHeight, int dstX,
                              int dstY, int dstWidth, int dstHeight, gl::FramebufferMask mask)
{
    const GraphicsCapsGLES& gles = CapsGLES();
    const uint32_t previousDraw = framebufferBinding[gl::kDrawFramebuffer];
    const uint32_t previousRead = framebufferBinding[gl::kReadFramebuffer];

    // 1. Whether the source is multisampled.
    BindFramebuffer(gl::kDrawFramebuffer, source);
    const bool multisampled = QueryCap(GL_SAMPLE_BUFFERS) > 0;
    if (gles.needsFramebufferRebindAfterQuery)
    {
        framebufferBinding[gl::kReadFramebuffer] = gl::kInvalidName;
        framebufferBinding[gl::kDrawFramebuffer] = gl::kInvalidName;
        BindFramebuffer(gl::kReadFramebuffer, previousRead);
        BindFramebuffer(gl::kDrawFramebuffer, previousDraw);
    }

    // 2. The filter.
    const bool scaled = srcWidth != dstWidth || srcHeight != dstHeight;
    GLenum filter = scaled ? GL_LINEAR : GL_NEAREST;
    if (scaled && multisampled)
        filter = ORVANE_GL_SCALED_RESOLVE_FASTEST_EXT;
    const GLbitfield bits = translate.FramebufferMask(mask);

    // 3. The read side.
    const GLint savedReadBuffer = QueryCap(GL_READ_BUFFER);
    BindFramebuffer(gl::kReadFramebuffer, source);
    if (readBuffer != gl::kFramebufferReadKeep)
        glReadBuffer(source == 0 ? GL_BACK : translate.FramebufferRead(readBuffer));

    // 4. Without scaled resolves a scaled copy of a multisampled source resolves first.
    if (scaled && multisampled && !gles.hasBlitScaled)
    {
        BindFramebuffer(gl::kDrawFramebuffer, resolveTarget);
        glBlitFramebuffer(srcX, srcY, srcX + srcWidth, srcY + srcHeight, srcX, srcY, srcX + srcWidth, srcY + srcHeight,
                          bits, GL_NEAREST);
        BindFramebuffer(gl::kReadFramebuffer, resolveTarget);
        BindFramebuffer(gl::kDrawFramebuffer, destination);
        glBlitFramebuffer(srcX, srcY, srcX + srcWidth, srcY + srcHeight, dstX, dstY, dstX + dstWidth, dstY + dstHeight,
                          bits, GL_LINEAR);
    }
    else
    {
        BindFramebuffer(gl::kDrawFramebuffer, destination);
        glBlitFramebuffer(srcX, srcY, srcX + srcWidth, srcY + srcHeight, dstX, dstY, dstX + dstWidth, dstY + dstHeight,
                          bits, filter);
    }

    // 5. Restore.
    BindFramebuffer(gl::kReadFramebuffer, previousRead);
    if (readBuffer != gl::kFramebufferReadKeep)
        glReadBuffer(savedReadBuffer);
    BindFramebuffer(gl::kDrawFramebuffer, previousDraw);
}

void ApiGLES::BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination, int width,
                              int height, gl::FramebufferMask mask)
{
    if (!CapsGLES().hasBlitFramebuffer)
        return;
    BlitFramebuffer(source, readBuffer, destination, 0, 0, 0, width, height, 0, 0, width, height, mask);
}

uint32_t ApiGLES::CreateRenderbuffer(int samples, gl::TexFormat format, int width, int height)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const GLenum internal = translate.GetFormatDesc(format).internalFormat;
    if (samples > 1 && GetGraphicsCaps().hasMultiSample)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void ApiGLES::DeleteRenderbuffer(uint32_t& renderbuffer)
{
    if (renderbuffer == 0 || renderbuffer == gl::kInvalidName)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = gl::kInvalidName;
}

// ---- Textures and samplers ----

void ApiGLES::ActiveTextureUnit(uint32_t unit)
{
    if (cacheValid && activeTextureUnit == unit)
        return;
    activeTextureUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void ApiGLES::BindTexture(uint32_t texture, TextureDimension dimension)
{
    const uint32_t unit = activeTextureUnit < kMaxTextureUnits ? activeTextureUnit : 0;
    if (cacheValid && textureBinding[unit] == texture)
        return;
    textureBinding[unit] = texture;
    textureTarget[unit] = dimension;
    glBindTexture(translate.GetTextureTarget(dimension), texture);
}

void ApiGLES::BindTexture(uint32_t unit, uint32_t texture, TextureDimension dimension)
{
    ActiveTextureUnit(unit);
    BindTexture(texture, dimension);
}

uint32_t ApiGLES::GenTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

namespace
{
// The smallest level edge of a format's blocks: smaller levels are not allocated.
int MinimumBlockSize(gl::TexFormat format, TextureDimension dimension, const gl::FormatDesc& desc)
{
    switch (format)
    {
    case gl::kTexFormatPVRTCRGB2:
    case gl::kTexFormatSPVRTCRGB2:
    case gl::kTexFormatPVRTCRGBA2:
    case gl::kTexFormatSPVRTCRGBA2:
        return 16;
    case gl::kTexFormatPVRTCRGB4:
    case gl::kTexFormatSPVRTCRGB4:
    case gl::kTexFormatPVRTCRGBA4:
    case gl::kTexFormatSPVRTCRGBA4:
        return dimension == kTexDim2D ? 8 : 16;
    default:
        return (desc.flags & gl::kTexFormatFlagBlock4x4) ? 4 : 1;
    }
}

int MipCountOfSize(int size)
{
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}
} // namespace

int ApiGLES::CreateTexture(uint32_t texture, TextureDimension dimension, gl::TexFormat format, int mipCount, int width,
                           int height, int depth)
{
    const GraphicsCapsGLES& gles = CapsGLES();
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    const GLenum target = translate.GetTextureTarget(dimension);

    // 1. Levels below the format's block are not allocated.
    if (mipCount > 1)
    {
        const int blockMips = MipCountOfSize(MinimumBlockSize(format, dimension, desc));
        mipCount = mipCount < blockMips ? 1 : mipCount - (blockMips - 1);
    }
    if (mipCount < 1)
        mipCount = 1;

    // 2. Remember the active unit's binding.
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);

    // 3. Immutable storage that already exists is kept.
    bool allocated = false;
    if (gles.hasTextureStorage)
    {
        GLint immutable = 0;
        glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        allocated = immutable != 0;
    }
    if (!allocated)
    {
        // 4. Sampling parameters that make the texture complete whatever its levels.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (gles.hasTextureBaseLevel)
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        if (GetGraphicsCaps().hasMipMaxLevel)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, mipCount - 1);

        // 5. Storage.
        const bool es2 = IsGfxLevelES2(gles.level);
        const GLenum internal = es2 ? desc.externalFormat : desc.internalFormat;
        if (desc.flags & gl::kTexFormatFlagImmutable)
        {
            if (dimension == kTexDim3D)
                glTexStorage3D(target, mipCount, desc.internalFormat, width, height, depth);
            else
                glTexStorage2D(target, mipCount, desc.internalFormat, width, height);
        }
        else
        {
            const bool compressedFormat = (desc.flags & gl::kTexFormatFlagCompressed) != 0;
            const GLenum compressedInternal = desc.internalFormat;
            auto allocate = [&](GLenum imageTarget)
            {
                if (compressedFormat)
                    glCompressedTexImage2D(imageTarget, 0, compressedInternal, width, height, 0, 0, nullptr);
                else
                    glTexImage2D(imageTarget, 0, internal, width, height, 0, desc.externalFormat, desc.type, nullptr);
            };
            if (dimension == kTexDim3D)
                glTexImage3D(target, 0, internal, width, height, depth, 0, desc.externalFormat, desc.type, nullptr);
            else if (dimension == kTexDimCUBE)
                for (int face = 0; face < 6; ++face)
                    allocate(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
            else
                allocate(target);
            if (mipCount > 1)
                glGenerateMipmap(target);
        }
    }

    // 6. The remembered binding comes back as `restore` ends.
    return mipCount;
}

uint32_t ApiGLES::CreateTexture(TextureDimension dimension, gl::TexFormat format, int mipCount, int width, int height,
                                int depth)
{
    const uint32_t texture = GenTexture();
    CreateTexture(texture, dimension, format, mipCount, width, height, depth);
    return texture;
}

bool ApiGLES::CreateSparseTexture(uint32_t texture, gl::TexFormat format, int mipCount, int width, int height)
{
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    GLint pageWidth = 0, pageHeight = 0;
    glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_EXT, 1, &pageWidth);
    glGetInternalformativ(GL_TEXTURE_2D, desc.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_EXT, 1, &pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0 || width % pageWidth != 0 || height % pageHeight != 0)
    {
        ErrorString(
            Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; "
                   "trying to create texture of size %ix%i",
                   pageWidth, pageHeight, width, height)
                .c_str());
        return false;
    }
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, kTexDim2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_EXT, GL_TRUE);
    glTexStorage2D(GL_TEXTURE_2D, mipCount, desc.internalFormat, width, height);
    GLint sparseLevels = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_EXT, &sparseLevels);
    // The levels below the sparse ones (the mip tail) are committed whole, at once.
    if (mipCount > sparseLevels)
    {
        const int level = sparseLevels;
        glTexPageCommitment(GL_TEXTURE_2D, level, 0, 0, 0, std::max(1, width >> level), std::max(1, height >> level), 1,
                            GL_TRUE);
    }
    return true;
}

void ApiGLES::CommitSparseTexturePages(uint32_t texture, int mipLevel, int x, int y, int width, int height, bool commit)
{
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, kTexDim2D);
    glTexPageCommitment(GL_TEXTURE_2D, mipLevel, x, y, 0, width, height, 1, commit ? GL_TRUE : GL_FALSE);
}

void ApiGLES::DeleteTexture(uint32_t& texture)
{
    if (texture == 0 || texture == gl::kInvalidName)
        return;
    const uint32_t previousUnit = activeTextureUnit;
    const int units = std::min(GetGraphicsCaps().maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
    for (int unit = 0; unit < units; ++unit)
    {
        if (textureBinding[unit] == texture)
            BindTexture(unit, 0, textureTarget[unit]);
    }
    if (previousUnit != gl::kInvalidName)
        ActiveTextureUnit(previousUnit);
    glDeleteTextures(1, &texture);
    texture = gl::kInvalidName;
}

void ApiGLES::TextureSampler(uint32_t texture, TextureDimension dimension, TextureFilterMode filter,
                             TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                             ShadowSamplingMode shadow, gl::TextureSrgbDecode decode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    const GLenum target = translate.GetTextureTarget(dimension);
    const GLint glWrap = translate.Wrap(wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTexture)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, translate.FilterMag(filter));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, translate.FilterMin(filter, hasMipMap));
    if (caps.hasAnisoFilter && anisotropy > 0)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    if (caps.hasMipLevelBias)
        glTexParameterf(target, ORVANE_GL_TEXTURE_LOD_BIAS, mipBias);
    if (caps.hasNativeShadow)
    {
        if (shadow == kShadowSamplingCompareDepths)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (shadow == kShadowSamplingRawDepth)
        {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    if (gles.hasSRGBDecode)
        glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT,
                        decode == gl::kTextureSrgbDecode ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

void ApiGLES::TextureSwizzle(uint32_t texture, TextureDimension dimension, gl::TextureSwizzleFunc swizzle)
{
    const GLenum target = translate.GetTextureTarget(dimension);
    const uint32_t* sources = translate.GetTextureSwizzle(swizzle);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, sources[0]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, sources[1]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, sources[2]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, sources[3]);
}

void ApiGLES::UploadTextureLevel(bool sub, uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format,
                                 int mipLevel, int x, int y, int width, int height, int depth, size_t size,
                                 const void* data)
{
    const gl::FormatDesc& desc = translate.GetFormatDesc(format);
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);
    const GLenum target =
        dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : translate.GetTextureTarget(dimension);
    const bool compressedFormat = (desc.flags & gl::kTexFormatFlagCompressed) != 0;
    // Immutable storage was allocated at creation: only sub-image uploads are allowed.
    const bool useSub = sub || (desc.flags & gl::kTexFormatFlagImmutable);
    const GLenum internal = IsGfxLevelES2(CapsGLES().level) ? desc.externalFormat : desc.internalFormat;
    const GLsizei bytes = static_cast<GLsizei>(size);
    if (dimension == kTexDim3D)
    {
        if (useSub)
            glTexSubImage3D(target, mipLevel, x, y, 0, width, height, depth, desc.externalFormat, desc.type, data);
        else
            glTexImage3D(target, mipLevel, internal, width, height, depth, 0, desc.externalFormat, desc.type, data);
    }
    else if (compressedFormat)
    {
        if (useSub)
            glCompressedTexSubImage2D(target, mipLevel, x, y, width, height, desc.internalFormat, bytes, data);
        else
            glCompressedTexImage2D(target, mipLevel, desc.internalFormat, width, height, 0, bytes, data);
    }
    else
    {
        if (useSub)
            glTexSubImage2D(target, mipLevel, x, y, width, height, desc.externalFormat, desc.type, data);
        else
            glTexImage2D(target, mipLevel, internal, width, height, 0, desc.externalFormat, desc.type, data);
    }
}

void ApiGLES::TextureImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format, int mipLevel,
                           int width, int height, int depth, size_t size, const void* data)
{
    UploadTextureLevel(false, texture, dimension, face, format, mipLevel, 0, 0, width, height, depth, size, data);
}

void ApiGLES::TextureSubImage(uint32_t texture, TextureDimension dimension, int face, gl::TexFormat format,
                              int mipLevel, int x, int y, int width, int height, size_t size, const void* data)
{
    UploadTextureLevel(true, texture, dimension, face, format, mipLevel, x, y, width, height, 1, size, data);
}

void ApiGLES::GenerateMipmap(uint32_t texture, TextureDimension dimension)
{
    const ScopedTextureBinding restore(*this);
    BindTexture(texture, dimension);
    glGenerateMipmap(translate.GetTextureTarget(dimension));
}

uint32_t ApiGLES::CreateSampler(TextureFilterMode filter, TextureWrapMode wrap, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    const GLint glWrap = translate.Wrap(wrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTexture)
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, translate.FilterMag(filter));
    // A sampler object counts as sampling a texture without mip maps.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, translate.FilterMin(filter, false));
    if (caps.hasAnisoFilter && anisotropy > 0)
        glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    return sampler;
}

void ApiGLES::DeleteSampler(uint32_t& sampler)
{
    if (sampler == 0 || sampler == gl::kInvalidName)
        return;
    for (uint32_t& binding : samplerBinding)
    {
        if (binding == sampler)
            binding = gl::kInvalidName;
    }
    glDeleteSamplers(1, &sampler);
    sampler = gl::kInvalidName;
}

void ApiGLES::BindSampler(uint32_t unit, uint32_t sampler)
{
    if (unit >= kMaxTextureUnits)
        return;
    if (cacheValid && samplerBinding[unit] == sampler)
        return;
    samplerBinding[unit] = sampler;
    glBindSampler(unit, sampler);
}

// ---- Buffers ----

void ApiGLES::BindBufferSlot(gl::BufferTarget target, uint32_t buffer)
{
    if (cacheValid && bufferBinding[target] == buffer)
        return;
    bufferBinding[target] = buffer;
    glBindBuffer(translate.GetBufferTarget(target), buffer);
}

uint32_t ApiGLES::BindMemoryBuffer(uint32_t buffer, gl::BufferTarget target)
{
    const GraphicsCapsGLES& gles = CapsGLES();
    const gl::BufferTarget used =
        gles.isMali || gles.bufferTargetsAsRequested ? target : static_cast<gl::BufferTarget>(gles.memoryBufferTarget);
    if (used == gl::kElementArrayBuffer)
        BindElementArrayBuffer(buffer);
    else
        BindBufferSlot(used, buffer);
    return translate.GetBufferTarget(used);
}

void ApiGLES::UnbindMemoryBuffer(gl::BufferTarget target)
{
    bufferBinding[target] = 0;
    glBindBuffer(translate.GetBufferTarget(target), 0);
}

uint32_t ApiGLES::CreateBuffer(gl::BufferTarget target, size_t size, const void* data, uint32_t usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    const GLenum glTarget = BindMemoryBuffer(buffer, target);
    glBufferData(glTarget, static_cast<GLsizeiptr>(size), data, usage);
    return buffer;
}

void ApiGLES::RecreateBuffer(uint32_t buffer, gl::BufferTarget target, size_t size, const void* data, uint32_t usage)
{
    glBufferData(BindMemoryBuffer(buffer, target), static_cast<GLsizeiptr>(size), data, usage);
}

void ApiGLES::UploadBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size,
                                  const void* data)
{
    glBufferSubData(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                    data);
}

void* ApiGLES::MapBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length, uint32_t access)
{
    return glMapBufferRange(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset),
                            static_cast<GLsizeiptr>(length), access);
}

void ApiGLES::UnmapBuffer(uint32_t buffer, gl::BufferTarget target)
{
    glUnmapBuffer(BindMemoryBuffer(buffer, target));
}

void ApiGLES::FlushBuffer(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t length)
{
    glFlushMappedBufferRange(BindMemoryBuffer(buffer, target), static_cast<GLintptr>(offset),
                             static_cast<GLsizeiptr>(length));
}

void ApiGLES::CopyBufferSubData(uint32_t destination, uint32_t source, size_t readOffset, size_t writeOffset,
                                size_t size)
{
    BindMemoryBuffer(destination, gl::kCopyWriteBuffer);
    BindBufferSlot(gl::kCopyReadBuffer, source);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(readOffset),
                        static_cast<GLintptr>(writeOffset), static_cast<GLsizeiptr>(size));
}

void ApiGLES::ClearBuffer(uint32_t buffer, gl::BufferTarget target)
{
    static const uint32_t kZero = 0;
    glClearBufferData(BindMemoryBuffer(buffer, target), GL_R32UI, GL_RED, GL_UNSIGNED_INT, &kZero);
}

void ApiGLES::ClearBufferSubData(uint32_t buffer, gl::BufferTarget target, size_t offset, size_t size)
{
    static const uint32_t kZero = 0;
    const GraphicsCapsGLES& gles = CapsGLES();
    const GLenum glTarget = BindMemoryBuffer(buffer, target);
    if (gles.hasClearBufferData)
    {
        glClearBufferSubData(glTarget, GL_R32UI, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), GL_RED,
                             GL_UNSIGNED_INT, &kZero);
        return;
    }
    if (!gles.hasMapBufferRange)
        return;
    void* mapped = glMapBufferRange(glTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped)
        return;
    uint32_t* words = static_cast<uint32_t*>(mapped);
    for (size_t i = 0; i < size / 4; ++i)
        words[i] = 0;
    glUnmapBuffer(glTarget);
}

void ApiGLES::ResetBufferSlot(gl::BufferTarget target, uint32_t buffer)
{
    if (bufferBinding[target] != buffer)
        return;
    bufferBinding[target] = 0;
    glBindBuffer(translate.GetBufferTarget(target), 0);
}

void ApiGLES::DeleteBuffer(uint32_t& buffer)
{
    if (buffer == 0 || buffer == gl::kInvalidName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    ResetBufferSlot(gl::kArrayBuffer, buffer);
    if (bufferBinding[gl::kElementArrayBuffer] == buffer)
    {
        ResetBufferSlot(gl::kElementArrayBuffer, buffer);
        MarkTransformDirty();
    }
    if (gles.hasQueryBuffer)
        ResetBufferSlot(gl::kQueryBuffer, buffer);
    if (gles.hasIndirectParameters)
        ResetBufferSlot(gl::kParameterBuffer, buffer);
    if (gles.hasCopyBuffer)
    {
        ResetBufferSlot(gl::kCopyReadBuffer, buffer);
        ResetBufferSlot(gl::kCopyWriteBuffer, buffer);
    }
    if (caps.hasComputeShaders)
        ResetBufferSlot(gl::kDispatchIndirectBuffer, buffer);
    if (gles.hasDrawIndirect)
        ResetBufferSlot(gl::kDrawIndirectBuffer, buffer);
    auto resetIndexed = [this, buffer](uint32_t* slots, int count, GLenum target)
    {
        for (int i = 0; i < count; ++i)
        {
            if (slots[i] == buffer)
            {
                slots[i] = 0;
                glBindBufferBase(target, i, 0);
            }
        }
    };
    resetIndexed(uniformBufferBinding, kMaxUniformBufferBindings, GL_UNIFORM_BUFFER);
    resetIndexed(transformFeedbackBufferBinding, kMaxTransformFeedbackBufferBindings, GL_TRANSFORM_FEEDBACK_BUFFER);
    resetIndexed(shaderStorageBufferBinding, kMaxShaderStorageBufferBindings, GL_SHADER_STORAGE_BUFFER);
    resetIndexed(atomicCounterBufferBinding, kMaxAtomicCounterBufferBindings, GL_ATOMIC_COUNTER_BUFFER);
    glDeleteBuffers(1, &buffer);
    buffer = gl::kInvalidName;
}

void ApiGLES::BindElementArrayBuffer(uint32_t buffer)
{
    if (cacheValid && bufferBinding[gl::kElementArrayBuffer] == buffer)
        return;
    bufferBinding[gl::kElementArrayBuffer] = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    MarkTransformDirty();
}

void ApiGLES::BindDrawIndirectBuffer(uint32_t buffer)
{
    BindBufferSlot(gl::kDrawIndirectBuffer, buffer);
}

namespace
{
template<typename F>
void BindIndexedSlot(bool cacheValid, uint32_t* slots, uint32_t count, uint32_t index, uint32_t buffer, F bind)
{
    if (index >= count || (cacheValid && slots[index] == buffer))
        return;
    slots[index] = buffer;
    bind();
}
} // namespace

void ApiGLES::BindUniformBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, uniformBufferBinding, kMaxUniformBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_UNIFORM_BUFFER, index, buffer); });
}

void ApiGLES::BindTransformFeedbackBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, transformFeedbackBufferBinding, kMaxTransformFeedbackBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, index, buffer); });
}

void ApiGLES::BindShaderStorageBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, shaderStorageBufferBinding, kMaxShaderStorageBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, buffer); });
}

void ApiGLES::BindAtomicCounterBuffer(uint32_t index, uint32_t buffer)
{
    BindIndexedSlot(cacheValid, atomicCounterBufferBinding, kMaxAtomicCounterBufferBindings, index, buffer,
                    [&] { glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, index, buffer); });
}

// ---- Vertex input and fixed state ----

uint32_t ApiGLES::CreateVertexArray()
{
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    return vertexArray;
}

void ApiGLES::DeleteVertexArray(uint32_t& vertexArray)
{
    if (vertexArray == 0 || vertexArray == gl::kInvalidName)
        return;
    if (vertexArrayBinding == vertexArray)
        vertexArrayBinding = gl::kInvalidName;
    glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

void ApiGLES::BindVertexArray(uint32_t vertexArray)
{
    if (cacheValid && vertexArrayBinding == vertexArray)
        return;
    vertexArrayBinding = vertexArray;
    glBindVertexArray(vertexArray);
}

bool ApiGLES::IsVertexArray(uint32_t vertexArray) const
{
    return glIsVertexArray && glIsVertexArray(vertexArray) == GL_TRUE;
}

void ApiGLES::EnableVertexArrayAttrib(uint32_t index, uint32_t buffer, gl::VertexArrayAttribKind kind,
                                      int componentCount, int vertexFormat, int stride, const void* pointer)
{
    if (index >= kMaxVertexAttributes)
        return;
    if (!(enabledAttributeMask & (1u << index)))
    {
        enabledAttributeMask |= 1u << index;
        glEnableVertexAttribArray(index);
    }
    VertexArray record;
    record.pointer = pointer;
    record.stride = stride;
    record.buffer = buffer;
    record.format = static_cast<uint8_t>(TranslateGLES::VertexArrayKindBitfield(kind) |
                                         TranslateGLES::VertexArraySizeBitfield(componentCount) |
                                         TranslateGLES::VertexArrayTypeBitfield(vertexFormat));
    if (cacheValid && record == vertexAttribute[index])
        return;
    vertexAttribute[index] = record;
    BindBufferSlot(gl::kArrayBuffer, buffer);
    const GLenum type = translate.VertexType(vertexFormat);
    if (kind == gl::kVertexArrayAttribInteger)
        glVertexAttribIPointer(index, componentCount, type, stride, pointer);
    else
        glVertexAttribPointer(index, componentCount, type,
                              kind == gl::kVertexArrayAttribNormalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void ApiGLES::DisableVertexArrayAttrib(uint32_t index)
{
    if (index >= kMaxVertexAttributes)
        return;
    enabledAttributeMask &= ~(1u << index);
    glDisableVertexAttribArray(index);
}

void ApiGLES::SetPatchVertices(int count)
{
    if (cacheValid && patchVertices == count)
        return;
    patchVertices = count;
    glPatchParameteri(GL_PATCH_VERTICES, count);
}

void ApiGLES::BindStencilState(const GfxStencilState* state, int ref)
{
    // Compared whether or not the cache is valid: Invalidate leaves these two alone.
    if (!state || (state == stencilState && ref == stencilRef))
        return;
    stencilState = state;
    stencilRef = ref;
    if (state->stencilEnable)
        Enable(gl::kStencilTest);
    else
        Disable(gl::kStencilTest);
    const auto func = [this](uint8_t f) { return translate.Func(static_cast<CompareFunction>(f)); };
    const auto op = [this](uint8_t o) { return translate.StencilOperation(static_cast<StencilOp>(o)); };
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        glStencilFuncSeparate(GL_FRONT, func(state->stencilFuncFront), ref, state->readMask);
        glStencilOpSeparate(GL_FRONT, op(state->stencilFailOpFront), op(state->stencilZFailOpFront),
                            op(state->stencilPassOpFront));
        glStencilFuncSeparate(GL_BACK, func(state->stencilFuncBack), ref, state->readMask);
        glStencilOpSeparate(GL_BACK, op(state->stencilFailOpBack), op(state->stencilZFailOpBack),
                            op(state->stencilPassOpBack));
    }
    else
    {
        glStencilFunc(func(state->stencilFuncFront), ref, state->readMask);
        glStencilOp(op(state->stencilFailOpFront), op(state->stencilZFailOpFront), op(state->stencilPassOpFront));
    }
    glStencilMask(state->writeMask);
}

void ApiGLES::SetPolygonMode(bool lines)
{
    if (!CapsGLES().hasPolygonMode)
        return;
    if (cacheValid && wireframe == lines)
        return;
    wireframe = lines;
    if (lines)
    {
        Enable(gl::kPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, ORVANE_GL_LINE);
    }
    else
    {
        Disable(gl::kPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, ORVANE_GL_FILL);
    }
}

void ApiGLES::SetCullMode(CullMode mode)
{
    if (cacheValid && cullMode == mode)
        return;
    cullMode = mode;
    if (mode == kCullOff)
    {
        Disable(gl::kCullFace);
        return;
    }
    glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
    Enable(gl::kCullFace);
}

void ApiGLES::Enable(gl::EnabledCap cap)
{
    const uint64_t bit = uint64_t(1) << cap;
    if (cacheValid && (enabledCaps & bit))
        return;
    enabledCaps |= bit;
    glEnable(translate.Enable(cap));
}

void ApiGLES::Disable(gl::EnabledCap cap)
{
    const uint64_t bit = uint64_t(1) << cap;
    if (cacheValid && !(enabledCaps & bit))
        return;
    enabledCaps &= ~bit;
    glDisable(translate.Enable(cap));
}

// ---- Debug names ----

void ApiGLES::DebugLabel(gl::ObjectType type, uint32_t name, int length, const char* label) const
{
    const GraphicsCapsGLES& gles = CapsGLES();
    if (!gles.hasDebugLabel)
        return;
    if (gles.hasDriverDebug)
        glObjectLabel(translate.ObjectType(type), name, length, label);
    else
        glLabelObjectEXT(translate.ObjectType(type), name, length, label);
}

void ApiGLES::GetDebugLabel(gl::ObjectType type, uint32_t name, int bufferSize, int* length, char* label) const
{
    const GraphicsCapsGLES& gles = CapsGLES();
    if (!gles.hasDebugLabel)
        return;
    if (gles.hasDriverDebug)
        glGetObjectLabel(translate.ObjectType(type), name, bufferSize, length, label);
    else
        glGetObjectLabelEXT(translate.ObjectType(type), name, bufferSize, length, label);
}
