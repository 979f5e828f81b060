#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"

#include <gtest/gtest.h>

TEST(GfxCommandStream, RecordSizesFollowTheFieldWidths)
{
    const uint32_t p = sizeof(void*);
    EXPECT_EQ(GfxCmd::CreateGpuProgram::kSize, 4 + p + 4 + p + p);
    EXPECT_EQ(GfxCmd::DrawBuffers::kSize, p + 4 + 4 + p + sizeof(ChannelAssigns));
    EXPECT_EQ(GfxCmd::SetShadersMainThread::kSize, 2 * kShaderTypeCount * p);
    EXPECT_EQ(sizeof(ChannelAssigns), 36u);
    EXPECT_EQ(GfxCmd::Clear::kSize, 28u);
    EXPECT_EQ(GfxCmd::PresentFrame::kSize, 8u);
    EXPECT_EQ(GfxCmd::SetStencilState::kSize, (p + 3) / 4 * 4 + 4);
    // Groups with addresses grow with the pointer width, the others are fixed.
    EXPECT_EQ(GfxCmd::BeginDynamicBatching::kSize, sizeof(ChannelAssigns) + 4 + 4 + p + 4 + 4 + 4);
    EXPECT_EQ(GfxCmd::DynamicBatchMesh::kSize, (64 + sizeof(VertexBufferData) + 4 + 4 + p + 4 + 4 + 3) / 4 * 4);
    EXPECT_EQ(GfxCmd::ScheduleGeometryJobs::kSize, p + 4);
    EXPECT_EQ(GfxCmd::ImmediateVertex::kSize, 12u);
    EXPECT_EQ(GfxCmd::ImmediateColor::kSize, 16u);
    EXPECT_EQ(GfxCmd::ImmediateTexCoord::kSize, 16u);
    EXPECT_EQ(GfxCmd::ImmediateBegin::kSize, 8u);
    EXPECT_EQ(GfxCmd::UploadTextureCube::kSize, 32u);
    EXPECT_EQ(GfxCmd::InsertCustomMarkerCallback::kSize, p + 4);
}
