#pragma once
// RenderSettings: the scene's lighting environment. Fog, ambient light (skybox, three-colour
// gradient, flat colour or a custom probe), halo and flare strengths, the default spot cookie
// and halo texture, the default reflection and the sun. It pushes its state into the global
// shader state when it wakes as the context's manager or the active scene changes; each
// setter pushes only its own part.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

class Cubemap;
class Light;
class Texture2D;
struct ShaderPassContext;
namespace Orvane
{
class Material;
}

class RenderSettings : public LevelGameManager
{
    ORVANE_DECLARE_OBJECT(RenderSettings, LevelGameManager, 104, "RenderSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum AmbientMode : int
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4
    };
    enum FogMode : int
    {
        kFogOff = 0,
        kFogLinear = 1,
        kFogExp = 2,
        kFogExp2 = 3
    };

    RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Everything into the global state: textures, ambient, fog, halos and flares, reflection.
    void UpdateGlobalState();
    void ApplyFogParams();
    void ApplyHaloTexture();
    void UpdateFinalAmbientProbe();
    // Per camera render: the ambient built-in values.
    void SetupAmbient() const;
    // 0 halos and flares, 1 halos, 2 flares.
    void ApplyLightChanges(int type);
    // No skybox baker exists here: the stored probe stays and the final probe is refreshed.
    void CalculateAmbientProbeFromSkybox();

    void SetUseFog(bool fog);
    void SetUseFogNoDirty(bool fog) { SetUseFog(fog); }
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    int GetAmbientMode() const { return m_AmbientMode; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }

    void SetAmbientSkyColor(const ColorRGBAf& color);
    void SetAmbientEquatorColor(const ColorRGBAf& color);
    void SetAmbientGroundColor(const ColorRGBAf& color);
    void SetAmbientMode(int mode);
    void SetAmbientIntensity(float intensity);
    // Nothing unless some coefficient moves by more than 1e-5.
    void SetAmbientProbe(const SphericalHarmonicsL2& probe);
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }

    void SetSkyboxMaterial(Orvane::Material* material);
    Orvane::Material* GetSkyboxMaterial() const;
    void SetDefaultReflectionMode(int mode);
    void SetCustomReflection(Cubemap* cube);
    Cubemap* GetCustomReflection() const;
    void SetReflectionIntensity(float intensity);
    void SetReflectionBounces(int bounces);
    void SetDefaultReflectionResolution(int resolution);
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    int GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }

    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }

    Texture2D* GetDefaultSpotCookie() const;
    ColorRGBAf GetFlatAmbientColor() const { return m_AmbientSkyColor * m_AmbientIntensity; }
    // The flat ambient, linear when the colour space is, halved.
    ColorRGBAf GetFFAmbientDeviceColor() const;
    // 1 - exp(-(density * distance)^2) with fog on, whatever the mode; 0 with fog off.
    float CalcFogFactor(float distance) const;
    // The explicit sun, else the brightest directional light.
    Light* GetSun() const;

    // The fog values last pushed (for tests and tools).
    struct FogValues
    {
        float start, end, density;
        float params[4];
    };
    FogValues ComputeFogValues() const;

    static void InitializeClass();
    // Unhooks the scene callback and tears the light manager and default reflection down.
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void RefreshDefaultReflection();

    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 1.0f;
    int m_AmbientMode = kAmbientSkybox;
    SphericalHarmonicsL2 m_FinalAmbientProbe;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int m_FogMode = kFogExp2;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    // Filled with the built-in "Soft.psd" at the first need when unset.
    mutable PPtr<Texture2D> m_SpotCookie;
    mutable bool m_TriedBuiltinSpotCookie = false;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Orvane::Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int m_DefaultReflectionMode = 0;
    int m_DefaultReflectionResolution = 128;
    int m_ReflectionBounces = 1;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
};

// The manager of context slot 24; null when the active scene has none.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();
void RegisterClass_RenderSettings();
