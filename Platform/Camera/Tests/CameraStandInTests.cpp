#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CaptureSession.h"
#include "Platform/Camera/ImageDecode.h"
#include "Platform/Camera/PixelConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> EncodeJPEG(int width, int height, uint8_t grey, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width), grey);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

TEST(CameraPixels, YUYVBecomesBGRA)
{
    struct Case
    {
        uint8_t y, u, v;
        uint8_t b, g, r;
    };
    // Black, white, and the two saturated chroma extremes of BT.601 limited range.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255}, {82, 90, 240, 0, 0, 255}, {41, 240, 110, 255, 0, 0}};
    for (const Case& c : cases)
    {
        const uint8_t yuyv[8] = {c.y, c.u, c.y, c.v, 0, 0, 0, 0};
        uint8_t bgra[12] = {};
        PixelConvert::YUYVToBGRA(yuyv, 8, 3, 1, bgra); // an odd width reads only the first pair
        for (int px = 0; px < 2; ++px)
        {
            EXPECT_NEAR(bgra[px * 4 + 0], c.b, 2) << int(c.y);
            EXPECT_NEAR(bgra[px * 4 + 1], c.g, 2) << int(c.y);
            EXPECT_NEAR(bgra[px * 4 + 2], c.r, 2) << int(c.y);
            EXPECT_EQ(bgra[px * 4 + 3], 255);
        }
    }
}

