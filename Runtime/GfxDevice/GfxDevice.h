#pragma once
// GfxDevice: the device-independent base of every graphics device, as far as the frame,
// presentation and the plug-in registry use it. The API devices derive from it; the null
// device stands in where no drawing happens. The process-wide accessors live here too.
#include <cstdint>
#include <memory>

class BuiltinShaderParamValues;

// The renderer kinds a device reports (the plug-in registry hands them on).
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

class GfxDevice
{
public:
    // When the drawn frame reaches the screen.
    enum PresentMode : int
    {
        kPresentBeforeUpdate = 0, // at the start of the next frame
        kPresentAfterDraw = 1,    // right after drawing
    };

    explicit GfxDevice(GfxDeviceRenderer renderer);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ---- State ----
    // Forgets the cached render state.
    virtual void InvalidateState() {}
    // A native plug-in may change any state behind the device's back.
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    // Flips the projection vertically (rendering into a texture); no change when equal.
    virtual void SetInvertProjectionMatrix(bool enable);
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;

    // ---- Frame ----
    virtual PresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void EndGeometryJobFrame() {}
    virtual void SwapDynamicVBOBuffers(uint32_t frame) {}
    virtual void SetStereoTarget(int eye) {}
    virtual void SetDisplayTarget(uint32_t display) {}
    // False while the device is lost; HandleInvalidState tries to recover it.
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    // Waits until the device has finished all submitted work.
    virtual void FinishRendering() = 0;
    // Reads a rectangle of the back buffer as 4-byte RGBA pixels; false when it cannot.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) = 0;

    // ---- Statistics ----
    virtual void ResetFrameStats() {}
    virtual void BeginFrameStats() {}
    virtual void EndFrameStats() {}

    // ---- Native plug-ins ----
    // Script-issued render event: reaches every plug-in's render-event entry.
    virtual void InsertCustomMarker(int eventId);

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // ---- Built-in shader parameters ----
    // The values of the parameters the device keeps itself, read by every draw.
    BuiltinShaderParamValues& GetBuiltinParamValues() { return *m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return *m_BuiltinParamValues; }

protected:
    bool m_InsideFrame = false;
    bool m_InvertProjectionMatrix = false;
    GfxDeviceRenderer m_Renderer;
    std::unique_ptr<BuiltinShaderParamValues> m_BuiltinParamValues;
};

// ---- The process-wide device ----
bool IsGfxDevice();
// The current device; it must exist.
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
// The device does not take ownership; null removes it.
void SetGfxDevice(GfxDevice* device);
// The real API device when a recording client stands in front of it, else the current one.
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
