#include "scripting-api/SystemInfo.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "scripting-api/InternalCalls.h"

namespace OrvaneEngine
{
std::string SystemInfo::get_operatingSystem()
{
    return systeminfo::GetOperatingSystem();
}

std::string SystemInfo::get_processorType()
{
    return systeminfo::GetProcessorType();
}

int SystemInfo::get_processorFrequency()
{
    return systeminfo::GetProcessorFrequencyMHz();
}

int SystemInfo::get_processorCount()
{
    return systeminfo::GetProcessorCount();
}

int SystemInfo::get_systemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}

std::string SystemInfo::get_deviceUniqueIdentifier()
{
    return systeminfo::GetDeviceUniqueIdentifier();
}

std::string SystemInfo::get_deviceName()
{
    return systeminfo::GetDeviceName();
}

std::string SystemInfo::get_deviceModel()
{
    return systeminfo::GetDeviceModel();
}

bool SystemInfo::get_supportsAccelerometer()
{
    return systeminfo::SupportsAccelerometer();
}

bool SystemInfo::get_supportsLocationService()
{
    return systeminfo::SupportsLocationService();
}

bool SystemInfo::get_supportsVibration()
{
    return systeminfo::SupportsVibration();
}

bool SystemInfo::get_supportsGyroscope()
{
    return IsGyroAvailable();
}

std::string SystemInfo::get_graphicsDeviceName()
{
    return GetGraphicsCaps().rendererString.c_str();
}

std::string SystemInfo::get_graphicsDeviceVendor()
{
    return GetGraphicsCaps().vendorString.c_str();
}

std::string SystemInfo::get_graphicsDeviceVersion()
{
    return GetGraphicsCaps().versionString.c_str();
}

int SystemInfo::get_graphicsDeviceID()
{
    return GetGraphicsCaps().rendererID;
}

int SystemInfo::get_graphicsDeviceVendorID()
{
    return GetGraphicsCaps().vendorID;
}

int SystemInfo::get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderCaps;
}

int SystemInfo::get_graphicsMemorySize()
{
    return static_cast<int>(GetGraphicsCaps().videoMemoryMB);
}

int SystemInfo::get_graphicsDeviceType()
{
    return IsGfxDevice() ? static_cast<int>(GetGfxDevice().GetRenderer()) : static_cast<int>(kGfxRendererNull);
}

bool SystemInfo::get_graphicsMultiThreaded()
{
    // The device runs on the main thread only here.
    return false;
}

bool SystemInfo::get_supportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasShadows;
}

bool SystemInfo::get_supportsRawShadowDepthSampling()
{
    return get_supportsShadows() && GetGraphicsCaps().hasRawShadowDepthSampling;
}

bool SystemInfo::get_supportsRenderTextures()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

bool SystemInfo::get_supportsRenderToCubemap()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap;
}

bool SystemInfo::get_supportsImageEffects()
{
    // Every device that renders to textures here can run the image effects' shaders.
    return get_supportsRenderTextures() && GetGraphicsCaps().shaderCaps > 0;
}

bool SystemInfo::get_supports3DTextures()
{
    return GetGraphicsCaps().has3DTexture;
}

bool SystemInfo::get_supportsComputeShaders()
{
    return GetGraphicsCaps().hasComputeShaders;
}

bool SystemInfo::get_supportsInstancing()
{
    return GetGraphicsCaps().hasInstancing;
}

bool SystemInfo::get_supportsStencil()
{
    return GetGraphicsCaps().hasStencil;
}

bool SystemInfo::get_supportsSparseTextures()
{
    return GetGraphicsCaps().sparseTextures != 0;
}

int SystemInfo::get_supportedRenderTargetCount()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture ? caps.maxMRTs : 0;
}

int SystemInfo::get_npotSupport()
{
    return GetGraphicsCaps().npotTexture;
}

int SystemInfo::get_maxTextureSize()
{
    return GetGraphicsCaps().maxTextureSize;
}

