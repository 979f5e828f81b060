// The kit's cooked triangle-mesh format: meshes come back as written in either byte order, and
// malformed bytes (each short prefix, wrong header fields, counts near 2^32, indices past the
// vertex count, non-finite points) are refused with a reason and no mesh.
#include "Platform/Physics3D/PxCookedFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CookedFormatTests
{
namespace
{
using physx::PxCookedTriangleMesh;
using physx::PxU32;
using physx::PxU8;
using physx::PxVec3;

// Cooks small meshes into memory, reads them back, and feeds damaged copies to the readers. Quad
// and Hull build the source meshes; Cook and CookHull pass them through the writers into a
// ByteSink, and the resulting bytes go to the readers either as a buffer or through a ByteSource.
// The malformed cases start from valid cooked bytes and change a field or the length, so byte
// offsets in the tests depend on the exact counts in Quad and Hull. Tests share no state. The
// disabled test reuses the same helpers to write seed files to disk.
struct ByteSink : physx::PxOutputStream
{
    std::vector<PxU8> bytes;
    // Must not be below bytes.size(), since write subtracts one from the other unsigned. The
    // default never gets in the way.
    size_t limit = SIZE_MAX;
    PxU32 write(const void* src, PxU32 count) override
    {
        // Takes what still fits and reports it, as a full stream would: with 24 bytes held and a
        // limit of 30, a 12-byte write stores 6 and returns 6, and the next returns 0.
        const PxU32 taken = PxU32(std::min<size_t>(count, limit - bytes.size()));
        bytes.insert(bytes.end(), static_cast<const PxU8*>(src), static_cast<const PxU8*>(src) + taken);
        return taken;
    }
};

struct ByteSource : physx::PxInputStream
{
    std::vector<PxU8> bytes;
    size_t pos = 0;
    PxU32 read(void* dest, PxU32 count) override
    {
        // pos never passes bytes.size(), so the subtraction cannot wrap. Near the end the read
        // comes back short, and at the end it returns 0.
        const PxU32 n = PxU32(std::min<size_t>(count, bytes.size() - pos));
        std::memcpy(dest, bytes.data() + pos, n);
        pos += n;
        return n;
    }
};

// Two triangles of a quad, a remap naming source triangles 7 and 3, normals flipped.
PxCookedTriangleMesh Quad()
{
    PxCookedTriangleMesh mesh;
    // Four points make 4 the first invalid index, and the counts of 4 points, 2 triangles and 2
    // remap entries fix the offsets used by the tests that patch bytes.
    mesh.points = {PxVec3(0, 0, 0), PxVec3(1.5f, 0, 0), PxVec3(1.5f, 0, -2), PxVec3(0, 0.25f, -2)};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.remap = {7, 3};
    mesh.flipNormals = true;
    return mesh;
}

std::vector<PxU8> Cook(const PxCookedTriangleMesh& mesh, bool bigEndian)
{
    ByteSink sink;
    // Non-fatal because gtest's ASSERT macros need a function returning void. After a failed write
    // the caller still gets whatever bytes the sink took.
    EXPECT_TRUE(physx::cooked::writeTriangleMesh(mesh, bigEndian, sink));
    return sink.bytes;
}

void ExpectSame(const PxCookedTriangleMesh& a, const PxCookedTriangleMesh& b)
{
    // Compared without a tolerance: cooking stores the floats as they are, so even a small change
    // in a coordinate is a failure.
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.remap, b.remap);
    EXPECT_EQ(a.flipNormals, b.flipNormals);
}

// Writes a 32-bit word at a byte offset in the given order.
void Poke(std::vector<PxU8>& bytes, size_t offset, PxU32 value, bool bigEndian)
{
    // Byte i counts from the least significant, so the result does not depend on the host's own
    // order. Poking 4 puts the 4 at offset + 3 in big-endian and at offset in little-endian. The
    // caller keeps offset + 4 within the vector.
    for (int i = 0; i < 4; ++i)
        bytes[offset + (bigEndian ? 3 - i : i)] = PxU8(value >> (8 * i));
}

TEST(CookedFormat, TriangleMeshComesBackInEitherByteOrder)
{
    const PxCookedTriangleMesh quad = Quad();
    const PxCookedTriangleMesh empty;
    for (const PxCookedTriangleMesh* source : {&quad, &empty})
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(std::to_string(source->points.size()) + (bigEndian ? " big" : " little"));
            const std::vector<PxU8> bytes = Cook(*source, bigEndian);
            PxCookedTriangleMesh read;
            // Starts non-empty so that the check below proves a successful read clears the old
            // reason.
            std::string error = "stale";
            ASSERT_TRUE(physx::cooked::readTriangleMesh(bytes.data(), bytes.size(), read, error)) << error;
            EXPECT_EQ(error, "");
            ExpectSame(read, *source);

            ByteSource stream;
            stream.bytes = bytes;
            PxCookedTriangleMesh streamed;
            ASSERT_TRUE(physx::cooked::readTriangleMesh(stream, streamed, error)) << error;
            ExpectSame(streamed, *source);
        }
}

