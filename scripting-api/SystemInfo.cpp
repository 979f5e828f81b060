/*
 * Answers script queries about the device and its graphics abilities. Device, system and processor
 * questions go to the platform's systeminfo functions, the gyroscope to the input code, and
 * graphics questions to the engine's shared GraphicsCaps record. Nothing is cached here, so each
 * call reflects what those sources hold at that moment. Several graphics answers combine two
 * capabilities, because a feature is of use only when the one it builds on is present. Register
 * binds the functions to their script names.
 */
#include "scripting-api/SystemInfo.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "scripting-api/ScriptString.h"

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

// In megahertz, as the platform function gives it.
int SystemInfo::get_processorFrequency()
{
    return systeminfo::GetProcessorFrequencyMHz();
}

int SystemInfo::get_processorCount()
{
    return systeminfo::GetProcessorCount();
}

// In megabytes, as is the graphics memory size below.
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

// Asks the input code, which also owns the gyroscope, and not the systeminfo functions used by its
// neighbours.
bool SystemInfo::get_supportsGyroscope()
{
    return IsGyroAvailable();
}

// The engine's string goes through c_str() into a std::string, so the caller holds its own copy
// and later changes to the caps do not reach it. Vendor and version work the same way.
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

// The same number decides get_supportsImageEffects, which needs it above 0.
int SystemInfo::get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderCaps;
}

int SystemInfo::get_graphicsMemorySize()
{
    return static_cast<int>(GetGraphicsCaps().videoMemoryMB);
}

// The device is asked only once it exists; before that the answer is the null renderer's number.
int SystemInfo::get_graphicsDeviceType()
{
    return IsGfxDevice() ? static_cast<int>(GetGfxDevice().GetRenderer()) : static_cast<int>(kGfxRendererNull);
}

bool SystemInfo::get_graphicsMultiThreaded()
{
    // The device runs on the main thread only here.
    return false;
}

// Shadow maps are rendered into textures, so the shadow capability alone is not enough.
bool SystemInfo::get_supportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasShadows;
}

// Builds on get_supportsShadows, so without render textures this is false whatever its own flag
// says.
bool SystemInfo::get_supportsRawShadowDepthSampling()
{
    return get_supportsShadows() && GetGraphicsCaps().hasRawShadowDepthSampling;
}

bool SystemInfo::get_supportsRenderTextures()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

// The cubemap flag counts only together with plain render-to-texture.
bool SystemInfo::get_supportsRenderToCubemap()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap;
}

// A shader level of 0 gives false even where render textures work.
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

// The field holds a number and not a flag; any value other than 0 counts as support.
bool SystemInfo::get_supportsSparseTextures()
{
    return GetGraphicsCaps().sparseTextures != 0;
}

// Without render-to-texture the answer is 0, even if maxMRTs holds something else.
int SystemInfo::get_supportedRenderTargetCount()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture ? caps.maxMRTs : 0;
}

// Passed on as the plain number stored in the caps.
int SystemInfo::get_npotSupport()
{
    return GetGraphicsCaps().npotTexture;
}

int SystemInfo::get_maxTextureSize()
{
    return GetGraphicsCaps().maxTextureSize;
}

// The format is used directly as an index into the capability table, so the range test has to come
// first: -1 and kRenderTextureFormatCount itself both raise. A valid format on a device without
// render textures gives false and does not raise.
bool SystemInfo::SupportsRenderTextureFormat(int format)
{
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount)
        Scripting::RaiseArgumentException(
            "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.supportsRenderTextureFormat[format];
}

// The lower bound is 1, so format 0 raises although it could index an array. Only after the test
// is the table read; 61 is the last index allowed.
bool SystemInfo::SupportsTextureFormat(int format)
{
    if (format < 1 || format > 61)
        Scripting::RaiseArgumentException("Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return GetGraphicsCaps().supportsTextureFormat[format];
}

// Each name is the one scripts call, so it must match the script side exactly. Functions returning
// std::string are wrapped in ScriptStringNative, which turns the result into a script string;
// numbers and flags are bound directly. A new text query needs the same wrapper.
void SystemInfo::Register()
{
    InternalCallBinder<void>("OrvaneEngine.SystemInfo")
        .Static<ScriptStringNative<&get_operatingSystem>>("get_operatingSystem")
        .Static<ScriptStringNative<&get_processorType>>("get_processorType")
        .Static<&get_processorCount>("get_processorCount")
        .Static<&get_systemMemorySize>("get_systemMemorySize")
        .Static<ScriptStringNative<&get_deviceUniqueIdentifier>>("get_deviceUniqueIdentifier")
        .Static<ScriptStringNative<&get_deviceModel>>("get_deviceModel")
        .Static<ScriptStringNative<&get_graphicsDeviceName>>("get_graphicsDeviceName")
        .Static<&get_graphicsDeviceType>("get_graphicsDeviceType")
        .Static<&get_processorFrequency>("get_processorFrequency")
        .Static<ScriptStringNative<&get_deviceName>>("get_deviceName")
        .Static<&get_deviceType>("get_deviceType")
        .Static<&get_supportsAccelerometer>("get_supportsAccelerometer")
        .Static<&get_supportsLocationService>("get_supportsLocationService")
        .Static<&get_supportsVibration>("get_supportsVibration")
        .Static<&get_supportsGyroscope>("get_supportsGyroscope")
        .Static<ScriptStringNative<&get_graphicsDeviceVendor>>("get_graphicsDeviceVendor")
        .Static<ScriptStringNative<&get_graphicsDeviceVersion>>("get_graphicsDeviceVersion")
        .Static<&get_graphicsDeviceID>("get_graphicsDeviceID")
        .Static<&get_graphicsDeviceVendorID>("get_graphicsDeviceVendorID")
        .Static<&get_graphicsShaderLevel>("get_graphicsShaderLevel")
        .Static<&get_graphicsMemorySize>("get_graphicsMemorySize")
        .Static<&get_graphicsMultiThreaded>("get_graphicsMultiThreaded")
        .Static<&get_supportsShadows>("get_supportsShadows")
        .Static<&get_supportsRawShadowDepthSampling>("get_supportsRawShadowDepthSampling")
        .Static<&get_supportsRenderTextures>("get_supportsRenderTextures")
        .Static<&get_supportsRenderToCubemap>("get_supportsRenderToCubemap")
        .Static<&get_supportsImageEffects>("get_supportsImageEffects")
        .Static<&get_supports3DTextures>("get_supports3DTextures")
        .Static<&get_supportsComputeShaders>("get_supportsComputeShaders")
        .Static<&get_supportsInstancing>("get_supportsInstancing")
        .Static<&get_supportsStencil>("get_supportsStencil")
        .Static<&get_supportsSparseTextures>("get_supportsSparseTextures")
        .Static<&get_supportedRenderTargetCount>("get_supportedRenderTargetCount")
        .Static<&get_npotSupport>("get_npotSupport")
        .Static<&get_maxTextureSize>("get_maxTextureSize")
        .Static<&SupportsRenderTextureFormat>("SupportsRenderTextureFormat")
        .Static<&SupportsTextureFormat>("SupportsTextureFormat");
}
} // namespace OrvaneEngine
