// Render settings arrive in downloaded scenes and bundles. A LOD group is read from any bytes
// (streamed, byte-swapped, or checked against the class's own tree, optionally as version 1
// with its old per-level fade modes), repaired, written back, and its levels then go through
// LOD selection at a distance taken from the input: no level count, height or width may make
// selection read past its eight levels or divide its way into a crash.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), one distance byte, then data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 2)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 2, data + size);
    auto* group = static_cast<LODGroup*>(Object::Produce(LODGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*group, bytes, data[0] & 3, (data[0] & 4) != 0);
    group->CheckConsistency();
    FuzzObjectReads::WriteBack(*group);

    static LODGroupManager* manager = new LODGroupManager(kMemCulling);
    const LODGroupDescription description = group->Describe();
    const int index = manager->AddLODGroup(description, nullptr, group->GetLocalReferencePoint(), group->GetSize());
    SceneCullingParameters parameters;
    parameters.isOrthographic = (data[1] & 1) != 0;
    parameters.orthoSize = static_cast<float>(data[1]) * 0.25f;
    parameters.lodFieldOfView = 60.0f;
    uint8_t masks[2] = {};
    float fades[2] = {};
    for (int frame = 0; frame < 3; ++frame)
    {
        manager->CalculateLODMasks(parameters, 0.1f, masks, fades);
        for (uint32_t level = 0; level < 9; ++level)
            (void)LODGroupManager::CalculateLODFade(1, 1u << level, masks, fades);
    }
    manager->RemoveLODGroup(index);
    DestroySingleObject(group);
    return 0;
}
