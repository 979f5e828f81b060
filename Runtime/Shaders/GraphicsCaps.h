#pragma once
// GraphicsCaps: the one process-wide record of what the graphics device can do. It starts
// with conservative defaults, the API device fills it when it initialises, and the device
// initialisation then runs SharedCapsPostInitialize. Read everywhere through GetGraphicsCaps.
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <cstdint>
#include <string>

struct GraphicsCaps
{
    enum
    {
        kTextureFormatCount = 63,       // texture formats 0-62
        kRenderTextureFormatCount = 22, // render-texture formats 0-21
        kFormatDeviceValueCount = 47,
    };

    GraphicsCaps();

    OrvaneStr rendererString; // the GPU's name
    OrvaneStr vendorString;
    OrvaneStr driverString;
    OrvaneStr versionString; // the API version text
    OrvaneStr driverLibraryString;
    int vendorID = 0;
    int rendererID = 0;
    int shaderCaps = 20; // shader level x 10
    // Channels a mesh lacking them gets a default vertex stream for (bit 2: colour).
    uint32_t defaultStreamChannels = 1u << 2;
    float videoMemoryMB = 16.0f;
    bool usesOpenGLClipSpace = false; // depth runs from -1 to 1
    bool usesHalfTexelOffset = false;

    int maxAnisoLevel = 1;
    int maxTexUnits = 8;
    int maxTexCoords = 1;
    int maxTexImageUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
    int formatDeviceValues[kFormatDeviceValueCount];

    int npotTexture = 0; // non-power-of-two support level of textures (0 none)
    int npotRT = 0;      // and of render textures
    // Under restricted support (1), compressed textures must still be powers of two.
    bool compressedTexturesNeedPOT = false;

    bool hasSRGBReadWrite = false; // linear (sRGB) rendering
    bool has3DTexture = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasStencil = false;
    bool hasRawShadowDepthSampling = true;
    int sparseTextures = 0;
    bool hasShadows = true;
    bool hasForwardShadows = true;
    // Set by the API device; the deferred path needs all three.
    bool hasNativeDepthTexture = false;  // read by the camera's depth-texture set-up
    bool hasRenderTargetStencil = false; // read by the framebuffer set-up
    bool hasTwoSidedStencil = false;     // read by the stencil state binding

    // Set by the OpenGL ES capability detection.
    bool hasStereo = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasMipMaxLevel = false;
    bool hasMipLevelBias = false;
    bool hasAnisoFilter = false;
    bool hasNativeDepthCubemap = false;
    bool hasDepthAndStencilTextures = false; // depth textures, depth cube maps, packed depth-stencil
    bool hasNativeShadow = false;
    bool hasS3TCCompression = false;
    bool hasHalfVertexFormat = false;
    bool hasTransformFeedback = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    // Blend features a pass may ask for; every OpenGL ES level has the first three, none has
    // logical operations.
    bool hasBlendSrcDstColor = true; // SrcColor, DstColor and their inverses as factors
    bool hasSeparateAlphaBlend = true;
    bool hasBlendSub = true;
    bool hasBlendLogicOps = false;
    bool hasTimerQuery = false;
    bool supportsRandomWrite[kRenderTextureFormatCount] = {};

    bool hasNativeQuad = false;
    bool clearHonoursViewport = true;
    bool immediateUsesDynamicVBO = true;
    bool usesGenericVertexAttributes = false;
    bool renderingPath2Available = false;
    bool renderingPath3Available = false;
    bool usesRGBMVertexLightmaps = false;        // vertex-lit lightmapped objects draw the RGBM passes
    bool hasNoDefaultOpaqueDistanceSort = false; // opaque sort mode 0 sorts by state only

    // ---- Render textures ----
    // Per render-texture format, the sample counts a multisampled surface may have (bit value
    // = count, so 1 | 2 | 4 allows up to four), linear and sRGB; and per depth format.
    uint32_t renderTextureSampleMasks[kRenderTextureFormatCount] = {};
    uint32_t renderTextureSampleMasksSRGB[kRenderTextureFormatCount] = {};
    uint32_t depthSampleMasks[3] = {};
    bool hasMipMappedRenderTextures = false;
    bool noMipsOnCubeRenderTextures = false;
    bool noMipsOn3DRenderTextures = false;
    bool has3DRenderTextures = false;
    // The depth buffer of a colour render texture can be sampled, unless the device forbids it.
    bool hasColorRenderTextureDepthSampling = false;
    bool forbidColorRenderTextureDepthSampling = false;
    // Rendering into a texture lands with the same row order as on screen: no projection flip.
    bool renderTexturesNeedNoVerticalFlip = false;
    // Filtering of half-float, float and depth render textures.
    bool hasHalfFloatFiltering = false;
    bool hasFloatFiltering = false;
    bool hasDepthFiltering = false;

    GraphicsCapsGLES gles;

    // After the API device filled the record: which rendering paths may be used.
    void SharedCapsPostInitialize();
    void SharedCapsPostInitialize(int physicalMemoryMB);
    // Why the current device is below the minimum; empty when it is supported.
    std::string CheckGPUSupported() const;
    std::string CheckGPUSupported(int renderer) const;
};

GraphicsCaps& GetGraphicsCaps();
// Tests only: back to the defaults of a fresh record.
void ResetGraphicsCapsForTests();
