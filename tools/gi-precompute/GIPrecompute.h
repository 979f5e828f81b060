#pragma once
// Writes realtime-GI data as a precompute would: every hashed file of a system or probe set,
// through the kit's writers and the engine's GI file stream, into a GI folder. The tests, the
// fuzz target's seeds and the gi-precompute command build their data with it.
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gitool
{
// One system: a rectangle of output texels lit through a few clusters (the texels are split
// into `clusters` vertical bands), each cluster with a normal and a visibility.
struct SystemSpec
{
    Hash128 inputSystemHash; // the system's GUID
    Hash128 radiosityHash;   // names its files
    int width = 4;
    int height = 4;
    int clusters = 1;
    // 3 floats per cluster; missing clusters face up.
    std::vector<float> clusterNormals;
    // 3 floats per cluster: where its input point lies; missing ones lie at (cluster, 0, 0).
    std::vector<float> clusterPositions;
    // One byte per cluster (one input point each); empty: every point sees the environment.
    std::vector<uint8_t> visibility;
    bool directional = false;
    // Light passed from one cluster to another each bounce; unless `customBounces`, each
    // cluster passes 0.1 to the next.
    struct Bounce
    {
        int from, to;
        float weight;
    };
    std::vector<Bounce> bounces;
    bool customBounces = false;
    // Light passed from a cluster of another system (by its input-system hash) to one of
    // this system's clusters each bounce: systems facing each other exchange their light.
    struct LinkedBounce
    {
        Hash128 fromSystem;
        int from, to;
        float weight;
    };
    std::vector<LinkedBounce> linkedBounces;
    int albedoWidth = 4;
    int albedoHeight = 4;
    // The material (the instance hash of the renderer it comes from) of each cluster; missing
    // clusters have one shared material.
    std::vector<Hash128> clusterMaterials;
    // The directionality texels (RGBX) the runtime blits into the atlas.
    uint8_t rgbx[4] = {128, 128, 255, 255};
};

struct ProbeSetSpec
{
    Hash128 hash;
    std::vector<Vector4f> positions;
    // How much of a system's cluster reaches a probe's L1 terms (constant, x, y, z): the probes
    // take the bounce from the surfaces they see.
    struct ClusterWeight
    {
        Hash128 system; // its input-system hash
        int probe, cluster;
        float l1[4];
    };
    std::vector<ClusterWeight> clusterWeights;
};

// What a damaged data set looks like.
enum class Corruption
{
    kNone,
    kMagic,    // the input workspace's magic
    kVersion,  // the radiosity core's version
    kTruncate, // the input workspace cut in its last block
    kCount,    // the visibility byte count past the file
    kChart,    // the chart mask's sides overflowing 32 bits
};
bool ParseCorruption(const std::string& text, Corruption& out);

// The bytes of one kind ("iws.neo", "vis", "caw", "rsc.neo", "rgb", "ecm").
std::vector<uint8_t> SystemFileBytes(const SystemSpec& spec, const std::string& kind,
                                     Corruption corruption = Corruption::kNone);
// "rpc.neo" and "pos".
std::vector<uint8_t> ProbeSetFileBytes(const ProbeSetSpec& spec, const std::string& kind);

// Writes the file at the hash's place in the folder (creating the two-digit subfolder).
bool WriteHashedFile(const std::string& folder, const Hash128& hash, const std::string& kind,
                     const std::vector<uint8_t>& bytes);
// Every file of the system / probe set; `skip` names one kind to leave out.
bool WriteSystemFiles(const std::string& folder, const SystemSpec& spec, Corruption corruption = Corruption::kNone,
                      const std::string& skip = std::string());
bool WriteProbeSetFiles(const std::string& folder, const ProbeSetSpec& spec, const std::string& skip = std::string());

// The fuzz target's input: the eight kinds in order (iws, vis, caw, rsc, rgb, ecm, rpc, pos),
// each a 32-bit length and the bytes.
std::vector<uint8_t> FuzzSeed(const SystemSpec& system, const ProbeSetSpec& probes, Corruption corruption);

extern const char* const kSystemKinds[6];
extern const char* const kProbeSetKinds[2];
} // namespace gitool
