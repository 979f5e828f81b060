#pragma once
// RenderSettings: the script face of the active scene's render settings (fog, ambient light,
// halos, flares, default reflections). Each setter calls the native setter of the same
// meaning; ambientLight is another name of ambientSkyColor. Without render settings in the
// scene, reads give zeros and writes go nowhere.
#include "scripting-api/Color.h"
#include "scripting-api/SphericalHarmonicsL2.h"

class Cubemap;
class RenderSettings;
namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class RenderSettings
{
public:
    static bool get_fog();
    static void set_fog(bool value);
    static int get_fogMode();
    static void set_fogMode(int value);
    static Color get_fogColor();
    static void set_fogColor(const Color& value);
    static float get_fogDensity();
    static void set_fogDensity(float value);
    static float get_fogStartDistance();
    static void set_fogStartDistance(float value);
    static float get_fogEndDistance();
    static void set_fogEndDistance(float value);

    static int get_ambientMode();
    static void set_ambientMode(int value);
    static Color get_ambientSkyColor();
    static void set_ambientSkyColor(const Color& value);
    static Color get_ambientEquatorColor();
    static void set_ambientEquatorColor(const Color& value);
    static Color get_ambientGroundColor();
    static void set_ambientGroundColor(const Color& value);
    static Color get_ambientLight() { return get_ambientSkyColor(); }
    static void set_ambientLight(const Color& value) { set_ambientSkyColor(value); }
    static float get_ambientIntensity();
    static void set_ambientIntensity(float value);
    static Rendering::SphericalHarmonicsL2 get_ambientProbe();
    static void set_ambientProbe(const Rendering::SphericalHarmonicsL2& value);

    static float get_reflectionIntensity();
    static void set_reflectionIntensity(float value);
    static int get_reflectionBounces();
    static void set_reflectionBounces(int value);
    static float get_haloStrength();
    static void set_haloStrength(float value);
    static float get_flareStrength();
    static void set_flareStrength(float value);
    static float get_flareFadeSpeed();
    static void set_flareFadeSpeed(float value);
    static int get_defaultReflectionMode();
    static void set_defaultReflectionMode(int value);
    static int get_defaultReflectionResolution();
    static void set_defaultReflectionResolution(int value);
    // The engine objects themselves: a null skybox or cubemap is allowed.
    static Orvane::Material* get_skybox();
    static void set_skybox(Orvane::Material* value);
    static ::Cubemap* get_customReflection();
    static void set_customReflection(::Cubemap* value);

    // Back to the defaults, then awakened again.
    static void Reset();
    static ::RenderSettings* GetRenderSettings();
};
} // namespace OrvaneEngine
