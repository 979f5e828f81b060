/*
 * Turns triangle meshes and convex hulls into a byte stream and back, in either byte order. The
 * write functions check the mesh before the first byte goes out, then send header, points and, for
 * triangle meshes, indices and remap table through one Writer. The read functions go the other way
 * in a fixed order: header, flags and counts, exact size, then values. That order matters, because
 * Reader does no bounds checks itself. The stream overloads gather the whole input first and hand
 * it to the memory overloads. A failed read leaves an empty mesh and a message.
 */
#include "Platform/Physics3D/PxCookedFormat.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace physx
{
namespace cooked
{
namespace
{
// A stream holding more than this is refused rather than gathered: no cooked mesh comes near it.
constexpr size_t kMaxStreamBytes = size_t(1) << 30;

// Failure is sticky: after one short write nothing more is sent, so callers can chain writes and
// ask ok() once at the end. Bytes sent before the failure stay in the stream.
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
        // Shifting takes the bytes from low to high whatever the host's own order: 0x1234 goes out
        // as 34 12, or as 12 34 when big-endian.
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
        // Copies the bit pattern rather than converting the number, so the float gets its byte
        // order from u32 and comes back bit for bit.
        std::memcpy(&word, &value, 4);
        u32(word);
    }
    bool ok() const { return m_Ok; }

private:
    PxOutputStream& m_Out;
    bool m_BigEndian;
    bool m_Ok = true;
};

// The getters advance without looking at m_Size, and left() would wrap if m_Pos ever passed it, so
// callers must prove the bytes exist first. The data is borrowed and must outlive the reader.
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
        // The cast comes before the shift because a byte of 0x80 or more, shifted by 24 as a
        // signed int, would not fit.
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

// The header both kinds share, after the magic: kind, byte order, version and the four words.
struct Header
{
    // The writers fill this struct by position, so the field order must stay as it is.
    PxU32 flags = 0;
    PxU32 vertexCount = 0;
    PxU32 triangleCount = 0;
    PxU32 remapCount = 0;
};

// Magic, kind and order flag are single bytes, readable before the byte order is known; what
// follows depends on it. The total is 4 + 2 + 2 + 16 = 24 bytes.
void WriteHeader(Writer& writer, PxU8 kind, bool bigEndian, const Header& header)
{
    writer.bytes(kMagic, 4);
    const PxU8 kindAndOrder[2] = {kind, PxU8(bigEndian ? 1 : 0)};
    writer.bytes(kindAndOrder, 2);
    writer.u16(kVersion);
    writer.u32(header.flags);
    writer.u32(header.vertexCount);
    writer.u32(header.triangleCount);
    writer.u32(header.remapCount);
}

// The reason in reason and false when the header is not one of the kind; the reader is then
// set to the data's byte order and placed after the header.
bool ReadHeader(const PxU8* data, size_t size, PxU8 expectedKind, Reader& reader, Header& header, std::string& reason)
{
    // Also catches an empty stream, whose gathered vector may have a null data().
    if (data == nullptr || size < kHeaderSize)
    {
        reason = "shorter than its header";
        return false;
    }
    if (std::memcmp(data, kMagic, 4) != 0)
    {
        reason = "not cooked data (wrong magic)";
        return false;
    }
    // Read only to step over the four bytes compared above; the value is dropped.
    reader.u32(); // the magic
    const PxU8 kind = reader.u8();
    const PxU8 order = reader.u8();
    if (kind != expectedKind)
    {
        reason = std::string(expectedKind == kKindTriangleMesh ? "not a triangle mesh" : "not a convex hull") +
                 " (kind " + std::to_string(kind) + ")";
        return false;
    }
    if (order > 1)
    {
        reason = "unknown byte order " + std::to_string(order);
        return false;
    }
    // Must come before the first multi-byte field that counts: a version stored as 00 01 would
    // otherwise read as 256.
    reader.setBigEndian(order == 1);
    const PxU16 version = reader.u16();
    if (version != kVersion)
    {
        reason = "version " + std::to_string(version) + " is not " + std::to_string(kVersion);
        return false;
    }
    header.flags = reader.u32();
    header.vertexCount = reader.u32();
    header.triangleCount = reader.u32();
    header.remapCount = reader.u32();
    return true;
}

// Checks the bytes after the header hold exactly what the counts need (in 64 bits, so no
// product wraps).
bool ExactSize(const Reader& reader, uint64_t needed, std::string& reason)
{
    if (needed > reader.left())
    {
        reason = "counts need " + std::to_string(needed) + " bytes, " + std::to_string(reader.left()) + " left";
        return false;
    }
    // Trailing bytes are refused as well as missing ones. The subtraction below cannot wrap, since
    // needed is the smaller here.
    if (needed < reader.left())
    {
        reason = std::to_string(reader.left() - needed) + " bytes past its end";
        return false;
    }
    return true;
}

bool ReadPoints(Reader& reader, std::vector<PxVec3>& points, PxU32 count, std::string& reason)
{
    // Callers run ExactSize first, so count is backed by real bytes and a wrong header cannot ask
    // for a huge allocation.
    points.resize(count);
    for (PxVec3& p : points)
    {
        p.x = reader.f32();
        p.y = reader.f32();
        p.z = reader.f32();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            reason = "a non-finite vertex";
            return false;
        }
    }
    return true;
}

