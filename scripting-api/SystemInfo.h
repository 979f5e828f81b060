/*
 * Declares the queries as static functions with no state, so they can be called without an object.
 * Most are answered in the source file from the platform or the graphics caps, while a few are
 * fixed values written here.
 */
#pragma once
// SystemInfo: the device, its system and processor, and what the current graphics device can
// do (the null device's answers until a real one exists).
#include <string>

namespace OrvaneEngine
{
struct SystemInfo
{
    static std::string get_operatingSystem();
    static std::string get_processorType();
    // Megahertz.
    static int get_processorFrequency();
    static int get_processorCount();
    // Megabytes.
    static int get_systemMemorySize();
    static std::string get_deviceUniqueIdentifier();
    static std::string get_deviceName();
    static std::string get_deviceModel();
    // 1: hand-held.
    static int get_deviceType() { return 1; }
    static bool get_supportsAccelerometer();
    static bool get_supportsLocationService();
    static bool get_supportsVibration();
    static bool get_supportsGyroscope();

    static std::string get_graphicsDeviceName();
    static std::string get_graphicsDeviceVendor();
    static std::string get_graphicsDeviceVersion();
    static int get_graphicsDeviceID();
    static int get_graphicsDeviceVendorID();
    // Above 0 is also a condition for image effects.
    static int get_graphicsShaderLevel();
    static int get_graphicsMemorySize();
    // A renderer number; the null renderer's while no device exists.
    static int get_graphicsDeviceType();
    static bool get_graphicsMultiThreaded();
    // A fixed answer; no device is asked.
    static int get_graphicsPixelFillrate() { return -1; }
    static bool get_supportsVertexPrograms() { return true; }
    // Needs render textures as well as the shadow capability.
    static bool get_supportsShadows();
    static bool get_supportsRawShadowDepthSampling();
    static bool get_supportsRenderTextures();
    static bool get_supportsRenderToCubemap();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    static bool get_supportsInstancing();
    static bool get_supportsStencil();
    static bool get_supportsSparseTextures();
    // 0 when the device cannot render to textures.
    static int get_supportedRenderTargetCount();
    static int get_npotSupport();
    static int get_maxTextureSize();
    // Formats 0..21; others raise "ArgumentException".
    static bool SupportsRenderTextureFormat(int format);
    // Formats 1..61; others raise "ArgumentException".
    static bool SupportsTextureFormat(int format);

    // Binds the functions to their script names; scripts cannot reach them through internal calls
    // before it has run.
    static void Register();
};
} // namespace OrvaneEngine
