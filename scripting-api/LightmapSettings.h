#pragma once
// LightmapData and LightmapSettings: the script face of the scene's baked lightmaps, their
// directional mode and its light probes. Without lightmap settings in the scene, reads give the
// defaults and writes go nowhere.
#include "scripting-api/LightProbesRef.h"

#include <vector>

class Texture2D;

namespace OrvaneEngine
{
// One baked lightmap: the lightmap (far) and its second, directional or indirect texture (near).
// A destroyed texture reads as null.
class LightmapData
{
public:
    ::Texture2D* get_lightmapFar() const;
    void set_lightmapFar(::Texture2D* value);
    ::Texture2D* get_lightmapNear() const;
    void set_lightmapNear(::Texture2D* value);

private:
    // By instance ID, so a texture destroyed behind the script is never reached.
    int m_Far = 0;
    int m_Near = 0;
};

enum class LightmapsMode : int
{
    NonDirectional = 0,
    CombinedDirectional = 1,
    SeparateDirectional = 2,
};

class LightmapSettings
{
public:
    // A new array of the scene's lightmaps, in order.
    static std::vector<LightmapData> get_lightmaps();
    static void set_lightmaps(const std::vector<LightmapData>& value);
    static LightmapsMode get_lightmapsMode();
    // Raises "Invalid value for lightmaps mode" above 2.
    static void set_lightmapsMode(LightmapsMode value);
    static LightProbesRef get_lightProbes();
    static void set_lightProbes(const LightProbesRef& value);
    // The quality settings' desired colour space; writes are ignored.
    static int get_bakedColorSpace();
    static void set_bakedColorSpace(int) {}
    // Kept for old scripts.
    static int get_lightmapsModeLegacy() { return 0; }
    static void set_lightmapsModeLegacy(int) {}
    // The mode and the GI settings back to their defaults.
    static void Reset();
};
} // namespace OrvaneEngine
