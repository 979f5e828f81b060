#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Misc/Plugins.h"

#include <cstdlib>

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
} // namespace

GfxDevice::GfxDevice(GfxDeviceRenderer renderer)
    : m_Renderer(renderer), m_BuiltinParamValues(std::make_unique<BuiltinShaderParamValues>())
{
}

GfxDevice::~GfxDevice() = default;

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    m_InvertProjectionMatrix = enable;
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    PluginsRenderMarker(eventId);
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    // Drawing without a device is a start-up fault, not a condition to recover from.
    if (s_GfxDevice == nullptr)
        std::abort();
    return *s_GfxDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        std::abort();
    return *device;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_GfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}
