#pragma once
// What the engine asks of the realtime global-illumination runtime, when one is linked
// (GetIEnlighten, null otherwise). Every operation only schedules work for the runtime's own
// threads; callers without a runtime do nothing.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Renderer;
class Terrain;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // The emissive colour the runtime lights the renderer's realtime lightmap with.
    virtual void FastUpdateEmissive(const Renderer& renderer, const ColorRGBAf& color) = 0;
    virtual void ScheduleMaterialUpdate(const Renderer& renderer) = 0;
    // The part of the terrain to update, normalised to its alphamaps (0..1 on both axes).
    virtual void ScheduleTerrainMaterialUpdate(const Terrain& terrain, const Rectf& rect) = 0;
    virtual void ScheduleEnvironmentUpdate() = 0;
    // Updates done within the frame that asks for them instead of on the worker threads.
    virtual bool GetSynchronousMode() const = 0;
    virtual void SetSynchronousMode(bool synchronous) = 0;
    // A scene finished loading: load the GI data of its systems and probe sets.
    virtual void SyncRuntimeData(int sceneHandle) { (void)sceneHandle; }
    // A scene's systems were cut out: drop the data no system names any more (empty path).
    virtual void SyncRuntimeData(const char* dataPath) { (void)dataPath; }
    // Every loaded system's albedo and emission are rendered again.
    virtual void UpdateAllMaterials() {}
};
