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
}
