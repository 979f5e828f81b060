#pragma once
// Kit objects whose work belongs to later parts of the physics module (cooking, vehicles,
// batched queries). So far each stores what it was given, so the engine's set-up can be read
// back; none of them simulates.
#include "Platform/Physics3D/PxPhysics.h"

namespace physx
{
struct PxPlatform
{
    enum Enum : PxU32
    {
        ePC = 0,
        eXENON = 1,
        ePLAYSTATION3 = 2,
        eARM = 3,
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale) : skinWidth(0.025f * scale.length) {}
    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    PxReal skinWidth;
    PxReal areaTestEpsilon = 0.06f;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    PxU32 meshPreprocessParams = 0;
    PxReal meshWeldTolerance = 0.0f;
    PxU32 meshCookingHint = 0;
    PxReal meshSizePerformanceTradeOff = 0.55f;
};

struct PxMeshFlag
{
    enum Enum : PxU16
    {
        eFLIPNORMALS = 1 << 0,
        e16_BIT_INDICES = 1 << 1,
    };
};

// count elements, stride bytes apart, from data.
struct PxBoundedData
{
    PxU32 count = 0;
    PxU32 stride = 0;
    const void* data = nullptr;
};

struct PxTriangleMeshDesc
{
    PxBoundedData points;    // PxVec3 each
    PxBoundedData triangles; // three indices each, 16 or 32 bits by the flags
    PxU16 flags = 0;
    PxBoundedData materialIndices; // not used
    PxReal convexEdgeThreshold = 0.001f;
};

struct PxConvexFlag
{
    enum Enum : PxU16
    {
        eCOMPUTE_CONVEX = 1 << 1, // the hull is computed from the points
    };
};

struct PxConvexMeshDesc
{
    PxBoundedData points;   // PxVec3 each
    PxBoundedData polygons; // not used: the hull is computed
    PxBoundedData indices;  // not used
    PxU16 flags = 0;
    PxU16 vertexLimit = 256; // kept within 4 and the cooked format's 256
};

class PxCooking
{
public:
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    // Writes the mesh's cooked bytes: big-endian for the byte-swapped target (ePC keeps little-
    // endian), triangles naming one vertex twice dropped, the remap table (unless suppressed)
    // naming each kept triangle's place in the description. False, with an invalid-parameter
    // error and nothing written, for a missing array, a stride shorter than its element, a
    // non-finite point, an index past the points or no triangle left.
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const;
    // Writes the convex hull of the description's points, with at most the vertex limit of
    // vertices: a larger hull is reduced to the vertices extreme along that many directions
    // spread over the sphere, then widened about its centre until it holds every point. False,
    // with an invalid-parameter error and nothing written, without eCOMPUTE_CONVEX, for missing
    // points, a short stride, a non-finite point or points spanning no volume.
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const;
    void release();

private:
    friend PxCooking* PxCreateCooking(PxU32, PxFoundation&, const PxCookingParams&);
    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}
    PxCookingParams m_Params;
};

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);

bool PxInitVehicleSDK(PxPhysics& physics, void* serializationRegistry = nullptr);
void PxCloseVehicleSDK(void* serializationRegistry = nullptr);
// Whether PxInitVehicleSDK ran and PxCloseVehicleSDK has not.
bool PxIsVehicleSDKInitialised();

using PxBatchQueryPreFilterShader = PxU32 (*)(PxFilterData filterData0, PxFilterData filterData1,
                                              const void* constantBlock, PxU32 constantBlockSize, PxU8& hitFlags);

struct PxBatchQueryMemory
{
    void* userRaycastResultBuffer = nullptr;
    void* userRaycastTouchBuffer = nullptr;
    PxU32 raycastResultBufferSize = 0;
    PxU32 raycastTouchBufferSize = 0;
};

struct PxBatchQueryDesc
{
    PxBatchQueryMemory queryMemory;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
    PxU32 maxRaycastResults = 0;
};

// One ray's outcome in a batch: its nearest blocking hit, when there is one.
struct PxRaycastQueryResult
{
    PxRaycastHit block;
    PxU32 nbTouches = 0;
    bool hasBlock = false;
    void* userData = nullptr;
};

// Raycasts queued and then run together against the scene's query shapes, each shape passed
// through the pre-filter shader (query's filter data, shape's query filter data); without a
// shader every shape blocks. Results go in queue order into the descriptor's result buffer
// (PxRaycastQueryResult entries); rays past its size or maxRaycastResults are dropped.
class PxBatchQuery
{
public:
    const PxBatchQueryDesc& getDesc() const { return m_Desc; }
    PxScene* getScene() const { return m_Scene; }
    void raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxFilterData& filterData,
                 void* userData = nullptr);
    // Runs the queued rays and empties the queue; returns how many results were written.
    PxU32 execute();
    void release();

private:
    friend class PxScene;
    PxBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc) : m_Desc(desc), m_Scene(&scene) {}
    struct Ray
    {
        PxVec3 origin, dir;
        PxReal distance;
        PxFilterData filter;
        void* userData;
    };
    PxBatchQueryDesc m_Desc;
    PxScene* m_Scene;
    std::vector<Ray> m_Rays;
};

// The tyre friction table: one friction value per tyre type and surface type.
class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes);
    void setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxU32* drivableSurfaceTypes);
    PxU32 getNbTireTypes() const { return m_TireTypes; }
    PxU32 getNbSurfaceTypes() const { return m_SurfaceTypes; }
    const PxMaterial* getMaterial(PxU32 index) const
    {
        return index < m_Materials.size() ? m_Materials[index] : nullptr;
    }
    PxU32 getSurfaceType(PxU32 index) const { return index < m_Types.size() ? m_Types[index] : 0; }
    void release();

private:
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    PxU32 m_MaxTireTypes = 0, m_MaxSurfaceTypes = 0;
    PxU32 m_TireTypes = 0, m_SurfaceTypes = 0;
    std::vector<const PxMaterial*> m_Materials;
    std::vector<PxU32> m_Types;
};
} // namespace physx
