/*
 * Turns a plain description of a radiosity system or a probe set into the bytes of its data files,
 * and stores them in a folder under names made from a hash. The byte builders pick a layout by the
 * kind string and work in memory; the writers loop over the kind tables and pass the result to
 * WriteHashedFile, while FuzzSeed joins the same bytes into one buffer. The files of a system
 * refer to each other by cluster index and GUID, so they have to be built from the same spec. A
 * corruption damages the one kind it applies to and leaves the others as they are.
 */
#include "tools/gi-precompute/GIPrecompute.h"

#include "Platform/GI/KitData.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/OrvaneGeoStream.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

namespace gitool
{
// The order is part of the fuzz input's layout, since FuzzSeed appends the files in the order of
// these two tables.
const char* const kSystemKinds[6] = {"iws.neo", "vis", "caw", "rsc.neo", "rgb", "ecm"};
const char* const kProbeSetKinds[2] = {"rpc.neo", "pos"};

namespace
{
// Copies the hash's bytes unchanged, so equal hashes give equal GUIDs. Links from other systems
// and from probes rely on this to match the id in a system's header.
Geo::GeoGuid Guid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, hash.hashData.u8, sizeof(guid));
    return guid;
}

// Hands over the records as raw memory, with the length in bytes rather than in records. R must
// therefore be a plain struct whose memory layout is the file layout.
template<class R>
bool SetRecords(Enlighten::KitBlock& block, uint16_t type, const std::vector<R>& records)
{
    return Enlighten::SetBlock(block, type, records.data(), static_cast<uint32_t>(records.size() * sizeof(R)));
}

void ClusterNormal(const SystemSpec& spec, int cluster, float out[3])
{
    // The normals lie in one flat array, so cluster 2 uses floats 6 to 8 and needs a size of at
    // least 9. A triple that is cut short counts as missing and gives the up vector.
    const size_t at = static_cast<size_t>(cluster) * 3u;
    if (at + 3 <= spec.clusterNormals.size())
        std::memcpy(out, &spec.clusterNormals[at], sizeof(float) * 3);
    else
    {
        out[0] = 0.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
    }
}

// Every level of the folder, outermost first.
void CreateFolders(const std::string& folder)
{
    // The search starts at 1 so that the leading slash of an absolute path doesn't yield an empty
    // name. For "/a/b/c" the loop handles "/a" and "/a/b", and the check after it handles the full
    // path.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        if (!IsDirectoryCreated(folder.substr(0, at)))
            CreateDirectory(folder.substr(0, at));
    if (!IsDirectoryCreated(folder))
        CreateDirectory(folder);
}

std::vector<uint8_t> Bytes(const Geo::MemoryStream& stream)
{
    return stream.Bytes();
}
// Both the input workspace and the albedo workspace take their materials from here, which keeps
// the two files in agreement, also for clusters that fall back to the shared GUID.
Geo::GeoGuid ClusterMaterial(const SystemSpec& spec, int cluster)
{
    if (static_cast<size_t>(cluster) < spec.clusterMaterials.size())
        return Guid(spec.clusterMaterials[static_cast<size_t>(cluster)]);
    return Geo::GeoGuid::Create(1, 1);
}
} // namespace

// Leaves `out` untouched when the text is unknown. There is no word for kNone, so "none" returns
// false as well.
bool ParseCorruption(const std::string& text, Corruption& out)
{
    const struct
    {
        const char* name;
        Corruption value;
    } table[] = {{"magic", Corruption::kMagic},
                 {"version", Corruption::kVersion},
                 {"truncate", Corruption::kTruncate},
                 {"count", Corruption::kCount},
                 {"chart", Corruption::kChart}};
    for (const auto& entry : table)
        if (text == entry.name)
        {
            out = entry.value;
            return true;
        }
    return false;
}

