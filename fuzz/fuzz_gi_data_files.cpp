// Realtime-GI data files come with the scenes: any bytes are read as the eight kinds of one
// system and one probe set through the engine's GI file stream over in-memory files, then the
// loaded system gets its runtime buffers, is allocated in the kit (which checks every index
// between the blocks) and solved once. Nothing may crash, overrun or allocate from a count the
// bytes do not back.
// The system's albedo and emissive textures, filled from the input, are folded into its buffers
// through the points' UVs of the files, its first material is made dynamic with a colour from the
// input, and the kit takes the buffers.
// Then a second phase: up to four lights made from the bytes after the sections (any floats:
// NaN, inf, negative ranges, zero directions, any cone) light the system for three more ticks;
// its cluster radiosity and the probes must stay finite.
// Input: eight sections, each a 32-bit length and that many bytes (cut at the end of the
// input), in the order iws, vis, caw, rsc, rgb, ecm, rpc, pos; then 84 bytes per light.
#include "Platform/GI/Materials.h"
#include "Platform/GI/UpdateManager.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace GiDataFilesFuzz
{
constexpr const char* kGIFuzzFolder = "mem:/gi";
const char* const kGIFuzzKinds[8] = {"iws.neo", "vis", "caw", "rsc.neo", "rgb", "ecm", "rpc.neo", "pos"};

Hash128 GIFuzzHash()
{
    return Hash128(0x0f3a001122334455ull, 0x66778899aabbccddull);
}

void WriteGIFuzzFile(const std::string& kind, const uint8_t* data, size_t size)
{
    const std::string path = AppendPathName(kGIFuzzFolder, GetRelativeHashFilePath(GIFuzzHash(), kind));
    FileAccessor file;
    uint64_t written = 0;
    if (file.Open(path.c_str(), kFilePermissionWrite))
    {
        if (size > 0)
            file.Write(size, data, &written);
        file.Close();
    }
}
} // namespace GiDataFilesFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace GiDataFilesFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    CreateDirectory(kGIFuzzFolder);
    CreateDirectory(AppendPathName(kGIFuzzFolder, Hash128ToString(GIFuzzHash()).substr(0, 2)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GiDataFilesFuzz;
    size_t at = 0;
    for (const char* kind : kGIFuzzKinds)
    {
        uint32_t length = 0;
        if (at + 4 <= size)
            std::memcpy(&length, data + at, 4);
        at = at + 4 <= size ? at + 4 : size;
        const size_t take = length < size - at ? length : size - at;
        WriteGIFuzzFile(kind, data + at, take);
        at += take;
    }

    const Hash128 hash = GIFuzzHash();
    RadiosityDataManager manager;
    const bool system = manager.AddInputWorkspace(kGIFuzzFolder, hash) &&
                        manager.AddVisibilityData(kGIFuzzFolder, hash) &&
                        manager.AddRadiosityData(kGIFuzzFolder, hash) && manager.AddAlbedoData(kGIFuzzFolder, hash);
    manager.AddProbeSetData(kGIFuzzFolder, hash);
    manager.AppendPending();

    Enlighten::UpdateManagerProperties properties;
    properties.m_StartCommandThread = false;
    Enlighten::MultithreadCpuUpdateManager kit(properties);
    Enlighten::CpuSystem* solved = nullptr;
    if (SystemCoreData* core = system ? manager.GetSystemData(hash) : nullptr)
    {
        core->AllocateTextureData();
        if (Enlighten::BaseSystem* allocated =
                kit.AllocateSystem(core->radSystemCore, core->inputWorkspace, core->visibilityData, 1))
        {
            solved = dynamic_cast<Enlighten::CpuSystem*>(allocated);
            if (!kit.EnqueueAddSystem(allocated))
                solved = nullptr;
        }
    }
    static std::vector<uint8_t> output(64 * Enlighten::ProbeOutput::kEntryBytes);
    if (ProbeSetData* probes = manager.GetProbeSetData(hash))
    {
        Enlighten::ProbeOutput out;
        out.base = output.data();
        out.capacity = 64;
        const auto& positions = probes->probeSetPositions->GetPositions();
        if (Enlighten::BaseProbeSet* set =
                kit.AllocateProbeSet(probes->radProbeSetCore, false, positions.data(), positions.size(), 4, out))
            kit.EnqueueAddProbeSet(set);
    }
    // Material inputs: textures filled from the input's bytes, folded into the buffers by the
    // points' UVs as the files give them, the first material made dynamic, all handed to the kit.
    if (SystemCoreData* core = solved != nullptr ? manager.GetSystemData(hash) : nullptr)
    {
        int width = 0, height = 0;
        uint8_t* albedo = core->GetAlbedoTextureData();
        uint8_t* emissive = core->GetEmissiveTextureData();
        if (albedo != nullptr && emissive != nullptr && core->GetAlbedoSize(width, height))
        {
            const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
            for (size_t i = 0; i < bytes; ++i)
            {
                albedo[i] = size > 0 ? data[i % size] : 0;
                emissive[i] = size > 0 ? data[(i * 7 + 3) % size] : 0;
            }
            Enlighten::InitialiseAlbedoBufferFromTexture(core->inputWorkspace, albedo, width, height,
                                                         core->GetAlbedoBuffer());
            Enlighten::DynamicMaterialWorkspace* materials = core->GetDynamicMaterialWorkspace();
            size_t guidCount = 0;
            const Geo::GeoGuid* guids =
                core->materialData != nullptr
                    ? Enlighten::BlockRecords<Geo::GeoGuid>(core->materialData->blocks[Enlighten::kCawMaterialGuids],
                                                            guidCount)
                    : nullptr;
            if (guids != nullptr && guidCount > 0)
            {
                std::vector<uint8_t> lookup(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(core->materialData));
                float colour[3] = {0.0f, 0.0f, 0.0f};
                if (at + sizeof(colour) <= size)
                    std::memcpy(colour, data + at, sizeof(colour));
                if (Enlighten::InitialiseMaterialEmissiveAsDynamic(core->materialData, materials, guids[0],
                                                                   lookup.data(), lookup.size()))
                    Enlighten::SetMaterialEmissiveColour(core->materialData, materials, guids[0], colour);
            }
            Enlighten::InitialiseEmissiveBufferFromTexture(core->inputWorkspace, emissive, width, height, materials,
                                                           core->GetEmissiveBuffer());
            Enlighten::SystemAlbedoData inputs;
            inputs.albedoBuffer = core->GetAlbedoBuffer();
            inputs.emissiveBuffer = core->GetEmissiveBuffer();
            inputs.materialWorkspace = materials;
            kit.EnqueueSetObjectParameter(solved->GetId(), &Enlighten::BaseSystem::SetAlbedoData, inputs);
        }
    }
    static std::vector<float> environment(8 * 8 * 6 * 4, 0.5f);
    kit.EnqueueUpdateEmissiveEnvironment(Geo::GeoGuid(), 8, environment.data());
    kit.Update();
    kit.FinishTick();

    // Second phase: lights from the rest of the input.
    constexpr size_t kLightBytes = 4 + 20 * sizeof(float);
    for (int l = 0; l < 4 && at + kLightBytes <= size; ++l, at += kLightBytes)
    {
        float f[20];
        std::memcpy(f, data + at + 4, sizeof(f));
        Enlighten::KitLight light;
        light.type = data[at] % 3;
        light.guid = Geo::GeoGuid::Create(static_cast<uint32_t>(l), 7);
        std::memcpy(light.point.position, f, 16);
        std::memcpy(light.point.colour, f + 4, 16);
        light.point.range = f[8];
        std::memcpy(light.spot.position, f, 16);
        std::memcpy(light.spot.direction, f + 12, 16);
        std::memcpy(light.spot.colour, f + 4, 16);
        light.spot.range = f[8];
        light.spot.outerAngle = f[9];
        light.spot.innerAngle = f[10];
        std::memcpy(light.directional.direction, f + 12, 16);
        std::memcpy(light.directional.colour, f + 4, 16);
        kit.EnqueueUpdateLight(light);
    }
    for (int tick = 0; tick < 3; ++tick)
    {
        kit.Update();
        kit.FinishTick();
    }
    if (solved != nullptr)
        for (float v : solved->GetClusterRadiosity())
            if (!std::isfinite(v))
                std::abort();
    for (size_t i = 0; i < output.size() / sizeof(float); ++i)
    {
        float v;
        std::memcpy(&v, output.data() + i * sizeof(float), sizeof(float));
        if (!std::isfinite(v))
            std::abort();
    }
    // The kit releases its systems before the data they point at goes.
    kit.StopWorking();
    return 0;
}
