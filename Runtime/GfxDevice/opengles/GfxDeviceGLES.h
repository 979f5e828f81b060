#pragma once
// GfxDeviceGLES: the OpenGL ES device, in the form the shell's surfaces need: it loads GL on
// the shell's contexts, wraps the shell's GL buffers as render surfaces (or placeholders),
// knows which framebuffer object renders into which pair of surfaces, keeps the default
// framebuffer the frame starts on, clears, blits an offscreen image to the back buffer, reads
// the back buffer for screenshots and hands finished frames to the shell.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <memory>
#include <vector>

class ApiGLES;
class GfxContextGLES;
struct GLESTexture;
struct DeviceStateGLES;

// A surface over GL names: a texture or a renderbuffer (or neither, for a placeholder).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;
    uint32_t format = 0; // GL internal format
};

class GfxDeviceGLES : public GfxDevice
{
public:
    // Renderer 8 (OpenGL ES 2) or 11 (OpenGL ES 3).
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer);
    ~GfxDeviceGLES() override;

    // Takes the shell's contexts and loads GL on the rendering one; false without them.
    bool Init();

    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    PresentMode GetPresentMode() override { return kPresentAfterDraw; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    // The shell presents its displays.
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    // Reads from the bound read framebuffer.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    // Someone else issued GL calls: the cached GL state is forgotten.
    void InvalidateState() override;
    // Someone else bound framebuffers: the next use binds again.
    void ForgetFramebufferBindings();

    // ---- Surfaces ----
    // Creates a surface, or updates `existing` in place.
    RenderSurfaceBase* CreateExternalSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                             uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc& desc);
    RenderSurfaceBase* CreateDummySurface(RenderSurfaceBase* existing, bool isColor, const RenderSurfaceDesc& desc);
    // Forgets every framebuffer registered with the surface and frees it.
    void DeallocRenderSurface(RenderSurfaceBase* surface);
    // `framebuffer` renders into this colour and depth pair.
    void RegisterExternalFBO(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t framebuffer);
    // The registered framebuffer of the pair; 0 when none.
    uint32_t FramebufferFor(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    void UpdateDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // Binds the pair's framebuffer for drawing and sets the viewport to the colour's size.
    void SetRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceBase* GetActiveRenderColorSurface() const { return m_ActiveColor; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const { return m_ActiveDepth; }
    RenderSurfaceBase* GetDefaultColorSurface() const { return m_DefaultColor; }
    // Copies `source` over the whole destination, scaled (the offscreen image to the back buffer).
    void BlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth);

    ApiGLES& GetApi() { return *m_Api; }
    bool HasExtension(const char* name) const;

private:
    struct Registration
    {
        const RenderSurfaceBase* color;
        const RenderSurfaceBase* depth;
        uint32_t framebuffer;
    };

    std::unique_ptr<ApiGLES> m_Api;
    std::unique_ptr<GfxContextGLES> m_Context;
    std::unique_ptr<DeviceStateGLES> m_State;
    std::vector<Registration> m_Registered;
    RenderSurfaceBase* m_DefaultColor = nullptr;
    RenderSurfaceBase* m_DefaultDepth = nullptr;
    uint32_t m_DefaultFramebuffer = 0;
    RenderSurfaceBase* m_ActiveColor = nullptr;
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    uint32_t m_BlitFramebuffer = 0;
    TextureID m_BlitTextureID;
    std::unique_ptr<GLESTexture> m_BlitRecord;
    bool m_SRGBWrite = false;
    bool m_Inited = false;
};

// The device for renderer 8 or 11 on the shell's contexts; null when GL cannot be had.
std::unique_ptr<GfxDeviceGLES> CreateGLESGfxDevice(GfxDeviceRenderer renderer);
// The real device when it is an OpenGL ES one, else null.
GfxDeviceGLES* GetRealGfxDeviceGLES();
