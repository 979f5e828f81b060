#pragma once
// The occlusion module's face to the engine: the scene settings load, measure and release the
// baked occlusion data through it; the renderer scene asks it which renderer each occlusion
// object stands for and for the portal states; culling asks it for the static visible set, the
// occlusion buffer tests and the shadow-caster queries. Absent (GetIUmbra() null) when the
// player carries no occlusion module: every camera then culls by planes.
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

namespace Umbra
{
class Tome;
class Visibility;
class OcclusionBuffer;
class ShadowCuller;
} // namespace Umbra

class AABB;
struct Vector3f;
struct Vector4f;
struct BlockRange;
struct CullingOutput;
struct IndexList;
struct LocalLightCullJobData;
struct SceneCullingParameters;
struct ShadowCullingJobData;

// The operations in slot order; an implementation overrides every one.
class IUmbra
{
public:
    virtual ~IUmbra() = default;
    // Null for null data, zero bytes or data the module cannot load.
    virtual const Umbra::Tome* LoadUmbraTome(const uint8_t* data, size_t size) = 0;
    // Null is ignored.
    virtual void CleanupUmbraTomeData(const Umbra::Tome* tome) = 0;
    // The loaded data's size in bytes, stored byte for byte from the tome's start.
    virtual size_t GetTomeSize(const Umbra::Tome* tome) = 0;
    virtual int GetUmbraObjectCount(const Umbra::Tome* tome) = 0;
    // An index into the scene settings' object table.
    virtual int GetObjectUserID(const Umbra::Tome* tome, int index) = 0;
    virtual Umbra::ShadowCuller* CreateShadowCuller() = 0;
    virtual void DeleteShadowCuller(Umbra::ShadowCuller* culler) = 0;
    virtual Umbra::OcclusionBuffer* GetUmbraVisibilityOutputBuffer(Umbra::Visibility* visibility) = 0;
    // Without objectIndices the visibility owns an index array of the tome's object count.
    virtual Umbra::Visibility* AllocateVisibility(const Umbra::Tome* tome, int* objectIndices,
                                                  MemLabelIdentifier label) = 0;
    // Null is ignored; the object index array is freed only when asked.
    virtual void FreeVisibility(Umbra::Visibility* visibility, bool freeObjectIndices, MemLabelIdentifier label) = 0;
    // An index outside the tome's gates logs "Invalid portal index" and changes nothing.
    virtual void SetOcclusionPortalEnabled(const Umbra::Tome* tome, void* portalStates, int portalIndex, bool open) = 0;
    // The current scene's gate states (label Culling), or null when it has no portals.
    virtual void* SetupPortals() = 0;
    virtual void OcclusionCullLocalLights(LocalLightCullJobData& data, BlockRange& range) = 0;
    // The number of casters written into the range's slice.
    virtual int CullShadowCastersWithUmbraThreaded(ShadowCullingJobData& data, BlockRange& range, int jobIndex) = 0;
    // Merges the static query jobs' visible objects into visibility 0 and visible list 0:
    // the first occurrence wins, new indices are appended in job order.
    virtual void RemoveDuplicatesFromMultipleIndexLists(CullingOutput& output, const Umbra::Tome* tome,
                                                        Umbra::Visibility* const* visibilities, int count) = 0;
    // One static query job; true means the query failed and the camera culls by planes.
    virtual bool QueryPortalVisibility(Umbra::Visibility* visibility, const SceneCullingParameters* parameters,
                                       uint32_t flags, int jobIndex, int jobCount) = 0;
    // Sets a directional light's culler up: the direction towards the light and boxCount boxes
    // of the visible dynamic renderers as (minimum, maximum) point pairs.
    virtual void BuildMaskShadowCuller(Umbra::ShadowCuller* culler, Umbra::Visibility* visibility,
                                       const SceneCullingParameters* parameters, const Vector3f* lightDirection,
                                       const Vector3f* casterBoxes, int boxCount) = 0;
    // Keeps, in order, the entries whose box the buffer reports visible.
    virtual void CullDynamicObjectsUmbra(const AABB* bounds, Umbra::OcclusionBuffer* buffer, IndexList& list) = 0;
    // Sets bit in flags[i] for each visible sphere of [begin, end); clears it for the others
    // when clearWhenOutside.
    virtual void CullBoundingSpheresUmbra(const Vector4f* spheres, Umbra::OcclusionBuffer* buffer, int begin, int end,
                                          uint8_t* flags, uint8_t bit, bool clearWhenOutside) = 0;
};
