// The call layer's framebuffers, blits and renderbuffers.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLESInternal.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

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

void ApiGLES::RestoreFramebufferBinding(gl::FramebufferTarget target, uint32_t saved)
{
    if (saved != gl::kInvalidName)
        BindFramebuffer(target, saved);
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
    RestoreFramebufferBinding(gl::kDrawFramebuffer, previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

void ApiGLES::DeleteFramebuffer(uint32_t& framebuffer, uint32_t fallback)
{
    if (framebuffer == 0 || framebuffer == gl::kInvalidName)
        return;
    const uint32_t rebind = fallback == framebuffer || fallback == gl::kInvalidName ? 0 : fallback;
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
    if (count > 1 || IsGfxLevelES(gles_internal::CapsGLES().level))
        glDrawBuffers(count, buffers);
    else
        glDrawBuffer(buffers[0]);
}

void ApiGLES::BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination,
                              uint32_t resolveTarget, int srcX, int srcY, int srcWidth, int srcHeight, int dstX,
                              int dstY, int dstWidth, int dstHeight, gl::FramebufferMask mask)
{
    const GraphicsCapsGLES& gles = gles_internal::CapsGLES();
    const uint32_t previousDraw = framebufferBinding[gl::kDrawFramebuffer];
    const uint32_t previousRead = framebufferBinding[gl::kReadFramebuffer];

    // 1. Whether the source is multisampled.
    BindFramebuffer(gl::kDrawFramebuffer, source);
    const bool multisampled = QueryCap(GL_SAMPLE_BUFFERS) > 0;
    if (gles.needsFramebufferRebindAfterQuery)
    {
        framebufferBinding[gl::kReadFramebuffer] = gl::kInvalidName;
        framebufferBinding[gl::kDrawFramebuffer] = gl::kInvalidName;
        RestoreFramebufferBinding(gl::kReadFramebuffer, previousRead);
        RestoreFramebufferBinding(gl::kDrawFramebuffer, previousDraw);
    }

    // 2. The filter.
    const bool scaled = srcWidth != dstWidth || srcHeight != dstHeight;
    GLenum filter = scaled ? GL_LINEAR : GL_NEAREST;
    if (scaled && multisampled)
        filter = ORVANE_GL_SCALED_RESOLVE_FASTEST_EXT;
    const GLbitfield bits = translate.FramebufferMask(mask);

    // A blit writes only inside an enabled scissor: a resolve or copy of the whole surface
    // would keep stale pixels outside whatever rectangle the last clipped draw left.
    const bool scissor = IsEnabled(gl::kScissorTest);
    if (scissor)
        Disable(gl::kScissorTest);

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
    RestoreFramebufferBinding(gl::kReadFramebuffer, previousRead);
    if (readBuffer != gl::kFramebufferReadKeep)
        glReadBuffer(savedReadBuffer);
    RestoreFramebufferBinding(gl::kDrawFramebuffer, previousDraw);
    if (scissor)
        Enable(gl::kScissorTest);
}

void ApiGLES::BlitFramebuffer(uint32_t source, gl::FramebufferRead readBuffer, uint32_t destination, int width,
                              int height, gl::FramebufferMask mask)
{
    if (!gles_internal::CapsGLES().hasBlitFramebuffer)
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
