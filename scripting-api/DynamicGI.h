#pragma once
// DynamicGI: the script face of realtime global illumination. The indirect scale and the update
// threshold live in the scene's GI settings; everything else is work handed to the realtime GI
// runtime, and does nothing (a getter answers false) when no runtime is linked. Argument checks
// and clamps hold either way.
#include "scripting-api/Color.h"
#include "scripting-api/RendererRef.h"

class Terrain;

namespace OrvaneEngine
{
class DynamicGI
{
public:
    static float get_indirectScale();
    // Outside 0..5: a warning, and the value clamped into it.
    static void set_indirectScale(float value);
    static float get_updateThreshold();
    static void set_updateThreshold(float value);
    static void SetEmissive(const RendererRef& renderer, const Color& color);
    static void UpdateMaterials(const RendererRef& renderer);
    // A null terrain raises ArgumentNullException, one without terrain data ArgumentException.
    static void UpdateMaterials(::Terrain* terrain);
    // The rectangle in alphamap texels, normalised by the terrain data's alphamap size.
    static void UpdateMaterials(::Terrain* terrain, int x, int y, int width, int height);
    // The ambient probe from the skybox, then an environment update.
    static void UpdateEnvironment();
    static bool get_synchronousMode();
    static void set_synchronousMode(bool value);

private:
    static void UpdateMaterialsForTerrain(::Terrain& terrain, float x, float y, float width, float height);
};
} // namespace OrvaneEngine

namespace OrvaneEngineInternal
{
// The runtime's debug overlay; not part of this build, so every member does nothing.
class GIDebugVisualisation
{
public:
    static void ResetRuntimeInputTextures() {}
    static void PlayCycleMode() {}
    static void PauseCycleMode() {}
    static void StopCycleMode() {}
    static bool get_cycleMode() { return false; }
    static bool get_pauseCycleMode() { return false; }
    static int get_texType() { return 0; }
    static void set_texType(int) {}
    static void CycleSkipInstances(int) {}
    static void CycleSkipSystems(int) {}
};
} // namespace OrvaneEngineInternal
