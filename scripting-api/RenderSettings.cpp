#include "scripting-api/RenderSettings.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstring>

namespace OrvaneEngine
{
namespace
{
Color ScriptColorOf(const ColorRGBAf& c)
{
    return Color(c.r, c.g, c.b, c.a);
}

ColorRGBAf NativeColorOf(const Color& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}

template<class T>
T Read(T (::RenderSettings::*getter)() const)
{
    const ::RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? (settings->*getter)() : T();
}

Color ReadColor(const ColorRGBAf& (::RenderSettings::*getter)() const)
{
    const ::RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? ScriptColorOf((settings->*getter)()) : Color();
}

template<class Value>
void Write(void (::RenderSettings::*setter)(Value), Value value)
{
    if (::RenderSettings* settings = GetRenderSettingsPtr())
        (settings->*setter)(value);
}

void WriteColor(void (::RenderSettings::*setter)(const ColorRGBAf&), const Color& value)
{
    if (::RenderSettings* settings = GetRenderSettingsPtr())
        (settings->*setter)(NativeColorOf(value));
}
} // namespace

bool RenderSettings::get_fog()
{
    return Read(&::RenderSettings::GetUseFog);
}
void RenderSettings::set_fog(bool value)
{
    Write(&::RenderSettings::SetUseFog, value);
}
int RenderSettings::get_fogMode()
{
    return Read(&::RenderSettings::GetFogMode);
}
void RenderSettings::set_fogMode(int value)
{
    Write(&::RenderSettings::SetFogMode, value);
}
Color RenderSettings::get_fogColor()
{
    return ReadColor(&::RenderSettings::GetFogColor);
}
void RenderSettings::set_fogColor(const Color& value)
{
    WriteColor(&::RenderSettings::SetFogColor, value);
}
float RenderSettings::get_fogDensity()
{
    return Read(&::RenderSettings::GetFogDensity);
}
void RenderSettings::set_fogDensity(float value)
{
    Write(&::RenderSettings::SetFogDensity, value);
}
float RenderSettings::get_fogStartDistance()
{
    return Read(&::RenderSettings::GetLinearFogStart);
}
void RenderSettings::set_fogStartDistance(float value)
{
    Write(&::RenderSettings::SetLinearFogStart, value);
}
float RenderSettings::get_fogEndDistance()
{
    return Read(&::RenderSettings::GetLinearFogEnd);
}
void RenderSettings::set_fogEndDistance(float value)
{
    Write(&::RenderSettings::SetLinearFogEnd, value);
}

int RenderSettings::get_ambientMode()
{
    return Read(&::RenderSettings::GetAmbientMode);
}
void RenderSettings::set_ambientMode(int value)
{
    Write(&::RenderSettings::SetAmbientMode, value);
}
Color RenderSettings::get_ambientSkyColor()
{
    return ReadColor(&::RenderSettings::GetAmbientSkyColor);
}
void RenderSettings::set_ambientSkyColor(const Color& value)
{
    WriteColor(&::RenderSettings::SetAmbientSkyColor, value);
}
Color RenderSettings::get_ambientEquatorColor()
{
    return ReadColor(&::RenderSettings::GetAmbientEquatorColor);
}
void RenderSettings::set_ambientEquatorColor(const Color& value)
{
    WriteColor(&::RenderSettings::SetAmbientEquatorColor, value);
}
Color RenderSettings::get_ambientGroundColor()
{
    return ReadColor(&::RenderSettings::GetAmbientGroundColor);
}
void RenderSettings::set_ambientGroundColor(const Color& value)
{
    WriteColor(&::RenderSettings::SetAmbientGroundColor, value);
}
float RenderSettings::get_ambientIntensity()
{
    return Read(&::RenderSettings::GetAmbientIntensity);
}
void RenderSettings::set_ambientIntensity(float value)
{
    Write(&::RenderSettings::SetAmbientIntensity, value);
}

Rendering::SphericalHarmonicsL2 RenderSettings::get_ambientProbe()
{
    Rendering::SphericalHarmonicsL2 out;
    if (const ::RenderSettings* settings = GetRenderSettingsPtr())
    {
        static_assert(sizeof(out.coefficients) == sizeof(::SphericalHarmonicsL2::sh), "27 floats each");
        std::memcpy(out.coefficients, settings->GetAmbientProbe().sh, sizeof(out.coefficients));
    }
    return out;
}

void RenderSettings::set_ambientProbe(const Rendering::SphericalHarmonicsL2& value)
{
    ::SphericalHarmonicsL2 probe;
    std::memcpy(probe.sh, value.coefficients, sizeof(probe.sh));
    Write<const ::SphericalHarmonicsL2&>(&::RenderSettings::SetAmbientProbe, probe);
}

float RenderSettings::get_reflectionIntensity()
{
    return Read(&::RenderSettings::GetReflectionIntensity);
}
void RenderSettings::set_reflectionIntensity(float value)
{
    Write(&::RenderSettings::SetReflectionIntensity, value);
}
int RenderSettings::get_reflectionBounces()
{
    return Read(&::RenderSettings::GetReflectionBounces);
}
void RenderSettings::set_reflectionBounces(int value)
{
    Write(&::RenderSettings::SetReflectionBounces, value);
}
float RenderSettings::get_haloStrength()
{
    return Read(&::RenderSettings::GetHaloStrength);
}
void RenderSettings::set_haloStrength(float value)
{
    Write(&::RenderSettings::SetHaloStrength, value);
}
float RenderSettings::get_flareStrength()
{
    return Read(&::RenderSettings::GetFlareStrength);
}
void RenderSettings::set_flareStrength(float value)
{
    Write(&::RenderSettings::SetFlareStrength, value);
}
float RenderSettings::get_flareFadeSpeed()
{
    return Read(&::RenderSettings::GetFlareFadeSpeed);
}
void RenderSettings::set_flareFadeSpeed(float value)
{
    Write(&::RenderSettings::SetFlareFadeSpeed, value);
}
int RenderSettings::get_defaultReflectionMode()
{
    return Read(&::RenderSettings::GetDefaultReflectionMode);
}
void RenderSettings::set_defaultReflectionMode(int value)
{
    Write(&::RenderSettings::SetDefaultReflectionMode, value);
}
int RenderSettings::get_defaultReflectionResolution()
{
    return Read(&::RenderSettings::GetDefaultReflectionResolution);
}
void RenderSettings::set_defaultReflectionResolution(int value)
{
    Write(&::RenderSettings::SetDefaultReflectionResolution, value);
}

Orvane::Material* RenderSettings::get_skybox()
{
    const ::RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSettings::set_skybox(Orvane::Material* value)
{
    Write(&::RenderSettings::SetSkyboxMaterial, value);
}

::Cubemap* RenderSettings::get_customReflection()
{
    const ::RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetCustomReflection() : nullptr;
}

void RenderSettings::set_customReflection(::Cubemap* value)
{
    Write(&::RenderSettings::SetCustomReflection, value);
}

void RenderSettings::Reset()
{
    ::RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return;
    settings->Reset();
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

::RenderSettings* RenderSettings::GetRenderSettings()
{
    return GetRenderSettingsPtr();
}
} // namespace OrvaneEngine
