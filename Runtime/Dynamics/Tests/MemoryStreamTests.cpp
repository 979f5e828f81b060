// The in-memory cooking stream: its growth steps, reads that stop at the data's end (never
// handing out unwritten bytes), a stream over caller data that is only read, and cooked bytes
// carried through it from the writer to the reader.
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MemoryStreamTests
{
TEST(MemoryStream, GrowsByStepsOf4096OrTwiceALargeWrite)
{
    struct Case
    {
        std::vector<physx::PxU32> writes;
        physx::PxU32 capacity;
    };
    const Case cases[] = {
        {{10}, 4096},
        {{5000}, 10000},
        {{4000, 95}, 4096},     // 4095 bytes stay below the capacity
        {{4000, 96}, 8192},     // reaching the capacity grows it
        {{10, 5000}, 4096 + 10000},
        {{0}, 4096},            // an empty write into an empty buffer reaches its capacity
    };
    for (const Case& c : cases)
    {
        MemoryStream stream;
        std::vector<unsigned char> expected;
        for (physx::PxU32 count : c.writes)
        {
            std::vector<unsigned char> bytes(count);
            for (physx::PxU32 i = 0; i < count; ++i)
                bytes[i] = static_cast<unsigned char>(expected.size() + i + 1);
            EXPECT_EQ(stream.write(bytes.data(), count), count);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        SCOPED_TRACE(std::to_string(c.writes.front()));
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        ASSERT_EQ(stream.GetWritePosition(), expected.size());
        if (!expected.empty())
        {
            EXPECT_EQ(std::memcmp(stream.GetBuffer(), expected.data(), expected.size()), 0);
        }
        // Growth zero-fills what lies past the written bytes.
        for (physx::PxU32 i = stream.GetWritePosition(); i < stream.GetCapacity(); ++i)
            ASSERT_EQ(stream.GetBuffer()[i], 0) << i;
    }
}

TEST(MemoryStream, ReadsStopAtTheBytesWritten)
{
    MemoryStream stream(nullptr, 64);
    EXPECT_EQ(stream.GetCapacity(), 64u);
    unsigned char out[100];
    EXPECT_EQ(stream.read(out, sizeof(out)), 0u);
    const unsigned char bytes[] = {1, 2, 3, 4, 5};
    stream.write(bytes, sizeof(bytes));
    EXPECT_EQ(stream.read(out, 3), 3u);
    EXPECT_EQ(stream.read(out + 3, sizeof(out)), 2u);
    EXPECT_EQ(std::memcmp(out, bytes, 5), 0);
    EXPECT_EQ(stream.read(out, sizeof(out)), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 5u);
}

TEST(MemoryStream, CallerDataIsReadToItsSizeAndNeverWritten)
{
    unsigned char data[6] = {9, 8, 7, 6, 5, 4};
    {
        MemoryStream stream(data, 4);
        EXPECT_FALSE(stream.OwnsBuffer());
        unsigned char out[8] = {};
        EXPECT_EQ(stream.read(out, 8), 4u);
        EXPECT_EQ(std::memcmp(out, data, 4), 0);
        CapturedLog log;
        const unsigned char more[5000] = {};
        EXPECT_EQ(stream.write(more, sizeof(more)), 0u);
        EXPECT_TRUE(log.Contains("only read")) << log.Text();
        EXPECT_EQ(stream.GetBuffer(), data);
        EXPECT_EQ(stream.GetCapacity(), 4u);
    }
    EXPECT_EQ(data[0], 9); // the caller's bytes outlive the stream, untouched
    EXPECT_EQ(data[5], 4);
}

TEST(MemoryStream, CarriesCookedBytesFromWriterToReader)
{
    physx::PxCookedTriangleMesh mesh;
    for (int i = 0; i < 600; ++i)
        mesh.points.push_back(physx::PxVec3(float(i), float(i % 7), -float(i)));
    for (physx::PxU32 i = 0; i + 2 < 600; ++i)
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
    MemoryStream stream;
    ASSERT_TRUE(physx::cooked::writeTriangleMesh(mesh, true, stream));
    EXPECT_GT(stream.GetWritePosition(), 4096u); // past one growth step
    physx::PxCookedTriangleMesh read;
    std::string error;
    ASSERT_TRUE(physx::cooked::readTriangleMesh(stream, read, error)) << error;
    EXPECT_EQ(read.points, mesh.points);
    EXPECT_EQ(read.indices, mesh.indices);
}
} // namespace MemoryStreamTests