TEST(CookedFormat, BigEndianWordsAreSwapped)
{
    const std::vector<PxU8> little = Cook(Quad(), false);
    const std::vector<PxU8> big = Cook(Quad(), true);
    ASSERT_EQ(little.size(), big.size());
    // A 24-byte header, 12 bytes a point, 12 a triangle and 4 a remap entry: 24 + 48 + 24 + 8 =
    // 104.
    ASSERT_EQ(little.size(), 24u + 4 * 12 + 2 * 12 + 2 * 4);
    // The magic is a byte string, not a word, so it reads the same in both orders. Byte 5 is what
    // tells them apart.
    EXPECT_EQ(std::memcmp(big.data(), "OCMF", 4), 0);
    EXPECT_EQ(big[5], 1);
    EXPECT_EQ(little[5], 0);
    // The vertex count (4) at offset 12, the first remap entry (7) after points and indices.
    EXPECT_EQ(std::vector<PxU8>(big.begin() + 12, big.begin() + 16), (std::vector<PxU8>{0, 0, 0, 4}));
    EXPECT_EQ(std::vector<PxU8>(little.begin() + 12, little.begin() + 16), (std::vector<PxU8>{4, 0, 0, 0}));
    const size_t remapAt = 24 + 4 * 12 + 2 * 12;
    EXPECT_EQ(big[remapAt + 3], 7);
    EXPECT_EQ(little[remapAt], 7);
}

TEST(CookedFormat, EveryShortPrefixIsRefused)
{
    for (bool bigEndian : {false, true})
    {
        const std::vector<PxU8> bytes = Cook(Quad(), bigEndian);
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            // Filled beforehand, so that finding it empty afterwards shows a refused read clears
            // the caller's mesh.
            PxCookedTriangleMesh read = Quad();
            std::string error;
            EXPECT_FALSE(physx::cooked::readTriangleMesh(bytes.data(), size, read, error)) << size;
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(read.points.empty() && read.indices.empty() && read.remap.empty()) << size;
        }
    }
}

