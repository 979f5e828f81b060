/*
 * Keeps a scene's fog, ambient, reflection, halo and flare settings and pushes them into the
 * global state that rendering reads: device vectors, shader keywords, the default pass context,
 * the lights and the reflection probes. Most setters store a value and rerun just the update that
 * depends on it, while UpdateGlobalState reruns the whole group after a load or a change of active
 * scene. Ambient colours are folded into m_FinalAmbientProbe, and their device vectors are written
 * separately by SetupAmbient. Transfer reads and writes the stored form and upgrades older data as
 * it reads.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/GI/AmbientProbeBaker.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(RenderSettings, false)

namespace
{
// These scales let a base-2 exponential give a base-e falloff: 2^-(x * 1.442695) equals e^-x, and
// for the squared form 2^-((x * 1.2011224)^2) equals e^-(x^2).
constexpr float kSqrtInvLn2 = 1.2011224f;
constexpr float kInvLn2 = 1.442695f;

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Without a graphics device the write is dropped, not queued, so settings can still load and
// change in a run without graphics.
void SetDeviceVector(const char* name, const Vector4f& value)
{
    if (IsGfxDevice())
        SetBuiltinVector(GetGfxDevice(), name, value);
}

// Script values that are not finite numbers would blacken every lit pixel: they take the value
// the consistency check gives stored ones, with a line that says so.
float ScriptValueOr(float value, float fallback, const char* what)
{
    if (std::isfinite(value))
        return value;
    WarningString(
        Format("RenderSettings: %s is not a finite number; %g is used instead", what, static_cast<double>(fallback))
            .c_str());
    return fallback;
}

// One bad channel replaces the whole colour: a fog colour of (0.2, NaN, 0.2, 1) becomes the
// default (0.5, 0.5, 0.5, 1), not a mix of the two.
ColorRGBAf ScriptValueOr(const ColorRGBAf& value, const ColorRGBAf& fallback, const char* what)
{
    if (std::isfinite(value.r) && std::isfinite(value.g) && std::isfinite(value.b) && std::isfinite(value.a))
        return value;
    WarningString(Format("RenderSettings: %s has a channel that is not a finite number; (%g, %g, %g, %g) is used "
                         "instead",
                         what, static_cast<double>(fallback.r), static_cast<double>(fallback.g),
                         static_cast<double>(fallback.b), static_cast<double>(fallback.a))
                      .c_str());
    return fallback;
}

// Shared by Reset and the script setters, so a rejected script colour ends up the same as a
// freshly reset one.
const ColorRGBAf kDefaultFogColor(0.5f, 0.5f, 0.5f, 1.0f);
const ColorRGBAf kDefaultAmbientSkyColor(0.212f, 0.227f, 0.259f, 1.0f);
const ColorRGBAf kDefaultAmbientEquatorColor(0.114f, 0.125f, 0.133f, 1.0f);
const ColorRGBAf kDefaultAmbientGroundColor(0.047f, 0.043f, 0.035f, 1.0f);

const Prismel::KeptPropertyName kLightTextureB0("_LightTextureB0");
const Prismel::KeptPropertyName kHaloFalloff("_HaloFalloff");
} // namespace

void RegisterClass_RenderSettings()
{
    RegisterInitializeClassCallback(RenderSettings::kClassID, &RenderSettings::RegisterClass,
                                    &RenderSettings::InitializeClass, nullptr, &RenderSettings::CleanupClass);
}

namespace
{
// Both scenes are ignored: the settings come from the manager context, so what gets pushed is the
// object it holds at this moment, or nothing when it holds none.
void DidChangeActiveScene(OrvaneScene*, OrvaneScene*)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->UpdateGlobalState();
}
} // namespace

void RenderSettings::InitializeClass()
{
    // Lets data saved under the old names still load. The first target, m_AmbientLight, is itself
    // read only for data of version 1 or lower, in the upgrade part of Transfer.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GlobalCallbacks::Get().activeSceneChanged.Register(&DidChangeActiveScene);
}

void RenderSettings::CleanupClass()
{
    // Has to name the same function that InitializeClass registered.
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&DidChangeActiveScene);
    ResetLightManagerForTests();
    // Takes back the texture that RefreshDefaultReflection handed to the probes.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->SetDefaultTexture(PPtr<Texture>(), 1.0f);
}

// Gives null when the context holds no settings or an object of another type. The reference
// version below casts without that check, so it is for callers that know the settings exist.
RenderSettings* GetRenderSettingsPtr()
{
    return dynamic_object_cast<RenderSettings>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

RenderSettings& GetRenderSettings()
{
    return static_cast<RenderSettings&>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

RenderSettings::RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    // Both probes start black. Reset does not touch m_AmbientProbe, so this is where it gets its
    // first value.
    m_AmbientProbe.SetZero();
    m_FinalAmbientProbe.SetZero();
}

// Restores the plain values only: textures, skybox, sun and the stored ambient probe keep what
// they held. Of the derived state just the final probe is rebuilt; fog, halo and flare changes are
// pushed by the next setter or UpdateGlobalState.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientSkyColor = kDefaultAmbientSkyColor;
    m_AmbientEquatorColor = kDefaultAmbientEquatorColor;
    m_AmbientGroundColor = kDefaultAmbientGroundColor;
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = kDefaultFogColor;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    UpdateFinalAmbientProbe();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Non-finite stored values take their defaults before the clamps.
    auto finiteOr = [](float& v, float fallback)
    {
        if (!std::isfinite(v))
            v = fallback;
    };
    // std::clamp would let a NaN through, because every comparison with NaN is false, and would
    // turn an infinite density into 1 instead of the default 0.01.
    finiteOr(m_FogDensity, 0.01f);
    finiteOr(m_HaloStrength, 0.5f);
    finiteOr(m_LinearFogStart, 0.0f);
    finiteOr(m_LinearFogEnd, 300.0f);
    finiteOr(m_AmbientIntensity, 1.0f);
    finiteOr(m_ReflectionIntensity, 1.0f);
    finiteOr(m_FlareStrength, 1.0f);
    finiteOr(m_FlareFadeSpeed, 3.0f);
    for (float& v : m_AmbientProbe.sh)
        finiteOr(v, 0.0f);
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the end beyond the start so that the linear fog slope can be computed: a start of 50
    // with an end of 20 gives an end of 50.01. It must follow the finite checks, since it reads
    // both values.
    m_LinearFogEnd = std::max(m_LinearFogEnd, m_LinearFogStart + 0.01f);
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The pushed state is global, so settings loaded for a scene that is not the current one must
    // not overwrite it. They are applied when their scene becomes active.
    if (mode == kDefaultAwakeFromLoad && GetRenderSettingsPtr() == this)
        UpdateGlobalState();
}

// ---- Global state ----

void RenderSettings::UpdateGlobalState()
{
    // The updates run together because the state they write is global and may still hold another
    // scene's values. SetupAmbient is not among them, so the ambient device vectors are left as
    // they are.
    ShaderPassContext& context = GetDefaultPassContext();
    if (Texture2D* attenuation = builtintex::GetAttenuationTexture())
        context.properties.SetTexture(kLightTextureB0.Get(), attenuation);
    // The built-in spot cookie is looked up when a spot light first needs it: content without
    // it (and scenes without spot lights) then load without an error.
    m_TriedBuiltinSpotCookie = false;
    UpdateFinalAmbientProbe();
    ApplyFogParams();
    ApplyHaloTexture();
    ApplyLightChanges(0);
    RefreshDefaultReflection();
}

void RenderSettings::ApplyHaloTexture()
{
    // A texture set in the scene wins over the built-in one. With neither, the property keeps its
    // earlier value.
    Texture2D* texture = m_HaloTexture;
    if (texture == nullptr)
        texture = builtintex::GetHaloTexture();
    if (texture != nullptr)
        GetDefaultPassContext().properties.SetTexture(kHaloFalloff.Get(), texture);
}

// Derives the fog constants without touching the device. With fog off, density and all four params
// are zero, whatever is stored in the other fog fields.
RenderSettings::FogValues RenderSettings::ComputeFogValues() const
{
    FogValues v{10000.0f, 20000.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}};
    const int mode = m_Fog ? m_FogMode : kFogOff;
    if (mode == kFogOff)
        return v;
    v.density = m_FogDensity;
    // The first param serves squared exponential fog and the second plain exponential fog. A
    // density of 0.01 gives about 0.01201 and 0.01443.
    v.params[0] = m_FogDensity * kSqrtInvLn2;
    v.params[1] = m_FogDensity * kInvLn2;
    if (mode == kFogLinear)
    {
        v.start = m_LinearFogStart;
        v.end = m_LinearFogEnd;
        const float d = v.end - v.start;
        // Guards the divisions below: when start and end almost meet, both linear params stay 0.
        if (std::fabs(d) > 0.0001f)
        {
            // Together the two params give the clear fraction at distance z as z * params[2] +
            // params[3], which is (end - z) / (end - start). For 0 to 300 they are about -0.00333
            // and 1, so z = 150 gives 0.5 and z = 300 gives 0.
            v.params[2] = -1.0f / d;
            v.params[3] = v.end / d;
        }
    }
    else
    {
        v.start = m_LinearFogStart;
        v.end = m_LinearFogEnd;
    }
    return v;
}

void RenderSettings::ApplyFogParams()
{
    // m_Fog overrides the stored mode, which stays in place for when fog is switched on again.
    const int mode = m_Fog ? m_FogMode : kFogOff;
    Prismel::g_GlobalFogMode = mode;
    const FogValues v = ComputeFogValues();
    // The scalar is repeated in all four components, so a shader may read it from any of them.
    SetDeviceVector("orvane_FogStart", Vector4f(v.start, v.start, v.start, v.start));
    SetDeviceVector("orvane_FogEnd", Vector4f(v.end, v.end, v.end, v.end));
    SetDeviceVector("orvane_FogDensity", Vector4f(v.density, v.density, v.density, v.density));
    SetDeviceVector("orvane_FogParams", Vector4f(v.params[0], v.params[1], v.params[2], v.params[3]));
    const ColorRGBAf fogColor = IsLinear() ? GammaToLinearSpace(m_FogColor) : m_FogColor;
    SetDeviceVector("orvane_FogColor", ColorToShaderVector(fogColor));
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    // All three go off before one goes on, so a keyword from the previous mode never stays beside
    // the new one. With fog off none is enabled.
    keywords.Disable(kKeywordFogLinear);
    keywords.Disable(kKeywordFogExp);
    keywords.Disable(kKeywordFogExp2);
    if (mode == kFogLinear)
        keywords.Enable(kKeywordFogLinear);
    else if (mode == kFogExp)
        keywords.Enable(kKeywordFogExp);
    else if (mode == kFogExp2)
        keywords.Enable(kKeywordFogExp2);
}

void RenderSettings::UpdateFinalAmbientProbe()
{
    // Skybox mode without a material has nothing to take its probe from, so it falls through to
    // the colour path and is treated as flat ambient.
    const bool skybox = m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr;
    if (m_AmbientMode == kAmbientCustom || skybox)
    {
        // Intensity is not applied here. A probe baked from the skybox already carries it, and a
        // custom one is used as given.
        m_FinalAmbientProbe = m_AmbientProbe;
        return;
    }
    // Converted to linear in either colour space, unlike in SetupAmbient. Intensity is applied
    // before the conversion, so its effect on the resulting light is not proportional.
    ColorRGBAf sky = GammaToLinearSpace(m_AmbientSkyColor * m_AmbientIntensity);
    ColorRGBAf equator = GammaToLinearSpace(m_AmbientEquatorColor * m_AmbientIntensity);
    ColorRGBAf ground = GammaToLinearSpace(m_AmbientGroundColor * m_AmbientIntensity);
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
        equator = ground = sky;
    m_FinalAmbientProbe.SetZero();
    // The equator colour is the even base; the lights from above and below add only what sky and
    // ground differ by, which may be negative. In flat mode both differences are zero, leaving the
    // same light from every direction.
    m_FinalAmbientProbe.AddAmbientLight(equator);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), sky - equator);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), ground - equator);
}

ColorRGBAf RenderSettings::GetFFAmbientDeviceColor() const
{
    ColorRGBAf flat = GetFlatAmbientColor();
    if (IsLinear())
        flat = GammaToLinearSpace(flat);
    // Halved after the conversion: the curve is not linear, so halving first would give another
    // colour.
    return flat * 0.5f;
}

// The ambient setters do not call this, so it has to run after a change before shaders see the new
// vectors.
void RenderSettings::SetupAmbient() const
{
    SetDeviceVector("glstate_lightmodel_ambient", ColorToShaderVector(GetFFAmbientDeviceColor()));
    const bool linear = IsLinear();
    auto convert = [&](const ColorRGBAf& c)
    {
        // Same order as in UpdateFinalAmbientProbe, intensity first and conversion second, but
        // converted only in linear colour space.
        const ColorRGBAf scaled = c * m_AmbientIntensity;
        return ColorToShaderVector(linear ? GammaToLinearSpace(scaled) : scaled);
    };
    // The three colours are sent as stored in every mode; the flat case is not folded into the sky
    // colour here as it is for the probe.
    SetDeviceVector("orvane_AmbientSky", convert(m_AmbientSkyColor));
    SetDeviceVector("orvane_AmbientEquator", convert(m_AmbientEquatorColor));
    SetDeviceVector("orvane_AmbientGround", convert(m_AmbientGroundColor));
}

// Type 1 refreshes halos, type 2 flares and 0 both, so a setter can limit the work to what its
// value affects.
void RenderSettings::ApplyLightChanges(int type)
{
    LightManager& manager = GetLightManager();
    for (size_t i = 0; i < manager.GetLightCount(); ++i)
    {
        Light* light = manager.GetLight(i);
        if (light == nullptr)
            continue;
        if (type == 0 || type == 1)
            light->SetupHalo();
        if (type == 0 || type == 2)
            light->SetupFlare();
    }
}

void RenderSettings::CalculateAmbientProbeFromSkybox()
{
    // A bake that cannot run (no device, no render textures) keeps the stored probe rather than
    // replacing the scene's ambient with black.
    SphericalHarmonicsL2 baked;
    // The intensity goes into the bake and so into the stored probe. In skybox mode a later change
    // of m_AmbientIntensity therefore shows in the final probe only after another bake.
    if (gi::BakeAmbientProbe(GetSkyboxMaterial(), baked, m_AmbientIntensity))
        m_AmbientProbe = baked;
    UpdateFinalAmbientProbe();
}

void RenderSettings::RefreshDefaultReflection()
{
    // Mode 0 picks the generated skybox cubemap, any other value the custom one. A null choice is
    // passed on too, which replaces the earlier default texture.
    Cubemap* texture = m_DefaultReflectionMode == 0 ? static_cast<Cubemap*>(m_GeneratedSkyboxReflection)
                                                    : static_cast<Cubemap*>(m_CustomReflection);
    GetReflectionProbes().SetDefaultTexture(PPtr<Texture>(texture), m_ReflectionIntensity);
}

// ---- Setters ----

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFogParams();
}
// The mode is stored even while fog is off and takes effect once m_Fog is set.
void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFogParams();
}
void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = ScriptValueOr(color, kDefaultFogColor, "the fog colour");
    ApplyFogParams();
}
void RenderSettings::SetFogDensity(float density)
{
    // Finite values are not clamped here; the 0 to 1 range is applied by CheckConsistency.
    m_FogDensity = ScriptValueOr(density, 0.01f, "the fog density");
    ApplyFogParams();
}
// Start and end are set one at a time and may cross in between. ComputeFogValues tests the
// absolute difference, so a reversed pair still yields finite params.
void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = ScriptValueOr(start, 0.0f, "the linear fog start");
    ApplyFogParams();
}
void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = ScriptValueOr(end, 300.0f, "the linear fog end");
    ApplyFogParams();
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color)
{
    m_AmbientSkyColor = ScriptValueOr(color, kDefaultAmbientSkyColor, "the ambient sky colour");
    UpdateFinalAmbientProbe();
}
// Equator and ground colours affect the final probe only in modes that keep the three colours
// apart; flat mode replaces both with the sky colour.
void RenderSettings::SetAmbientEquatorColor(const ColorRGBAf& color)
{
    m_AmbientEquatorColor = ScriptValueOr(color, kDefaultAmbientEquatorColor, "the ambient equator colour");
    UpdateFinalAmbientProbe();
}
void RenderSettings::SetAmbientGroundColor(const ColorRGBAf& color)
{
    m_AmbientGroundColor = ScriptValueOr(color, kDefaultAmbientGroundColor, "the ambient ground colour");
    UpdateFinalAmbientProbe();
}
void RenderSettings::SetAmbientMode(int mode)
{
    m_AmbientMode = mode;
    UpdateFinalAmbientProbe();
}
void RenderSettings::SetAmbientIntensity(float intensity)
{
    m_AmbientIntensity = ScriptValueOr(intensity, 1.0f, "the ambient intensity");
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& probe)
{
    bool differs = false;
    // Written as "not within tolerance" so that a NaN counts as a difference, which lets a good
    // probe replace a stored NaN. A change from 0.5 to 0.500005 is ignored, one to 0.5001 is
    // taken.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount && !differs; ++i)
        differs = !(std::fabs(probe.sh[i] - m_AmbientProbe.sh[i]) <= 1e-5f);
    if (!differs)
        return;
    m_AmbientProbe = probe;
    UpdateFinalAmbientProbe();
}

Orvane::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Orvane::Material* material)
{
    // Clearing the skybox also drops the reflection generated from it. Replacing it with another
    // material keeps that reflection for now.
    m_SkyboxMaterial = material;
    if (material == nullptr)
        m_GeneratedSkyboxReflection = nullptr;
    RefreshDefaultReflection();
}

void RenderSettings::SetDefaultReflectionMode(int mode)
{
    m_DefaultReflectionMode = mode;
    RefreshDefaultReflection();
}

void RenderSettings::SetCustomReflection(Cubemap* cube)
{
    m_CustomReflection = cube;
    RefreshDefaultReflection();
}

Cubemap* RenderSettings::GetCustomReflection() const
{
    return m_CustomReflection;
}

void RenderSettings::SetReflectionIntensity(float intensity)
{
    intensity = ScriptValueOr(intensity, 1.0f, "the reflection intensity");
    // Compared after the replacement, so passing NaN while the intensity is already 1 warns but
    // refreshes nothing.
    if (intensity == m_ReflectionIntensity)
        return;
    m_ReflectionIntensity = intensity;
    RefreshDefaultReflection();
}

void RenderSettings::SetReflectionBounces(int bounces)
{
    m_ReflectionBounces = bounces;
    // Reuses the load-time limits, so 0 becomes 1 and 9 becomes 5. The call checks every other
    // stored value as well.
    CheckConsistency();
}

void RenderSettings::SetDefaultReflectionResolution(int resolution)
{
    m_DefaultReflectionResolution = resolution;
    // Raises anything below 2 to 2. The new size is only stored; no reflection is rendered or
    // refreshed here.
    CheckConsistency();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = ScriptValueOr(strength, 0.5f, "the halo strength");
    // Only halos depend on this strength, so flares are left alone; the two flare setters below do
    // the reverse.
    ApplyLightChanges(1);
}
void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = ScriptValueOr(strength, 1.0f, "the flare strength");
    ApplyLightChanges(2);
}
void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = ScriptValueOr(speed, 3.0f, "the flare fade speed");
    ApplyLightChanges(2);
}

// Caches its result although it is const. A cookie set in the scene wins, and the built-in one is
// the fallback.
Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    Texture2D* cookie = m_SpotCookie;
    if (cookie == nullptr && !m_TriedBuiltinSpotCookie)
    {
        // Set before the lookup so that a failed one is not repeated for each spot light;
        // UpdateGlobalState lowers the flag again.
        m_TriedBuiltinSpotCookie = true;
        cookie =
            dynamic_object_cast<Texture2D>(GetBuiltinResourceManager().GetResource(Texture2D::kClassID, "Soft.psd"));
        m_SpotCookie = cookie;
    }
    return cookie;
}

// Gives 0 for no fog, rising towards 1 with distance. The squared exponential curve is used
// whatever m_FogMode says: at density 0.01 and distance 100, x is 1 and the result is about 0.632.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

Light* RenderSettings::GetSun() const
{
    // A sun that is unset or has been destroyed resolves to null, and the brightest directional
    // light stands in.
    if (Light* sun = m_Sun)
        return sun;
    return GetLightManager().FindBrightestDirectionalLight(false);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // This pass visits object references only. A new reference field must be added both here and
    // in the full list below, or remapping will miss it.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        transfer.Transfer(m_CustomReflection, "m_CustomReflection");
        transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
        transfer.Transfer(m_Sun, "m_Sun");
        return;
    }
    else
    {
        // The names are the stored field names, so renaming one needs a conversion like those in
        // InitializeClass. The Align after this bool restores alignment before the colour.
        transfer.Transfer(m_Fog, "m_Fog", kSimpleEditorMask);
        transfer.Align();
        transfer.Transfer(m_FogColor, "m_FogColor", kSimpleEditorMask);
        transfer.Transfer(m_FogMode, "m_FogMode", kSimpleEditorMask);
        transfer.Transfer(m_FogDensity, "m_FogDensity", kSimpleEditorMask);
        transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kSimpleEditorMask);
        transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kSimpleEditorMask);
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
        transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
        transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
        transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
        transfer.Transfer(m_AmbientMode, "m_AmbientMode");
        transfer.Align();
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kSimpleEditorMask);
        transfer.Transfer(m_HaloStrength, "m_HaloStrength");
        transfer.Transfer(m_FlareStrength, "m_FlareStrength");
        transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
        transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
        transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
        transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
        transfer.Transfer(m_CustomReflection, "m_CustomReflection", kSimpleEditorMask);
        transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
        transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kSimpleEditorMask);
        transfer.Transfer(m_Sun, "m_Sun");
        // Upgrades run only on reading and from oldest to newest, because later steps test the
        // mode set by earlier ones: version 1 data becomes flat here and then passes through both
        // steps below.
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                // Starts from the sky colour so that it has a defined value if the old field is
                // absent.
                ColorRGBAf ambient = m_AmbientSkyColor;
                transfer.Transfer(ambient, "m_AmbientLight");
                m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
                m_AmbientMode = kAmbientFlat;
            }
            // Flat mode takes its colour from the sky field, so data that kept it in the equator
            // field is moved over.
            if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
                m_AmbientSkyColor = m_AmbientEquatorColor;
            if (transfer.IsVersionSmallerOrEqual(5))
            {
                // Intensity is now multiplied in before the gamma-to-linear conversion, so a
                // stored linear factor is turned into its gamma equivalent to keep the brightness
                // close: 0.5 becomes roughly 0.73. Trilight data is left as it is.
                if (m_AmbientMode != kAmbientTrilight && IsLinear())
                    m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
                // Converted in every ambient mode and in both colour spaces, unlike the ambient
                // intensity above.
                m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
            }
        }
    }
}

// Stands after the template because the definition of Transfer must be visible where it is
// instantiated.
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
