#pragma once
// The null device: a device that draws nothing, for runs without a display (batch mode,
// tools). It keeps the frame and sRGB state a caller can observe and presents after drawing.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <map>
#include <vector>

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
    // Writes land in a scratch block per buffer and go nowhere, so writers that fill mapped
    // memory (the dynamic vertex buffer's chunks) run as on a real device.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        if (buffer == nullptr || offset > buffer->GetBufferSize())
            return nullptr;
        if (size == 0)
            size = buffer->GetBufferSize() - offset;
        if (size > buffer->GetBufferSize() - offset)
            return nullptr;
        std::vector<uint8_t>& scratch = m_WriteScratch[buffer];
        if (scratch.size() < size)
            scratch.resize(size);
        return scratch.data();
    }
    void EndBufferWrite(GfxBuffer*, size_t) override {}
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        m_WriteScratch.erase(buffer);
        GfxDevice::DeleteBuffer(buffer);
    }

private:
    bool m_SRGBWrite = false;
    std::map<GfxBuffer*, std::vector<uint8_t>> m_WriteScratch;
};