std::vector<uint8_t> SystemFileBytes(const SystemSpec& spec, const std::string& kind, Corruption corruption)
{
    const Geo::GeoGuid guid = Guid(spec.inputSystemHash);
    // At least one cluster is written even for a count of zero or less, which also keeps the
    // divisions by `clusters` below valid.
    const int clusters = spec.clusters < 1 ? 1 : spec.clusters;
    Geo::MemoryStream out;
    if (kind == "iws.neo")
    {
        Enlighten::InputWorkspace* ws = Enlighten::CreateEmpty<Enlighten::InputWorkspace>();
        ws->header.systemId = guid;
        std::vector<Enlighten::InputPoint> points(static_cast<size_t>(clusters));
        std::vector<Enlighten::InputCluster> records(static_cast<size_t>(clusters));
        for (int c = 0; c < clusters; ++c)
        {
            Enlighten::InputPoint& p = points[static_cast<size_t>(c)];
            p = Enlighten::InputPoint();
            const size_t at = static_cast<size_t>(c) * 3u;
            if (at + 3 <= spec.clusterPositions.size())
                std::memcpy(p.position, &spec.clusterPositions[at], sizeof(float) * 3);
            else
            {
                p.position[0] = static_cast<float>(c);
                p.position[1] = p.position[2] = 0.0f;
            }
            ClusterNormal(spec, c, p.normal);
            // The middle of the cluster's share of the 0 to 1 range: four clusters get 0.125,
            // 0.375, 0.625 and 0.875.
            p.albedoUV[0] = (static_cast<float>(c) + 0.5f) / static_cast<float>(clusters);
            p.albedoUV[1] = 0.5f;
            p.material = ClusterMaterial(spec, c);
            // There is one input point per cluster, so the cluster's own index also serves as the
            // index of its point.
            records[static_cast<size_t>(c)] = Enlighten::InputCluster{static_cast<uint32_t>(c), 1u, 1.0f, 0u};
        }
        std::vector<Enlighten::FormFactor> formFactors;
        // With customBounces set, an empty list means no exchange at all. Otherwise a chain is
        // made: three clusters give 0 to 1 and 1 to 2, and a single cluster gives nothing.
        if (spec.customBounces)
            for (const SystemSpec::Bounce& b : spec.bounces)
                formFactors.push_back(
                    Enlighten::FormFactor{static_cast<uint32_t>(b.from), static_cast<uint32_t>(b.to), b.weight});
        else
            for (int c = 0; c + 1 < clusters; ++c)
                formFactors.push_back(Enlighten::FormFactor{static_cast<uint32_t>(c), static_cast<uint32_t>(c + 1), 0.1f});
        const std::vector<Geo::GeoGuid> materials = {Geo::GeoGuid::Create(1, 1)};
        const std::vector<uint32_t> debugColours(static_cast<size_t>(clusters), 0xFFFFFFFFu);
        SetRecords(ws->blocks[Enlighten::kIwsPoints], 1, points);
        SetRecords(ws->blocks[Enlighten::kIwsClusters], 2, records);
        // The block holds one record type, named by its type number. As soon as one linked bounce
        // exists, the system's own form factors have to be converted to the linked layout too.
        if (spec.linkedBounces.empty())
            SetRecords(ws->blocks[Enlighten::kIwsFormFactors], Enlighten::kFormFactorBlockOwn, formFactors);
        else
        {
            // Own form factors carry a zero source.
            std::vector<Enlighten::LinkedFormFactor> linked;
            for (const Enlighten::FormFactor& f : formFactors)
                linked.push_back(Enlighten::LinkedFormFactor{Geo::GeoGuid(), f.from, f.to, f.weight, 0u});
            for (const SystemSpec::LinkedBounce& b : spec.linkedBounces)
                linked.push_back(Enlighten::LinkedFormFactor{Guid(b.fromSystem), static_cast<uint32_t>(b.from),
                                                             static_cast<uint32_t>(b.to), b.weight, 0u});
            SetRecords(ws->blocks[Enlighten::kIwsFormFactors], Enlighten::kFormFactorBlockLinked, linked);
        }
        SetRecords(ws->blocks[Enlighten::kIwsMaterials], 4, materials);
        SetRecords(ws->blocks[Enlighten::kIwsDebugColours], 5, debugColours);
        Enlighten::WriteInputWorkspaceToStream(*ws, out);
        Enlighten::FreeInputWorkspace(ws);
        std::vector<uint8_t> bytes = Bytes(out);
        // Damage is done to the finished bytes, after the writer has run, so the rest of the file
        // stays exactly as a good one.
        if (corruption == Corruption::kMagic)
            bytes[0] ^= 0xFF;
        if (corruption == Corruption::kTruncate)
            bytes.resize(bytes.size() - 2);
        return bytes;
    }
    if (kind == "vis")
    {
        // Clusters without a value in the spec keep 255, and values beyond the cluster count are
        // ignored.
        std::vector<uint8_t> visibility(static_cast<size_t>(clusters), 255);
        for (size_t c = 0; c < visibility.size() && c < spec.visibility.size(); ++c)
            visibility[c] = spec.visibility[c];
        uint32_t count = static_cast<uint32_t>(visibility.size());
        // Only the stored count changes. The write below still uses the real size, so the count
        // promises far more bytes than follow it.
        if (corruption == Corruption::kCount)
            count = 0x7FFFFFF0u;
        out.Write(&count, sizeof(count), 1);
        out.Write(visibility.data(), 1, visibility.size());
        return Bytes(out);
    }
    if (kind == "caw")
    {
        auto* caw = Enlighten::CreateEmpty<Enlighten::ClusterAlbedoWorkspaceMaterialData>();
        caw->header.systemId = guid;
        const std::vector<uint8_t> notes = {'g', 'i'};
        std::vector<uint32_t> clusterMaterials;
        std::vector<Geo::GeoGuid> materials;
        // Collects the distinct materials in the order they are first met and stores an index per
        // cluster. Materials A, B, A give the table A, B and the indices 0, 1, 0.
        for (int c = 0; c < clusters; ++c)
        {
            const Geo::GeoGuid material = ClusterMaterial(spec, c);
            size_t index = 0;
            while (index < materials.size() && std::memcmp(&materials[index], &material, sizeof(material)) != 0)
                ++index;
            if (index == materials.size())
                materials.push_back(material);
            clusterMaterials.push_back(static_cast<uint32_t>(index));
        }
        SetRecords(caw->blocks[Enlighten::kCawNotes], 1, notes);
        SetRecords(caw->blocks[Enlighten::kCawClusterMaterials], 2, clusterMaterials);
        SetRecords(caw->blocks[Enlighten::kCawMaterialGuids], 3, materials);
        Enlighten::WriteClusterAlbedoWorkspaceMaterialDataToStream(*caw, out);
        Enlighten::FreeClusterAlbedoWorkspaceMaterialData(caw);
        return Bytes(out);
    }
    if (kind == "rsc.neo")
    {
        auto* core = Enlighten::CreateEmpty<Enlighten::RadSystemCore>();
        core->header = Enlighten::RadSystemCoreHeader();
        core->header.systemId = guid;
        core->header.outputWidth = spec.width;
        core->header.outputHeight = spec.height;
        core->header.clusterCount = clusters;
        core->header.albedoWidth = spec.albedoWidth;
        core->header.albedoHeight = spec.albedoHeight;
        core->header.solverType = -1;
        core->header.outputFlags = spec.directional ? 1u : 0u;
        std::vector<Enlighten::TexelWeights> texels;
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
            {
                // Integer division splits the width into bands: width 4 with 2 clusters gives 0,
                // 0, 1, 1. With more clusters than columns some get no texel, as width 4 with 6
                // clusters gives 0, 1, 3, 4.
                const uint32_t c = static_cast<uint32_t>(x * clusters / (spec.width > 0 ? spec.width : 1));
                // The whole weight sits in the first slot; the second names cluster 0 with weight
                // zero and so adds nothing.
                texels.push_back(Enlighten::TexelWeights{{c, 0u}, {1.0f, 0.0f}});
            }
        std::vector<Enlighten::ClusterNormal> normals(static_cast<size_t>(clusters));
        for (int c = 0; c < clusters; ++c)
        {
            ClusterNormal(spec, c, normals[static_cast<size_t>(c)].normal);
            normals[static_cast<size_t>(c)].spare = 0.0f;
        }
        const std::vector<uint8_t> notes = {'n', 'o', 't', 'e'};
        SetRecords(core->blocks[Enlighten::kRscTexelWeights], 1, texels);
        SetRecords(core->blocks[Enlighten::kRscNotes], 2, notes);
        SetRecords(core->blocks[Enlighten::kRscClusterNormals], 3, normals);
        SetRecords(core->blocks[Enlighten::kRscTexelNormals], 4, normals);
        Enlighten::WriteRadSystemCoreToStream(*core, out);
        Enlighten::FreeRadSystemCore(core);
        std::vector<uint8_t> bytes = Bytes(out);
        if (corruption == Corruption::kVersion)
            bytes[4] = 35;
        return bytes;
    }
    if (kind == "rgb")
    {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        texture->Resize(spec.width, spec.height);
        for (int i = 0; i < spec.width * spec.height; ++i)
            std::memcpy(texture->GetData() + i * 4, spec.rgbx, 4);
        // The texture is saved into `out` before it is released, and the returned bytes come from
        // that stream, not from the texture.
        texture->Save(out);
        texture->Release();
        return Bytes(out);
    }
    if (kind == "ecm")
    {
        ChartMask* mask = ChartMask::Create(spec.width, spec.height);
        for (int i = 0; i < spec.width * spec.height; ++i)
            mask->data[i] = 1;
        mask->Save(out);
        mask->Release();
        std::vector<uint8_t> bytes = Bytes(out);
        if (corruption == Corruption::kChart)
        {
            // The product of the two sides is 4295032832, which is 65536 above 2^32. A size check
            // done in 32 bits would see just 65536.
            const int32_t big[2] = {0x10000, 0x10001};
            std::memcpy(bytes.data(), big, sizeof(big));
        }
        return bytes;
    }
    // An unknown kind gives an empty vector rather than an error, so a caller has to use the names
    // in kSystemKinds.
    return {};
}

