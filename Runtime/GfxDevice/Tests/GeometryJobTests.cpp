#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct FillJobData
{
    GeometryJobData write;
    uint8_t value;
    bool sawPointers;
};

void FillGeometryJob(GeometryJobData* data)
{
    auto* fill = reinterpret_cast<FillJobData*>(data);
    fill->sawPointers = data->vertexData != nullptr && data->indexData != nullptr;
    if (data->vertexData != nullptr)
        std::memset(data->vertexData, fill->value, data->vertexDataSize);
    if (data->indexData != nullptr)
        std::memset(data->indexData, fill->value + 1, data->indexDataSize);
}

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
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "PutGeometryJobFence"), 2);
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "EndBufferWrite vertex 8"), 1);
}

TEST_F(GeometryJobFixture, ARangeOutsideTheBufferOrARefusingDeviceGivesNoPointer)
{
    FillJobData outside{{}, 1, true};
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
    std::vector<FillJobData> data(4);
    std::vector<GeometryJobFence> fences;
    for (int round = 0; round < 4; ++round)
    {
        data[round] = FillJobData{{}, static_cast<uint8_t>(10 * (round + 1)), false};
        fences.push_back(Schedule(data[round], 0, 16));
        device.PutGeometryJobFence(fences.back());
        EXPECT_EQ(Bytes(vb), std::vector<uint8_t>(16, static_cast<uint8_t>(10 * (round + 1))));
    }
    DestroyJobSystem();
}
