/*
 * Builds and tears down the GL objects behind a display surface and carries each finished frame
 * from them to the layer. Zero names in the surface record mean "not built", and later steps
 * choose their path by them: depth attaches to whichever framebuffer is rendered into, and the
 * engine surfaces wrap the names stored before, so they come last. At the end of a frame
 * PreparePresentGLES resolves, blits and discards, and PresentGLES then hands the system
 * renderbuffer to the layer. The capability flags set by InitRenderingGLES steer these steps, so
 * it has to run first.
 */
#include "Classes/Orvane/GlesHelper.h"

#include "Classes/Orvane/CVTextureCache.h"
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Platform/GLES/GlesContext.h"
#include "Platform/GLES/GlesLayer.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cassert>
#include <cstdio>

namespace
{
// Asks for the device on each call instead of caching it. A null result is what makes the surface
// functions return before their first GL call.
ApiGLES* HelperApi()
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    return device ? &device->GetApi() : nullptr;
}

#define CHECK_GLES() CheckGLESError(__FILE__, __LINE__)

bool IsES3(const OrvaneDisplaySurfaceGLES* surface)
{
    // A live context decides; the record's api value counts only while the surface has no context.
    return surface->context ? surface->context->GetApi() > 2 : surface->api > 2;
}

// ES 2 has one framebuffer binding for both reading and drawing.
GLenum DrawTarget(const OrvaneDisplaySurfaceGLES* surface)
{
    return IsES3(surface) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
}

GLenum ReadTarget(const OrvaneDisplaySurfaceGLES* surface)
{
    return IsES3(surface) ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// Invalidation is only a hint that the contents need not be kept, so skipping it where unsupported
// changes speed and not the picture. The framebuffer meant must already be bound to the target.
void Discard(ApiGLES& gl, GLenum target, int count, const GLenum* attachments)
{
    if (_supportsDiscard && gl.glInvalidateFramebuffer)
        gl.glInvalidateFramebuffer(target, count, attachments);
}

RenderSurfaceDesc TargetDesc(const OrvaneDisplaySurfaceGLES* s)
{
    return {static_cast<int>(s->targetWidth), static_cast<int>(s->targetHeight), 1, s->sampleCount, 1};
}

RenderSurfaceDesc SystemDesc(const OrvaneDisplaySurfaceGLES* s)
{
    // The system framebuffer is single-sampled whatever sample count the record asks for.
    return {static_cast<int>(s->systemWidth), static_cast<int>(s->systemHeight), 1, 1, 1};
}

// Takes the pointer by reference so that the record's own field becomes null; a second call on the
// same field then does nothing.
void DestroySurface(RenderSurfaceBase*& surface)
{
    if (surface)
        OrvaneDestroyExternalSurface(surface);
    surface = nullptr;
}

// The shell's own binds left the device's idea of the bindings stale.
struct ForgetBindingsOnExit
{
    // Declared after the context scope wherever both are used, so it is destroyed first and the
    // notice goes out while the surface's context is still current.
    ~ForgetBindingsOnExit() { OrvaneGLESStateChangedOutside(); }
};
} // namespace