bool SystemInfo::SupportsRenderTextureFormat(int format)
{
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount)
        Scripting::RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.supportsRenderTextureFormat[format];
}

bool SystemInfo::SupportsTextureFormat(int format)
{
    if (format < 1 || format > 61)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return GetGraphicsCaps().supportsTextureFormat[format];
}

void SystemInfo::Register()
{
    const InternalCallEntry entries[] = {
        {"get_operatingSystem", InternalCallAddress(&get_operatingSystem)},
        {"get_processorType", InternalCallAddress(&get_processorType)},
        {"get_processorCount", InternalCallAddress(&get_processorCount)},
        {"get_systemMemorySize", InternalCallAddress(&get_systemMemorySize)},
        {"get_deviceUniqueIdentifier", InternalCallAddress(&get_deviceUniqueIdentifier)},
        {"get_deviceModel", InternalCallAddress(&get_deviceModel)},
        {"get_graphicsDeviceName", InternalCallAddress(&get_graphicsDeviceName)},
        {"get_graphicsDeviceType", InternalCallAddress(&get_graphicsDeviceType)},
        {"get_processorFrequency", InternalCallAddress(&get_processorFrequency)},
        {"get_deviceName", InternalCallAddress(&get_deviceName)},
        {"get_deviceType", InternalCallAddress(&get_deviceType)},
        {"get_supportsAccelerometer", InternalCallAddress(&get_supportsAccelerometer)},
        {"get_supportsLocationService", InternalCallAddress(&get_supportsLocationService)},
        {"get_supportsVibration", InternalCallAddress(&get_supportsVibration)},
        {"get_supportsGyroscope", InternalCallAddress(&get_supportsGyroscope)},
        {"get_graphicsDeviceVendor", InternalCallAddress(&get_graphicsDeviceVendor)},
        {"get_graphicsDeviceVersion", InternalCallAddress(&get_graphicsDeviceVersion)},
        {"get_graphicsDeviceID", InternalCallAddress(&get_graphicsDeviceID)},
        {"get_graphicsDeviceVendorID", InternalCallAddress(&get_graphicsDeviceVendorID)},
        {"get_graphicsShaderLevel", InternalCallAddress(&get_graphicsShaderLevel)},
        {"get_graphicsMemorySize", InternalCallAddress(&get_graphicsMemorySize)},
        {"get_graphicsMultiThreaded", InternalCallAddress(&get_graphicsMultiThreaded)},
        {"get_supportsShadows", InternalCallAddress(&get_supportsShadows)},
        {"get_supportsRawShadowDepthSampling", InternalCallAddress(&get_supportsRawShadowDepthSampling)},
        {"get_supportsRenderTextures", InternalCallAddress(&get_supportsRenderTextures)},
        {"get_supportsRenderToCubemap", InternalCallAddress(&get_supportsRenderToCubemap)},
        {"get_supportsImageEffects", InternalCallAddress(&get_supportsImageEffects)},
        {"get_supports3DTextures", InternalCallAddress(&get_supports3DTextures)},
        {"get_supportsComputeShaders", InternalCallAddress(&get_supportsComputeShaders)},
        {"get_supportsInstancing", InternalCallAddress(&get_supportsInstancing)},
        {"get_supportsStencil", InternalCallAddress(&get_supportsStencil)},
        {"get_supportsSparseTextures", InternalCallAddress(&get_supportsSparseTextures)},
        {"get_supportedRenderTargetCount", InternalCallAddress(&get_supportedRenderTargetCount)},
        {"get_npotSupport", InternalCallAddress(&get_npotSupport)},
        {"get_maxTextureSize", InternalCallAddress(&get_maxTextureSize)},
        {"SupportsRenderTextureFormat", InternalCallAddress(&SupportsRenderTextureFormat)},
        {"SupportsTextureFormat", InternalCallAddress(&SupportsTextureFormat)},
    };
    RegisterInternalCalls("OrvaneEngine.SystemInfo", entries);
}
} // namespace OrvaneEngine
