#pragma once
// One pixel light of a deferred loop: its shader values, cookie and shadow map, then its
// volume (or a screen quad) drawn against the scene's depth and the deferred stencil layout.
// Light volumes that lie wholly between the near and far planes are first marked in stencil
// bit 4 so that only scene pixels inside the volume are lit; drawing the light clears the mark.
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
struct DeviceStencilState;

// The stencil test of one light pass.
struct LightPassStencil
{
    GfxStencilState state;
    int reference = 0;
};

// Pass p (0, or 1 for bake category 2) of a light of the bake category; marked: the volume was
// stencil-marked first, so bit 4 joins the test and the draw clears it. The two passes of
// category 2 split the objects by their no-lightmap bit.
LightPassStencil CalculateLightPassStencil(int bakeCategory, uint32_t lightMask, bool marked, int passIndex);
// A directional light, or one whose volume reaches both planes, is drawn as a screen quad.
bool LightDrawnAsQuad(const ActiveLight& light);
// Only realtime spot and point volumes that reach neither plane are marked.
bool ShouldMarkLightVolume(const ActiveLight& light, int bakeCategory);
// A volume reaching only the near plane (the camera is inside) is drawn by its back faces
// where they lie behind the scene.
bool LightDrawnFromInside(const ActiveLight& light);
// The shadow type the keywords get: hard whenever the quality level allows only hard ones.
int ShadowTypeForKeywords(int qualityShadows, int lightShadowType);
// The "_LightMatrix0" of the light; false leaves the value as it was (area lights).
bool CalculateDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// The marking state: colour writes off, no culling, LEqual without writes, and bit 4 inverted
// for every face behind the scene; returns the channels of the default material's pass.
const ChannelAssigns* SetRenderStateForStencilMarking(GfxDevice& device, ShaderPassContext& context, uint32_t layerMask,
                                                      uint32_t reference);

// What differs between the deferred shading light pass and the light pre-pass.
struct LightPassTarget
{
    bool prePass = false;
    bool hdr = false;
    Orvane::Material* material = nullptr;
    // Deferred shading: G-buffer RT3 (or the camera target in HDR). Pre-pass: the light buffer,
    // created by the first light drawn.
    RenderTexture* lightTarget = nullptr;
    RenderTexture* cameraTarget = nullptr;
    bool hasShadowReceivers = false;
};

void RenderLightDeferred(const RenderLoopContext& context, const LightingContext& light, int qualityShadows,
                         LightPassTarget& target, const DeviceStencilState* noStencil, const Vector4f& shadowFade,
                         const LightingLayers& layers, ShaderPassContext& passContext);
// Every light of the context, then the main light; events 6 and 7 around them.
void RenderDeferredLights(const RenderLoopContext& context, ActiveLightingContext& lights, LightPassTarget& target,
                          const Vector4f& shadowFade, const LightingLayers& layers);