void WritePoints(Writer& writer, const std::vector<PxVec3>& points)
{
    for (const PxVec3& p : points)
    {
        writer.f32(p.x);
        writer.f32(p.y);
        writer.f32(p.z);
    }
}

// The same test ReadPoints makes, run before writing so that non-finite points are not written
// only to be refused on reading.
bool AllFinite(const std::vector<PxVec3>& points)
{
    for (const PxVec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// The bytes a stream hands out, gathered (never more than it hands out, never past the bound).
bool Gather(PxInputStream& in, std::vector<PxU8>& bytes, std::string& reason)
{
    PxU8 chunk[4096];
    for (;;)
    {
        // A short read counts as the end, so the stream must fill the chunk while it has more.
        // 10000 bytes arrive as 4096, 4096 and 1808; 8192 bytes take a third read that returns 0.
        const PxU32 got = in.read(chunk, sizeof(chunk));
        // Checked before the insert, which would otherwise run past the end of chunk.
        if (got > sizeof(chunk))
        {
            reason = "the stream handed out more than asked";
            return false;
        }
        if (bytes.size() + got > kMaxStreamBytes)
        {
            reason = "stream larger than any cooked mesh";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof(chunk))
            return true;
    }
}

// Empties the mesh so that a half-filled one never reaches the caller, and returns false so a
// reader can return the call directly. The mesh type picks the message prefix.
template<class Mesh>
bool Fail(Mesh& mesh, std::string& error, const std::string& reason)
{
    mesh = Mesh();
    error = std::string(std::is_same_v<Mesh, PxCookedTriangleMesh> ? "Cooked triangle mesh refused: "
                                                                   : "Cooked convex hull refused: ") +
            reason;
    return false;
}
} // namespace

bool writeTriangleMesh(const PxCookedTriangleMesh& mesh, bool bigEndian, PxOutputStream& out)
{
    // Counts are stored in 32 bits, so a larger size would be cut by the casts below. Seven
    // indices are refused, as they leave a partial triangle.
    if (mesh.indices.size() % 3 != 0 || mesh.points.size() > 0xffffffffu || mesh.indices.size() / 3 > 0xffffffffu)
        return false;
    const PxU32 triangles = PxU32(mesh.indices.size() / 3);
    // The table is either absent or has one entry per triangle: 12 indices need 0 or 4 entries.
    if (!mesh.remap.empty() && mesh.remap.size() != triangles)
        return false;
    for (PxU32 index : mesh.indices)
        if (index >= mesh.points.size())
            return false;
    if (!AllFinite(mesh.points))
        return false;

    // Output starts here, so a false from ok() below can mean a partly written stream, unlike the
    // refusals above.
    Writer writer(out, bigEndian);
    WriteHeader(writer, kKindTriangleMesh, bigEndian,
                Header{mesh.flipNormals ? kFlagFlipNormals : 0, PxU32(mesh.points.size()), triangles,
                       PxU32(mesh.remap.size())});
    WritePoints(writer, mesh.points);
    for (PxU32 index : mesh.indices)
        writer.u32(index);
    for (PxU32 source : mesh.remap)
        writer.u32(source);
    return writer.ok();
}

bool readTriangleMesh(const PxU8* data, size_t size, PxCookedTriangleMesh& mesh, std::string& error)
{
    mesh = PxCookedTriangleMesh();
    Reader reader(data, size);
    Header header;
    std::string reason;
    if (!ReadHeader(data, size, kKindTriangleMesh, reader, header, reason))
        return Fail(mesh, error, reason);
    // Unknown bits are refused rather than ignored.
    if ((header.flags & ~kFlagFlipNormals) != 0)
        return Fail(mesh, error, "unknown flags");
    if (header.remapCount != 0 && header.remapCount != header.triangleCount)
        return Fail(mesh, error,
                    "remap table of " + std::to_string(header.remapCount) + " for " +
                        std::to_string(header.triangleCount) + " triangles");
    // Three floats per vertex, three indices per triangle, one word per remap entry: 3 vertices
    // and 1 triangle without a table need 36 + 12 = 48 bytes.
    if (!ExactSize(reader,
                   uint64_t(header.vertexCount) * 12u + uint64_t(header.triangleCount) * 12u +
                       uint64_t(header.remapCount) * 4u,
                   reason))
        return Fail(mesh, error, reason);

    mesh.flipNormals = (header.flags & kFlagFlipNormals) != 0;
    if (!ReadPoints(reader, mesh.points, header.vertexCount, reason))
        return Fail(mesh, error, reason);
    // Widened before multiplying: in 32 bits, 1431655766 triangles times 3 would wrap to 2.
    mesh.indices.resize(size_t(header.triangleCount) * 3);
    for (PxU32& index : mesh.indices)
    {
        index = reader.u32();
        // With 3 vertices the indices 0 to 2 pass; with none, any index fails.
        if (index >= header.vertexCount)
            return Fail(mesh, error,
                        "index " + std::to_string(index) + " past " + std::to_string(header.vertexCount) + " vertices");
    }
    mesh.remap.resize(header.remapCount);
    for (PxU32& source : mesh.remap)
        source = reader.u32();
    error.clear();
    return true;
}

bool readTriangleMesh(PxInputStream& in, PxCookedTriangleMesh& mesh, std::string& error)
{
    std::vector<PxU8> bytes;
    std::string reason;
    if (!Gather(in, bytes, reason))
        return Fail(mesh, error, reason);
    // The values are copied into the mesh, so nothing refers to the local buffer after the return.
    return readTriangleMesh(bytes.data(), bytes.size(), mesh, error);
}

bool writeConvexMesh(const PxCookedConvexMesh& mesh, bool bigEndian, PxOutputStream& out)
{
    if (mesh.points.size() > kMaxConvexVertices || !AllFinite(mesh.points))
        return false;
    Writer writer(out, bigEndian);
    // A hull stores points alone; the other three words are zero, and readConvexMesh insists on
    // that.
    WriteHeader(writer, kKindConvexMesh, bigEndian, Header{0, PxU32(mesh.points.size()), 0, 0});
    WritePoints(writer, mesh.points);
    return writer.ok();
}

bool readConvexMesh(const PxU8* data, size_t size, PxCookedConvexMesh& mesh, std::string& error)
{
    mesh = PxCookedConvexMesh();
    Reader reader(data, size);
    Header header;
    std::string reason;
    if (!ReadHeader(data, size, kKindConvexMesh, reader, header, reason))
        return Fail(mesh, error, reason);
    if (header.flags != 0)
        return Fail(mesh, error, "unknown flags");
    if (header.triangleCount != 0 || header.remapCount != 0)
        return Fail(mesh, error, "a hull carries no triangles");
    // Tested ahead of the size, so an oversized hull is reported by its vertex count even if its
    // bytes are also missing.
    if (header.vertexCount > kMaxConvexVertices)
        return Fail(mesh, error,
                    std::to_string(header.vertexCount) + " vertices, more than " + std::to_string(kMaxConvexVertices));
    if (!ExactSize(reader, uint64_t(header.vertexCount) * 12u, reason))
        return Fail(mesh, error, reason);
    if (!ReadPoints(reader, mesh.points, header.vertexCount, reason))
        return Fail(mesh, error, reason);
    error.clear();
    return true;
}

bool readConvexMesh(PxInputStream& in, PxCookedConvexMesh& mesh, std::string& error)
{
    std::vector<PxU8> bytes;
    std::string reason;
    if (!Gather(in, bytes, reason))
        return Fail(mesh, error, reason);
    return readConvexMesh(bytes.data(), bytes.size(), mesh, error);
}
} // namespace cooked
} // namespace physx
