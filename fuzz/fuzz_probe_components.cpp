// Reflection probes and sky components arrive in downloaded scenes and bundles: any bytes are
// read as one (streamed, byte-swapped, or checked against the class's own tree, optionally as
// version 1), repaired, and a probe is then registered beside a default one, the lookup table
// rebuilt and the selection asked for a fuzzed renderer box in every usage. No blend factor or
// script weight may be NaN, and every lookup slot must lie inside the table.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 the sky instead of a
// probe), six floats of the renderer box (centre, extents), then the object's data.
#include "FuzzRequire.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RendererProbeUtils.h"
#include "Runtime/Camera/Skybox.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ProbeComponentsFuzz
{
using FuzzRequire::Require;

void RequireSlot(const ReflectionProbe& probe, const ReflectionProbes::RuntimeLookupData& data)
{
    if (probe.m_Type == kReflectionProbeTypeCube)
        Require(probe.m_RuntimeIndex >= 0 && size_t(probe.m_RuntimeIndex) < data.boxes.size() &&
                data.boxes.size() == data.cubes.size());
    else if (probe.m_Type == kReflectionProbeTypeCard)
        Require(probe.m_RuntimeIndex >= 0 && size_t(probe.m_RuntimeIndex) < data.planes.size() &&
                data.planes.size() == data.quads.size());
}

void ExerciseProbe(ReflectionProbe& read, const AABB& bounds)
{
    read.CheckConsistency();
    Require(read.m_Resolution >= 2 && read.m_NearClip >= 0.01f && read.m_FarClip > read.m_NearClip);
    Require(std::isfinite(read.m_IntensityMultiplier) && read.m_IntensityMultiplier >= 0.0f);
    Require(std::isfinite(read.m_BoxSize.x) && std::isfinite(read.m_BoxOffset.z));

    auto* other = static_cast<ReflectionProbe*>(
        Object::Produce(ReflectionProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.AddProbe(read);
    manager.AddProbe(*other);
    manager.UpdateSampleData();
    RequireSlot(read, manager.GetLookupData());
    RequireSlot(*other, manager.GetLookupData());
    for (int usage = 0; usage <= 3; ++usage)
    {
        ReflectionSample sample;
        manager.GetSample(bounds, nullptr, usage, sample);
        Require(!std::isnan(sample.blend));
        std::vector<ReflectionProbeBlendInfo> ranked;
        manager.GetClosestProbes(bounds, nullptr, usage, ranked);
        for (const ReflectionProbeBlendInfo& info : ranked)
            Require(!std::isnan(info.weight));
    }
    manager.RemoveProbe(*other);
    manager.RemoveProbe(read);
    DestroySingleObject(other);
}
} // namespace ProbeComponentsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ProbeComponentsFuzz;
    FuzzRecordingDevice::StartOnce(nullptr);
    constexpr size_t kHeader = 1 + 6 * sizeof(float);
    if (size < kHeader)
        return 0;
    float box[6];
    std::memcpy(box, data + 1, sizeof(box));
    const AABB bounds(Vector3f(box[0], box[1], box[2]), Vector3f(box[3], box[4], box[5]));
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + kHeader, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    if ((data[0] & 8) != 0)
    {
        auto* sky = static_cast<Skybox*>(Object::Produce(Skybox::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*sky, bytes, read, versionOne);
        sky->CheckConsistency();
        (void)sky->GetMaterial();
        FuzzObjectReads::WriteBack(*sky);
        DestroySingleObject(sky);
        return 0;
    }
    auto* probe = static_cast<ReflectionProbe*>(
        Object::Produce(ReflectionProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*probe, bytes, read, versionOne);
    ExerciseProbe(*probe, bounds);
    FuzzObjectReads::WriteBack(*probe);
    DestroySingleObject(probe);
    return 0;
}
