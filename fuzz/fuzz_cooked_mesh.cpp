// Cooked mesh bytes are outside input (baked meshes stored in scene data): any bytes are read
// as a cooked triangle mesh, straight and through a stream; one that is accepted is written
// again in both byte orders, and each copy must read back as the same mesh.
#include "Platform/Physics3D/PxCookedFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct FuzzCookedSink : physx::PxOutputStream
{
    std::vector<uint8_t> bytes;
    physx::PxU32 write(const void* src, physx::PxU32 count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + count);
        return count;
    }
};

struct FuzzCookedSource : physx::PxInputStream
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    FuzzCookedSource(const uint8_t* d, size_t s) : data(d), size(s) {}
    physx::PxU32 read(void* dest, physx::PxU32 count) override
    {
        const size_t n = count < size - pos ? count : size - pos;
        if (n != 0)
            std::memcpy(dest, data + pos, n);
        pos += n;
        return physx::PxU32(n);
    }
};

bool FuzzCookedSame(const physx::PxCookedTriangleMesh& a, const physx::PxCookedTriangleMesh& b)
{
    return a.points == b.points && a.indices == b.indices && a.remap == b.remap && a.flipNormals == b.flipNormals;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    physx::PxCookedTriangleMesh mesh;
    std::string error;
    const bool read = physx::cooked::readTriangleMesh(data, size, mesh, error);
    FuzzCookedSource source(data, size);
    physx::PxCookedTriangleMesh streamed;
    if (physx::cooked::readTriangleMesh(source, streamed, error) != read)
        std::abort();
    if (!read)
        return 0;
    for (bool bigEndian : {false, true})
    {
        FuzzCookedSink sink;
        if (!physx::cooked::writeTriangleMesh(mesh, bigEndian, sink))
            std::abort();
        physx::PxCookedTriangleMesh again;
        if (!physx::cooked::readTriangleMesh(sink.bytes.data(), sink.bytes.size(), again, error) ||
            !FuzzCookedSame(again, mesh))
            std::abort();
    }
    return 0;
}