void CheckGLESError(const char* file, int line)
{
    ApiGLES* gl = HelperApi();
    if (!gl)
        return;
    // GL keeps an error until it is asked for, so the line printed is where the error was noticed;
    // the call that raised it may be any since the last check.
    const GLenum error = gl->glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(GlesContext* context)
    : m_Old(GlesContext::Current()), m_New(context)
{
    // A null context leaves nothing to switch to, and the scope then does nothing at either end.
    if (m_New && m_New != m_Old)
        GlesContext::SetCurrent(m_New);
}

EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(OrvaneDisplaySurfaceGLES* surface)
    : m_Old(GlesContext::Current())
{
    // m_New keeps its null initializer on this path, so the destructor leaves the current context
    // alone.
    if (!surface || surface->api == apiMetal)
    {
        m_Old = nullptr;
        return;
    }
    m_New = surface->context;
    if (m_New && m_New != m_Old)
        GlesContext::SetCurrent(m_New);
}

EAGLContextSetCurrentAutoRestore::~EAGLContextSetCurrentAutoRestore()
{
    // The same test as in the constructors: a scope opened while its context was already current
    // restores nothing, and nested scopes unwind in order.
    if (m_New && m_New != m_Old)
        GlesContext::SetCurrent(m_Old);
}

bool SurfacesUseGL()
{
    return HelperApi() != nullptr;
}

void InitRenderingGLES(int api)
{
    assert((api == apiOpenGLES2 || api == apiOpenGLES3) && "api == apiOpenGLES2 || api == apiOpenGLES3");
    // With every flag off, later steps take their single-sampled paths and skip discards.
    if (!SurfacesUseGL())
    {
        _supportsMSAA = _supportsDiscard = _supportsPackedStencil = false;
        return;
    }
    // Multisampled renderbuffers, framebuffer invalidation and packed depth and stencil are core
    // in ES 3, so no extension is asked for. On ES 2 each depends on its own extension.
    if (api == apiOpenGLES3)
    {
        _supportsMSAA = _supportsDiscard = _supportsPackedStencil = true;
        return;
    }
    _supportsDiscard = OrvaneHasRenderingAPIExtension("GL_EXT_discard_framebuffer");
    _supportsMSAA = OrvaneHasRenderingAPIExtension("GL_APPLE_framebuffer_multisample");
    _supportsPackedStencil = OrvaneHasRenderingAPIExtension("GL_OES_packed_depth_stencil");
}

// ---- System surface ----

void CreateSystemRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* s)
{
    // Tearing down first lets a rebuild call this directly. It can also delete the depth buffer,
    // when that was attached to the system framebuffer, so the depth has to be created again
    // afterwards.
    DestroySystemRenderingSurfaceGLES(s);
    // Set before the early return because CreateOrvaneRenderBuffersGLES passes the format on even
    // when no GL object was made.
    s->colorFormat = GL_RGBA8_OES;
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    gl->glGenRenderbuffers(1, &s->systemColorRenderbuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    CHECK_GLES();
    // The layer's storage; a refused size leaves the renderbuffer without any.
    if (s->layer)
        s->layer->AllocateStorage(static_cast<int>(s->systemWidth), static_cast<int>(s->systemHeight));
    gl->glGenFramebuffers(1, &s->systemFramebuffer);
    gl->glBindFramebuffer(DrawTarget(s), s->systemFramebuffer);
    gl->glFramebufferRenderbuffer(DrawTarget(s), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRenderbuffer);
    CHECK_GLES();
}

void DestroySystemRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glBindFramebuffer(DrawTarget(s), 0);
    if (s->systemColorRenderbuffer)
    {
        // Bound again so that the layer gives up its storage while this renderbuffer is the bound
        // one, and before its name is deleted.
        gl->glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
        if (s->layer)
            s->layer->ReleaseStorage();
        gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        gl->glDeleteRenderbuffers(1, &s->systemColorRenderbuffer);
        s->systemColorRenderbuffer = 0;
    }
    // Without an offscreen or multisampled target the depth buffer belongs to this framebuffer.
    if (!s->targetFramebuffer && !s->msaaFramebuffer && s->depthRenderbuffer)
    {
        gl->glDeleteRenderbuffers(1, &s->depthRenderbuffer);
        // The zero tells DestroySharedDepthbufferGLES that there is nothing left to delete.
        s->depthRenderbuffer = 0;
    }
    if (s->systemFramebuffer)
    {
        gl->glDeleteFramebuffers(1, &s->systemFramebuffer);
        s->systemFramebuffer = 0;
    }
    // The overlay texture and framebuffer are generated together, so testing the texture covers
    // both. The serial goes back to 0 with them, since a new texture holds no picture yet.
    if (s->overlayTexture)
    {
        gl->glDeleteFramebuffers(1, &s->overlayFramebuffer);
        gl->glDeleteTextures(1, &s->overlayTexture);
        s->overlayFramebuffer = s->overlayTexture = 0;
        s->overlaySerial = 0;
    }
    CHECK_GLES();
}

