/*
 * Checks jobs that fill vertex and index memory, from scheduling to the moment their fence is put
 * back. One path writes ranges of ordinary buffers: each job gets pointers to a block, and the
 * bytes reach the buffer when the fence is put back. The other path lays several jobs out in one
 * dynamic chunk, with the layout arithmetic also tested on its own. The job functions receive only
 * a GeometryJobData pointer and cast it to the test's larger struct, and that struct has to stay
 * alive until the fence is put back.
 */
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Job data with the test's own fields behind it. write has to stay the first member: the job gets
// a pointer to it and casts that to the whole struct.
struct FillJobData
{
    GeometryJobData write;
    uint8_t value;
    // Set by the job to whether it got both pointers. Tests that expect a refusal start it at
    // true, so reading false also proves that the job ran.
    bool sawPointers;
};

// Fills the vertex range with value and the index range with value + 1, so the two can't be
// confused. Either pointer may be null, and its range is then skipped.
void FillGeometryJob(GeometryJobData* data)
{
    auto* fill = reinterpret_cast<FillJobData*>(data);
    fill->sawPointers = data->vertexData != nullptr && data->indexData != nullptr;
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, fill->value, data->vertexDataSize);
    if (data->indexData != nullptr)
        std::memset(data->indexData, fill->value + 1, data->indexDataSize);
}

// Gives each test a vertex buffer of 16 bytes and an index buffer of 8. They are created without
// data, and the tests rely on bytes no job has written reading as 0.
struct GeometryJobFixture : ::testing::Test
{
    RecordingGfxDevice device;
    GfxBuffer* vb = nullptr;
    GfxBuffer* ib = nullptr;
    void SetUp() override
    {
        vb = device.CreateVertexBuffer();
        ib = device.CreateIndexBuffer();
        device.UpdateBuffer(vb, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 16, nullptr, 0);
        device.UpdateBuffer(ib, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 8, nullptr, 0);
    }
    void TearDown() override
    {
        device.DeleteBuffer(vb);
        device.DeleteBuffer(ib);
    }
    // Schedules one job over the given byte range of the vertex buffer and over all 8 index bytes.
    // The instruction is a local that ends with this call, but data is pointed to by the job and
    // must outlive the returned fence.
    GeometryJobFence Schedule(FillJobData& data, size_t vertexOffset, size_t vertexSize)
    {
        GeometryJobInstruction instruction;
        instruction.fence = device.CreateGeometryJobFence();
        instruction.data = &data.write;
        instruction.vertexBuffer = vb;
        instruction.vertexOffset = vertexOffset;
        instruction.vertexSize = vertexSize;
        instruction.indexBuffer = ib;
        instruction.indexSize = 8;
        device.ScheduleGeometryJobsInternal(&FillGeometryJob, &instruction, 1);
        return instruction.fence;
    }
    const std::vector<uint8_t>& Bytes(GfxBuffer* b) { return static_cast<RecordingGfxBuffer*>(b)->bytes; }
};
} // namespace

TEST_F(GeometryJobFixture, WritesReachTheBufferOnlyWhenTheFenceIsPutBack)
{
    FillJobData data{{}, 7, false};
    // Bytes 4 to 11 of the 16 are the job's; the zeros on both sides of them show later that
    // nothing outside the range was touched.
    const GeometryJobFence fence = Schedule(data, 4, 8);
    ASSERT_NE(fence, 0u);
    EXPECT_EQ(Bytes(vb)[4], 0); // the job wrote into its own block
    device.PutGeometryJobFence(fence);
    EXPECT_TRUE(data.sawPointers);
    const std::vector<uint8_t> expectedVertices = {0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(vb), expectedVertices);
    EXPECT_EQ(Bytes(ib), std::vector<uint8_t>(8, 8));
    // A fence put back twice does nothing more.
    device.PutGeometryJobFence(fence);
    // The device records both calls, but the vertex write of 8 bytes was ended only once, so the
    // second call found nothing left to finish.
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "PutGeometryJobFence"), 2);
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "EndBufferWrite vertex 8"), 1);
}

TEST_F(GeometryJobFixture, ARangeOutsideTheBufferOrARefusingDeviceGivesNoPointer)
{
    FillJobData outside{{}, 1, true};
    // The range would end at 12 + 8 = 20, past the 16 bytes of the buffer. It is refused as a
    // whole, not cut down to the 4 bytes that would fit.
    device.PutGeometryJobFence(Schedule(outside, 12, 8));
    EXPECT_EQ(outside.write.vertexData, nullptr);
    EXPECT_EQ(outside.write.vertexDataSize, 0u);
    device.refuseBufferWrites = true;
    FillJobData refused{{}, 1, true};
    device.PutGeometryJobFence(Schedule(refused, 0, 8));
    EXPECT_FALSE(refused.sawPointers);
    EXPECT_EQ(Bytes(vb), std::vector<uint8_t>(16, 0));
}

