/*
 * Takes queued screenshots with a fake graphics device and reads the resulting PNG files back to
 * check them pixel by pixel. A request passes from QueueScreenshot through
 * UpdateCaptureScreenshot, which captures, to FinishAllCaptureScreenshot, after which the tests
 * open the file. The device numbers its captures and writes pixel coordinates into the colours, so
 * a decoded pixel tells which tile it came from and where it sat there. Screen, device and output
 * folder are set up anew for each test.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

namespace
{
// Each capture is one tile: every pixel holds the capture's number in red and its own
// coordinates in green and blue.
class TileGfxDevice : public RecordingGfxDevice
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        // The recording base runs first and the pattern is written over the buffer afterwards, so
        // the base cannot disturb the values the tests decode.
        RecordingGfxDevice::CaptureScreenshot(x, y, width, height, rgba);
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                // Four bytes per pixel, rows packed without padding. The coordinates fit a byte
                // because the test screen is only 100 by 50; past 255 they would wrap.
                uint8_t* pixel = rgba + 4 * (static_cast<size_t>(row) * width + column);
                pixel[0] = static_cast<uint8_t>(captures);
                pixel[1] = static_cast<uint8_t>(column);
                pixel[2] = static_cast<uint8_t>(row);
                pixel[3] = 255;
            }
        }
        // Counted after the pixels are written, so the first capture carries 0. It also counts
        // captures that are reported as failed.
        ++captures;
        return captureSucceeds;
    }
    int captures = 0;
};

void RegisterScreenshotClasses()
{
    ObjectModelTesting::RegisterTestClasses();
}

class CaptureScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterScreenshotClasses);
        // The process ID keeps test processes that run at the same time from sharing, and
        // deleting, one folder.
        m_Folder = std::filesystem::temp_directory_path() / ("orvane-shot-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_Folder);
        AppFolders::Configure(AppFolders::Folders{"", m_Folder.string(), "", ""});
        m_Screen.width = 100;
        m_Screen.height = 50;
        SetGfxDevice(&m_Device);
        SetScreenManager(&m_Screen);
        ResetCaptureScreenshotForTests();
    }
    void TearDown() override
    {
        // Clears the queue before the device and screen go, so no request is left for a later
        // test.
        ResetCaptureScreenshotForTests();
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        AppFolders::Reset();
        std::filesystem::remove_all(m_Folder);
        ObjectModelTesting::StopObjectModel();
    }

    std::filesystem::path m_Folder;
    TileGfxDevice m_Device;
    RecordingScreenManager m_Screen;
};

// Zero sizes with no rows mean that the file could not be opened; sizes with no rows mean a format
// other than 8-bit RGB.
struct DecodedPng
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<std::vector<uint8_t>> rows; // top row first, RGB
};

DecodedPng ReadPng(const std::string& path)
{
    DecodedPng decoded;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error by jumping back here with a nonzero
    // value. The block is then skipped and both the read structure and the file are still
    // released.
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_read_info(png, info);
        decoded.width = png_get_image_width(png, info);
        decoded.height = png_get_image_height(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8)
        {
            decoded.rows.assign(decoded.height, std::vector<uint8_t>(decoded.width * 3));
            for (auto& row : decoded.rows)
                png_read_row(png, row.data(), nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return decoded;
}

TEST_F(CaptureScreenshotTest, TheSuperSizeIsClampedAndTheSecondRequestWins)
{
    // The factor is held to 0 through 16, so 20 becomes 16 and -3 becomes 0. Only one request is
    // kept, and the later one replaces both path and factor.
    QueueScreenshot("a.png", 20);
    EXPECT_EQ(GetCaptureSuperSize(), 16);
    QueueScreenshot("b.png", -3);
    EXPECT_EQ(GetCaptureSuperSize(), 0);
    ASSERT_TRUE(IsScreenshotQueued());
    EXPECT_EQ(std::string(GetQueuedScreenshotPath()), (m_Folder / "b.png").string());
}

TEST_F(CaptureScreenshotTest, NamesLeavingTheDataFolderAreRefused)
{
    CapturedLog log;
    // A parent step, an absolute path, a backslash and an empty name; each is logged and leaves
    // the queue empty.
    for (const char* name : {"../escape.png", "/etc/x.png", "sub\\x.png", ""})
    {
        QueueScreenshot(name, 1);
        EXPECT_FALSE(IsScreenshotQueued()) << name;
    }
    EXPECT_EQ(log.Count("is not a name inside the persistent data folder"), 4u);
}

TEST_F(CaptureScreenshotTest, SmallSuperSizesCaptureOnceAndAFailedCaptureIsLogged)
{
    // Factors 0 and 1 both mean a single capture at the screen's own size.
    for (int superSize : {0, 1})
    {
        m_Device.captures = 0;
        QueueScreenshot("plain.png", superSize);
        UpdateCaptureScreenshot();
        FinishAllCaptureScreenshot();
        EXPECT_EQ(m_Device.captures, 1);
        EXPECT_FALSE(IsScreenshotQueued());
        const DecodedPng png = ReadPng((m_Folder / "plain.png").string());
        EXPECT_EQ(png.width, 100u);
        EXPECT_EQ(png.height, 50u);
    }
    CapturedLog log;
    // A failed capture must still empty the queue, or the same request would come up again, and it
    // must leave no file.
    m_Device.captureSucceeds = false;
    QueueScreenshot("failed.png", 0);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ(log.Count("Failed to capture screen shot"), 1u);
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "failed.png"));
}

TEST_F(CaptureScreenshotTest, SuperSizeInterleavesTheTilesAndRestoresEverySetting)
{
    Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
    auto* camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(20));
    // Half of the 100-pixel screen, so the camera is 50 pixels wide; the jitter check below
    // divides by half of that.
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    GetRenderManager().AddCamera(camera);
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // Values picked to be recognisable afterwards: the capture changes bias, projection and
    // viewport for its tiles and has to put them back.
    texture->SetMipCount(4);
    texture->SetMipMapBias(0.5f);
    TextureSettings::SetAnisoLimits(1, 9);

    // The frame renderer is a lambda without captures and can reach only static data. Statics
    // survive a repeated run, hence the clearing below.
    static std::vector<float> s_BiasSeen;
    static std::vector<float> s_JitterSeen;
    static Texture* s_Texture;
    static Camera* s_Camera;
    s_BiasSeen.clear();
    s_JitterSeen.clear();
    s_Texture = texture;
    s_Camera = camera;
    // Runs once for each tile, so it sees the settings while they are changed; after the capture
    // they are already restored.
    SetScreenshotFrameRenderer(
        []
        {
            s_BiasSeen.push_back(s_Texture->GetMipMapBias());
            s_JitterSeen.push_back(s_Camera->GetProjectionMatrix().Get(0, 2));
        });

    // A factor of 2 makes 2 x 2 tiles, four captures of 100 by 50 that interleave into 200 by 100.
    QueueScreenshot("big.png", 2);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    // Taken out before the first ASSERT, which would leave the test early and keep the camera
    // registered.
    GetRenderManager().RemoveCamera(camera);

    EXPECT_EQ(m_Device.captures, 4);
    ASSERT_EQ(s_BiasSeen.size(), 4u);
    EXPECT_FLOAT_EQ(s_BiasSeen[0], 0.5f - 2.0f) << "lowered by 1 + log2(2)";
    // Column offsets j = 0, 1 shift the perspective projection by (j/2 - 0.5) / (width / 2), the
    // camera's rectangle being half of the 100-pixel screen.
    EXPECT_NEAR(s_JitterSeen[1] - s_JitterSeen[0], 0.5f / 25.0f, 1e-6f);

    const DecodedPng png = ReadPng((m_Folder / "big.png").string());
    ASSERT_EQ(png.width, 200u);
    ASSERT_EQ(png.height, 100u);
    // The PNG's last row is the image's row 0. Capture k is tile (i, j) = (k / 2, k % 2).
    const auto& bottom = png.rows[99];
    const auto& second = png.rows[98];
    EXPECT_EQ(bottom[0 * 3], 0) << "pixel (0, 0) from tile (0, 0)";
    EXPECT_EQ(bottom[1 * 3], 1) << "pixel (1, 0) from the tile of column offset 1";
    EXPECT_EQ(second[0 * 3], 2) << "pixel (0, 1) from the tile of row offset 1";
    EXPECT_EQ(bottom[2 * 3 + 1], 1) << "pixel (2, 0) is the tile's pixel (1, 0)";

    EXPECT_EQ(texture->GetMipMapBias(), 0.5f);
    // The jitter was set as an explicit matrix; the camera has to return to computing its own, not
    // just hold an equal one.
    EXPECT_TRUE(camera->IsProjectionMatrixImplicit());
    EXPECT_EQ(camera->GetNormalizedViewportRect().x, 0.25f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, 0.5f);
    int minimum = 0;
    int maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 9);
    // The limits are static and not tied to this texture, so the test sets them again for those
    // that follow.
    TextureSettings::SetAnisoLimits(1, 16);
}
} // namespace