// ---- Offscreen and multisampled targets ----

void CreateRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* s)
{
    DestroyRenderingSurfaceGLES(s);
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    // A 1280x720 target on a 1920x1080 system surface needs its own texture, and so does any
    // target that uses the texture cache. With equal sizes and no cache, targetFramebuffer stays 0
    // and rendering goes straight to the system framebuffer, or to the multisampled one if that is
    // built.
    const bool offscreen = s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useTextureCache;
    if (offscreen)
    {
        bool fromCache = false;
        if (s->useTextureCache)
        {
            CVTextureCache* cache = CreateCVTextureCache();
            s->cvTextureCache = cache;
            // If no cache could be made, fromCache stays false and an ordinary texture is
            // generated below.
            if (cache)
            {
                CVPixelBuffer* pixels = nullptr;
                CVTextureCacheTexture* texture = CreateReadableRTFromCVTextureCache(
                    cache, static_cast<int>(s->targetWidth), static_cast<int>(s->targetHeight), &pixels);
                // This pointer also marks who owns the GL name: while it is set,
                // DestroyRenderingSurfaceGLES leaves targetColorRT to the cache instead of
                // deleting it.
                s->cvTextureCacheTexture = texture;
                s->cvPixelBuffer = pixels;
                s->targetColorRT = GetGLTextureFromCVTextureCache(texture);
                fromCache = true;
            }
        }
        if (!fromCache)
            gl->glGenTextures(1, &s->targetColorRT);
        // The 2D texture bound on entry is put back at the end of this block, once the new texture
        // is attached.
        GLint previous = 0;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        gl->glBindTexture(GL_TEXTURE_2D, s->targetColorRT);
        // The texture has a single level, and the default minifying filter expects mipmaps, so
        // without this it would be incomplete for sampling. ES 2 also requires edge clamping for
        // sizes that are not powers of two.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only a texture generated here needs storage; one from the cache is already backed by its
        // pixel buffer.
        if (!fromCache)
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(s->targetWidth),
                             static_cast<GLsizei>(s->targetHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        CHECK_GLES();
        gl->glGenFramebuffers(1, &s->targetFramebuffer);
        gl->glBindFramebuffer(DrawTarget(s), s->targetFramebuffer);
        gl->glFramebufferTexture2D(DrawTarget(s), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorRT, 0);
        CHECK_GLES();
        gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    // The multisampled buffer has the size of the target, not of the system surface, so that the
    // resolve is a one-to-one copy. It uses the color format CreateSystemRenderingSurfaceGLES
    // stored, so that function has to come first.
    if (_supportsMSAA && s->sampleCount > 1)
    {
        gl->glGenRenderbuffers(1, &s->msaaColorRenderbuffer);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRenderbuffer);
        gl->glGenFramebuffers(1, &s->msaaFramebuffer);
        gl->glBindFramebuffer(DrawTarget(s), s->msaaFramebuffer);
        gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, s->sampleCount, s->colorFormat,
                                             static_cast<GLsizei>(s->targetWidth),
                                             static_cast<GLsizei>(s->targetHeight));
        gl->glFramebufferRenderbuffer(DrawTarget(s), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRenderbuffer);
        CHECK_GLES();
    }
}

void DestroyRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    // Has to be tested before the cache pointers are cleared further down, as they tell a
    // generated name from one the cache owns.
    if (s->targetColorRT && !s->cvTextureCacheTexture)
        gl->glDeleteTextures(1, &s->targetColorRT);
    s->targetColorRT = 0;
    gl->glBindFramebuffer(DrawTarget(s), 0);
    gl->glBindFramebuffer(ReadTarget(s), 0);
    // The texture and the pixel buffer go before the cache they were made from.
    if (s->cvTextureCacheTexture)
        ReleaseCVTextureCacheTexture(static_cast<CVTextureCacheTexture*>(s->cvTextureCacheTexture));
    if (s->cvPixelBuffer)
        ReleasePixelBuffer(static_cast<CVPixelBuffer*>(s->cvPixelBuffer));
    if (s->cvTextureCache)
        ReleaseCVTextureCache(static_cast<CVTextureCache*>(s->cvTextureCache));
    s->cvTextureCacheTexture = s->cvPixelBuffer = s->cvTextureCache = nullptr;
    if (s->targetFramebuffer)
        gl->glDeleteFramebuffers(1, &s->targetFramebuffer);
    if (s->msaaColorRenderbuffer)
        gl->glDeleteRenderbuffers(1, &s->msaaColorRenderbuffer);
    if (s->msaaFramebuffer)
        gl->glDeleteFramebuffers(1, &s->msaaFramebuffer);
    s->targetFramebuffer = s->msaaColorRenderbuffer = s->msaaFramebuffer = 0;
    CHECK_GLES();
}

// ---- Depth ----

void CreateSharedDepthbufferGLES(OrvaneDisplaySurfaceGLES* s)
{
    // Runs before the noDepthAndStencil test, so switching depth off also drops a buffer from an
    // earlier build.
    DestroySharedDepthbufferGLES(s);
    if (s->noDepthAndStencil)
        return;
    s->depthFormat = _supportsPackedStencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES;
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    gl->glGenRenderbuffers(1, &s->depthRenderbuffer);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, s->depthRenderbuffer);
    const GLsizei w = static_cast<GLsizei>(s->targetWidth), h = static_cast<GLsizei>(s->targetHeight);
    // The same condition as for the multisampled color buffer: all attachments of a framebuffer
    // must have the same number of samples, or it is incomplete.
    if (_supportsMSAA && s->sampleCount > 1)
        gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, s->sampleCount, s->depthFormat, w, h);
    else
        gl->glRenderbufferStorage(GL_RENDERBUFFER, s->depthFormat, w, h);
    // Depth goes where the engine draws. With 4 samples and an offscreen texture that is
    // msaaFramebuffer, with the texture alone targetFramebuffer, and with neither
    // systemFramebuffer. These must therefore exist before this function runs.
    const uint32_t framebuffer = s->msaaFramebuffer     ? s->msaaFramebuffer
                                 : s->targetFramebuffer ? s->targetFramebuffer
                                                        : s->systemFramebuffer;
    gl->glBindFramebuffer(DrawTarget(s), framebuffer);
    gl->glFramebufferRenderbuffer(DrawTarget(s), GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
    // One packed renderbuffer serves both attachment points; without packed support the
    // framebuffer gets no stencil.
    if (_supportsPackedStencil)
        gl->glFramebufferRenderbuffer(DrawTarget(s), GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
    CHECK_GLES();
}

void DestroySharedDepthbufferGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context || !s->depthRenderbuffer)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    gl->glDeleteRenderbuffers(1, &s->depthRenderbuffer);
    s->depthRenderbuffer = 0;
    CHECK_GLES();
}

// ---- Engine surfaces ----

