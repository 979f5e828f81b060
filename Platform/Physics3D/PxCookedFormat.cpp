#include "Platform/Physics3D/PxCookedFormat.h"

#include <cmath>
#include <cstring>

namespace physx
{
namespace cooked
{
namespace
{
// A stream holding more than this is refused rather than gathered: no cooked mesh comes near it.
constexpr size_t kMaxStreamBytes = size_t(1) << 30;

class Writer
{
public:
    Writer(PxOutputStream& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    void bytes(const void* src, PxU32 count)
    {
        if (m_Ok && m_Out.write(src, count) != count)
            m_Ok = false;
    }
    void u16(PxU16 value)
    {
        PxU8 b[2];
        for (int i = 0; i < 2; ++i)
            b[m_BigEndian ? 1 - i : i] = PxU8(value >> (8 * i));
        bytes(b, 2);
    }
    void u32(PxU32 value)
    {
        PxU8 b[4];
        for (int i = 0; i < 4; ++i)
            b[m_BigEndian ? 3 - i : i] = PxU8(value >> (8 * i));
        bytes(b, 4);
    }
    void f32(float value)
    {
        PxU32 word;
        std::memcpy(&word, &value, 4);
        u32(word);
    }
    bool ok() const { return m_Ok; }

private:
    PxOutputStream& m_Out;
    bool m_BigEndian;
    bool m_Ok = true;
};

class Reader
{
public:
    Reader(const PxU8* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t left() const { return m_Size - m_Pos; }
    void setBigEndian(bool bigEndian) { m_BigEndian = bigEndian; }
    PxU8 u8() { return m_Data[m_Pos++]; }
    PxU16 u16()
    {
        const PxU8* b = m_Data + m_Pos;
        m_Pos += 2;
        return m_BigEndian ? PxU16((b[0] << 8) | b[1]) : PxU16((b[1] << 8) | b[0]);
    }
    PxU32 u32()
    {
        const PxU8* b = m_Data + m_Pos;
        m_Pos += 4;
        PxU32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= PxU32(b[m_BigEndian ? 3 - i : i]) << (8 * i);
        return value;
    }
    float f32()
    {
        const PxU32 word = u32();
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }

private:
    const PxU8* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_BigEndian = false;
};

bool Fail(PxCookedTriangleMesh& mesh, std::string& error, std::string reason)
{
    mesh = PxCookedTriangleMesh();
    error = "Cooked triangle mesh refused: " + std::move(reason);
    return false;
}
} // namespace

bool writeTriangleMesh(const PxCookedTriangleMesh& mesh, bool bigEndian, PxOutputStream& out)
{
    if (mesh.indices.size() % 3 != 0 || mesh.points.size() > 0xffffffffu || mesh.indices.size() / 3 > 0xffffffffu)
        return false;
    const PxU32 triangles = PxU32(mesh.indices.size() / 3);
    if (!mesh.remap.empty() && mesh.remap.size() != triangles)
        return false;
    for (PxU32 index : mesh.indices)
        if (index >= mesh.points.size())
            return false;
    for (const PxVec3& p : mesh.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;

    Writer writer(out, bigEndian);
    writer.bytes(kMagic, 4);
    const PxU8 kindAndOrder[2] = {kKindTriangleMesh, PxU8(bigEndian ? 1 : 0)};
    writer.bytes(kindAndOrder, 2);
    writer.u16(kVersion);
    writer.u32(mesh.flipNormals ? kFlagFlipNormals : 0);
    writer.u32(PxU32(mesh.points.size()));
    writer.u32(triangles);
    writer.u32(PxU32(mesh.remap.size()));
    for (const PxVec3& p : mesh.points)
    {
        writer.f32(p.x);
        writer.f32(p.y);
        writer.f32(p.z);
    }
    for (PxU32 index : mesh.indices)
        writer.u32(index);
    for (PxU32 source : mesh.remap)
        writer.u32(source);
    return writer.ok();
}

bool readTriangleMesh(const PxU8* data, size_t size, PxCookedTriangleMesh& mesh, std::string& error)
{
    mesh = PxCookedTriangleMesh();
    if (data == nullptr || size < kHeaderSize)
        return Fail(mesh, error, "shorter than its header");
    if (std::memcmp(data, kMagic, 4) != 0)
        return Fail(mesh, error, "not cooked data (wrong magic)");
    Reader reader(data + 4, size - 4);
    const PxU8 kind = reader.u8();
    const PxU8 order = reader.u8();
    if (kind != kKindTriangleMesh)
        return Fail(mesh, error, "not a triangle mesh (kind " + std::to_string(kind) + ")");
    if (order > 1)
        return Fail(mesh, error, "unknown byte order " + std::to_string(order));
    reader.setBigEndian(order == 1);
    const PxU16 version = reader.u16();
    if (version != kVersion)
        return Fail(mesh, error, "version " + std::to_string(version) + " is not " + std::to_string(kVersion));
    const PxU32 flags = reader.u32();
    if ((flags & ~kFlagFlipNormals) != 0)
        return Fail(mesh, error, "unknown flags");
    const PxU32 vertexCount = reader.u32();
    const PxU32 triangleCount = reader.u32();
    const PxU32 remapCount = reader.u32();
    if (remapCount != 0 && remapCount != triangleCount)
        return Fail(mesh, error, "remap table of " + std::to_string(remapCount) + " for " +
                                     std::to_string(triangleCount) + " triangles");
    // Every count against the bytes left, in 64 bits so no product wraps.
    const uint64_t needed = uint64_t(vertexCount) * 12u + uint64_t(triangleCount) * 12u + uint64_t(remapCount) * 4u;
    if (needed > reader.left())
        return Fail(mesh, error, "counts need " + std::to_string(needed) + " bytes, " + std::to_string(reader.left()) +
                                     " left");
    if (needed < reader.left())
        return Fail(mesh, error, std::to_string(reader.left() - needed) + " bytes past its end");

    mesh.flipNormals = (flags & kFlagFlipNormals) != 0;
    mesh.points.resize(vertexCount);
    for (PxVec3& p : mesh.points)
    {
        p.x = reader.f32();
        p.y = reader.f32();
        p.z = reader.f32();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return Fail(mesh, error, "a non-finite vertex");
    }
    mesh.indices.resize(size_t(triangleCount) * 3);
    for (PxU32& index : mesh.indices)
    {
        index = reader.u32();
        if (index >= vertexCount)
            return Fail(mesh, error, "index " + std::to_string(index) + " past " + std::to_string(vertexCount) +
                                         " vertices");
    }
    mesh.remap.resize(remapCount);
    for (PxU32& source : mesh.remap)
        source = reader.u32();
    error.clear();
    return true;
}

bool readTriangleMesh(PxInputStream& in, PxCookedTriangleMesh& mesh, std::string& error)
{
    std::vector<PxU8> bytes;
    PxU8 chunk[4096];
    for (;;)
    {
        const PxU32 got = in.read(chunk, sizeof(chunk));
        if (got > sizeof(chunk))
            return Fail(mesh, error, "the stream handed out more than asked");
        if (bytes.size() + got > kMaxStreamBytes)
            return Fail(mesh, error, "stream larger than any cooked mesh");
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof(chunk))
            break;
    }
    return readTriangleMesh(bytes.data(), bytes.size(), mesh, error);
}
} // namespace cooked
} // namespace physx
