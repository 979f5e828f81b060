#pragma once
// The precomputed data objects of the kit and their file framing. Every kit file is a 32-bit
// magic, a 32-bit version, a fixed-size header and then data blocks (16-bit type, 16 spare bits,
// 32-bit length, the bytes). A reader keeps the blocks the caller selects and skips the others.
//
// Block contents (all little-endian, as stored):
//   input workspace  header: system GUID.  blocks: points (always), clusters (2),
//                    form factors (4), material GUIDs (8), debug colours (16); the form-factor
//                    block's type says its records: FormFactor (own clusters only) or
//                    LinkedFormFactor (also from clusters of other systems)
//   radiosity core   header: RadSystemCoreHeader.  blocks: texel weights (always), precompute
//                    notes (never kept), cluster normals (4), texel normals (1)
//   probe-set core   header: RadProbeSetCoreHeader.  blocks: probe L1 weights (1), notes (never
//                    kept), probe-to-cluster weights (8: ProbeClusterWeight), spare (2),
//                    spare (4), spare (16)
//   cluster albedo   header: system GUID.  blocks: notes (never kept), cluster material
//                    indices (always), material GUIDs (always)
//   visibility       not framed: a 32-bit byte count and one byte per input point
#include "Platform/GI/GeoBase.h"

#include <cstddef>
#include <cstdint>

