#include "scripting-api/ReflectionProbe.h"
#include "scripting-api/RenderTexture.h"

#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"

namespace OrvaneEngine
{
namespace
{
Vector3 ScriptVectorOf(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}

Vector3f NativeVectorOf(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
} // namespace

::ReflectionProbe& ReflectionProbeRef::Native() const
{
    return static_cast<::ReflectionProbe&>(NativeObjectOrRaise(GetWrapper()));
}

int ReflectionProbeRef::get_type() const
{
    return Native().m_Type;
}
void ReflectionProbeRef::set_type(int value) const
{
    Native().m_Type = value;
}
int ReflectionProbeRef::get_mode() const
{
    return Native().m_Mode;
}
void ReflectionProbeRef::set_mode(int value) const
{
    Native().SetMode(value);
}
int ReflectionProbeRef::get_refreshMode() const
{
    return Native().m_RefreshMode;
}
void ReflectionProbeRef::set_refreshMode(int value) const
{
    Native().SetRefreshMode(value);
}
int ReflectionProbeRef::get_timeSlicingMode() const
{
    return Native().m_TimeSlicingMode;
}
void ReflectionProbeRef::set_timeSlicingMode(int value) const
{
    Native().SetTimeSlicingMode(value);
}
int ReflectionProbeRef::get_resolution() const
{
    return Native().m_Resolution;
}
void ReflectionProbeRef::set_resolution(int value) const
{
    Native().SetResolution(value);
}
Vector3 ReflectionProbeRef::get_size() const
{
    return ScriptVectorOf(Native().m_BoxSize);
}
void ReflectionProbeRef::set_size(const Vector3& value) const
{
    Native().m_BoxSize = NativeVectorOf(value);
}
Vector3 ReflectionProbeRef::get_center() const
{
    return ScriptVectorOf(Native().m_BoxOffset);
}
void ReflectionProbeRef::set_center(const Vector3& value) const
{
    Native().m_BoxOffset = NativeVectorOf(value);
}
float ReflectionProbeRef::get_nearClipPlane() const
{
    return Native().m_NearClip;
}
void ReflectionProbeRef::set_nearClipPlane(float value) const
{
    Native().m_NearClip = value;
}
float ReflectionProbeRef::get_farClipPlane() const
{
    return Native().m_FarClip;
}
void ReflectionProbeRef::set_farClipPlane(float value) const
{
    Native().m_FarClip = value;
}
float ReflectionProbeRef::get_shadowDistance() const
{
    return Native().m_ShadowDistance;
}
void ReflectionProbeRef::set_shadowDistance(float value) const
{
    Native().m_ShadowDistance = value;
}
int ReflectionProbeRef::get_cullingMask() const
{
    return static_cast<int>(Native().m_CullingMask.m_Bits);
}
void ReflectionProbeRef::set_cullingMask(int value) const
{
    Native().m_CullingMask.m_Bits = static_cast<uint32_t>(value);
}
int ReflectionProbeRef::get_clearFlags() const
{
    return static_cast<int>(Native().m_ClearFlags);
}
void ReflectionProbeRef::set_clearFlags(int value) const
{
    Native().m_ClearFlags = static_cast<uint32_t>(value);
}
Color ReflectionProbeRef::get_backgroundColor() const
{
    const ColorRGBAf& c = Native().m_BackGroundColor;
    return Color(c.r, c.g, c.b, c.a);
}
void ReflectionProbeRef::set_backgroundColor(const Color& value) const
{
    Native().m_BackGroundColor = ColorRGBAf(value.r, value.g, value.b, value.a);
}
float ReflectionProbeRef::get_intensity() const
{
    return Native().m_IntensityMultiplier;
}
void ReflectionProbeRef::set_intensity(float value) const
{
    Native().m_IntensityMultiplier = value;
}
float ReflectionProbeRef::get_blendDistance() const
{
    return Native().m_BlendDistance;
}
void ReflectionProbeRef::set_blendDistance(float value) const
{
    Native().m_BlendDistance = value;
}
bool ReflectionProbeRef::get_boxProjection() const
{
    return Native().m_BoxProjection;
}
void ReflectionProbeRef::set_boxProjection(bool value) const
{
    Native().m_BoxProjection = value;
}
bool ReflectionProbeRef::get_hdr() const
{
    return Native().m_HDR;
}
void ReflectionProbeRef::set_hdr(bool value) const
{
    Native().m_HDR = value;
}
int ReflectionProbeRef::get_importance() const
{
    return Native().m_Importance;
}
void ReflectionProbeRef::set_importance(int value) const
{
    Native().m_Importance = value;
}
::Texture* ReflectionProbeRef::get_bakedTexture() const
{
    return Native().m_BakedTexture;
}
void ReflectionProbeRef::set_bakedTexture(::Texture* value) const
{
    Native().SetBakedTexture(PPtr<::Texture>(value));
}
::Texture* ReflectionProbeRef::get_customBakedTexture() const
{
    return Native().m_CustomBakedTexture;
}
void ReflectionProbeRef::set_customBakedTexture(::Texture* value) const
{
    Native().SetCustomBakedTexture(PPtr<::Texture>(value));
}
Bounds ReflectionProbeRef::get_bounds() const
{
    const AABB box = Native().GetGlobalAABB();
    Bounds out;
    out.set_center(ScriptVectorOf(box.GetCenter()));
    out.set_extents(ScriptVectorOf(box.GetExtent()));
    return out;
}
::Texture* ReflectionProbeRef::get_texture() const
{
    return Native().GetTexture();
}
int ReflectionProbeRef::RenderProbe(OrvaneEngine::RenderTexture* target) const
{
    ::ReflectionProbe& probe = Native();
    return probe.ScheduleRender(probe.m_TimeSlicingMode, PPtr<::RenderTexture>(RenderTexture::NativeOrNull(target)),
                                false);
}
bool ReflectionProbeRef::IsFinishedRendering(int renderID) const
{
    return Native().IsFinishedRendering(renderID);
}
bool ReflectionProbeRef::BlendCubemap(::Texture* source, ::Texture* destination, float blend,
                                      OrvaneEngine::RenderTexture* target)
{
    return CubemapGPUBlend(source, destination, blend, RenderTexture::NativeOrNull(target));
}

::Skybox& SkyboxRef::Native() const
{
    return static_cast<::Skybox&>(NativeObjectOrRaise(GetWrapper()));
}
Orvane::Material* SkyboxRef::get_material() const
{
    return Native().GetMaterial();
}
void SkyboxRef::set_material(Orvane::Material* value) const
{
    Native().SetMaterial(value);
}
} // namespace OrvaneEngine
