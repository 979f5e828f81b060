#pragma once
// ReflectionProbe and Skybox: the script faces of the reflection probe and sky components.
// The probe's mode, refresh and slicing modes, resolution and textures go through the native
// setters (a change marks the probe for a new render); the other fields are written directly.
#include "scripting-api/Bounds.h"
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Vector3.h"

class ReflectionProbe;
class RenderTexture;
class Skybox;
class Texture;
namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class RenderTexture;
class ReflectionProbeRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;

    int get_type() const;
    void set_type(int value) const;
    int get_mode() const;
    void set_mode(int value) const;
    int get_refreshMode() const;
    void set_refreshMode(int value) const;
    int get_timeSlicingMode() const;
    void set_timeSlicingMode(int value) const;
    int get_resolution() const;
    void set_resolution(int value) const;
    Vector3 get_size() const;
    void set_size(const Vector3& value) const;
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    float get_nearClipPlane() const;
    void set_nearClipPlane(float value) const;
    float get_farClipPlane() const;
    void set_farClipPlane(float value) const;
    float get_shadowDistance() const;
    void set_shadowDistance(float value) const;
    int get_cullingMask() const;
    void set_cullingMask(int value) const;
    int get_clearFlags() const;
    void set_clearFlags(int value) const;
    Color get_backgroundColor() const;
    void set_backgroundColor(const Color& value) const;
    float get_intensity() const;
    void set_intensity(float value) const;
    float get_blendDistance() const;
    void set_blendDistance(float value) const;
    bool get_boxProjection() const;
    void set_boxProjection(bool value) const;
    bool get_hdr() const;
    void set_hdr(bool value) const;
    int get_importance() const;
    void set_importance(int value) const;
    ::Texture* get_bakedTexture() const;
    void set_bakedTexture(::Texture* value) const;
    ::Texture* get_customBakedTexture() const;
    void set_customBakedTexture(::Texture* value) const;
    // The world box of the probe's influence.
    Bounds get_bounds() const;
    ::Texture* get_texture() const;
    // Schedules a render (into the texture when given); the ID IsFinishedRendering takes.
    int RenderProbe(OrvaneEngine::RenderTexture* target = nullptr) const;
    bool IsFinishedRendering(int renderID) const;
    // Blends two cubemaps on the GPU into the target; false when the device cannot.
    static bool BlendCubemap(::Texture* source, ::Texture* destination, float blend,
                             OrvaneEngine::RenderTexture* target);

    ::ReflectionProbe& Native() const;
};

class SkyboxRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;

    Orvane::Material* get_material() const;
    void set_material(Orvane::Material* value) const;

    ::Skybox& Native() const;
};
} // namespace OrvaneEngine
