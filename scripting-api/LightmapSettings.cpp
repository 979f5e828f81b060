/*
 * Translates between the script's lightmap entries, which hold instance IDs, and the native ones,
 * which hold texture pointers, and forwards the mode and probes to the scene's settings. The
 * settings pointer is fetched again in each call that needs it and tested for null. get_lightmaps
 * returns copies, so changing an entry has no effect on the scene until the array goes back
 * through set_lightmaps.
 */
#include "scripting-api/LightmapSettings.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/QualitySettings.h"

namespace OrvaneEngine
{
namespace
{
::Texture2D* Resolve(int instanceID)
{
    // The ID is looked up at each call instead of keeping a pointer. ID 0, which IDOf gives for
    // null, comes back as null.
    PPtr<::Texture2D> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

int IDOf(const ::Texture2D* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}
} // namespace

::Texture2D* LightmapData::get_lightmapFar() const
{
    return Resolve(m_Far);
}
void LightmapData::set_lightmapFar(::Texture2D* value)
{
    m_Far = IDOf(value);
}
::Texture2D* LightmapData::get_lightmapNear() const
{
    return Resolve(m_Near);
}
void LightmapData::set_lightmapNear(::Texture2D* value)
{
    m_Near = IDOf(value);
}

std::vector<LightmapData> LightmapSettings::get_lightmaps()
{
    std::vector<LightmapData> out;
    const ::LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return out;
    for (const ::LightmapData& native : settings->GetLightmaps())
    {
        LightmapData data;
        // The script's far and near textures are the native lightmap and indirect lightmap;
        // set_lightmaps must keep the same pairing.
        data.set_lightmapFar(native.m_Lightmap);
        data.set_lightmapNear(native.m_IndirectLightmap);
        out.push_back(data);
    }
    return out;
}

void LightmapSettings::set_lightmaps(const std::vector<LightmapData>& value)
{
    ::LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    dynamic_array<::LightmapData> lightmaps;
    lightmaps.reserve(value.size());
    for (const LightmapData& data : value)
    {
        ::LightmapData native;
        // A texture destroyed since the entry was filled resolves to null. The entry is still
        // added, so later lightmaps keep their indices.
        native.m_Lightmap = data.get_lightmapFar();
        native.m_IndirectLightmap = data.get_lightmapNear();
        lightmaps.push_back(native);
    }
    settings->SetLightmaps(lightmaps);
}

LightmapsMode LightmapSettings::get_lightmapsMode()
{
    const ::LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the answer is the combined directional mode, not the zero value.
    return static_cast<LightmapsMode>(settings != nullptr ? settings->GetLightmapsMode()
                                                          : kCombinedDirectionalLightmapsMode);
}

void LightmapSettings::set_lightmapsMode(LightmapsMode value)
{
    // Compared unsigned: a negative mode is out of range too.
    if (static_cast<unsigned>(value) > static_cast<unsigned>(kSeparateDirectionalLightmapsMode))
        Scripting::RaiseArgumentException("Invalid value for lightmaps mode");
    // The range check comes first, so a bad mode raises even in a scene without settings.
    if (::LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(static_cast<int>(value));
}

LightProbesRef LightmapSettings::get_lightProbes()
{
    return LightProbesRef::From(GetLightProbes());
}

void LightmapSettings::set_lightProbes(const LightProbesRef& value)
{
    // A null face has to become a null pointer here, because calling Native() on it would raise.
    if (::LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(value ? &value.Native() : nullptr);
}

int LightmapSettings::get_bakedColorSpace()
{
    return QualitySettings::get_desiredColorSpace();
}

void LightmapSettings::Reset()
{
    if (::LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->Reset();
}
} // namespace OrvaneEngine
