// The packed form of a mesh is outside input: any bytes are read as one (either byte order),
// decompressed into a mesh, whose bounds are then computed, and packed again from it.
// Input: one selector byte (bit 0 byte-swapped, bits 1-2 the level packed again), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    CompressedMesh packed;
    if ((data[0] & 1) != 0)
        FuzzObjectReads::StreamedReadValue<true>(packed, bytes);
    else
        FuzzObjectReads::StreamedReadValue<false>(packed, bytes);
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (packed.Decompress(mesh))
    {
        mesh.RecalculateBounds();
        CompressedMesh again;
        again.Compress(mesh, CompressedMesh::GetQuality(((data[0] >> 1) & 3)));
    }
    DestroySingleObject(&mesh);
    return 0;
}
