#pragma once
// LightRef: the script face of the light component. Each member reads or writes one value of the
// light's parameter block; a write first gives the light its own copy of the block, so culling
// results still holding the old one keep what they saw. Enumerations out of their range raise
// ArgumentException and change nothing. A null or destroyed light raises the null-reference
// exception.
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"

#include <vector>

class Flare;
class Light;
class Texture;

namespace OrvaneEngine
{
namespace Rendering
{
class CommandBuffer;
}

// The engine's values: spot, directional, point, area.
enum class LightType : int
{
    Spot = 0,
    Directional = 1,
    Point = 2,
    Area = 3,
};
enum class LightShadows : int
{
    None = 0,
    Hard = 1,
    Soft = 2,
};
enum class LightRenderMode : int
{
    Auto = 0,
    ForcePixel = 1,
    ForceVertex = 2,
};
// Around the light's shadow map (0, 1) and its screen-space shadow mask (2, 3).
enum class LightEvent : int
{
    BeforeShadowMap = 0,
    AfterShadowMap = 1,
    BeforeScreenspaceMask = 2,
    AfterScreenspaceMask = 3,
};

class LightRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static LightRef From(::Light* light);
    ::Light& Native() const;

    LightType get_type() const;
    // Raises "Invalid value for type" outside the four types.
    void set_type(LightType value) const;
    Color get_color() const;
    void set_color(const Color& value) const;
    float get_intensity() const;
    void set_intensity(float value) const;
    float get_bounceIntensity() const;
    void set_bounceIntensity(float value) const;
    LightShadows get_shadows() const;
    // Raises "Invalid value for shadows" above 2.
    void set_shadows(LightShadows value) const;
    float get_shadowStrength() const;
    void set_shadowStrength(float value) const;
    float get_shadowBias() const;
    void set_shadowBias(float value) const;
    float get_shadowNormalBias() const;
    void set_shadowNormalBias(float value) const;
    float get_shadowNearPlane() const;
    void set_shadowNearPlane(float value) const;
    float get_shadowSoftness() const;
    void set_shadowSoftness(float value) const;
    float get_shadowSoftnessFade() const;
    void set_shadowSoftnessFade(float value) const;
    int get_cullingMask() const;
    void set_cullingMask(int value) const;
    float get_range() const;
    void set_range(float value) const;
    float get_spotAngle() const;
    void set_spotAngle(float value) const;
    float get_cookieSize() const;
    void set_cookieSize(float value) const;
    ::Texture* get_cookie() const;
    void set_cookie(::Texture* value) const;
    ::Flare* get_flare() const;
    void set_flare(::Flare* value) const;
    LightRenderMode get_renderMode() const;
    // Raises "Invalid value for renderMode" above 2.
    void set_renderMode(LightRenderMode value) const;
    bool get_alreadyLightmapped() const;
    void set_alreadyLightmapped(bool value) const;

    // ---- Command buffers ----
    // An event outside the four raises ArgumentException.
    void AddCommandBuffer(LightEvent event, Rendering::CommandBuffer* buffer) const;
    void RemoveCommandBuffer(LightEvent event, Rendering::CommandBuffer* buffer) const;
    void RemoveCommandBuffers(LightEvent event) const;
    void RemoveAllCommandBuffers() const;
    // New script buffers, each one more reference to an engine buffer of the event.
    std::vector<ScriptRef<Rendering::CommandBuffer>> GetCommandBuffers(LightEvent event) const;
    int get_commandBufferCount() const;

    // ---- Statics ----
    static int get_pixelLightCount();
    static void set_pixelLightCount(int value);
    // Every listed light of the type whose culling mask has the layer's bit; none for a layer
    // outside 0..31.
    static std::vector<LightRef> GetLights(LightType type, int layer);

    // ---- Kept for old scripts: fixed answers, writes ignored ----
    float get_shadowConstantBias() const { return 0.0f; }
    void set_shadowConstantBias(float) const {}
    float get_shadowObjectSizeBias() const { return 0.0f; }
    void set_shadowObjectSizeBias(float) const {}
    bool get_attenuate() const { return true; }
    void set_attenuate(bool) const {}

    static void Register();
};
} // namespace OrvaneEngine
