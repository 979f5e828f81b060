#pragma once
// A device that draws nothing and keeps its buffers in CPU memory written in place, so that
// benchmarks of geometry writers measure the writing alone.
#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <map>
#include <vector>

class CpuBufferGfxDevice : public GfxDeviceNull
{
public:
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t flags) override
    {
        GfxDevice::UpdateBuffer(buffer, mode, label, size, data, flags);
        m_Storage[buffer].resize(size);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t) override
    {
        return m_Storage[buffer].data() + offset;
    }

private:
    std::map<GfxBuffer*, std::vector<uint8_t>> m_Storage;
};