void CreateOrvaneRenderBuffersGLES(OrvaneDisplaySurfaceGLES* s)
{
    const RenderSurfaceDesc target = TargetDesc(s);
    const RenderSurfaceDesc system = SystemDesc(s);
    // Starts from direct rendering into the system framebuffer; the branches below replace this
    // with the multisampled or offscreen target. Either the texture or the renderbuffer is passed
    // on as the color storage, with 0 for the other.
    uint32_t framebuffer = s->systemFramebuffer;
    uint32_t texture = 0;
    uint32_t renderbuffer = s->systemColorRenderbuffer;
    if (s->msaaFramebuffer)
    {
        framebuffer = s->msaaFramebuffer;
        renderbuffer = s->msaaColorRenderbuffer;
    }
    else if (s->targetFramebuffer)
    {
        framebuffer = s->targetFramebuffer;
        texture = s->targetColorRT;
        renderbuffer = 0;
    }
    s->engineColorBuffer =
        OrvaneCreateExternalSurfaceGLES(s->engineColorBuffer, true, texture, renderbuffer, s->colorFormat, target);
    // Without a depth renderbuffer a dummy takes its place, so the framebuffer is still registered
    // with a color and depth pair.
    if (s->depthRenderbuffer)
        s->engineDepthBuffer = OrvaneCreateExternalSurfaceGLES(s->engineDepthBuffer, false, 0, s->depthRenderbuffer,
                                                               s->depthFormat, target);
    else
        s->engineDepthBuffer = OrvaneCreateDummySurface(s->engineDepthBuffer, false, target);
    OrvaneRegisterFBO(s->engineColorBuffer, s->engineDepthBuffer, framebuffer);

    // Separate system surfaces are needed only when the engine draws elsewhere; otherwise
    // engineColorBuffer already wraps the system renderbuffer, and any pair from an earlier build
    // is dropped.
    if (s->msaaFramebuffer || s->targetFramebuffer)
    {
        s->systemColorBuffer = OrvaneCreateExternalSurfaceGLES(s->systemColorBuffer, true, 0,
                                                               s->systemColorRenderbuffer, s->colorFormat, system);
        s->systemDepthBuffer = OrvaneCreateDummySurface(s->systemDepthBuffer, false, system);
        OrvaneRegisterFBO(s->systemColorBuffer, s->systemDepthBuffer, s->systemFramebuffer);
    }
    else
    {
        DestroySurface(s->systemColorBuffer);
        DestroySurface(s->systemDepthBuffer);
    }
    // With both framebuffers the engine draws into the multisampled one, so the texture it
    // resolves into needs a surface of its own as the source of the final blit.
    if (s->msaaFramebuffer && s->targetFramebuffer)
        s->resolvedTargetBuffer =
            OrvaneCreateExternalSurfaceGLES(s->resolvedTargetBuffer, true, s->targetColorRT, 0, s->colorFormat, target);
    else
        DestroySurface(s->resolvedTargetBuffer);
}

void DestroyOrvaneRenderBuffersGLES(OrvaneDisplaySurfaceGLES* s)
{
    DestroySurface(s->engineColorBuffer);
    DestroySurface(s->systemColorBuffer);
    DestroySurface(s->engineDepthBuffer);
    DestroySurface(s->systemDepthBuffer);
    DestroySurface(s->resolvedTargetBuffer);
}

bool CheckSurfaceFramebufferGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    // With no GL objects there is nothing that could be incomplete, so this counts as success.
    if (!gl || !s->context)
        return true;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    bool complete = true;
    // Checks and logs each built framebuffer instead of stopping at the first bad one. Nothing is
    // deleted here; acting on false is left to the caller.
    for (uint32_t framebuffer : {s->msaaFramebuffer, s->targetFramebuffer, s->systemFramebuffer})
    {
        if (!framebuffer)
            continue;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        const GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
        {
            std::printf(
                "display surface: framebuffer %u incomplete (0x%04X) for %ux%u, %d samples; not rendering into it\n",
                framebuffer, status, s->targetWidth, s->targetHeight, s->sampleCount);
            complete = false;
        }
    }
    return complete;
}

// ---- Present ----

void PreparePresentGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s->context)
        return;
    {
        EAGLContextSetCurrentAutoRestore scope(s);
        ForgetBindingsOnExit forget;
        if (_supportsMSAA && s->sampleCount > 1 && s->msaaFramebuffer)
        {
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            gl->glBindFramebuffer(ReadTarget(s), s->msaaFramebuffer);
            gl->glBindFramebuffer(DrawTarget(s), s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer);
            Discard(*gl, ReadTarget(s), 2, depthStencil);
            // Source and destination rectangles are identical because ES 3 does not allow a
            // multisampled blit to scale or move the image. Scaling to the screen is left to the
            // later blit.
            if (IsES3(s))
                gl->glBlitFramebuffer(0, 0, static_cast<GLint>(s->targetWidth), static_cast<GLint>(s->targetHeight), 0,
                                      0, static_cast<GLint>(s->targetWidth), static_cast<GLint>(s->targetHeight),
                                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else if (gl->glResolveMultisampleFramebufferAPPLE)
                gl->glResolveMultisampleFramebufferAPPLE();
            CHECK_GLES();
        }
        // Comes after the resolve because pixels cannot be read from a multisampled framebuffer,
        // and before the blit, so an offscreen frame is captured at target size.
        if (s->captureScreenshots && OrvaneIsCaptureScreenshotRequested())
        {
            gl->glBindFramebuffer(ReadTarget(s), s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer);
            OrvaneCaptureScreenshot();
        }
    }
    // The context scope above has ended, so the delegate runs with the context that was current on
    // entry. It is called only if its mask includes this event.
    if (OrvaneAppController* controller = GetAppController())
        if (RenderPluginDelegate* delegate = controller->GetRenderDelegate();
            delegate && (delegate->RespondsTo() & RenderPluginDelegate::kOnFrameResolved))
            delegate->OnFrameResolved();
    // Only an offscreen texture still has to be copied to the system framebuffer. The copy runs in
    // the main display's context, or in the current one if there is no main display.
    if (s->targetColorRT)
    {
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        EAGLContextSetCurrentAutoRestore scope(main ? main->Context() : nullptr);
        assert(s->systemColorBuffer != 0 && s->systemDepthBuffer != 0 &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The engine performs the next blit from its own record of the bindings, so it must be
        // told to forget them first.
        OrvaneGLESStateChangedOutside();
        OrvaneBlitToBackbuffer(s->resolvedTargetBuffer ? s->resolvedTargetBuffer : s->engineColorBuffer,
                               s->systemColorBuffer, s->systemDepthBuffer);
    }
    // Discards come last, since the resolve, screenshot and blit above still read these
    // attachments.
    if (_supportsDiscard)
    {
        EAGLContextSetCurrentAutoRestore scope(s);
        ForgetBindingsOnExit forget;
        const GLenum all[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (s->msaaFramebuffer)
        {
            gl->glBindFramebuffer(ReadTarget(s), s->msaaFramebuffer);
            Discard(*gl, ReadTarget(s), 3, all);
        }
        if (s->targetFramebuffer)
        {
            gl->glBindFramebuffer(DrawTarget(s), s->targetFramebuffer);
            Discard(*gl, DrawTarget(s), 3, all);
        }
        gl->glBindFramebuffer(DrawTarget(s), s->systemFramebuffer);
        // Starting at the second entry with a count of 2 names depth and stencil only; the system
        // color is kept, as PresentGLES is about to show it.
        Discard(*gl, DrawTarget(s), 2, all + 1);
        CHECK_GLES();
    }
}

void PresentGLES(OrvaneDisplaySurfaceGLES* s)
{
    ApiGLES* gl = HelperApi();
    // A torn-down system surface has renderbuffer name 0 and is skipped.
    if (!gl || !s->context || !s->systemColorRenderbuffer)
        return;
    EAGLContextSetCurrentAutoRestore scope(s);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    if (s->layer)
    {
        ForgetBindingsOnExit forget;
        s->layer->Present(s->systemFramebuffer);
    }
}

// ---- What lies over the frame ----

bool DrawImageOverSystemFramebufferGLES(OrvaneDisplaySurfaceGLES* s, const unsigned char* rgba, int width, int height,
                                        int x, int y, uint64_t serial)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s || !s->context || !s->systemFramebuffer || !rgba || width <= 0 || height <= 0)
        return false;
    if (!IsES3(s) || !gl->glBlitFramebuffer)
        return false;
    const int screenWidth = static_cast<int>(s->systemWidth);
    const int screenHeight = static_cast<int>(s->systemHeight);
    // The part of the image on the screen; an image wholly off it draws nothing.
    const int left = x < 0 ? -x : 0;
    const int top = y < 0 ? -y : 0;
    // An image 300 wide at x = -50 on a screen 200 wide gives left = 50 and right = -50 + 300 -
    // 200 = 50, so its columns 50 to 250 land on screen columns 0 to 200.
    const int right = x + width > screenWidth ? x + width - screenWidth : 0;
    const int bottom = y + height > screenHeight ? y + height - screenHeight : 0;
    // Reported as success, so PaintShownWebViewGLES does not take it for missing blit support.
    if (left + right >= width || top + bottom >= height)
        return true;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    GLint boundTexture = 0;
    GLint unpackAlignment = 4;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    // The scissor test also clips framebuffer blits, so it is switched off for the copy and then
    // back on if it was on.
    const bool scissor = gl->glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (!s->overlayTexture)
    {
        gl->glGenTextures(1, &s->overlayTexture);
        gl->glGenFramebuffers(1, &s->overlayFramebuffer);
        s->overlaySerial = 0;
    }
    gl->glBindTexture(GL_TEXTURE_2D, s->overlayTexture);
    // Two calls with serial 7 and the same size upload once; serial 0 uploads on every call. A
    // change of size also uploads, as the texture storage has to be specified anew.
    if (serial == 0 || serial != s->overlaySerial || width != s->overlayWidth || height != s->overlayHeight)
    {
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        s->overlaySerial = serial;
        s->overlayWidth = width;
        s->overlayHeight = height;
    }
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, s->overlayFramebuffer);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->overlayTexture, 0);
    // If incomplete, nothing is copied and the stored serial is reset, which makes the next call
    // upload again.
    const bool complete = gl->glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->systemFramebuffer);
        if (scissor)
            gl->glDisable(GL_SCISSOR_TEST);
        // The texture's row 0 is the image's top row; the framebuffer counts rows from the
        // bottom, so the copy turns the image over.
        const GLint dstTop = screenHeight - (y + top);
        // On a screen 800 high, an unclipped image 200 high at y = 100 gets dstTop = 700 and
        // dstBottom = 500. Source rows 0 to 200 thus run down from 700 to 500, which is what flips
        // it.
        const GLint dstBottom = screenHeight - (y + height - bottom);
        gl->glBlitFramebuffer(left, top, width - right, height - bottom, x + left, dstTop, x + width - right, dstBottom,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissor)
            gl->glEnable(GL_SCISSOR_TEST);
    }
    else
        s->overlaySerial = 0;
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    CHECK_GLES();
    return complete;
}