std::vector<uint8_t> ProbeSetFileBytes(const ProbeSetSpec& spec, const std::string& kind)
{
    Geo::MemoryStream out;
    if (kind == "rpc.neo")
    {
        auto* core = Enlighten::CreateEmpty<Enlighten::RadProbeSetCore>();
        core->header = Enlighten::RadProbeSetCoreHeader();
        core->header.probeSetId = Guid(spec.hash);
        core->header.probeCount = static_cast<int32_t>(spec.positions.size());
        core->header.solverType = -1;
        // One entry per position, matching probeCount in the header. The index of a position is
        // the probe number that the cluster weights below refer to.
        const std::vector<Enlighten::ProbeWeights> weights(spec.positions.size(),
                                                           Enlighten::ProbeWeights{{1.0f, 1.0f, 1.0f, 1.0f}});
        const std::vector<uint8_t> notes = {'p'};
        SetRecords(core->blocks[Enlighten::kRpcProbeWeights], 1, weights);
        SetRecords(core->blocks[Enlighten::kRpcNotes], 2, notes);
        std::vector<Enlighten::ProbeClusterWeight> clusterWeights;
        for (const ProbeSetSpec::ClusterWeight& w : spec.clusterWeights)
        {
            // Cleared first because the record is written as raw memory: a field that isn't set
            // below goes out as zero.
            Enlighten::ProbeClusterWeight record = {};
            record.system = Guid(w.system);
            record.probe = static_cast<uint32_t>(w.probe);
            record.cluster = static_cast<uint32_t>(w.cluster);
            std::memcpy(record.l1, w.l1, sizeof(record.l1));
            clusterWeights.push_back(record);
        }
        SetRecords(core->blocks[Enlighten::kRpcClusterWeights], 8, clusterWeights);
        Enlighten::WriteRadProbeSetCoreToStream(*core, out);
        Enlighten::FreeRadProbeSetCore(core);
        return Bytes(out);
    }
    if (kind == "pos")
    {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        // The order is kept as given, so probe numbers mean the same here as in "rpc.neo".
        for (const Vector4f& p : spec.positions)
            positions->GetPositions().push_back(p);
        positions->Save(out);
        positions->Release();
        return Bytes(out);
    }
    return {};
}

