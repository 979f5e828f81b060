#pragma once
// The null device: a device that draws nothing, for runs without a display (batch mode,
// tools). It keeps the frame and sRGB state a caller can observe and presents after drawing.
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull() : GfxDevice(kGfxRendererNull) {}

    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    PresentMode GetPresentMode() override { return kPresentAfterDraw; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    using GfxDevice::PresentFrame;
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    // There is no back buffer to read.
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }

private:
    bool m_SRGBWrite = false;
};