void PaintShownWebViewGLES(OrvaneDisplaySurfaceGLES* s, float scale)
{
    if (!s || s->systemWidth == 0 || s->systemHeight == 0)
        return;
    WebView::OverlayFrame frame;
    if (!WebView::PaintShownView(static_cast<int>(s->systemWidth), static_cast<int>(s->systemHeight), scale, frame))
        return;
    // Shared by all surfaces and never reset: drawing is tried again on each call, but the message
    // is printed once per process.
    static bool s_SaidUnpainted = false;
    if (!DrawImageOverSystemFramebufferGLES(s, frame.image->rgba.data(), frame.image->width, frame.image->height,
                                            frame.x, frame.y, frame.serial) &&
        !s_SaidUnpainted)
    {
        s_SaidUnpainted = true;
        std::printf("The shown web view cannot be painted over the frame (no OpenGL ES 3 framebuffer blit)\n");
    }
}

bool ReadSystemFramebufferGLES(OrvaneDisplaySurfaceGLES* s, unsigned char* rgba)
{
    ApiGLES* gl = HelperApi();
    if (!gl || !s || !s->context || !s->systemFramebuffer || !rgba)
        return false;
    EAGLContextSetCurrentAutoRestore scope(s);
    ForgetBindingsOnExit forget;
    // GL can hold several errors and returns one per call. Emptying them first makes the final
    // check speak for this read alone.
    while (gl->glGetError() != GL_NO_ERROR)
    {
    }
    gl->glBindFramebuffer(ReadTarget(s), s->systemFramebuffer);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The buffer must hold systemWidth * systemHeight * 4 bytes, 8,294,400 for 1920x1080, with no
    // padding between rows.
    gl->glReadPixels(0, 0, static_cast<GLsizei>(s->systemWidth), static_cast<GLsizei>(s->systemHeight), GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
    return gl->glGetError() == GL_NO_ERROR;
}
