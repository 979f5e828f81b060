#pragma once
// The kit's cooked byte format: what cooking writes into the engine's memory stream and what
// mesh creation reads back. Cooked bytes also come from outside (baked meshes stored in scene
// data), so the reader trusts nothing: magic, version, byte order, flags and every count are
// checked against the bytes left before anything is allocated, and every index against the
// vertex count.
//
// Layout (all words in the order the header's byte-order byte names):
//   4 bytes  magic "OCMF"
//   1 byte   kind (1 triangle mesh, 2 convex hull)
//   1 byte   byte order (0 little-endian, 1 big-endian: the byte-swapped target)
//   2 bytes  version
//   u32      flags (bit 0: normals flipped)
//   u32      vertex count, u32 triangle count, u32 remap count (0 or the triangle count)
//   vertex count × 3 floats, triangle count × 3 u32 indices, remap count × u32
// A convex hull carries only its vertices (at most kMaxConvexVertices): its faces are the hull
// of those, computed again when the mesh is made, so no face data from outside is trusted. Its
// flags, triangle and remap counts are 0.
#include "Platform/Physics3D/PxFoundation.h"

#include <string>
#include <vector>

namespace physx
{
// The two stream interfaces cooking and mesh creation talk through.
class PxOutputStream
{
public:
    virtual ~PxOutputStream() = default;
    virtual PxU32 write(const void* src, PxU32 count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() = default;
    // Copies at most count bytes; fewer means the data ended.
    virtual PxU32 read(void* dest, PxU32 count) = 0;
};

// A cooked triangle mesh as the format carries it.
struct PxCookedTriangleMesh
{
    std::vector<PxVec3> points;
    std::vector<PxU32> indices; // three per triangle
    std::vector<PxU32> remap;   // per cooked triangle, the source mesh's triangle; may be empty
    bool flipNormals = false;
};

// A cooked convex hull: the hull's vertices.
struct PxCookedConvexMesh
{
    std::vector<PxVec3> points;
};

namespace cooked
{
constexpr PxU8 kMagic[4] = {'O', 'C', 'M', 'F'};
constexpr PxU16 kVersion = 1;
constexpr PxU8 kKindTriangleMesh = 1;
constexpr PxU8 kKindConvexMesh = 2;
// The most vertices a cooked hull has; cooking reduces larger hulls to it.
constexpr PxU32 kMaxConvexVertices = 256;
constexpr PxU32 kFlagFlipNormals = 1u << 0;
constexpr PxU32 kHeaderSize = 24;

// Writes the mesh in the given byte order. False when the stream took fewer bytes than handed,
// or the mesh itself is not one the reader would accept (an index past the vertex count, a
// partial triangle, a remap table of the wrong length, a non-finite point).
bool writeTriangleMesh(const PxCookedTriangleMesh& mesh, bool bigEndian, PxOutputStream& out);

// Reads a cooked triangle mesh from bytes. False with the reason in error (and mesh left empty)
// on anything malformed: short header, wrong magic/kind/version/byte order, unknown flags,
// counts past the bytes left, non-finite points, indices past the vertex count.
bool readTriangleMesh(const PxU8* data, size_t size, PxCookedTriangleMesh& mesh, std::string& error);

// The same over a stream: the bytes are gathered as they arrive (never more than the stream
// hands out), then read as above.
bool readTriangleMesh(PxInputStream& in, PxCookedTriangleMesh& mesh, std::string& error);

// Convex hulls, written and read as the triangle meshes are: the writer refuses non-finite
// points and more than kMaxConvexVertices, and so does the reader, besides the header checks.
bool writeConvexMesh(const PxCookedConvexMesh& mesh, bool bigEndian, PxOutputStream& out);
bool readConvexMesh(const PxU8* data, size_t size, PxCookedConvexMesh& mesh, std::string& error);
bool readConvexMesh(PxInputStream& in, PxCookedConvexMesh& mesh, std::string& error);
} // namespace cooked
} // namespace physx
