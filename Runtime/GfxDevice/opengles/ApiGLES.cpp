/*
 * Turns engine requests for draws, clears, shaders, vertex input and fixed state into GL calls,
 * using the translator for enum values and the global capabilities to choose between call
 * variants. Init must run first with a GL context current, then Invalidate, which forces GL and
 * the shadow fields to agree and sets cacheValid. From then on setters such as BindProgram,
 * SetCullMode and Enable compare with the shadow and return early on a match. Draws also depend on
 * that state: BindProgram records whether the program uses patches, and PrimitiveOf reads it to
 * pick the primitive. Create calls return plain GL names, the Check calls report and delete
 * failures, and the Delete calls also repair the shadow where the object was bound.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLESInternal.h"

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

// Does not own the object. It is null until an Init, and a later Init on another ApiGLES takes it
// over.
ApiGLES* gGL = nullptr;

// Members are initialised in declaration order, so the two owned objects exist before the
// references are bound to them. DebugGLES receives *this while the members declared after
// ownedDebug are still uninitialised, so its constructor must not read them.
ApiGLES::ApiGLES()
    : ownedTranslate(new TranslateGLES()), ownedDebug(new DebugGLES(*this)), translate(*ownedTranslate),
      debug(*ownedDebug), context(gl::GetCurrentContext()), threadId(std::this_thread::get_id())
{
    // textureTarget is the one binding array without an initialiser in the class, so it gets its
    // starting value here.
    for (TextureDimension& target : textureTarget)
        target = kTexDim2D;
}

ApiGLES::~ApiGLES()
{
    // Another instance may have become gGL since, and its pointer must survive this destructor.
    if (gGL == this)
        gGL = nullptr;
    // The references translate and debug point at these two objects and dangle from here on.
    // Copying is deleted, so each object has a single owner and is freed once.
    delete ownedDebug;
    delete ownedTranslate;
}

// ---- Life cycle ----

void ApiGLES::Init(const GfxContextGLES& ctx, GfxDeviceLevelGL& level)
{
    // The context may have been made current, or the thread changed, since the constructor ran, so
    // both are recorded again.
    context = gl::GetCurrentContext();
    threadId = std::this_thread::get_id();
    gGL = this;
    GraphicsCaps& caps = GetGraphicsCaps();
    // Points into the global capabilities record rather than at a copy, so what InitCaps fills in
    // below is visible through this pointer too.
    g_GraphicsCapsGLES = &caps.gles;
    caps.gles.level = level;
    // Entry points come first, because detecting capabilities needs GL calls. The translator
    // follows InitCaps, since it is built from the detected capabilities and from a level that
    // InitCaps may have lowered.
    Load(level);
    gles::InitCaps(this, &caps, level);
    ownedTranslate->Init(caps, level);
    gles::InitRenderTextureFormatSupport(this, &caps);
    // debugOutputEnabled is read only after InitCaps has had its chance to set it.
    if (caps.gles.debugOutputEnabled)
        ownedDebug->Init(*this);
}

// Works by issuing the GL calls unconditionally and writing the matching shadow values beside
// them. Needs the target context current and Init done, since it uses the loaded entry points and
// the detected limits.
void ApiGLES::Invalidate(const GfxContextGLES& ctx)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    context = gl::GetCurrentContext();
    threadId = std::this_thread::get_id();
    // Must precede the setter calls below: with the cache marked invalid, Enable, Disable,
    // SetCullMode and the like cannot take their early return and do reach GL. With it still true,
    // a stale shadow value could suppress a call that this context needs.
    cacheValid = false;
    enabledCaps = 0;
    // The stencil test is switched off below, so the last applied stencil record no longer
    // describes GL: forget it, or the same record set again would be skipped.
    stencilState = nullptr;
    // Goes with the null record above. BindStencilState ignores a null state, so the next real
    // record differs from stencilState and is applied in full, whatever its reference value.
    stencilRef = -1;

    Disable(gl::kDepthTest);
    Disable(gl::kBlend);
    Disable(gl::kStencilTest);
    Disable(gl::kPolygonOffsetFill);
    Disable(gl::kScissorTest);
    // The optional switches are touched only where the capability exists, because an unknown enum
    // would raise a GL error.
    if (gles.hasFramebufferSRGBEnable)
        Disable(gl::kFramebufferSRGB);
    Enable(gl::kDither);
    if (gles.isDesktopGL && caps.hasMultiSample)
        Enable(gl::kMultisample);
    if (gles.hasSeamlessCubemap)
        Enable(gl::kTextureCubeMapSeamless);
    // The depth test is off at this point, so GL_NEVER rejects nothing until something enables the
    // test.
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
    // With the cache invalid this issues both glCullFace and the enable, so cullMode, the enabled
    // bit and GL agree afterwards.
    SetCullMode(kCullBack);
    glFrontFace(GL_CW);
    if (gles.hasPolygonMode)
        SetPolygonMode(false);

    // The invalid name equals no real sampler, so no later request can match an entry by accident.
    // This also covers units beyond the device's limit.
    for (uint32_t& sampler : samplerBinding)
        sampler = gl::kInvalidName;
    // A sampler object left on a unit would override the filter and wrap settings of whatever
    // texture is bound there.
    if (gles.hasSamplerObjects)
    {
        const int units = std::min(caps.maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
        for (int unit = 0; unit < units; ++unit)
            BindSampler(unit, 0);
    }

    // The shadow is left at the invalid name although GL gets 0 below. An entry that matches no
    // buffer can at worst cost one redundant bind, never a wrongly skipped one.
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
    // The loop bound is the smaller of the driver's limit and the shadow array's size. A device
    // reporting 84 points gets 64 reset, one reporting 36 gets 36, and a limit of 0 skips the
    // loop. The other indexed targets below follow the same pattern.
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
    // Storage, atomic counter and dispatch targets belong to compute-capable GL, so they are reset
    // only where compute shaders exist.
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
    // A value that matches no real patch size, so the first SetPatchVertices reaches GL.
    patchVertices = static_cast<int32_t>(gl::kInvalidName);
    currentProgram = 0;
    currentProgramHasPatches = false;
    glUseProgram(0);

    activeTextureUnit = gl::kInvalidName;
    const int units = std::min(caps.maxTexImageUnits, static_cast<int>(kMaxTextureUnits));
    // Counts down so that unit 0 is the active one when the loop ends. With 16 units it runs from
    // 15 to 0, which is what activeTextureUnit = 0 then records.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        textureBinding[unit] = 0;
        textureTarget[unit] = kTexDim2D;
    }
    if (units > 0)
        activeTextureUnit = 0;
    // Plain ES 2 has no GL_UNPACK_ROW_LENGTH, so setting it there would raise an error.
    if (!IsGfxLevelES2(gles.level))
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Alignment 1 means rows are tightly packed. Five RGB8 pixels take 15 bytes, but with GL's
    // default alignment of 4 each row would be taken to start 16 bytes after the last and the
    // image would skew.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Both entries are made unknown before binding, so neither bind can be mistaken for one
    // already in place. Drawing goes to the context's own default framebuffer, whose name need not
    // be 0.
    framebufferBinding[gl::kDrawFramebuffer] = gl::kInvalidName;
    framebufferBinding[gl::kReadFramebuffer] = gl::kInvalidName;
    BindFramebuffer(gl::kDrawFramebuffer, ctx.GetDefaultFBO());
    BindFramebuffer(gl::kReadFramebuffer, 0);

    defaultVertexArray = ctx.GetDefaultVertexArray();
    if (gles.hasVertexArrayObject)
    {
        vertexArrayBinding = gl::kInvalidName;
        // Must come before the attribute loop: attribute enables are stored in the bound vertex
        // array, so the loop would otherwise change whichever one was bound before.
        BindVertexArray(defaultVertexArray);
    }
    const int attributes = std::min(gles.maxVertexAttributes, static_cast<int>(kMaxVertexAttributes));
    for (int i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(i);
    // The mask and the records are cleared together with GL's enables. EnableVertexArrayAttrib
    // tests the mask without looking at cacheValid and relies on this.
    enabledAttributeMask = 0;
    for (VertexArray& attribute : vertexAttribute)
        attribute = VertexArray();
    // Set last, once the shadow has been brought in line. From here on the setters may skip calls.
    cacheValid = true;
}

// ---- Queries ----

std::string ApiGLES::GetDriverString(gl::DriverQuery query) const
{
    // Relies on GL_VENDOR, GL_RENDERER and GL_VERSION having consecutive values, so the query is
    // an offset from the first. A missing entry point or a null result, as when no context is
    // current, gives an empty string.
    const GLubyte* text = glGetString ? glGetString(GL_VENDOR + query) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int ApiGLES::QueryCap(uint32_t cap) const
{
    // A failed GL query leaves its output untouched, so an unsupported enum reads as 0.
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
        // Chooses by the shadowed draw binding, because GL_FRAMEBUFFER in the query refers to the
        // draw framebuffer. The default framebuffer has no GL_COLOR_ATTACHMENT0 to ask about.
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
    // The coverage enums come from this extension, so they are queried only where it is present.
    if (QueryExtension("GL_NV_coverage_sample"))
    {
        info.coverageBuffers = QueryCap(GL_COVERAGE_BUFFERS_NV);
        info.coverageSamples = QueryCap(GL_COVERAGE_SAMPLES_NV);
    }
    return info;
}

// Finish blocks until GL has completed the work, while flush only hands over what is queued and
// returns.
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
    // A program with tessellation stages accepts GL_PATCHES only, so the requested topology is
    // ignored for it. The result is right only if BindProgram was given the correct hasPatches.
    return currentProgramHasPatches ? GL_PATCHES : translate.Topology(topology);
}

void ApiGLES::DrawArrays(GfxPrimitiveType topology, uint32_t first, uint32_t count, uint32_t instances)
{
    const GLenum mode = PrimitiveOf(topology);
    // Counts of 0 and 1 both take the plain call, which needs no instancing support.
    if (instances > 1 && GetGraphicsCaps().hasInstancing)
        glDrawArraysInstanced(mode, first, count, instances);
    else
        glDrawArrays(mode, first, count);
}

// Indices are 16 bits wide. With an element buffer bound, indexOffset is a byte offset carried in
// a pointer, so starting at index 6 means passing 12.
void ApiGLES::DrawElements(GfxPrimitiveType topology, const void* indexOffset, uint32_t count, uint32_t baseVertex,
                           uint32_t instances)
{
    const GLenum mode = PrimitiveOf(topology);
    const bool instanced = instances > 1 && GetGraphicsCaps().hasInstancing;
    // GL adds baseVertex to each index after fetching it: index 2 with a base of 100 reads vertex
    // 102. A base of 0 uses the plain calls, which need no extra capability.
    if (baseVertex != 0 && gles_internal::CapsGLES().hasDrawBaseVertex)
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

// Records the vertices of one non-instanced draw into the bound transform feedback buffers. The
// program and those buffers must be bound beforehand, since GL does not allow the program to
// change while feedback is active.
void ApiGLES::DrawCapture(GfxPrimitiveType topology, uint32_t count)
{
    glBeginTransformFeedback(translate.Topology(topology));
    DrawArrays(topology, 0, count, 1);
    glEndTransformFeedback();
}

void ApiGLES::DrawIndirect(GfxPrimitiveType topology, intptr_t offset)
{
    // The pointer argument is really a byte offset into the buffer bound to
    // GL_DRAW_INDIRECT_BUFFER, so that buffer must be bound first. Vertex and instance counts come
    // from it.
    glDrawArraysIndirect(PrimitiveOf(topology), reinterpret_cast<const void*>(offset));
}

// Sets just the clear values that the mask asks for, so a colour-only clear leaves GL's depth and
// stencil clear values alone. Write masks and the scissor box still limit what glClear touches,
// and they are not changed here.
void ApiGLES::Clear(uint32_t mask, const ColorRGBAf& color, float depth, int stencil)
{
    if (mask == 0)
        return;
    if (mask & GL_COLOR_BUFFER_BIT)
        glClearColor(color.r, color.g, color.b, color.a);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        // ES has only the float version and older desktop GL only the double one. The pointer is
        // tested as well as the capability before the call.
        if (gles_internal::CapsGLES().hasClearDepthf && glClearDepthf)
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
    // The null length array tells GL that the source is a zero-terminated string.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // The name is returned whether or not compilation succeeded; CheckShader finds that out.
    return shader;
}

// Returns true with the shader untouched on success. On failure it prints what GL knows, deletes
// the shader and leaves the caller's variable at the invalid name.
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
        // One zeroed byte more than GL reports, so the text stays terminated whatever the driver
        // writes: a length of 120 allocates 121.
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        printf_console("-------- Shader compilation failed\n");
        printf_console("%s", log.data());
        // The source is read back from GL, so callers need not keep their string alive for error
        // reports.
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
        // Here the translator runs the other way, from GL's shader type to the engine's stage. An
        // unknown type yields kInvalidValue and prints an empty title.
        const uint32_t stage = translate.GetShaderStage(static_cast<uint32_t>(type));
        printf_console("-------- failed compiling:\n%s\n",
                       stage == gl::kInvalidValue ? "" : translate.GetShaderTitle(static_cast<gl::ShaderStage>(stage)));
    }
    else
    {
        ErrorString("GLSL compilation failed, no infolog provided");
    }
    // Comes last because the queries above need the shader to exist.
    DeleteShader(shader);
    return false;
}

void ApiGLES::DeleteShader(uint32_t& shader)
{
    // Both "no object" values are accepted, so deleting twice through the same variable does
    // nothing the second time.
    if (shader == 0 || shader == gl::kInvalidName)
        return;
    // GL keeps a shader that is still attached to a program until it is detached, so deleting it
    // after attaching does not harm the program.
    glDeleteShader(shader);
    shader = gl::kInvalidName;
}

uint32_t ApiGLES::CreateProgram()
{
    return glCreateProgram();
}

// Attaches without linking, so that settings which take effect at link time, such as attribute
// locations, can still be made before LinkProgram.
uint32_t ApiGLES::CreateGraphicsProgram(uint32_t vertex, uint32_t control, uint32_t evaluation, uint32_t geometry,
                                        uint32_t fragment)
{
    const GLuint program = glCreateProgram();
    for (uint32_t shader : {vertex, control, evaluation, geometry, fragment})
    {
        // 0 marks a stage that the program does not have, such as the tessellation stages of a
        // plain vertex and fragment pair.
        if (shader != 0)
            glAttachShader(program, shader);
    }
    return program;
}

// Links at once, unlike the graphics version, so the caller can go straight to CheckProgram.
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

// Follows the same contract as CheckShader: on failure the log is reported, the program deleted
// and the caller's variable set to the invalid name.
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
    // GL may hand a deleted name out again. If currentProgram kept it, BindProgram would take a
    // new program with that name for the bound one and skip the call. Unbinding also lets GL free
    // the program now, because a program in use is kept alive.
    if (currentProgram == program)
    {
        glUseProgram(0);
        currentProgram = 0;
        currentProgramHasPatches = false;
    }
    glDeleteProgram(program);
    program = gl::kInvalidName;
}

// hasPatches must be the same on every bind of a given program, since a skipped call does not
// store it.
void ApiGLES::BindProgram(uint32_t program, bool hasPatches)
{
    if (cacheValid && currentProgram == program)
        return;
    currentProgram = program;
    currentProgramHasPatches = hasPatches;
    glUseProgram(program);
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
    // GL falls back to vertex array 0 when the bound one is deleted. The invalid name makes the
    // next BindVertexArray reach GL, even if a new array gets the same name.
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
    // GL also answers false for a name that was generated but never bound.
    return glIsVertexArray && glIsVertexArray(vertexArray) == GL_TRUE;
}

// Enables the attribute if needed, then sends its layout only if it differs from the last record
// for that index. Indices past the shadow array are ignored.
void ApiGLES::EnableVertexArrayAttrib(uint32_t index, uint32_t buffer, gl::VertexArrayAttribKind kind,
                                      int componentCount, int vertexFormat, int stride, const void* pointer)
{
    if (index >= kMaxVertexAttributes)
        return;
    // Tracked apart from the layout, because an attribute can be switched off and on again without
    // its pointer changing. Index 3 uses mask value 8.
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
    // Must come before the pointer call: GL stores whichever buffer is bound to GL_ARRAY_BUFFER at
    // that moment as the attribute's source.
    BindBufferSlot(gl::kArrayBuffer, buffer);
    const GLenum type = translate.VertexType(vertexFormat);
    // The integer call hands values to the shader as integers. The other one converts to float,
    // and normalising scales as well: an unsigned byte of 255 arrives as 1.0 instead of 255.0.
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
    // The record in vertexAttribute is kept, since GL also remembers the pointer of a disabled
    // attribute. Enabling it again with the same layout then costs one call.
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

// Records are compared by address, not by content, so a record must not be edited in place and set
// again with the same ref: the change would not reach GL. A different ref alone is enough to send
// everything again.
void ApiGLES::BindStencilState(const GfxStencilState* state, int ref)
{
    // Compared whether or not the cache is valid: Invalidate forgets the record instead.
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
    // Front and back have their own functions and operations but share the reference, read mask
    // and write mask. Without two-sided support the front settings apply to both faces.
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
    if (!gles_internal::CapsGLES().hasPolygonMode)
        return;
    if (cacheValid && wireframe == lines)
        return;
    wireframe = lines;
    if (lines)
    {
        // GL has separate polygon offset switches for filled and line drawing, so the line switch
        // follows the mode.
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
    // Off leaves GL's face selection alone. As cullMode now holds kCullOff, a later front or back
    // request differs from it and sets the face again.
    if (mode == kCullOff)
    {
        Disable(gl::kCullFace);
        return;
    }
    glCullFace(mode == kCullFront ? GL_FRONT : GL_BACK);
    Enable(gl::kCullFace);
}

// Each capability owns one bit of enabledCaps, so its value must be below 64: value 5 uses mask
// 32. The one is widened before the shift, as a plain int could not reach the upper bits.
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
    // The bit is updated even when the cache is invalid, which is how Invalidate rebuilds
    // enabledCaps from 0 through these calls.
    enabledCaps &= ~bit;
    glDisable(translate.Enable(cap));
}

// ---- Debug names ----

void ApiGLES::DebugLabel(gl::ObjectType type, uint32_t name, int length, const char* label) const
{
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    if (!gles.hasDebugLabel)
        return;
    // The capability comes from the extension list; a driver may still leave an entry out.
    if (gles.hasDriverDebug && glObjectLabel)
        glObjectLabel(translate.ObjectType(type), name, length, label);
    else if (glLabelObjectEXT)
        glLabelObjectEXT(translate.ObjectType(type), name, length, label);
}

void ApiGLES::GetDebugLabel(gl::ObjectType type, uint32_t name, int bufferSize, int* length, char* label) const
{
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    if (!gles.hasDebugLabel)
        return;
    // Without an entry point the caller still gets an empty label, not stale bytes.
    if (length)
        *length = 0;
    if (label && bufferSize > 0)
        label[0] = '\0';
    // bufferSize includes the terminating zero, so a label of 10 characters needs 11 bytes and a
    // longer one is cut short.
    if (gles.hasDriverDebug && glGetObjectLabel)
        glGetObjectLabel(translate.ObjectType(type), name, bufferSize, length, label);
    else if (glGetObjectLabelEXT)
        glGetObjectLabelEXT(translate.ObjectType(type), name, bufferSize, length, label);
}