TEST(CookedFormat, MalformedFieldsAreRefusedWithTheirReason)
{
    constexpr PxU32 big = std::numeric_limits<PxU32>::max();
    // Captured by the lambda that takes its address; the constexpr value above is only passed by
    // value and needs no capture.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // The flag is the order the bytes were cooked in, so a patched word is read back as the
        // value intended.
        std::function<void(std::vector<PxU8>&, bool)> damage;
        const char* reason;
    };
    // The version is a 16-bit field at offset 6, so its low byte is at 7 in big-endian. The index
    // case patches offset 24 + 48 + 20 = 92, the sixth and last index, turning 3 into 4 with only
    // vertices 0 to 3 present.
    const Case cases[] = {
        {"magic", [](std::vector<PxU8>& b, bool) { b[0] = 'X'; }, "wrong magic"},
        {"kind", [](std::vector<PxU8>& b, bool) { b[4] = 2; }, "kind 2"},
        {"byte order", [](std::vector<PxU8>& b, bool) { b[5] = 2; }, "byte order 2"},
        {"version", [](std::vector<PxU8>& b, bool be) { b[be ? 7 : 6] = 2; }, "version 2"},
        {"flags", [](std::vector<PxU8>& b, bool be) { Poke(b, 8, 2, be); }, "unknown flags"},
        {"vertices near 2^32", [](std::vector<PxU8>& b, bool be) { Poke(b, 12, big, be); }, "left"},
        {"triangles near 2^32",
         [](std::vector<PxU8>& b, bool be)
         {
             // Both counts rise together so they still agree; otherwise the mesh would also be
             // wrong for its remap length.
             Poke(b, 16, big, be);
             Poke(b, 20, big, be);
         },
         "left"},
        {"remap length", [](std::vector<PxU8>& b, bool be) { Poke(b, 20, 1, be); }, "remap table of 1 for 2"},
        {"index past vertices", [](std::vector<PxU8>& b, bool be) { Poke(b, 24 + 48 + 4 * 5, 4, be); },
         "index 4 past 4"},
        {"huge index", [](std::vector<PxU8>& b, bool be) { Poke(b, 24 + 48, big, be); }, "past 4"},
        {"NaN point",
         [nan](std::vector<PxU8>& b, bool be)
         {
             PxU32 word;
             // Copies the float's bits; a cast would convert its value instead. They land at
             // offset 40, the y of the second point.
             std::memcpy(&word, &nan, 4);
             Poke(b, 24 + 12 + 4, word, be);
         },
         "non-finite"},
        {"trailing byte", [](std::vector<PxU8>& b, bool) { b.push_back(0); }, "1 bytes past its end"},
    };
    for (bool bigEndian : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? " big" : " little"));
            std::vector<PxU8> bytes = Cook(Quad(), bigEndian);
            c.damage(bytes, bigEndian);
            PxCookedTriangleMesh read = Quad();
            std::string error;
            EXPECT_FALSE(physx::cooked::readTriangleMesh(bytes.data(), bytes.size(), read, error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(read.points.empty() && read.indices.empty() && read.remap.empty());
        }
}

TEST(CookedFormat, WriterRefusesMeshesTheReaderWouldNotTake)
{
    // In order: seven indices, which is no whole number of triangles; an index equal to the vertex
    // count; three remap entries for two triangles; and an infinite coordinate.
    const std::function<void(PxCookedTriangleMesh&)> faults[] = {
        [](PxCookedTriangleMesh& m) { m.indices.push_back(0); },
        [](PxCookedTriangleMesh& m) { m.indices[4] = 4; },
        [](PxCookedTriangleMesh& m) { m.remap.push_back(1); },
        [](PxCookedTriangleMesh& m) { m.points[1].y = std::numeric_limits<float>::infinity(); },
    };
    for (const auto& fault : faults)
    {
        // A fresh mesh each time, so each refusal comes from one fault alone.
        PxCookedTriangleMesh mesh = Quad();
        fault(mesh);
        ByteSink sink;
        EXPECT_FALSE(physx::cooked::writeTriangleMesh(mesh, false, sink));
    }
    // A stream that stops taking bytes is a failed write.
    ByteSink full;
    // Ends 6 bytes after the 24-byte header, inside the first point, so the writer has to notice a
    // short count partway through.
    full.limit = 30;
    EXPECT_FALSE(physx::cooked::writeTriangleMesh(Quad(), true, full));
}