TEST_F(GeometryJobFixture, ThreadedJobsOnWorkersWriteTheirOwnRanges)
{
    CreateJobSystem(3);
    // Sized before the first job is scheduled, so no element moves while a job holds a pointer
    // into it.
    std::vector<FillJobData> data(4);
    std::vector<GeometryJobFence> fences;
    for (int round = 0; round < 4; ++round)
    {
        // The rounds write 10, 20, 30 and 40 over the whole buffer, so bytes left from the round
        // before would be noticed.
        data[round] = FillJobData{{}, static_cast<uint8_t>(10 * (round + 1)), false};
        fences.push_back(Schedule(data[round], 0, 16));
        device.PutGeometryJobFence(fences.back());
        EXPECT_EQ(Bytes(vb), std::vector<uint8_t>(16, static_cast<uint8_t>(10 * (round + 1))));
    }
    // The workers go away only after every round's fence has been put back, when no job is still
    // running.
    DestroyJobSystem();
}

namespace
{
// Job data for the dynamic chunk, with a count of how often the job ran. As in FillJobData, write
// comes first so that the cast in the job holds.
struct CountJobData
{
    GeometryJobData write;
    int ran = 0;
};

void CountGeometryJob(GeometryJobData* data)
{
    auto* count = reinterpret_cast<CountJobData*>(data);
    ++count->ran;
    // Writes a fixed 4 bytes and does not use vertexDataSize, which counts vertices on this path.
    // The chunk tests give each job with a pointer at least 32 bytes.
    if (data->vertexData)
        std::memset(data->vertexData, 0xAB, 4);
}

// Describes a job by stride and counts, without naming a buffer: scheduling places it in the
// chunk. Each instruction gets its own fence, though the tests put back only the first one.
GeometryJobInstruction DynamicInstruction(GfxDevice& device, CountJobData& data, uint32_t stride, uint32_t vertices,
                                          uint32_t indices)
{
    GeometryJobInstruction instruction;
    instruction.fence = device.CreateGeometryJobFence();
    instruction.data = &data.write;
    instruction.vertexStride = stride;
    instruction.vertexCount = vertices;
    instruction.indexCount = indices;
    return instruction;
}
} // namespace

TEST(GeometryJobLayout, StridesTwelveAndSixteenShareAChunkOfTwoVerticesOfFortyEight)
{
    GeometryJobInstruction instructions[2];
    instructions[0].vertexStride = 12;
    instructions[0].vertexCount = 3;
    instructions[1].vertexStride = 16;
    instructions[1].vertexCount = 2;
    // 48 is the smallest stride that both 12 and 16 divide, so one vertex size fits the whole
    // chunk.
    EXPECT_EQ(GeometryJobTasks::CommonStride(instructions, 2), 48u);
    size_t starts[2];
    // The second job needs 2 * 16 = 32 bytes from 48 on, which ends the layout at 80. Two vertices
    // of 48 bytes cover that.
    EXPECT_EQ(GeometryJobTasks::LayoutVertices(instructions, 2, starts), 80u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(starts[1], 48u); // 36 rounded up to a multiple of 16
}

// Jobs of one stride in a row, a stride that comes back after another, and a zero stride
// anywhere: each job still starts at the previous end rounded up to its own stride, and the
// common stride takes in every stride once.
TEST(GeometryJobLayout, RepeatedAndReturningStridesAreLaidOutJobByJob)
{
    struct Case
    {
        std::vector<uint32_t> strides, counts;
        uint32_t common;
        std::vector<size_t> starts;
        size_t total;
    };
    // In the second row the third job moves from 60 up to 64, and the last from 112 up to 120,
    // where its 12 bytes end at 132. A zero stride anywhere makes the common stride 0, takes no
    // room and starts at the previous end without rounding.
    const Case cases[] = {
        {{24, 24, 24}, {4, 4, 4}, 24, {0, 96, 192}, 288},
        {{12, 12, 16, 16, 12}, {3, 2, 1, 2, 1}, 48, {0, 36, 64, 80, 120}, 132},
        {{16, 12, 16}, {1, 1, 1}, 48, {0, 24, 48}, 64},
        {{0, 16}, {0, 2}, 0, {0, 0}, 32},
        {{16, 16, 0}, {1, 1, 0}, 0, {0, 16, 32}, 32},
    };
    for (const Case& c : cases)
    {
        std::vector<GeometryJobInstruction> instructions(c.strides.size());
        for (size_t i = 0; i < instructions.size(); ++i)
        {
            instructions[i].vertexStride = c.strides[i];
            instructions[i].vertexCount = c.counts[i];
        }
        const auto count = static_cast<uint32_t>(instructions.size());
        EXPECT_EQ(GeometryJobTasks::CommonStride(instructions.data(), count), c.common);
        std::vector<size_t> starts(instructions.size());
        EXPECT_EQ(GeometryJobTasks::LayoutVertices(instructions.data(), count, starts.data()), c.total);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(GeometryJobFixture, DynamicJobsWriteIntoOneChunkReleasedWhenTheFenceIsPutBack)
{
    CountJobData a, b;
    GeometryJobInstruction instructions[2] = {DynamicInstruction(device, a, 12, 3, 6),
                                              DynamicInstruction(device, b, 16, 2, 0)};
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobsInternal(&CountGeometryJob, instructions, 2, kPrimitiveTriangles, &chunk);
    ASSERT_NE(chunk.vbPtr, nullptr);
    EXPECT_EQ(a.write.vertexData, chunk.vbPtr);
    // The first job's 3 * 12 = 36 bytes are rounded up to the next multiple of 16.
    EXPECT_EQ(static_cast<uint8_t*>(b.write.vertexData), static_cast<uint8_t*>(chunk.vbPtr) + 48);
    EXPECT_EQ(a.write.indexData, chunk.ibPtr);
    EXPECT_EQ(b.write.indexData, nullptr); // no indices: no pointer
    // The size is a number of vertices here, while jobs on ordinary buffers get it in bytes.
    EXPECT_EQ(a.write.vertexDataSize, 3u);
    // One fence stands for the whole group: once it is put back, both jobs have run.
    device.PutGeometryJobFence(instructions[0].fence);
    EXPECT_EQ(a.ran, 1);
    EXPECT_EQ(b.ran, 1);
    // Released with the chunk's two 48-byte vertices: the mapped write of a device buffer closed
    // with all of them.
    const GeometryJobTask* task = device.GetGeometryJobTasks().GetTask(instructions[0].fence & 0xFFFFFF);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->dynamicVertices, 0u);
    // The layout's 80 bytes are rounded up to whole vertices of the common stride, 2 * 48 = 96.
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), std::string("EndBufferWrite vertex 96")), 1);
    // Putting the closed slot back again does nothing.
    const size_t calls = device.Calls().size();
    // Goes to the task list directly, because the device's own method would add a call to the
    // record and the counts could not stay equal. The low 24 bits of the fence select the slot.
    device.GetGeometryJobTasks().PutGeometryJobFence(device, instructions[0].fence & 0xFFFFFF);
    EXPECT_EQ(device.Calls().size(), calls);
}

