/*
 * Checks when a script texture is uploaded to a recording device and which bytes its native side
 * holds at that moment. The fixture installs the device around each test and counts uploads by
 * matching entries in its call log, while the tests reach the native texture through Native() and
 * read its pixels.
 */
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace texture2duploadtests
{
class Texture2DUploadTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Runs while the recording device is still installed, so the reset never meets a null
        // device.
        OrvaneEngine::Texture2D::ResetForTests();
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
    long Uploads() const
    {
        // The whole call text is compared, so an upload of another size or format does not add to
        // the count.
        return std::count(device.Calls().begin(), device.Calls().end(), std::string("UploadTexture2D 4x4 format 4"));
    }

    RecordingGfxDevice device;
};

TEST_F(Texture2DUploadTest, TheWhiteTextureReachesTheDeviceWhite)
{
    ::Texture2D* native = OrvaneEngine::Texture2D::get_whiteTexture()->Native();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetDataFormat(), kTexFormatRGBA32);
    EXPECT_EQ(Uploads(), 1);
    const std::vector<uint8_t>& pixels = native->GetPixelData();
    ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 255; }));
    // Asked again, the texture is not uploaded again.
    EXPECT_EQ(OrvaneEngine::Texture2D::get_whiteTexture()->Native(), native);
    EXPECT_EQ(Uploads(), 1);
}

TEST_F(Texture2DUploadTest, ApplyHandsThePixelsSetSince)
{
    ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
    ::Texture2D* native = texture->Native();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetPixelData()[0], 0);
    texture->SetPixel(0, 0, OrvaneEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    texture->SetPixel(1, 0, OrvaneEngine::Color(2.0f, -1.0f, 0.0f, 1.0f)); // stored clamped
    EXPECT_EQ(native->GetPixelData()[0], 0) << "nothing moves before Apply";
    texture->Apply();
    // One upload belongs to the creation of the texture, the other to Apply; the two SetPixel
    // calls add none.
    EXPECT_EQ(Uploads(), 2);
    const std::vector<uint8_t>& pixels = native->GetPixelData();
    EXPECT_EQ(pixels[0], 255);
    // 0.5 * 255 is 127.5, which is stored rounded up.
    EXPECT_EQ(pixels[1], 128);
    EXPECT_EQ(pixels[2], 0);
    // Four bytes per texel, so index 4 is the red of texel (1, 0): 2.0 was clamped to 1 and gives
    // 255, and the green of -1 gives 0.
    EXPECT_EQ(pixels[4], 255);
    EXPECT_EQ(pixels[5], 0);
}
} // namespace texture2duploadtests
