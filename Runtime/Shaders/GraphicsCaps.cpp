/*
 * Owns the process-wide capability record and judges the device by it: which rendering paths it
 * may use and whether it meets the minimum version. Both answers are worked out from fields filled
 * in beforehand, so asking earlier judges the defaults.
 */
#include "Runtime/Shaders/GraphicsCaps.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/Format.h"

#include <new>

namespace
{
GraphicsCaps gGraphicsCaps;

enum
{
    // The comparison is strict: 449 MB is too little, 450 MB is enough.
    kGraphicsCapsMemoryFloorMB = 449,
};
} // namespace

GraphicsCaps::GraphicsCaps()
{
    // This array has no initialiser in the struct, so without the loop its values would be
    // indeterminate.
    for (int& value : formatDeviceValues)
        value = -1;
    // The formats any device can sample and render before it says more.
    for (int format = 1; format <= 5; ++format)
        supportsTextureFormat[format] = true;
    supportsRenderTextureFormat[0] = true;
    supportsRenderTextureFormat[1] = true;
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    SharedCapsPostInitialize(systeminfo::GetPhysicalMemoryMB());
}

void GraphicsCaps::SharedCapsPostInitialize(int physicalMemoryMB)
{
    // 0 means the platform could not tell: the device is not held back then.
    const bool enoughMemory = physicalMemoryMB > kGraphicsCapsMemoryFloorMB || physicalMemoryMB == 0;
    // shaderCaps is the shader level times ten, so > 29 asks for level 3.0. One missing feature is
    // enough to rule the path out.
    renderingPath2Available = shaderCaps > 29 && hasRenderToTexture && hasNativeDepthTexture &&
                              hasRenderTargetStencil && hasTwoSidedStencil && enoughMemory;
    renderingPath3Available = false;
}

std::string GraphicsCaps::CheckGPUSupported() const
{
    // With no device there is nothing to judge, and the empty string reads the same as
    // "supported".
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? CheckGPUSupported(device->GetRenderer()) : std::string();
}

std::string GraphicsCaps::CheckGPUSupported(int renderer) const
{
    const int major = gles.versionMajor;
    const int minor = gles.versionMinor;
    // 3.1 becomes 31, so one integer comparison covers both parts. For the OpenGL ES renderers the
    // required version follows from gles.level: a level of ES 3.1 with a driver reporting 3.0
    // gives 30 and is refused.
    const int version = major * 10 + minor;
    const char* gpu = rendererString.c_str();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        if (gles.level == kGfxLevelES31 || gles.level == kGfxLevelES31AEP)
        {
            if (version <= 30)
                return Format(
                    "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                    major, minor);
        }
        else if (gles.level == kGfxLevelES2)
        {
            if (version <= 19)
                return Format(
                    "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                    major, minor);
        }
        else if (gles.level == kGfxLevelES3)
        {
            // Version 0 has no numbers worth printing, so it gets its own message before the
            // general check.
            if (version == 0)
                return Format("Your GPU (%s) or driver doesn't support OpenGL ES 3", gpu);
            if (version <= 29)
                return Format(
                    "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", gpu,
                    major, minor);
        }
        return std::string();
    }
    if (renderer == kGfxRendererOpenGLCore && version <= 30)
        return Format("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", gpu, major,
                      minor);
    return std::string();
}

GraphicsCaps& GetGraphicsCaps()
{
    return gGraphicsCaps;
}

void ResetGraphicsCapsForTests()
{
    // Rebuilt in place, so references from GetGraphicsCaps stay valid; the destructor runs first
    // to release what the strings hold.
    gGraphicsCaps.~GraphicsCaps();
    new (&gGraphicsCaps) GraphicsCaps();
}