TEST_F(GeometryJobFixture, AZeroStrideWithVerticesIsRefusedWithOneLogLine)
{
    CountJobData a, b;
    GeometryJobInstruction instructions[2] = {DynamicInstruction(device, a, 0, 3, 0),
                                              DynamicInstruction(device, b, 16, 2, 0)};
    CapturedLog log;
    // No chunk handle is asked for, so null is passed for it. The job with the zero stride gets no
    // vertex memory but still runs, while the other job is placed as usual.
    device.ScheduleDynamicVBOGeometryJobsInternal(&CountGeometryJob, instructions, 2, kPrimitiveTriangles, nullptr);
    device.PutGeometryJobFence(instructions[0].fence);
    EXPECT_EQ(a.write.vertexData, nullptr);
    EXPECT_NE(b.write.vertexData, nullptr);
    EXPECT_EQ(a.ran, 1);
    EXPECT_EQ(log.Count("zero vertex stride"), 1u) << log.Text();
}

TEST_F(GeometryJobFixture, AFailedBufferWriteLeavesNoWriteToEnd)
{
    device.refuseBufferWrites = true;
    FillJobData data{{}, 1, true};
    const GeometryJobFence fence = Schedule(data, 0, 8);
    device.PutGeometryJobFence(fence);
    // Matches on the beginning of the call text, so it covers ended vertex writes and index writes
    // of any size.
    EXPECT_EQ(std::count_if(device.Calls().begin(), device.Calls().end(),
                            [](const std::string& c) { return c.rfind("EndBufferWrite", 0) == 0; }),
              0);
}

TEST_F(GeometryJobFixture, ThreadedDynamicJobsFillTheirOwnRangesOfOneChunk)
{
    CreateJobSystem(3);
    for (int round = 0; round < 3; ++round)
    {
        // The instructions point into this vector, so it gets its full size before they are made.
        std::vector<CountJobData> data(8);
        std::vector<GeometryJobInstruction> instructions;
        for (CountJobData& d : data)
            instructions.push_back(DynamicInstruction(device, d, 16, 4, 6));
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobsInternal(&CountGeometryJob, instructions.data(),
                                                      static_cast<uint32_t>(instructions.size()), kPrimitiveTriangles,
                                                      &chunk);
        device.PutGeometryJobFence(instructions[0].fence);
        for (size_t i = 0; i < data.size(); ++i)
        {
            EXPECT_EQ(data[i].ran, 1);
            // Each job takes 4 * 16 = 64 bytes, a multiple of its stride, so the ranges follow
            // each other without gaps. The chunk has been released by now; its pointer is only
            // compared, not read through.
            EXPECT_EQ(static_cast<uint8_t*>(data[i].write.vertexData), static_cast<uint8_t*>(chunk.vbPtr) + 64 * i);
        }
        device.EndGeometryJobFrame();
    }
    DestroyJobSystem();
}
