/*
 * Passes script calls about realtime global illumination on to native objects. The two scalar
 * properties read and write the GI settings held by the lightmap settings, while the material,
 * emissive and environment calls go to the IEnlighten interface. Both are looked up again on each
 * call and may be absent, so each use is guarded by a null test. Arguments are resolved before
 * that test, so a bad one fails the same way with or without a runtime.
 */
#include "scripting-api/DynamicGI.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace OrvaneEngine
{
namespace
{
// An integer because the warning prints it with %i. It is cast to float for the comparisons.
constexpr int kMaxIndirectScale = 5;

// Raises for a null terrain before touching it, then for missing data, so callers may dereference
// the terrain afterwards.
TerrainData& CheckedTerrainData(::Terrain* terrain)
{
    if (terrain == nullptr)
        Scripting::RaiseArgumentNullException("terrain");
    TerrainData* data = terrain->GetTerrainData();
    if (data == nullptr)
        Scripting::RaiseArgumentException("Terrain has no TerrainData assigned.");
    return *data;
}
} // namespace

float DynamicGI::get_indirectScale()
{
    // With no settings object, the value of a default-constructed GISettings is returned.
    const ::LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : GISettings().m_IndirectOutputScale;
}

void DynamicGI::set_indirectScale(float value)
{
    // NaN fails both tests and lands on 0 with the warning.
    if (!(value >= 0.0f && value <= static_cast<float>(kMaxIndirectScale)))
    {
        // Logged before the value is replaced, so the message shows what the script passed.
        WarningString(Format("Clamping DynamicGI.indirectScale to 0-%i range, was set to %f.", kMaxIndirectScale,
                             static_cast<double>(value))
                          .c_str());
        // 7.5 becomes 5 and -1 becomes 0.
        value = value > static_cast<float>(kMaxIndirectScale) ? static_cast<float>(kMaxIndirectScale) : 0.0f;
    }
    if (::LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->GetGISettings().m_IndirectOutputScale = value;
}

float DynamicGI::get_updateThreshold()
{
    const ::LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings().m_TemporalCoherenceThreshold
                               : GISettings().m_TemporalCoherenceThreshold;
}

void DynamicGI::set_updateThreshold(float value)
{
    // Stored as given, with no range check, and dropped when there are no settings.
    if (::LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->GetGISettings().m_TemporalCoherenceThreshold = value;
}

void DynamicGI::SetEmissive(const RendererRef& renderer, const Color& color)
{
    // Resolved outside the runtime test, so this step happens even when there is no runtime.
    const ::Renderer& native = renderer.Native();
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->FastUpdateEmissive(native, ColorRGBAf(color.r, color.g, color.b, color.a));
}

void DynamicGI::UpdateMaterials(const RendererRef& renderer)
{
    const ::Renderer& native = renderer.Native();
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->ScheduleMaterialUpdate(native);
}

void DynamicGI::UpdateMaterials(::Terrain* terrain)
{
    // Called only for its checks, which must come before the terrain is dereferenced. The
    // rectangle from 0, 0 with size 1, 1 is the whole terrain in normalised units.
    CheckedTerrainData(terrain);
    UpdateMaterialsForTerrain(*terrain, 0.0f, 0.0f, 1.0f, 1.0f);
}

void DynamicGI::UpdateMaterials(::Terrain* terrain, int x, int y, int width, int height)
{
    const TerrainData& data = CheckedTerrainData(terrain);
    // Converted to float so that the divisions keep their fraction: with a 512 texel wide
    // alphamap, x 128 and width 256 give 0.25 and 0.5, where integer division would give 0.
    const float w = static_cast<float>(data.GetAlphamapWidth());
    const float h = static_cast<float>(data.GetAlphamapHeight());
    UpdateMaterialsForTerrain(*terrain, static_cast<float>(x) / w, static_cast<float>(y) / h,
                              static_cast<float>(width) / w, static_cast<float>(height) / h);
}

void DynamicGI::UpdateMaterialsForTerrain(::Terrain& terrain, float x, float y, float width, float height)
{
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->ScheduleTerrainMaterialUpdate(terrain, Rectf(x, y, width, height));
}

void DynamicGI::UpdateEnvironment()
{
    // The ambient probe is recalculated even without a runtime, and before the runtime is asked to
    // schedule its own update.
    if (::RenderSettings* settings = GetRenderSettingsPtr())
        settings->CalculateAmbientProbeFromSkybox();
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->ScheduleEnvironmentUpdate();
}

bool DynamicGI::get_synchronousMode()
{
    const IEnlighten* runtime = GetIEnlighten();
    return runtime != nullptr && runtime->GetSynchronousMode();
}

void DynamicGI::set_synchronousMode(bool value)
{
    if (IEnlighten* runtime = GetIEnlighten())
        runtime->SetSynchronousMode(value);
}
} // namespace OrvaneEngine