std::vector<uint8_t> FuzzSeed(const SystemSpec& system, const ProbeSetSpec& probes, Corruption corruption)
{
    std::vector<uint8_t> seed;
    auto append = [&](const std::vector<uint8_t>& bytes)
    {
        // The length is copied as it lies in memory, in the machine's byte order. A file of 3
        // bytes takes 7 in the seed, and an empty one still takes its 4 length bytes.
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        const uint8_t* l = reinterpret_cast<const uint8_t*>(&length);
        seed.insert(seed.end(), l, l + sizeof(length));
        seed.insert(seed.end(), bytes.begin(), bytes.end());
    };
    // The corruption reaches the system files alone; the probe set's two files are appended
    // intact.
    for (const char* kind : kSystemKinds)
        append(SystemFileBytes(system, kind, corruption));
    for (const char* kind : kProbeSetKinds)
        append(ProbeSetFileBytes(probes, kind));
    return seed;
}

bool WriteHashedFile(const std::string& folder, const Hash128& hash, const std::string& kind,
                     const std::vector<uint8_t>& bytes)
{
    const std::string path = GetAbsoluteHashFilePath(folder, GetRelativeHashFilePath(hash, kind));
    CreateFolders(DeleteLastPathNameComponent(path));
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kFilePermissionWrite))
        return false;
    bool ok = true;
    {
        // The inner block ends the stream's life before the accessor is closed, since the stream
        // works on that accessor. Empty data skips the write but is still flushed, and leaves an
        // empty file.
        OrvaneGeoStream stream(accessor);
        ok = (bytes.empty() || stream.Write(bytes.data(), 1, bytes.size()) == bytes.size()) && stream.FlushWriteCache();
    }
    // Close stands first so that it also runs when the write failed; the other way round, a false
    // `ok` would skip it.
    return accessor.Close() && ok;
}

bool WriteSystemFiles(const std::string& folder, const SystemSpec& spec, Corruption corruption, const std::string& skip)
{
    // Files are named by radiosityHash, while the GUID inside them comes from inputSystemHash. The
    // loop stops at the first failure and leaves the files already written in place.
    for (const char* kind : kSystemKinds)
        if (kind != skip && !WriteHashedFile(folder, spec.radiosityHash, kind, SystemFileBytes(spec, kind, corruption)))
            return false;
    return true;
}

bool WriteProbeSetFiles(const std::string& folder, const ProbeSetSpec& spec, const std::string& skip)
{
    for (const char* kind : kProbeSetKinds)
        if (kind != skip && !WriteHashedFile(folder, spec.hash, kind, ProbeSetFileBytes(spec, kind)))
            return false;
    return true;
}
} // namespace gitool
