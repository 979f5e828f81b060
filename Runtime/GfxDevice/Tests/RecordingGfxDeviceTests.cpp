#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace RecordingGfxDeviceTests
{
// With its journal off the device writes no line for any call, and every record outside the
// journal (the uploads with their bytes, the sampler changes) is kept as with it on.
TEST(RecordingGfxDevice, WithItsJournalOffADeviceStillKeepsItsOtherRecords)
{
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const bool journalling : {true, false})
    {
        SCOPED_TRACE(journalling ? "journal on" : "journal off");
        RecordingGfxDevice device;
        device.journalling = journalling;
        const TextureID texture(7);
        EXPECT_TRUE(device.UploadTexture2D(texture, kTexDim2D, pixels.data(), int(pixels.size()), 2, 2,
                                           kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
        device.SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, 0.0f, false,
                                kTexColorSpaceLinear, kShadowSamplingNone);
        device.FreeTextureID(texture);
        EXPECT_EQ(device.Calls().size(), journalling ? 4u : 0u);
        ASSERT_EQ(device.textureUploads.size(), 1u);
        EXPECT_EQ(device.textureUploads[0].bytes, pixels);
        EXPECT_EQ(device.samplerChanges.size(), 1u);
        EXPECT_EQ(device.freedTextureIDs.size(), 1u);
    }
}
} // namespace RecordingGfxDeviceTests
