// Meshes arrive in scene files and downloaded bundles: any bytes are read as one (streamed,
// byte-swapped, or checked against the class's own tree, optionally stored by version 5, the
// layout of six channel arrays), awakened (which uploads it to the recording device), its
// bounds computed, and written back.
// Input: one selector byte (bits 0-1 the read, bit 2 version 5), then the mesh's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const int read = data[0] & 3;
    if (read >= 2 && (data[0] & 4) != 0)
        FuzzObjectReads::SafeRead(mesh, bytes, read == 3, 5);
    else
        FuzzObjectReads::Read(mesh, bytes, read, false);
    mesh.AwakeFromLoadThreaded();
    mesh.AwakeFromLoad(kDidLoadFromDisk);
    mesh.RecalculateBounds();
    FuzzObjectReads::WriteBack(mesh);
    DestroySingleObject(&mesh);
    device->ClearCalls();
    return 0;
}
