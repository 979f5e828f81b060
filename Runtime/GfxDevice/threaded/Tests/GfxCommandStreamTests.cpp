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
    // Compute: four addresses and a bool padded to a word; a handle and three counts.
    EXPECT_EQ(GfxCmd::ResolveComputeProgramResources::kSize, 4 * p + 4);
    EXPECT_EQ(GfxCmd::DispatchComputeProgram::kSize, p + 12);
    EXPECT_EQ(sizeof(GfxCmd::ComputeConstantBufferUpdate), p + 12);
    EXPECT_EQ(GfxCmd::GetComputeBufferData::kSize, 8 + 2 * p);
    EXPECT_EQ(GfxCmd::CreateComputeProgram::kSize, p + 4);
    // A bool in the first byte of a word of its own.
    EXPECT_EQ(GfxCmd::SetBackfaceMode::kSize, 4u);
    EXPECT_EQ(GfxCmd::UploadTexture3D::kSize, 32u);
    EXPECT_EQ(GfxCmd::CreateSparseTexture::kSize, 24 + p);
    EXPECT_EQ(GfxCmd::UploadSparseTextureTile::kSize, 24u);
}