namespace Enlighten
{
using Geo::GeoGuid;

constexpr uint32_t kKitFileMagic = 0xAD105174u;
constexpr uint16_t kAlwaysSelected = 0xFFFFu;

// One block as read: its type, its length and its bytes (16-byte aligned, null when empty or
// not selected).
struct KitBlock
{
    uint16_t type = 0;
    uint16_t spare = 0;
    uint32_t length = 0;
    void* data = nullptr;
};

// ---- Records inside the blocks ----

struct InputPoint
{
    float position[3];
    float normal[3];
    float albedoUV[2];
    GeoGuid material;
};
static_assert(sizeof(InputPoint) == 48);

struct InputCluster
{
    uint32_t firstPoint;
    uint32_t pointCount;
    float area;
    uint32_t spare;
};
static_assert(sizeof(InputCluster) == 16);

// Light one cluster passes to another in a bounce.
struct FormFactor
{
    uint32_t from;
    uint32_t to;
    float weight;
};
static_assert(sizeof(FormFactor) == 12);

// Light a cluster of a system passes to one of this system's clusters in a bounce. Systems
// that face each other in the scene exchange light this way; a zero source is this system.
struct LinkedFormFactor
{
    GeoGuid fromSystem;
    uint32_t from;
    uint32_t to;
    float weight;
    uint32_t spare;
};
static_assert(sizeof(LinkedFormFactor) == 32);

// Types of the input workspace's form-factor block.
constexpr uint16_t kFormFactorBlockOwn = 3;
constexpr uint16_t kFormFactorBlockLinked = 6;

// A texel's lighting is the weighted sum of up to two clusters' (weight 0: unused).
struct TexelWeights
{
    uint32_t cluster[2];
    float weight[2];
};
static_assert(sizeof(TexelWeights) == 16);

struct ClusterNormal
{
    float normal[3];
    float spare;
};
static_assert(sizeof(ClusterNormal) == 16);

// How much of each L1 term of the environment reaches the probe (1 = unoccluded).
struct ProbeWeights
{
    float l1[4];
};
static_assert(sizeof(ProbeWeights) == 16);

// How much of one cluster's radiosity reaches a probe's L1 terms: the solid angle the cluster's
// lit face fills as seen from the probe, projected as the environment is (constant, x, y, z).
// Probes take the bounce this way: a probe beside a red wall gets red from the wall's side.
struct ProbeClusterWeight
{
    GeoGuid system;
    uint32_t probe;
    uint32_t cluster;
    float l1[4];
    uint32_t spare[2];
};
static_assert(sizeof(ProbeClusterWeight) == 48);

// ---- Objects ----

struct InputWorkspaceHeader
{
    GeoGuid systemId;
};
static_assert(sizeof(InputWorkspaceHeader) == 16);

struct InputWorkspace
{
    static constexpr uint32_t kVersion = 16;
    static constexpr int kBlockCount = 5;
    InputWorkspaceHeader header;
    KitBlock blocks[kBlockCount];
};

// First 16 bytes: the system's GUID.
struct RadSystemCoreHeader
{
    GeoGuid systemId;
    int32_t outputWidth;
    int32_t outputHeight;
    int32_t clusterCount;
    int32_t albedoWidth;
    int32_t albedoHeight;
    int32_t solverType;
    // Bit 0: the system also has a directional output.
    uint32_t outputFlags;
    uint32_t spare;
};
static_assert(sizeof(RadSystemCoreHeader) == 48);

struct RadSystemCore
{
    static constexpr uint32_t kVersion = 36;
    static constexpr int kBlockCount = 4;
    RadSystemCoreHeader header;
    KitBlock blocks[kBlockCount];
};

struct RadProbeSetCoreHeader
{
    GeoGuid probeSetId;
    int32_t probeCount;
    int32_t solverType;
    uint8_t spare[104];
};
static_assert(sizeof(RadProbeSetCoreHeader) == 128);

struct RadProbeSetCore
{
    static constexpr uint32_t kVersion = 29;
    static constexpr int kBlockCount = 6;
    RadProbeSetCoreHeader header;
    KitBlock blocks[kBlockCount];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    static constexpr uint32_t kVersion = 11;
    static constexpr int kBlockCount = 3;
    InputWorkspaceHeader header;
    KitBlock blocks[kBlockCount];
};

// One byte per input point: 0 the point never sees the environment, 255 it always does.
struct PrecomputedVisibilityData
{
    uint32_t byteCount;
    uint32_t spare[3];
    // byteCount bytes follow.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(PrecomputedVisibilityData) == 16);

// Block indices inside the objects, in file order.
enum InputWorkspaceBlock
{
    kIwsPoints = 0,
    kIwsClusters = 1,
    kIwsFormFactors = 2,
    kIwsMaterials = 3,
    kIwsDebugColours = 4
};
enum RadSystemCoreBlock
{
    kRscTexelWeights = 0,
    kRscNotes = 1,
    kRscClusterNormals = 2,
    kRscTexelNormals = 3
};
enum RadProbeSetCoreBlock
{
    kRpcProbeWeights = 0,
    kRpcNotes = 1,
    kRpcClusterWeights = 2
};
enum ClusterAlbedoBlock
{
    kCawNotes = 0,
    kCawClusterMaterials = 1,
    kCawMaterialGuids = 2
};

// Selection bits the readers take.
constexpr uint32_t kAllBlocks = 0xFFFFFFFFu;

// ---- Readers: null on a wrong magic or version, a block past the stream's end, an allocation
// failure or (input workspace, radiosity core, probe-set core) a stream error at the end. ----
InputWorkspace* ReadInputWorkspaceFromStream(Geo::IGeoStream& stream, uint32_t selection);
RadSystemCore* ReadRadSystemCoreFromStream(Geo::IGeoStream& stream, uint32_t selection);
RadProbeSetCore* ReadRadProbeSetCoreFromStream(Geo::IGeoStream& stream, uint32_t selection);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialDataFromStream(Geo::IGeoStream& stream,
                                                                                     uint32_t selection);

// ---- Writers, the same framing; false when the stream refuses a write. ----
bool WriteInputWorkspaceToStream(const InputWorkspace& data, Geo::IGeoStream& stream);
bool WriteRadSystemCoreToStream(const RadSystemCore& data, Geo::IGeoStream& stream);
bool WriteRadProbeSetCoreToStream(const RadProbeSetCore& data, Geo::IGeoStream& stream);
bool WriteClusterAlbedoWorkspaceMaterialDataToStream(const ClusterAlbedoWorkspaceMaterialData& data,
                                                     Geo::IGeoStream& stream);
bool WritePrecomputedVisibilityDataToStream(const uint8_t* bytes, uint32_t count, Geo::IGeoStream& stream);

// ---- Building objects in memory (the tools, the tests) ----
// The object with every block empty; the block's bytes are copied in by SetBlock.
template<class T>
T* CreateEmpty();
// False when the allocation fails; length 0 empties the block.
bool SetBlock(KitBlock& block, uint16_t type, const void* bytes, uint32_t length);
PrecomputedVisibilityData* CreatePrecomputedVisibilityData(uint32_t byteCount);

// ---- Free routines: block by block, then the object ----
void FreeInputWorkspace(InputWorkspace* data);
void FreeRadSystemCore(RadSystemCore* data);
void FreeRadProbeSetCore(RadProbeSetCore* data);
void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);
void FreePrecomputedVisibilityData(PrecomputedVisibilityData* data);

// The data are little-endian on every platform this kit runs on: nothing to swap.
enum EndianMode
{
    eConvertNone = 0,
    eConvertSwap = 1
};
inline void ConvertEndian(EndianMode, InputWorkspace*) {}
inline void ConvertEndian(EndianMode, RadSystemCore*) {}
inline void ConvertEndian(EndianMode, RadProbeSetCore*) {}
inline void ConvertEndian(EndianMode, ClusterAlbedoWorkspaceMaterialData*) {}
inline void ConvertEndian(EndianMode, PrecomputedVisibilityData*) {}

// ---- Typed views of blocks; count 0 and null for a block that is empty or not a whole number
// of records. ----
template<class R>
const R* BlockRecords(const KitBlock& block, size_t& count)
{
    count = 0;
    if (block.data == nullptr || block.length == 0 || block.length % sizeof(R) != 0)
        return nullptr;
    count = block.length / sizeof(R);
    return static_cast<const R*>(block.data);
}

// The radiosity core's albedo texture size.
void GetTextureSize(const RadSystemCore* core, int& width, int& height);
int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
// Position and normal of one input point; false past the end.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int index, float position[3], float normal[3]);
// The point's lit colour from a copy of the system's input lighting (3 floats per point);
// false past the end of either.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int index, const float* lighting,
                                    size_t lightingFloats, float rgb[3]);
} // namespace Enlighten
