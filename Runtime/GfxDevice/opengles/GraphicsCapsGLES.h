#pragma once
// The OpenGL ES part of the graphics capabilities, inside the general record. The OpenGL ES
// device fills it when it starts (gles::InitCaps); until then every field is zero.
#include <cstdint>

// The feature level of an OpenGL device: 1-4 OpenGL ES (2-4 the ES 3 levels), 6-13 desktop
// core profiles; 5 belongs to neither group.
enum GfxDeviceLevelGL : int
{
    kGfxLevelUninitialized = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,
    kGfxLevelCore41 = 9,
    kGfxLevelCore42 = 10,
    kGfxLevelCore43 = 11,
    kGfxLevelCore44 = 12,
    kGfxLevelCore45 = 13,
};

// Level groups, as every capability rule tests them.
inline bool IsGfxLevelES(int level)
{
    return level >= kGfxLevelES2 && level <= kGfxLevelES31AEP;
}
inline bool IsGfxLevelES2(int level)
{
    return level == kGfxLevelES2;
}
inline bool IsGfxLevelES3(int level)
{
    return level >= kGfxLevelES3 && level <= kGfxLevelES31AEP;
}
inline bool IsGfxLevelES31(int level)
{
    return level == kGfxLevelES31 || level == kGfxLevelES31AEP;
}
inline bool IsGfxLevelCore(int level)
{
    return level >= kGfxLevelCore32 && level <= kGfxLevelCore45;
}
// Desktop level `level` reaches at least `minimum`.
inline bool IsGfxLevelCoreAtLeast(int level, GfxDeviceLevelGL minimum)
{
    return IsGfxLevelCore(level) && level >= minimum;
}

struct GraphicsCapsGLES
{
    enum
    {
        kMaxCompilerKeywords = 10
    };

    GfxDeviceLevelGL level = kGfxLevelUninitialized;
    bool forceClamped = false;
    int maxVertexAttributes = 0;
    int maxAASamples = 0;
    bool hasVertexTextureUnits = false;
    int maxUniformBufferBindings = 0;
    int maxTransformFeedbackBuffers = 0;
    int maxShaderStorageBufferBindings = 0;
    int maxAtomicCounterBufferBindings = 0;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    int versionStringMajor = 0;
    // Shader-variant tags this device accepts ("gles ", "gles3 ", "glcore ", blank included).
    const char* compilerKeywords[kMaxCompilerKeywords] = {};
    int compilerKeywordCount = 0;
    int defaultRenderTextureFormat = 0; // RenderTextureFormat
    int memoryBufferTarget = 0;         // gl::BufferTarget every buffer is bound through

    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isAMD = false;
    bool isVivante = false;
    bool isNVIDIA = false;
    bool discardByInvalidation = false;
    bool discardByClearing = false;

    bool hasSRGB = false;
    bool hasSRGBDecode = false;
    bool hasS3TCSRGB = false;
    bool hasPVRTCSRGB = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasGeometryShader = false;
    bool hasTessellationShader = false;
    bool hasUniformBuffer = false;
    bool hasBufferStorage = false;
    bool hasUniformBufferSkinning = false;
    bool hasDriverDebug = false;
    bool debugOutputEnabled = false;
    bool hasDebugLabel = false;
    bool hasBlitFramebuffer = false;
    bool hasReadDrawFramebuffer = false;
    int drawFramebufferTarget = 0; // GL enum
    bool hasFramebufferSRGBEnable = false;
    // Driver workarounds the device applies when set (no driver of this host needs them):
    // a glFinish before a frame's first texture upload, a no-colour blend state that blends
    // to the unchanged target instead of a zero colour mask, and sRGB writes only into
    // targets that are not linear.
    bool useTextureUploadFinish = false;
    bool buggyZeroColorMask = false;
    bool targetDependentSRGBWrite = false;
    bool hasBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool desktopWithoutES2Compatibility = false;
    bool hasDepth24 = false;
    int swizzleSupport = 0; // 0 none, 1 BGRA format only, 2 full texture swizzle
    bool hasTextureStorage = false;
    bool nonDesktopLevel = false;
    bool hasHalfLinearFilter = false;
    bool hasFloatLinearFilter = false;
    bool isDesktopGL = false;
    bool hasTextureMultisample = false;
    bool hasTextureBaseLevel = false;
    bool hasSeamlessCubemap = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    // Ring-buffer chunks for the dynamic vertex buffer; no capability setup turns it on.
    bool useCircularDynamicVBO = false;
    bool hasMapBufferRange = false;
    bool hasQueryBuffer = false;
    bool hasCopyBuffer = false;
    bool hasIndirectParameters = false;
    bool hasClearBufferData = false;
    bool hasVertexArrayObject = false;
    bool hasDrawIndirect = false;
    bool hasMultiDrawIndirect = false;
    bool hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasStencilTexturing = false;
    bool hasFenceSync = false;
    bool hasProgramPointSizeEnable = false;
    bool needsFramebufferRebindAfterQuery = false;
    bool hasHighpFragment = false;
    bool hasShaderTextureLod = false;
    bool dxtWithoutStorage = false;
    bool bufferTargetsAsRequested = false;
    bool hasPolygonMode = false;
    bool hasClearDepthf = false;
    bool hasDisjointTimerQuery = false;
    bool hasImplementationReadFormat = false;
    bool hasInternalformatQuery2 = false;
    bool hasDirectStateAccess = false;
    bool hasNVDepthNonlinear = false;
    bool hasNVCoverageSample = false;
    bool hasRenderToMipLevel = false;
    // A multisampled shadow-map depth texture may still compare against the reference (no
    // OpenGL ES level detects it; a platform layer may set it).
    bool hasShadowCompareOnMultisampledDepth = false;
    // The OpenGL version the driver reports.
    int versionMajor = 0;
    int versionMinor = 0;
};

// Points at the record inside the process-wide GraphicsCaps once the device has set it.
extern GraphicsCapsGLES* g_GraphicsCapsGLES;
