/*
 * Works out what the current OpenGL or OpenGL ES driver can do and records it in a GraphicsCaps
 * table. It runs in two passes that share that table: InitCaps settles the API level, then derives
 * flags and limits from level, extensions, driver strings and queried values;
 * InitRenderTextureFormatSupport reads those results and tries small framebuffers to see which
 * render-texture formats work. The second pass therefore needs the first to have filled the same
 * table. Within InitCaps the order matters too, since later sections read the level, version,
 * vendor and swizzle values set earlier. Extension tests go through a small probe that the
 * "force-clamped" argument can silence.
 */
#include "Runtime/GfxDevice/opengles/CapsGLES.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// Null until InitCaps runs, then points at the gles member inside the caller's GraphicsCaps. It
// owns nothing, so that table must outlive every reader of this pointer.
GraphicsCapsGLES* g_GraphicsCapsGLES = nullptr;

namespace
{
// The extension tests of one detection: "force-clamped" skips them (only the level decides).
struct Probe
{
    // Held by reference, so a Probe must not outlive the ApiGLES it was built from. Both users
    // keep it as a local.
    ApiGLES& api;
    bool forced;
    // With forced set, the short circuit answers false without asking the driver. A feature tested
    // only through Has is therefore off under "force-clamped" unless a level test beside it turns
    // it on.
    bool Has(const char* name) const { return !forced && api.QueryExtension(name); }
    // Extension tests that "force-clamped" does not skip.
    bool HasAlways(const char* name) const { return api.QueryExtension(name); }
};

// Case-sensitive substring test, which suits driver strings where the name sits among model
// numbers and other words.
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Rounds up by doubling: 3000 gives 4096, 4096 stays 4096, and anything from 1 downwards,
// negatives included, gives 1. Stopping at 1 << 30 keeps the shift from overflowing a signed int,
// so a larger input returns 1 << 30, which is below the input.
int PowerOfTwoAtLeast(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Both passes call this with the same level and forced flag, so sampled RG formats and RG render
// targets rest on the same answer.
bool HasTextureRG(const Probe& probe, int level)
{
    if (IsGfxLevelES3(level) || IsGfxLevelCore(level))
        return true;
    if (probe.forced)
        return false;
    return probe.Has("GL_EXT_texture_rg") || probe.Has("GL_ARB_texture_rg");
}

// Reads gles.versionStringMajor, so InitCaps must parse the version string before calling it.
bool HasTextureStorage(const Probe& probe, const GraphicsCapsGLES& gles, int level)
{
    if (IsGfxLevelCoreAtLeast(level, kGfxLevelCore42) || IsGfxLevelES3(level))
        return true;
    if (probe.forced)
        return false;
    if (probe.Has("GL_ARB_texture_storage"))
        return true;
    if (!probe.Has("GL_EXT_texture_storage"))
        return false;
    // At the ES2 level, the EXT extension without a max-level control counts only when the
    // driver's own version string reports a major above 2. For example, an ES2 device on a driver
    // reporting "OpenGL ES 3.0" passes, while one reporting "OpenGL ES 2.0" does not.
    if (IsGfxLevelES2(level) && !probe.Has("GL_APPLE_texture_max_level"))
        return gles.versionStringMajor > 2;
    return true;
}

// Accepts the desktop name and two WebGL spellings. All three go through Has, so "force-clamped"
// makes the result false on every level.
bool HasS3TC(const Probe& probe)
{
    return probe.Has("GL_EXT_texture_compression_s3tc") || probe.Has("WEBGL_compressed_texture_s3tc") ||
           probe.Has("WEBKIT_WEBGL_compressed_texture_s3tc");
}

// Tests a format by experiment: it attaches a 16x16 single-level, single-sample texture to a
// temporary framebuffer and asks whether that is complete. It creates and deletes GL objects, so
// it needs a current context.
bool CheckRTFormatRenderable(ApiGLES& api, RenderTextureFormat format)
{
    const gl::TexFormat texFormat = api.translate.GetFormat(format, kTexColorSpaceLinear);
    // A format with no GL translation is rejected before anything is created, so this early return
    // has nothing to clean up.
    if (texFormat == gl::kTexFormatNone)
        return false;
    uint32_t texture = api.CreateTexture(kTexDim2D, texFormat, 1, 16, 16, 1);
    uint32_t framebuffer = api.CreateFramebuffer();
    // The current draw binding is read before the temporary framebuffer replaces it, so that the
    // caller's binding can be put back afterwards.
    const uint32_t previous = api.GetFramebufferBinding(gl::kDrawFramebuffer);
    api.BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.CheckFramebuffer(framebuffer, false);
    // The old binding is restored before the deletions. Deleting a bound framebuffer would make GL
    // fall back to framebuffer 0 instead of the one the caller had bound.
    api.RestoreFramebufferBinding(gl::kDrawFramebuffer, previous);
    api.DeleteFramebuffer(framebuffer, previous);
    api.DeleteTexture(texture);
    return complete;
}
} // namespace

// The level is an in-out parameter: a core level the driver can't reach is lowered, and the caller
// sees the lowered value. ES levels are taken as given.
void gles::InitCaps(ApiGLES* api, GraphicsCaps* caps, GfxDeviceLevelGL& level)
{
    GraphicsCapsGLES& gles = caps->gles;
    g_GraphicsCapsGLES = &gles;
    const bool forced = HasARGV("force-clamped");
    const Probe probe{*api, forced};

    // 1. Versions and the level they allow.
    if (IsGfxLevelES2(level))
    {
        // ES 2.0 has no integer queries for the version, so it is fixed here. This is the version
        // of the chosen level; the driver's own major is parsed separately into versionStringMajor
        // and may be higher.
        gles.versionMajor = 2;
        gles.versionMinor = 0;
    }
    else
    {
        gles.versionMajor = api->QueryCap(GL_MAJOR_VERSION);
        gles.versionMinor = api->QueryCap(GL_MINOR_VERSION);
    }
    if (IsGfxLevelCore(level))
    {
        // The highest core level the driver's version permits. A major other than 3 or 4 leaves
        // the starting value in place, so no lowering happens then.
        int allowed = kGfxLevelCore45;
        // The addition relies on the core level enumerators from 4.0 upwards being consecutive, so
        // that 4.1 becomes kGfxLevelCore40 + 1. A 3.3 driver allows kGfxLevelCore33, and lower 3.x
        // versions give kGfxLevelCore32.
        if (gles.versionMajor == 4)
            allowed = kGfxLevelCore40 + gles.versionMinor;
        else if (gles.versionMajor == 3)
            allowed = gles.versionMinor > 2 ? kGfxLevelCore33 : kGfxLevelCore32;
        // Driver versions beyond the newest known level are capped, so 4.6 is treated as 4.5.
        allowed = std::min(allowed, static_cast<int>(kGfxLevelCore45));
        if (level > allowed)
            level = static_cast<GfxDeviceLevelGL>(allowed);
    }
    // The level is final from here on. The booleans below must be derived after the lowering, or
    // later sections would enable features of a level the driver can't provide.
    // InitRenderTextureFormatSupport reads this stored copy.
    gles.level = level;
    const bool es = IsGfxLevelES(level);
    const bool es2 = IsGfxLevelES2(level);
    const bool es3 = IsGfxLevelES3(level);
    const bool es31 = IsGfxLevelES31(level);
    const bool desktop = IsGfxLevelCore(level);
    auto atLeast = [level](GfxDeviceLevelGL minimum) { return IsGfxLevelCoreAtLeast(level, minimum); };

    // 2. Shader capability level and default vertex channels.
    caps->defaultStreamChannels = 0x86;
    // Maps the level to a capability number. Core 3.2 to 4.0 give 40, 4.1 and 4.2 give 41, and 4.3
    // and later give 50, the same as ES 3.1. A level that matches no branch gets 30, like ES2.
    if (es2)
        caps->shaderCaps = 30;
    else if (level == kGfxLevelES3)
        caps->shaderCaps = 40;
    else if (es31)
        caps->shaderCaps = 50;
    else if (level >= kGfxLevelCore32 && level <= kGfxLevelCore40)
        caps->shaderCaps = 40;
    else if (level == kGfxLevelCore41 || level == kGfxLevelCore42)
        caps->shaderCaps = 41;
    else if (atLeast(kGfxLevelCore43))
        caps->shaderCaps = 50;
    else
        caps->shaderCaps = 30;

    // Compiler keywords.
    gles.compilerKeywordCount = 0;
    // At most one keyword is appended, and the trailing space belongs to the string.
    if (desktop)
        gles.compilerKeywords[gles.compilerKeywordCount++] = "glcore ";
    else if (es2)
        gles.compilerKeywords[gles.compilerKeywordCount++] = "gles ";
    else if (es3)
        gles.compilerKeywords[gles.compilerKeywordCount++] = "gles3 ";

    // 3. Strings.
    const std::string vendor = api->GetDriverString(gl::kDriverQueryVendor);
    const std::string renderer = api->GetDriverString(gl::kDriverQueryRenderer);
    const std::string version = api->GetDriverString(gl::kDriverQueryVersion);
    caps->vendorString = vendor.c_str();
    caps->rendererString = renderer.c_str();
    gles.forceClamped = forced;
    // Stays "n/a" unless the version string has the ES form with text after the number, so desktop
    // drivers keep this value.
    caps->driverString = "n/a";
    {
        std::vector<std::string> parts;
        std::istringstream words(version);
        std::string word;
        // At most four parts: the fourth keeps the rest of the text.
        while (parts.size() < 3 && words >> word)
            parts.push_back(word);
        std::string rest;
        // Takes over where word extraction stopped, so the rest begins with the separating blank,
        // which the next step skips. If there were fewer than three words, the stream has already
        // failed and rest stays empty.
        std::getline(words, rest);
        const size_t start = rest.find_first_not_of(' ');
        if (parts.size() == 3 && start != std::string::npos)
            parts.push_back(rest.substr(start));
        // Stays 0 for any string that doesn't begin with the words "OpenGL ES". For "OpenGL ES 3.0
        // build 1" the parts are "OpenGL", "ES", "3.0" and "build 1"; atoi stops at the dot and
        // gives 3, and "build 1" becomes the driver string.
        gles.versionStringMajor = 0;
        if (parts.size() >= 3 && parts[0] == "OpenGL" && parts[1] == "ES")
        {
            gles.versionStringMajor = std::atoi(parts[2].c_str());
            if (parts.size() == 4)
                caps->driverString = parts[3].c_str();
        }
    }
    // rfind with position 0 can match only at the start, so this is a prefix test: "4.1 X" becomes
    // "OpenGL 4.1 X", while a string already starting with "OpenGL" is kept.
    caps->versionString = (version.rfind("OpenGL", 0) == 0 ? version : "OpenGL " + version).c_str();

    // 4. The back buffer of an ES device.
    gles.defaultRenderTextureFormat = kRTFormatARGB32;
    if (es)
    {
        // Only ES devices look at the real back buffer. Exactly 5, 6 and 5 bits select RGB565; any
        // other layout keeps ARGB32, as does every desktop level.
        const ApiGLES::FramebufferInfo info = api->GetFramebufferInfo();
        if (info.redBits == 5 && info.greenBits == 6 && info.blueBits == 5)
            gles.defaultRenderTextureFormat = kRTFormatRGB565;
    }

    // 5. Vendors. Every device of this platform is treated as PowerVR.
    gles.isPowerVR = Contains(renderer, "PowerVR");
    gles.isMali = Contains(renderer, "Mali");
    gles.isAdreno = Contains(renderer, "Adreno");
    gles.isTegra = Contains(renderer, "Tegra");
    gles.isIntel = Contains(renderer, "Intel");
    gles.isAMD = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    gles.isVivante = Contains(vendor, "Vivante");
    gles.isNVIDIA = Contains(vendor, "NVIDIA");
    // Overrides the string match above without clearing the other vendor flags, so isPowerVR can
    // be true together with isAdreno or isMali. Code that branches on vendors must not assume that
    // only one is set.
    gles.isPowerVR = true;
    gles.discardByInvalidation = gles.isAdreno;
    // Must follow the isPowerVR override, which makes this true on every device. An Adreno
    // renderer gets both discard flags.
    gles.discardByClearing = gles.isPowerVR || gles.isMali;

    // 6. Video memory.
    caps->videoMemoryMB = static_cast<float>(PowerOfTwoAtLeast(systeminfo::GetPhysicalMemoryMB())) / 4.0f;

    // 7. Stereo.
    caps->hasStereo = desktop && api->QueryCap(ORVANE_GL_STEREO) == 1;

    // 8. Debug, NV depth and coverage, compute, indirect and base-vertex draws, instancing.
    gles.hasDriverDebug = false;
    gles.debugOutputEnabled = false;
    // HasAlways is used where the extension should count even under "force-clamped"; Has is used
    // where the clamp should hide it. Swapping one for the other changes what a clamped run
    // reports.
    gles.hasDebugLabel = probe.HasAlways("GL_EXT_debug_label");
    gles.hasNVDepthNonlinear = probe.Has("GL_NV_depth_nonlinear");
    gles.hasNVCoverageSample = probe.Has("GL_NV_coverage_sample");
    // Without a level that includes compute, all three extensions are required, since a compute
    // shader needs images or storage buffers to write its results to. Later sections use this flag
    // to decide whether to query storage-buffer limits and enable random writes.
    caps->hasComputeShaders = atLeast(kGfxLevelCore43) || es31 ||
                              (probe.Has("GL_ARB_compute_shader") && probe.Has("GL_ARB_shader_image_load_store") &&
                               probe.Has("GL_ARB_shader_storage_buffer_object"));
    gles.hasDrawIndirect = atLeast(kGfxLevelCore40) || es31 || probe.HasAlways("GL_ARB_draw_indirect");
    gles.hasMultiDrawIndirect = atLeast(kGfxLevelCore43) || probe.HasAlways("GL_EXT_multi_draw_indirect") ||
                                probe.HasAlways("GL_ARB_multi_draw_indirect");
    gles.hasDrawBaseVertex = desktop || probe.HasAlways("GL_EXT_draw_elements_base_vertex") ||
                             probe.HasAlways("GL_OES_draw_elements_base_vertex") ||
                             probe.HasAlways("GL_ARB_draw_elements_base_vertex");
    caps->hasInstancing = desktop || es3 || probe.HasAlways("GL_NV_draw_instanced") ||
                          probe.HasAlways("GL_EXT_draw_instanced") || probe.HasAlways("GL_ARB_draw_instanced");

    // 9. What the driver is.
    printf_console("Renderer: %s\n", renderer.c_str());
    printf_console("Vendor:   %s\n", vendor.c_str());
    printf_console("Version:  %s\n", version.c_str());
    printf_console("GLES:     %d\n", gles.versionStringMajor);
    // An empty list is only logged. Detection continues, because the tests below ask the driver
    // for each extension by name and don't parse this string.
    const std::string extensions = api->GetExtensionString();
    if (extensions.empty())
        printf_console("glGetString(GL_EXTENSIONS) - failure\n");
    else if (HasARGV("verbose"))
    {
        // A driver lists a hundred names or more: only a verbose run wants them, one a line.
        std::istringstream list(extensions);
        std::string name;
        while (list >> name)
            printf_console("%s\n", name.c_str());
    }
    else
    {
        std::istringstream list(extensions);
        size_t count = 0;
        for (std::string name; list >> name;)
            ++count;
        printf_console("Extensions: %zu (-verbose lists them)\n", count);
    }

    // 10. Multisampling.
    const bool imgRenderToTexture = probe.Has("GL_IMG_multisampled_render_to_texture");
    // Both tests go through Has, so a clamped run never has auto resolve. On a clamped ES2 device
    // hasMultiSample then ends up false as well, and the sample count stays 1 without a query.
    caps->hasMultiSampleAutoResolve = probe.Has("GL_EXT_multisampled_render_to_texture") || imgRenderToTexture;
    if (es3 || desktop)
        caps->hasMultiSample = true;
    else if (forced)
        caps->hasMultiSample = caps->hasMultiSampleAutoResolve;
    else
        caps->hasMultiSample = caps->hasMultiSampleAutoResolve || probe.Has("GL_ARB_framebuffer_object") ||
                               probe.Has("GL_APPLE_framebuffer_multisample") ||
                               (probe.Has("GL_NV_framebuffer_multisample") && probe.Has("GL_NV_framebuffer_blit"));
    gles.maxAASamples = 1;
    if (caps->hasMultiSample || caps->hasMultiSampleAutoResolve)
    {
        // The IMG extension has its own token for the sample maximum, so the query follows
        // whichever extension was found.
        gles.maxAASamples = api->QueryCap(imgRenderToTexture ? ORVANE_GL_MAX_SAMPLES_IMG_VALUE : GL_MAX_SAMPLES);
        // A reported maximum of 0 means multisampling can't be used, whatever the extensions
        // claim. Both flags are withdrawn and the count returns to 1, which keeps maxAASamples
        // usable as a sample count.
        if (gles.maxAASamples == 0)
        {
            caps->hasMultiSample = false;
            caps->hasMultiSampleAutoResolve = false;
            gles.maxAASamples = 1;
        }
    }

    // 11. sRGB, texture storage, non-power-of-two, mip levels, multisample and sparse textures.
    gles.hasSRGB = desktop || es3 || probe.HasAlways("GL_EXT_sRGB") || probe.HasAlways("GL_EXT_texture_sRGB");
    // Goes through Has, so a clamped run can have sRGB textures but no decode control.
    gles.hasSRGBDecode = probe.Has("GL_EXT_texture_sRGB_decode");
    caps->hasSRGBReadWrite = gles.hasSRGB;
    gles.hasTextureStorage = HasTextureStorage(probe, gles, level);
    const bool fullNPOT =
        es3 || desktop || probe.HasAlways("GL_OES_texture_npot") || probe.HasAlways("GL_ARB_texture_non_power_of_two");
    // 2 stands for unrestricted non-power-of-two textures and 1 for the limited form that ES2 has
    // without an extension, where such textures can't be mipmapped or repeated.
    caps->npotTexture = fullNPOT ? 2 : 1;
    caps->npotRT = caps->npotTexture;
    caps->hasMipMaxLevel = !es2 || probe.HasAlways("GL_APPLE_texture_max_level");
    caps->hasMipLevelBias = desktop;
    gles.hasTextureMultisample = desktop || es31 || probe.HasAlways("GL_ARB_texture_multisample");
    // The || binds tighter than the conditional operator, so either extension gives 1.
    caps->sparseTextures = probe.Has("GL_ARB_sparse_texture") || probe.Has("GL_EXT_sparse_texture") ? 1 : 0;

    // 12. Swizzle.
    if (Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4"))
        gles.swizzleSupport = 0;
    else if (es3 || atLeast(kGfxLevelCore33))
        gles.swizzleSupport = 2;
    else if (level == kGfxLevelCore32)
        gles.swizzleSupport = 1;
    else if (probe.Has("GL_ARB_texture_swizzle") || probe.Has("GL_EXT_texture_swizzle"))
        gles.swizzleSupport = 2;
    else if (probe.Has("GL_APPLE_texture_format_BGRA8888") || probe.Has("GL_EXT_texture_format_BGRA8888") ||
             probe.Has("GL_IMG_texture_format_BGRA8888"))
        gles.swizzleSupport = 1;
    else
        gles.swizzleSupport = 0;

    // 13. 3D textures, linear filtering of half and float textures, samplers, format queries.
    caps->has3DTexture = !es2 || probe.HasAlways("GL_OES_texture_3D");
    gles.hasHalfLinearFilter =
        !es2 || probe.HasAlways("GL_OES_texture_half_float_linear") || probe.HasAlways("GL_ARB_texture_float");
    // ES3 isn't accepted on its level alone here, unlike for half floats above: ES 3.0 guarantees
    // linear filtering of 16-bit float textures but not of 32-bit ones.
    gles.hasFloatLinearFilter =
        desktop || probe.HasAlways("GL_OES_texture_float_linear") || probe.HasAlways("GL_ARB_texture_float");
    gles.hasSamplerObjects = atLeast(kGfxLevelCore33) || es3 || probe.HasAlways("GL_ARB_sampler_objects");
    gles.hasInternalformatQuery2 = atLeast(kGfxLevelCore43) || probe.HasAlways("GL_ARB_internalformat_query2");

    // 14. Texture limits.
    const int units = std::min(api->QueryCap(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps->maxTexUnits = units;
    caps->maxTexImageUnits = units;
    caps->maxTexCoords = units;
    caps->maxTextureSize = api->QueryCap(GL_MAX_TEXTURE_SIZE);
    caps->maxCubeMapSize = api->QueryCap(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    // The query is valid only with the extension, so 1 is the value without it. That, or a clamped
    // run, leaves hasAnisoFilter false.
    caps->maxAnisoLevel = 1;
    if (probe.Has("GL_EXT_texture_filter_anisotropic") || probe.Has("WEBKIT_EXT_texture_filter_anisotropic"))
        caps->maxAnisoLevel = api->QueryCap(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps->hasAnisoFilter = caps->maxAnisoLevel > 1;

    // 15. Depth.
    caps->hasNativeDepthTexture = es3 || desktop || probe.HasAlways("GL_OES_depth_texture") ||
                                  probe.HasAlways("GL_GOOGLE_depth_texture") ||
                                  probe.HasAlways("WEBGL_depth_texture") || probe.HasAlways("GL_WEBGL_depth_texture") ||
                                  probe.HasAlways("GL_ARB_depth_texture");
    // Only an Adreno renderer below ES3 has to show the extension; any other renderer is taken to
    // have depth cubemaps.
    caps->hasNativeDepthCubemap = es3 || desktop || !gles.isAdreno || probe.HasAlways("GL_OES_depth_texture_cube_map");
    gles.hasPackedDepthStencil =
        es3 || desktop ||
        (es2 && (probe.HasAlways("GL_OES_packed_depth_stencil") || probe.HasAlways("GL_EXT_packed_depth_stencil")));
    // Combines the three flags above, so it must stay after them. Losing any one of them turns the
    // combination off.
    caps->hasDepthAndStencilTextures =
        caps->hasNativeDepthTexture && caps->hasNativeDepthCubemap && gles.hasPackedDepthStencil;
    caps->hasNativeShadow = !es2 || probe.HasAlways("GL_EXT_shadow_samplers");
    caps->hasStencil = true;
    caps->hasTwoSidedStencil = true;
    caps->hasRawShadowDepthSampling = true;
    caps->hasRenderTargetStencil = true; // the depth-stencil gate, always set on OpenGL ES
    gles.hasDepth24 = !es2 || probe.HasAlways("GL_OES_depth24");
    gles.hasStencilTexturing = atLeast(kGfxLevelCore43) || es31 || probe.HasAlways("GL_ARB_stencil_texturing");

    // 16. Framebuffers.
    caps->hasRenderToTexture = true;
    caps->hasRenderToCubemap = true;
    // The older EXT discard extension counts too, so a true value doesn't tell which of the two
    // entry points exists.
    gles.hasInvalidateFramebuffer = atLeast(kGfxLevelCore43) || es3 || probe.HasAlways("GL_ARB_invalidate_subdata") ||
                                    probe.HasAlways("GL_EXT_discard_framebuffer");
    // The extension tests in the last branch use HasAlways, which ignores the clamp, so a clamped
    // ES2 run needs its own branch to switch blitting off.
    if (desktop || es3)
        gles.hasBlitFramebuffer = true;
    else if (forced && es2)
        gles.hasBlitFramebuffer = false;
    else
        gles.hasBlitFramebuffer = (probe.HasAlways("GL_NV_framebuffer_blit") && probe.HasAlways("GL_NV_read_buffer")) ||
                                  probe.HasAlways("GL_ARB_framebuffer_blit");
    // Separate read and draw bindings can exist without a general blit: the APPLE extension
    // provides them for its resolve. This can therefore be true while hasBlitFramebuffer is false.
    gles.hasReadDrawFramebuffer = gles.hasBlitFramebuffer || probe.HasAlways("GL_APPLE_framebuffer_multisample");
    gles.drawFramebufferTarget = gles.isVivante && gles.hasReadDrawFramebuffer ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.hasFramebufferSRGBEnable =
        desktop || probe.HasAlways("GL_EXT_sRGB_write_control") || probe.HasAlways("GL_ARB_framebuffer_sRGB");
    gles.hasBlitScaled = probe.HasAlways("GL_EXT_framebuffer_multisample_blit_scaled");
    // The NV route needs both extensions, one for choosing several draw buffers and one for the
    // extra colour attachment points.
    gles.hasDrawBuffers = es3 || desktop || probe.HasAlways("WEBGL_draw_buffers") ||
                          (probe.HasAlways("GL_NV_draw_buffers") && probe.HasAlways("GL_NV_fbo_color_attachments"));
    // Kept within 1 to 8: a driver answer of 0 becomes 1 and 16 becomes 8. The limit isn't queried
    // when draw buffers are missing.
    caps->maxMRTs = gles.hasDrawBuffers ? std::min(std::max(api->QueryCap(GL_MAX_COLOR_ATTACHMENTS), 1), 8) : 1;
    caps->maxRenderTextureSize = api->QueryCap(GL_MAX_RENDERBUFFER_SIZE);
    gles.hasRenderToMipLevel = true;

    // 17. Buffers.
    gles.hasMapBuffer =
        desktop || probe.HasAlways("GL_OES_mapbuffer") || probe.HasAlways("GL_ARB_vertex_buffer_object");
    gles.hasMapBufferRange =
        desktop || es3 || probe.HasAlways("GL_EXT_map_buffer_range") || probe.HasAlways("GL_ARB_map_buffer_range");
    gles.hasCopyBuffer = desktop || es3 || probe.HasAlways("GL_ARB_copy_buffer");
    // The copy-write target exists for transfers and leaves the vertex buffer binding alone.
    // Without it the array buffer target is used, so memory operations then disturb that binding.
    gles.memoryBufferTarget = gles.hasCopyBuffer ? gl::kCopyWriteBuffer : gl::kArrayBuffer;
    caps->hasHalfVertexFormat = desktop || es3 || probe.HasAlways("GL_OES_vertex_half_float");
    // Plain ES 3.0 is left out here, although most other flags in this section accept any ES3
    // level.
    gles.hasVertexArrayObject = desktop || es31;
    gles.hasIndirectParameters = probe.Has("GL_ARB_indirect_parameters");
    gles.hasQueryBuffer =
        atLeast(kGfxLevelCore44) || probe.Has("GL_ARB_query_buffer_object") || probe.Has("GL_AMD_query_buffer_object");
    gles.hasClearBufferData = atLeast(kGfxLevelCore44) || probe.HasAlways("GL_ARB_clear_buffer_object");
    gles.hasFenceSync = desktop || es3;
    gles.bufferTargetsAsRequested = gles.isMali;

    // 18. Shader features.
    gles.hasES3Compatibility = desktop && probe.HasAlways("GL_ARB_ES3_compatibility");
    gles.hasES31Compatibility = desktop && probe.HasAlways("GL_ARB_ES3_1_compatibility");
    gles.hasShaderTextureLod = !es2 || probe.HasAlways("GL_EXT_shader_texture_lod");
    // The geometry and tessellation tests use HasAlways, so the clamp is applied through this
    // flag. The AEP level is exempt, and a clamped AEP run still asks the driver.
    const bool geometryOrTessProbe = !forced || level == kGfxLevelES31AEP;
    gles.hasGeometryShader = desktop || (geometryOrTessProbe && (probe.HasAlways("GL_ARB_geometry_shader4") ||
                                                                 probe.HasAlways("GL_OES_geometry_shader") ||
                                                                 probe.HasAlways("GL_EXT_geometry_shader")));
    gles.hasTessellationShader =
        atLeast(kGfxLevelCore40) || (geometryOrTessProbe && (probe.HasAlways("GL_ARB_tessellation_shader") ||
                                                             probe.HasAlways("GL_OES_tessellation_shader") ||
                                                             probe.HasAlways("GL_EXT_tessellation_shader")));
    // Core 4.0 and later use the driver's count, capped at 4. Lower core levels need the extension
    // for more than one buffer, ES3 gets exactly 1, and 0 means no transform feedback, which is
    // what hasTransformFeedback is derived from.
    if (es2)
        gles.maxTransformFeedbackBuffers = 0;
    else if (atLeast(kGfxLevelCore40))
        gles.maxTransformFeedbackBuffers = std::min(api->QueryCap(ORVANE_GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else if (desktop)
        gles.maxTransformFeedbackBuffers = probe.Has("GL_ARB_transform_feedback3")
                                               ? std::min(api->QueryCap(ORVANE_GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4)
                                               : 1;
    else if (es3)
        gles.maxTransformFeedbackBuffers = 1;
    else
        gles.maxTransformFeedbackBuffers = 0;
    caps->hasTransformFeedback = gles.maxTransformFeedbackBuffers > 0;
    // ES2 reports its limit in four-component vectors, so it is multiplied to match the component
    // count of the other levels: 128 vectors become 512 components.
    gles.maxVertexUniformComponents =
        es2 ? api->QueryCap(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : api->QueryCap(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasBufferStorage = atLeast(kGfxLevelCore44) || probe.HasAlways("GL_ARB_buffer_storage") ||
                            probe.HasAlways("GL_EXT_buffer_storage");
    gles.hasUniformBuffer = desktop || es3 || probe.Has("GL_ARB_uniform_buffer_object");
    gles.hasUniformBufferSkinning = gles.hasUniformBuffer && !gles.isAdreno;
    // The limits are queried only where the feature exists. Otherwise these fields aren't written,
    // so check hasUniformBuffer before reading them. The storage and atomic limits below depend on
    // hasComputeShaders in the same way.
    if (gles.hasUniformBuffer)
    {
        gles.maxUniformBufferBindings = std::min(api->QueryCap(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        gles.maxUniformBlockSize = api->QueryCap(GL_MAX_UNIFORM_BLOCK_SIZE);
    }
    if (caps->hasComputeShaders)
    {
        gles.maxShaderStorageBufferBindings = std::min(api->QueryCap(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = std::min(api->QueryCap(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    }
    // Capped at 11, so a driver offering 16 attributes is recorded as 11.
    gles.maxVertexAttributes = std::min(api->QueryCap(GL_MAX_VERTEX_ATTRIBS), 11);
    // ES2 allows a driver to report zero texture units for the vertex stage, hence a test instead
    // of an assumption.
    gles.hasVertexTextureUnits = api->QueryCap(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;

    // 19. Blending.
    caps->hasBlendMinMax = !es2 || probe.HasAlways("GL_EXT_blend_minmax");
    const bool advancedProbe = !forced || level == kGfxLevelES31AEP;
    caps->hasBlendAdvanced = advancedProbe && (probe.HasAlways("GL_KHR_blend_equation_advanced") ||
                                               probe.HasAlways("GL_NV_blend_equation_advanced"));
    // Uses Has, so any clamped run reports no coherent blending, even at the AEP level where
    // hasBlendAdvanced may still be true.
    caps->hasBlendAdvancedCoherent =
        probe.Has("GL_KHR_blend_equation_advanced_coherent") || probe.Has("GL_NV_blend_equation_advanced_coherent");

    // 20. Timer queries.
    gles.hasDisjointTimerQuery = probe.Has("GL_EXT_disjoint_timer_query");
    // The disjoint extension is tested again with HasAlways, so a clamped run can have
    // hasTimerQuery true while hasDisjointTimerQuery is false.
    caps->hasTimerQuery = atLeast(kGfxLevelCore33) || probe.HasAlways("GL_ARB_timer_query") ||
                          probe.HasAlways("GL_NV_timer_query") || probe.HasAlways("GL_EXT_disjoint_timer_query") ||
                          probe.HasAlways("GL_INTEL_timer_query");

    // Level facts and the remaining vendor workarounds.
    gles.isDesktopGL = !es;
    gles.nonDesktopLevel = !desktop;
    gles.hasTextureBaseLevel = !es2;
    gles.hasSeamlessCubemap = desktop || HasARGV("force-desktop-glcontext");
    gles.hasProgramPointSizeEnable = desktop || es3;
    gles.hasPolygonMode = desktop;
    gles.hasClearDepthf = atLeast(kGfxLevelCore41) || es || probe.HasAlways("GL_ARB_ES2_compatibility");
    gles.hasImplementationReadFormat =
        es || ((atLeast(kGfxLevelCore41) || probe.HasAlways("GL_ARB_ES2_compatibility")) && !gles.isIntel);
    gles.hasDirectStateAccess = level == kGfxLevelCore45 || probe.HasAlways("GL_ARB_direct_state_access");
    // Looks at the extension list and not at the level, and always counts Intel and AMD as lacking
    // the compatibility, even when the driver lists it.
    gles.desktopWithoutES2Compatibility =
        desktop && (!probe.HasAlways("GL_ARB_ES2_compatibility") || gles.isIntel || gles.isAMD);
    // Uses the driver's reported version, not the possibly lowered level: 4.5 gives 4 * 10 + 5 =
    // 45, which meets the limit.
    gles.needsFramebufferRebindAfterQuery = gles.isAMD && gles.versionMajor * 10 + gles.versionMinor >= 45;
    gles.dxtWithoutStorage = gles.isVivante;
    if (es2)
    {
        // ES2 fragment shaders may lack highp, and GL reports a range and precision of zero in
        // that case. Starting from zeros means a missing entry point also reads as no highp.
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (api->glGetShaderPrecisionFormat)
            api->glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
    {
        gles.hasHighpFragment = true;
    }

    // 21. Texture formats.
    bool* textureFormats = caps->supportsTextureFormat;
    const bool pvrtc =
        probe.HasAlways("GL_IMG_texture_compression_pvrtc") || probe.HasAlways("WEBGL_compressed_texture_pvrtc");
    for (int format = 30; format <= 33; ++format)
        textureFormats[format] = pvrtc;
    const bool atc = probe.HasAlways("GL_AMD_compressed_ATC_texture") ||
                     probe.HasAlways("GL_ATI_texture_compression_atitc") ||
                     probe.HasAlways("WEBGL_compressed_texture_atc");
    textureFormats[35] = textureFormats[36] = atc;
    const bool astc =
        (!forced || level == kGfxLevelES31AEP) && (probe.HasAlways("GL_KHR_texture_compression_astc_ldr") ||
                                                   probe.HasAlways("WEBGL_compressed_texture_astc_ldr"));
    for (int format = 48; format <= 59; ++format)
        textureFormats[format] = astc;
    // AMD renderers are refused even at levels where the format is part of the standard.
    const bool etc2 = !gles.isAMD && (atLeast(kGfxLevelCore43) || es3 || probe.HasAlways("GL_ARB_ES3_compatibility") ||
                                      probe.HasAlways("WEBGL_compressed_texture_es3"));
    for (int format = 41; format <= 47; ++format)
        textureFormats[format] = etc2;
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough. A renderer refused above can
    // still qualify through the ETC1 extensions.
    textureFormats[34] = etc2 || probe.HasAlways("GL_OES_compressed_ETC1_RGB8_texture") ||
                         probe.HasAlways("WEBGL_compressed_texture_etc1");
    const bool s3tc = HasS3TC(probe);
    caps->hasS3TCCompression = s3tc;
    gles.hasS3TCSRGB = (desktop && s3tc) || probe.HasAlways("GL_NV_sRGB_formats");
    gles.hasPVRTCSRGB = es && probe.HasAlways("GL_EXT_pvrtc_sRGB");
    // Formats 10 to 12 depend only on Has tests, so a clamped run reports none of them, even on
    // desktop.
    textureFormats[10] =
        s3tc || probe.Has("GL_EXT_texture_compression_dxt1") || probe.Has("GL_ANGLE_texture_compression_dxt1");
    textureFormats[11] =
        s3tc || probe.Has("GL_CHROMIUM_texture_compression_dxt3") || probe.Has("GL_ANGLE_texture_compression_dxt3");
    textureFormats[12] =
        s3tc || probe.Has("GL_CHROMIUM_texture_compression_dxt5") || probe.Has("GL_ANGLE_texture_compression_dxt5");
    const bool textureRG = HasTextureRG(probe, level);
    const bool halfTextures =
        es3 || desktop || probe.HasAlways("GL_OES_texture_half_float") || probe.HasAlways("GL_ARB_texture_float");
    const bool floatTextures =
        es3 || desktop || probe.HasAlways("GL_OES_texture_float") || probe.HasAlways("GL_ARB_texture_float");
    // The one- and two-channel formats need RG textures in addition to the float type; the entries
    // that don't test textureRG, 17 and 20, need only the type.
    textureFormats[15] = textureFormats[16] = halfTextures && textureRG;
    textureFormats[17] = halfTextures;
    textureFormats[18] = textureFormats[19] = floatTextures && textureRG;
    textureFormats[20] = floatTextures;
    const bool norm16 = desktop || (es && probe.HasAlways("GL_EXT_texture_norm16"));
    // Needs full swizzling, level 2, as well as 16-bit normalised textures, whereas entry 14 below
    // accepts any non-zero level.
    textureFormats[9] = norm16 && gles.swizzleSupport == 2;
    textureFormats[14] = gles.swizzleSupport != 0;
    textureFormats[7] = true;
    textureFormats[2] = textureFormats[5] = textureFormats[6] = false;
    textureFormats[8] = desktop;

    // 22. Random-write (image) support per render-texture format.
    std::fill(std::begin(caps->supportsRandomWrite), std::end(caps->supportsRandomWrite), false);
    if (caps->hasComputeShaders)
    {
        // These indices are render-texture formats, not the texture formats used above. ES gets
        // this shorter set, because its shaders accept fewer image formats than desktop GL.
        for (int format : {0, 2, 11, 14, 17, 19})
            caps->supportsRandomWrite[format] = true;
        if (desktop)
            for (int format : {8, 12, 13, 15, 16, 18})
                caps->supportsRandomWrite[format] = true;
    }
}

// Second pass, to be run after InitCaps on the same table: it reads the level, clamp flag, sample
// maximum and several texture flags stored there. It also needs a current context, since the
// format checks create GL objects.
void gles::InitRenderTextureFormatSupport(ApiGLES* api, GraphicsCaps* caps)
{
    const GraphicsCapsGLES& gles = caps->gles;
    const int level = gles.level;
    const bool es3OrDesktop = IsGfxLevelES3(level) || IsGfxLevelCore(level);
    const bool forced = gles.forceClamped;
    const Probe probe{*api, forced};
    // On ES3 and desktop these start true only as permission to try; the framebuffer check below
    // still decides. On ES2 an extension must first grant them, and a clamped ES2 run gets
    // neither.
    bool colorFloat = es3OrDesktop;
    bool colorHalf = es3OrDesktop;
    if (!es3OrDesktop)
    {
        colorFloat = probe.Has("GL_EXT_color_buffer_float") || probe.Has("GL_ARB_texture_float") ||
                     probe.Has("WEBGL_color_buffer_float");
        colorHalf = probe.Has("GL_EXT_color_buffer_half_float") || probe.Has("GL_ARB_texture_float");
    }
    const bool rg = HasTextureRG(probe, level);
    // ES2 needs an extension for the packed 10-bit type. HasAlways keeps that route open in a
    // clamped run.
    const bool allow1010102 = !IsGfxLevelES2(level) || probe.HasAlways("GL_EXT_texture_type_2_10_10_10_REV");
    bool* rt = caps->supportsRenderTextureFormat;
    auto check = [api](RenderTextureFormat format) { return CheckRTFormatRenderable(*api, format); };
    // Taken as renderable without a test. The depth and shadow entries below also skip the check,
    // which attaches its texture as colour and so can't judge them.
    rt[kRTFormatARGB32] = true;
    rt[kRTFormatDepth] = caps->hasNativeDepthTexture;
    rt[kRTFormatShadowMap] = caps->hasNativeShadow;
    rt[kRTFormatRGB565] = check(kRTFormatRGB565);
    rt[kRTFormatARGB4444] = check(kRTFormatARGB4444);
    rt[kRTFormatARGB1555] = check(kRTFormatARGB1555);
    // The order of the && terms matters: the check comes last, so no texture or framebuffer is
    // created for a format the flags already rule out.
    rt[kRTFormatRFloat] = rg && colorFloat && check(kRTFormatRFloat);
    rt[kRTFormatRGFloat] = rg && colorFloat && check(kRTFormatRGFloat);
    rt[kRTFormatARGBFloat] = colorFloat && check(kRTFormatARGBFloat);
    rt[kRTFormatRHalf] = rg && colorHalf && check(kRTFormatRHalf);
    rt[kRTFormatRGHalf] = rg && colorHalf && check(kRTFormatRGHalf);
    rt[kRTFormatARGBHalf] = colorHalf && check(kRTFormatARGBHalf);
    rt[kRTFormatA2R10G10B10] = allow1010102 && check(kRTFormatA2R10G10B10);
    // Rests on RG texture support alone, with no framebuffer check.
    rt[kRTFormatR8] = rg;
    rt[kRTFormatARGB64] = false;
    // Integer textures arrived with ES3, so ES2 skips these three checks.
    const bool integers = !IsGfxLevelES2(level);
    rt[kRTFormatARGBInt] = integers && check(kRTFormatARGBInt);
    rt[kRTFormatRGInt] = integers && check(kRTFormatRGInt);
    rt[kRTFormatRInt] = integers && check(kRTFormatRInt);

    // Render textures: every power-of-two sample count up to the driver's maximum on each
    // renderable format; GL renders into textures with the screen's row order.
    uint32_t samples = 0;
    // Each count is a power of two and so doubles as its own bit in the mask. A maximum of 4 gives
    // 1 | 2 | 4 = 7; a maximum of 6 also gives 7, since 8 exceeds it. The lower bound of 1
    // guarantees that single sampling is always included.
    for (int count = 1; count <= std::max(caps->gles.maxAASamples, 1); count *= 2)
        samples |= static_cast<uint32_t>(count);
    // A mask of 0 marks a format as unusable at any sample count. The sRGB mask also becomes 0 for
    // every format when the device lacks sRGB support.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatCount; ++format)
    {
        caps->renderTextureSampleMasks[format] = rt[format] ? samples : 0;
        caps->renderTextureSampleMasksSRGB[format] = rt[format] && caps->hasSRGBReadWrite ? samples : 0;
    }
    for (uint32_t& mask : caps->depthSampleMasks)
        mask = samples;
    const bool es3OrLater = !IsGfxLevelES2(level);
    caps->hasMipMappedRenderTextures = true;
    // A 3D texture extension on ES2 allows sampling only; rendering into 3D textures is reported
    // from ES3 upwards.
    caps->has3DRenderTextures = caps->has3DTexture && es3OrLater;
    caps->hasColorRenderTextureDepthSampling = caps->hasNativeDepthTexture;
    caps->renderTexturesNeedNoVerticalFlip = true;
    caps->hasHalfFloatFiltering = caps->gles.hasHalfLinearFilter;
    caps->hasFloatFiltering = caps->gles.hasFloatLinearFilter;
    caps->hasDepthFiltering = es3OrLater;
}