// The eight corners of a box.
physx::PxCookedConvexMesh Hull()
{
    physx::PxCookedConvexMesh mesh;
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, giving each corner once: i = 5 is (1,
    // -0.5, 2).
    for (int i = 0; i < 8; ++i)
        mesh.points.emplace_back((i & 1) ? 1.0f : -1.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 2.0f : -2.0f);
    return mesh;
}

std::vector<PxU8> CookHull(const physx::PxCookedConvexMesh& mesh, bool bigEndian)
{
    ByteSink sink;
    EXPECT_TRUE(physx::cooked::writeConvexMesh(mesh, bigEndian, sink));
    return sink.bytes;
}

TEST(CookedFormat, HullsReadBackInEitherOrderAndMalformedOnesAreRefused)
{
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::vector<PxU8> bytes = CookHull(Hull(), bigEndian);
        physx::PxCookedConvexMesh read;
        std::string error;
        ASSERT_TRUE(physx::cooked::readConvexMesh(bytes.data(), bytes.size(), read, error)) << error;
        EXPECT_EQ(read.points, Hull().points);
        ByteSource source;
        source.bytes = bytes;
        // Reads into the mesh the buffer read just filled, so the stream read must replace its
        // points; appending would leave 16.
        ASSERT_TRUE(physx::cooked::readConvexMesh(source, read, error)) << error;
        EXPECT_EQ(read.points, Hull().points);

        struct Case
        {
            const char* name;
            std::function<void(std::vector<PxU8>&)> damage;
            const char* reason;
        };
        // Built inside the loop because the lambdas capture the current byte order. A count of 257
        // is the first past the cap, and the expected reason names the cap although the bytes for
        // those points are absent too.
        const std::vector<Case> cases = {
            {"triangle kind", [](std::vector<PxU8>& b) { b[4] = 1; }, "not a convex hull"},
            {"flags", [bigEndian](std::vector<PxU8>& b) { Poke(b, 8, 1, bigEndian); }, "unknown flags"},
            {"triangles", [bigEndian](std::vector<PxU8>& b) { Poke(b, 16, 1, bigEndian); }, "no triangles"},
            {"257 vertices", [bigEndian](std::vector<PxU8>& b) { Poke(b, 12, 257, bigEndian); }, "more than 256"},
            {"counts near 2^32", [bigEndian](std::vector<PxU8>& b) { Poke(b, 12, 0xfffffffeu, bigEndian); },
             "more than 256"},
            {"truncated", [](std::vector<PxU8>& b) { b.pop_back(); }, "left"},
            {"trailing", [](std::vector<PxU8>& b) { b.push_back(0); }, "past its end"},
            {"NaN", [bigEndian](std::vector<PxU8>& b) { Poke(b, 24, 0x7fc00000u, bigEndian); }, "non-finite"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Damages a copy, so one case's change does not carry into the next.
            std::vector<PxU8> damaged = bytes;
            c.damage(damaged);
            physx::PxCookedConvexMesh refused = Hull();
            EXPECT_FALSE(physx::cooked::readConvexMesh(damaged.data(), damaged.size(), refused, error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(refused.points.empty());
        }
    }
    physx::PxCookedConvexMesh tooMany;
    tooMany.points.assign(257, PxVec3(0, 0, 0));
    ByteSink sink;
    EXPECT_FALSE(physx::cooked::writeConvexMesh(tooMany, false, sink));
}

// Writes the cooked mesh fuzz target's seeds from the writer (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST(CookedFormat, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // A failed ASSERT returns from this lambda only, so the remaining seeds are still attempted.
    auto seed = [corpus](const char* name, const std::vector<PxU8>& bytes)
    {
        const std::string path = std::string(corpus) + "/cooked_mesh/" + name;
        // Binary mode keeps newline bytes untouched on Windows. An existing seed is overwritten,
        // but the cooked_mesh folder must already exist, as fopen creates no folders.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    seed("triangle", Cook(Quad(), false));
    seed("triangle-big-endian", Cook(Quad(), true));
    seed("empty", Cook(PxCookedTriangleMesh(), false));
    PxCookedTriangleMesh plain = Quad();
    plain.remap.clear();
    plain.flipNormals = false;
    seed("no-remap", Cook(plain, true));
    std::vector<PxU8> truncated = Cook(Quad(), false);
    // Leaves 99 of 104 bytes; the remap starts at 96, so the data stops inside its first entry.
    truncated.resize(truncated.size() - 5);
    seed("truncated", truncated);
    std::vector<PxU8> huge = Cook(Quad(), true);
    Poke(huge, 12, 0xfffffffeu, true);
    seed("counts-near-2-32", huge);
    std::vector<PxU8> pastIndex = Cook(Quad(), false);
    // Offset 80 holds the third index, changed from 2 to 4, the vertex count.
    Poke(pastIndex, 24 + 48 + 8, 4, false);
    seed("index-past-vertices", pastIndex);
    seed("hull", CookHull(Hull(), false));
    seed("hull-big-endian", CookHull(Hull(), true));
    physx::PxCookedConvexMesh flat = Hull();
    // Flattening makes the eight corners coincide in pairs; CookHull still expects the writer to
    // accept them.
    for (PxVec3& p : flat.points)
        p.y = 0.0f;
    seed("hull-flat", CookHull(flat, false));
    std::vector<PxU8> manyHull = CookHull(Hull(), true);
    // The hull's vertex count is also at offset 12, and the poke uses the same order as the cook
    // above.
    Poke(manyHull, 12, 0xfffffffeu, true);
    seed("hull-counts-near-2-32", manyHull);
}
} // namespace
} // namespace CookedFormatTests