TEST(CameraPixels, ImagesDecodeToBGRAAndBrokenOnesAreRefused)
{
    const std::vector<uint8_t> png = EncodePNG(2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
    CaptureFrame frame;
    std::string error;
    ASSERT_TRUE(ImageDecode::DecodeToBGRA(png.data(), png.size(), frame, error)) << error;
    EXPECT_EQ(frame.width, 2);
    EXPECT_EQ(frame.bytesPerRow, 8);
    EXPECT_EQ(frame.pixels, (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 128}));

    const std::vector<uint8_t> jpeg = EncodeJPEG(16, 8, 200);
    ASSERT_TRUE(ImageDecode::DecodeToBGRA(jpeg.data(), jpeg.size(), frame, error)) << error;
    EXPECT_EQ(frame.height, 8);
    EXPECT_NEAR(frame.pixels[0], 200, 3);
    EXPECT_EQ(frame.pixels[3], 255);

    // A PNG header claiming 9000 x 1: refused before its pixels are made.
    std::vector<uint8_t> wide = EncodePNG(1, 1, {0, 0, 0, 255});
    wide[16] = 0, wide[17] = 0, wide[18] = 0x23, wide[19] = 0x28; // width 9000 (the CRC no longer matches)
    const std::vector<uint8_t> broken[] = {
        {png.begin(), png.begin() + png.size() / 2},
        {jpeg.begin(), jpeg.begin() + 40},
        {'G', 'I', 'F', '8', '9', 'a'},
        {},
        wide,
    };
    for (const std::vector<uint8_t>& bytes : broken)
    {
        error.clear();
        EXPECT_FALSE(ImageDecode::DecodeToBGRA(bytes.data(), bytes.size(), frame, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(frame.pixels.empty());
    }

    // A valid header claiming 8000 x 8000 in a few dozen bytes: refused by its length, before
    // 256 MB of pixels are cleared for it.
    std::vector<uint8_t> claiming = EncodePNG(1, 1, {0, 0, 0, 255});
    claiming[18] = 0x1f, claiming[19] = 0x40, claiming[22] = 0x1f, claiming[23] = 0x40;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i)
    {
        crc ^= claiming[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        claiming[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(ImageDecode::DecodeToBGRA(claiming.data(), claiming.size(), frame, error));
    EXPECT_EQ(error, "the PNG is shorter than its size needs");
    EXPECT_TRUE(frame.pixels.empty());
}

// A folder camera reads a file's declared size from its start alone, and a progressive file
// with its last scan repeated past any encoder's count is refused instead of decoded scan by
// scan.
TEST(CameraPixels, DeclaredSizesAreReadFromTheStartAndEndlessScansAreRefused)
{
    const std::vector<uint8_t> jpeg = EncodeJPEG(16, 8, 200, true);
    const std::vector<uint8_t> png = EncodePNG(3, 5, std::vector<uint8_t>(3 * 5 * 4, 9));
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ImageDecode::ReadImageSize(jpeg.data(), jpeg.size(), width, height, error)) << error;
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    ASSERT_TRUE(ImageDecode::ReadImageSize(png.data(), 24, width, height, error)) << error;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 5);
    EXPECT_FALSE(ImageDecode::ReadImageSize(png.data(), 23, width, height, error));
    EXPECT_FALSE(ImageDecode::ReadImageSize(jpeg.data(), 20, width, height, error));

    size_t last = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last = i;
    auto repeated = [&](int times)
    {
        std::vector<uint8_t> out(jpeg.begin(), jpeg.end() - 2);
        for (int i = 0; i < times; ++i)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(last), jpeg.end() - 2);
        out.insert(out.end(), {0xFF, 0xD9});
        return out;
    };
    CaptureFrame frame;
    const std::vector<uint8_t> some = repeated(20);
    EXPECT_TRUE(ImageDecode::DecodeToBGRA(some.data(), some.size(), frame, error)) << error;
    const std::vector<uint8_t> endless = repeated(300);
    error.clear();
    EXPECT_FALSE(ImageDecode::DecodeToBGRA(endless.data(), endless.size(), frame, error));
    EXPECT_EQ(error, "the JPEG does not decode: more than 100 scans");
    EXPECT_TRUE(frame.pixels.empty());
}

// A camera folder plays its frames over and over: the JPEG library's warnings about a damaged
// file must not reach standard error on every frame.
TEST(CameraPixels, DamagedJPEGsDecodeWithoutTheLibraryPrinting)
{
    // Without its end marker: the library warns of a premature end and fills what is missing.
    const std::vector<uint8_t> jpeg = EncodeJPEG(64, 64, 90);
    const std::vector<uint8_t> cut(jpeg.begin(), jpeg.end() - 2);
    CaptureFrame frame;
    std::string error;
    testing::internal::CaptureStderr();
    const bool decoded = ImageDecode::DecodeToBGRA(cut.data(), cut.size(), frame, error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(decoded) << error; // the library fills the missing rows
    EXPECT_EQ(frame.width, 64);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// Each open of a folder camera names the folder and its images; what is wrong with a folder
// (a file that does not decode, no image at all) is said on its first open only.
TEST(CameraSessions, FolderOpensSayWhatTheyPlayAndComplainOnce)
{
    char playing[] = "/tmp/orvane-camera-playing-XXXXXX";
    char empty[] = "/tmp/orvane-camera-empty-XXXXXX";
    ASSERT_NE(mkdtemp(playing), nullptr);
    ASSERT_NE(mkdtemp(empty), nullptr);
    const std::string folder = playing;
    WriteFile(folder + "/a.png", EncodePNG(2, 2, std::vector<uint8_t>(16, 200)));
    WriteFile(folder + "/b.jpg", EncodeJPEG(8, 8, 100));
    WriteFile(folder + "/c.png", {'n', 'o', 't'});
    WriteFile(std::string(empty) + "/broken.png", {'n', 'o', 't'});

    CameraConfig config;
    config.scanV4L2 = false;
    config.imageFolder = folder;
    CameraDevices::Configure(config);
    ASSERT_EQ(CameraDevices::List().front().kind, CaptureDeviceKind::kImageFolder);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(CaptureSession::Create(CameraDevices::List().front()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(said, "Camera folder " + folder + ": playing 2 images\n"), 2u) << said;
    EXPECT_EQ(CountOf(said, "c.png"), 1u) << said;

    config.imageFolder = empty;
    CameraDevices::Configure(config);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(CaptureSession::Create(CameraDevices::List().front()));
    const std::string complained = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(complained, "Camera folder " + std::string(empty) + ": no image that decodes\n"), 1u)
        << complained;
    EXPECT_EQ(CountOf(complained, "broken.png"), 1u) << complained;

    CameraDevices::Configure(CameraConfig());
    std::filesystem::remove_all(playing);
    std::filesystem::remove_all(empty);
}

// Three 64 x 64 images in one colour each (16 KiB of pixels apiece), in a folder of their own.
class CameraFolderSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunLoop::ResetMainForTests();
        folder = std::filesystem::temp_directory_path() / ("orvane-folder-camera-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const uint8_t colours[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
        for (int i = 0; i < 3; ++i)
        {
            std::vector<uint8_t> rgba;
            for (int p = 0; p < 64 * 64; ++p)
                rgba.insert(rgba.end(), {colours[i][0], colours[i][1], colours[i][2], 255});
            const std::vector<uint8_t> png = EncodePNG(64, 64, rgba);
            std::ofstream(folder / ("image" + std::to_string(i) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        CameraConfig config;
        config.scanV4L2 = false;
        config.pattern = false;
        config.imageFolder = folder.string();
        CameraDevices::Configure(config);
    }
    void TearDown() override
    {
        CaptureSession::SetFolderImageBytesCapForTests(0);
        CameraDevices::Configure(CameraConfig());
        std::filesystem::remove_all(folder);
        RunLoop::ResetMainForTests();
    }
    // Which image (0-2) each of the first `count` frames shows (-1: none of them, or not one
    // colour throughout), and the most bytes held after any.
    std::vector<int> Capture(CaptureSession& session, size_t count, size_t& mostHeld)
    {
        std::vector<int> shown;
        mostHeld = session.HeldImageBytes();
        session.SetFrameHandler(
            [&](const CaptureFrameRef& frame)
            {
                const std::vector<uint8_t>& p = frame->pixels;
                const bool whole = p.size() == 64u * 64 * 4 && std::memcmp(p.data(), p.data() + p.size() - 4, 4) == 0;
                int which = -1;
                for (int i = 0; i < 3 && whole; ++i)
                    if (p[2 - i] == 200 && p[0] + p[1] + p[2] == 200)
                        which = i;
                shown.push_back(which);
                mostHeld = std::max(mostHeld, session.HeldImageBytes());
            });
        session.SetActiveFrameDurations(1.0 / 120, 1.0 / 120);
        session.StartRunning();
        for (int turn = 0; shown.size() < count && turn < 600; ++turn)
            RunLoop::Main().RunOnce(1.0);
        session.StopRunning();
        RunLoop::Main().Drain();
        return shown;
    }
    std::filesystem::path folder;
};

TEST_F(CameraFolderSession, ConcurrentFramesBeyondTheByteCapAreDecodedAgainAndTheHeldBytesStayUnderIt)
{
    struct Case
    {
        size_t cap;
        size_t heldAfterCreate;
    };
    const size_t image = 64 * 64 * 4;
    // Nothing is decoded before the session runs: the producer decodes each image in turn.
    const Case cases[] = {
        {3 * image, 0}, // all fit
        {2 * image + 100, 0},
        {image - 1, 0}, // none fits: every frame is decoded when its turn comes
    };
    for (const Case& c : cases)
    {
        CaptureSession::SetFolderImageBytesCapForTests(c.cap);
        const std::vector<CaptureDeviceInfo> devices = CameraDevices::List();
        ASSERT_EQ(devices.size(), 1u);
        std::unique_ptr<CaptureSession> session = CaptureSession::Create(devices[0]);
        ASSERT_TRUE(session) << c.cap;
        EXPECT_EQ(session->HeldImageBytes(), c.heldAfterCreate) << c.cap;
        size_t mostHeld = 0;
        const std::vector<int> shown = Capture(*session, 6, mostHeld);
        ASSERT_GE(shown.size(), 6u) << c.cap;
        EXPECT_LE(mostHeld, c.cap);
        // Late frames may be dropped, but every delivered frame is one of the images whole.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), -1), 0) << c.cap;
    }
}

// Starting a folder camera reads only the start of each file; frames are decoded on the
// producing thread, and an image larger than the camera's largest size (either way round) is
// skipped before any pixel of it is decoded. One that declares a size but does not decode is
// said once and passed over.
TEST_F(CameraFolderSession, ConcurrentFolderFramesAreDecodedByTheProducerAndCappedAtTheLargestSize)
{
    auto write = [this](const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("wide.png", EncodePNG(2000, 8, std::vector<uint8_t>(2000 * 8 * 4, 90)));
    write("tall.png", EncodePNG(8, 1500, std::vector<uint8_t>(8 * 1500 * 4, 90)));
    std::vector<uint8_t> damaged = EncodePNG(64, 64, std::vector<uint8_t>(64 * 64 * 4, 90));
    damaged.resize(40); // the header chunk, then nothing
    write("damaged.png", damaged);
    const std::vector<CaptureDeviceInfo> devices = CameraDevices::List();
    ASSERT_EQ(devices.size(), 1u);
    testing::internal::CaptureStderr();
    std::unique_ptr<CaptureSession> session = CaptureSession::Create(devices[0]);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->HeldImageBytes(), 0u);
    ASSERT_EQ(session->SkippedImages().size(), 1u);
    EXPECT_EQ(session->SkippedImages()[0], "wide.png: larger than the camera's largest size 1920 x 1080");

    std::vector<std::pair<int, int>> sizes;
    session->SetFrameHandler([&](const CaptureFrameRef& frame) { sizes.emplace_back(frame->width, frame->height); });
    session->SetActiveFrameDurations(1.0 / 120, 1.0 / 120);
    session->StartRunning();
    // Two rounds of the five playable images, late frames dropped.
    auto seen = [&](int w, int h) { return std::count(sizes.begin(), sizes.end(), std::make_pair(w, h)); };
    for (int turn = 0; (seen(64, 64) < 6 || seen(8, 1500) < 2) && turn < 2000; ++turn)
        RunLoop::Main().RunOnce(1.0);
    session->StopRunning();
    RunLoop::Main().Drain();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(seen(64, 64), 6);
    EXPECT_GE(seen(8, 1500), 2);
    EXPECT_EQ(seen(2000, 8), 0);
    EXPECT_EQ(sizes.size(), static_cast<size_t>(seen(64, 64) + seen(8, 1500)));
    EXPECT_EQ(CountOf(said, "playing 5 images"), 1u) << said;
    EXPECT_EQ(CountOf(said, "damaged.png"), 1u) << said; // said when its turn came, not at the start
}

TEST(CameraSessions, ConcurrentPatternFramesStopWithTheSession)
{
    RunLoop::ResetMainForTests();
    CameraConfig config;
    config.scanV4L2 = false;
    CameraDevices::Configure(config);
    const std::vector<CaptureDeviceInfo> devices = CameraDevices::List();
    ASSERT_EQ(devices.size(), 1u);
    std::unique_ptr<CaptureSession> session = CaptureSession::Create(devices[0]);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->CanSetPreset(640, 480));
    EXPECT_FALSE(session->CanSetPreset(641, 480));
    EXPECT_EQ(session->Preset().width, 1920); // High until a preset is set
    session->SetPreset(352, 288);
    session->SetActiveFrameDurations(1.0 / 60, 1.0 / 60);
    std::vector<CaptureFrameRef> frames;
    session->SetFrameHandler([&](const CaptureFrameRef& frame) { frames.push_back(frame); });
    session->StartRunning();
    // Each turn waits for the run loop's signal: a frame posted by the session.
    for (int turn = 0; frames.size() < 2 && turn < 600; ++turn)
        RunLoop::Main().RunOnce(1.0);
    session->StopRunning();
    RunLoop::Main().Drain();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0]->width, 352);
    EXPECT_EQ(frames[0]->pixels.size(), 352u * 288 * 4);
    const size_t seen = frames.size();
    RunLoop::Main().RunOnce(0.05);
    EXPECT_EQ(frames.size(), seen);
    CameraDevices::Configure(CameraConfig());
    RunLoop::ResetMainForTests();
}
} // namespace
