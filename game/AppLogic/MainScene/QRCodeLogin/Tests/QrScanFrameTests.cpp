// The scan's arithmetic: the cut-out copy and its refusals, the first frame's layout, and how the
// decoder's buffer is read.
#include "game/AppLogic/MainScene/QRCodeLogin/QrScanFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace AppLogic::MainScene::QRCodeLogin;
using OrvaneEngine::Color32;

// Every pixel distinct: its index in the low three bytes.
std::vector<Color32> Numbered(size_t count)
{
    std::vector<Color32> pixels(count);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = Color32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16), 255);
    return pixels;
}

size_t IndexOf(const Color32& c)
{
    return c.r | (size_t{c.g} << 8) | (size_t{c.b} << 16);
}

TEST(QrScanFrame, CopyRectTakesTheRowsAboveTheMirroredOffsetAndRefusesWhatLeavesTheFrame)
{
    struct Case
    {
        const char* name;
        int sw, sh;
        size_t sourceSize, targetSize;
        int x, y, w, h;
        bool copies;
    };
    const Case cases[] = {
        {"inside", 8, 6, 48, 6, 2, 1, 3, 2, true},
        // r = SH - y - h = 0: the cut-out's last row is the frame's top row.
        {"touching the top", 8, 6, 48, 6, 5, 4, 3, 2, true},
        {"the whole frame", 8, 6, 48, 48, 0, 0, 8, 6, true},
        {"past the right", 8, 6, 48, 6, 6, 0, 3, 2, false},
        {"past the top", 8, 6, 48, 6, 0, 5, 3, 2, false},
        {"negative x", 8, 6, 48, 6, -1, 0, 3, 2, false},
        {"negative y", 8, 6, 48, 6, 0, -1, 3, 2, false},
        {"negative size", 8, 6, 48, 6, 0, 0, -3, -2, false},
        {"target larger than the source", 2, 2, 4, 6, 0, 0, 1, 1, false},
        {"target shorter than the rectangle", 8, 6, 48, 5, 0, 0, 3, 2, false},
        {"source shorter than its size", 8, 6, 40, 6, 0, 0, 3, 2, false},
        {"sums that would wrap", 8, 6, 48, 6, 2147483647, 0, 1, 1, false},
        // Zero-width rows out of empty arrays: nothing to copy, nothing touched.
        {"an empty rectangle of empty arrays", 0, 6, 0, 0, 0, 0, 0, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Color32> source = Numbered(c.sourceSize);
        std::vector<Color32> target(c.targetSize, Color32(9, 9, 9, 9));
        EXPECT_EQ(CopyRect(source, c.sw, c.sh, target, c.x, c.y, c.w, c.h), c.copies);
        if (!c.copies)
        {
            for (const Color32& t : target)
                EXPECT_EQ(t.a, 9) << "a refused copy writes nothing";
            continue;
        }
        const int r = c.sh - c.y - c.h;
        for (int i = 0; i < c.h; ++i)
            for (int j = 0; j < c.w; ++j)
                EXPECT_EQ(IndexOf(target[static_cast<size_t>(i * c.w + j)]),
                          static_cast<size_t>((r + i) * c.sw + c.x + j))
                    << i << "," << j;
    }
}

TEST(QrScanFrame, TheLayoutCoversTheCameraAreaAndFindsTheFramesCameraPixels)
{
    // A full-screen area on 640 x 960 and a 960 x 640 camera (turned a quarter): no scaling.
    ScanLayoutInput in;
    in.cameraWidth = 960;
    in.cameraHeight = 640;
    in.screenWidth = 640;
    in.screenHeight = 960;
    in.frameX = 320;
    in.frameY = 480;
    in.frameSizeX = 300;
    in.frameSizeY = 300;
    std::optional<ScanLayout> layout = ComputeScanLayout(in);
    ASSERT_TRUE(layout);
    EXPECT_FLOAT_EQ(layout->scale, 1.0f);
    EXPECT_FLOAT_EQ(layout->previewSizeX, 960.0f);
    EXPECT_FLOAT_EQ(layout->previewSizeY, 640.0f);
    // x mixes in the frame's height above the area's centre: 320 + 480 - 480.
    EXPECT_FLOAT_EQ(layout->previewX, 320.0f);
    EXPECT_FLOAT_EQ(layout->previewY, 480.0f);
    EXPECT_EQ(layout->cutOffsetX, 330); // 170 - (320 - 480)
    EXPECT_EQ(layout->cutOffsetY, 170); // 330 - (480 - 320)
    EXPECT_EQ(layout->cutWidth, 300);
    EXPECT_EQ(layout->cutHeight, 300);

    // A small camera is scaled up by the larger share, and the canvas scale shrinks the preview
    // and widens the frame in screen pixels.
    in.cameraWidth = 480;
    in.cameraHeight = 320;
    in.canvasScale = 2.0f;
    in.frameY = 400;
    in.areaMinY = 0.25f; // the area: 0.25 .. 1 of 960, 720 high, centred at 600
    layout = ComputeScanLayout(in);
    ASSERT_TRUE(layout);
    EXPECT_FLOAT_EQ(layout->scale, 2.0f); // max(640 / 320, 720 / 480)
    EXPECT_FLOAT_EQ(layout->previewSizeX, 480.0f);
    EXPECT_FLOAT_EQ(layout->previewSizeY, 320.0f);
    EXPECT_FLOAT_EQ(layout->previewX, 120.0f); // 320 + 400 - 600
    EXPECT_FLOAT_EQ(layout->frameSizeX, 600.0f);
    EXPECT_EQ(layout->cutOffsetX, 190); // (20 - (120 - 480)) / 2
    EXPECT_EQ(layout->cutOffsetY, 10);  // (100 - (400 - 320)) / 2
    EXPECT_EQ(layout->cutWidth, 300);
}

// The cut-out is the camera rectangle the turned preview shows under the frame: in the
// camera's own orientation, its y counted from the top row as CopyRect takes it.
TEST(QrScanFrame, TheCutOutIsWhatTheTurnedPreviewShowsUnderTheFrame)
{
    struct Case
    {
        const char* name;
        int camW, camH;
        float scale, previewX, previewY, holderX, holderY;
        float frameX, frameY, frameW, frameH;
        int degrees;
        int x, y, w, h;
    };
    const Case cases[] = {
        // Unturned, the frame off the preview's centre: columns 20..39, rows 140..159 from the
        // bottom, so 40..59 from the top.
        {"unturned", 100, 200, 1.0f, 50, 100, 0, 0, 30, 150, 20, 20, 0, 20, 40, 20, 20},
        // A quarter clockwise: the screen's x runs along the camera's rows from the bottom,
        // the screen's y along its columns from the right; a wide frame takes a tall cut.
        {"a quarter", 100, 200, 1.0f, 50, 100, 50, 100, 50, 130, 40, 20, 90, 10, 80, 20, 40},
        {"three quarters", 100, 200, 1.0f, 50, 100, 50, 100, 50, 130, 40, 20, 270, 70, 80, 20, 40},
        {"minus a quarter", 100, 200, 1.0f, 50, 100, 50, 100, 50, 130, 40, 20, -90, 70, 80, 20, 40},
        {"a half", 100, 200, 1.0f, 50, 100, 50, 100, 30, 150, 20, 20, 180, 60, 140, 20, 20},
        // The preview placed off its holder is carried round it: placed 10 right of the holder,
        // a quarter turn puts its centre 10 below it.
        {"carried", 100, 200, 1.0f, 60, 100, 50, 100, 50, 90, 20, 20, 90, 40, 90, 20, 20},
        // The demo camera (640 x 960 turned a quarter) on the default screen.
        {"demo", 640, 960, 2.084375f, 455, 747, 375, 667, 375, 747, 440, 440, 90, 138, 413, 211, 211},
    };
    for (const Case& c : cases)
    {
        ScanLayoutInput in;
        in.cameraWidth = c.camW;
        in.cameraHeight = c.camH;
        in.frameX = c.frameX;
        in.frameY = c.frameY;
        ScanLayout layout;
        layout.scale = c.scale;
        layout.previewX = c.previewX;
        layout.previewY = c.previewY;
        layout.frameSizeX = c.frameW;
        layout.frameSizeY = c.frameH;
        const std::optional<CutOutRect> cut = CutOutUnderFrame(in, layout, c.holderX, c.holderY, c.degrees);
        ASSERT_TRUE(cut) << c.name;
        EXPECT_EQ(cut->x, c.x) << c.name;
        EXPECT_EQ(cut->y, c.y) << c.name;
        EXPECT_EQ(cut->width, c.w) << c.name;
        EXPECT_EQ(cut->height, c.h) << c.name;
    }
    ScanLayoutInput in;
    in.cameraWidth = in.cameraHeight = 100;
    ScanLayout layout;
    layout.frameSizeX = layout.frameSizeY = 10.0f;
    EXPECT_FALSE(CutOutUnderFrame(in, layout, 0, 0, 45)) << "no quarter turn";
    EXPECT_FALSE(CutOutUnderFrame(in, layout, std::numeric_limits<float>::quiet_NaN(), 0, 0));
    layout.frameSizeX = 0.0f;
    EXPECT_FALSE(CutOutUnderFrame(in, layout, 0, 0, 0)) << "an empty frame";
}

TEST(QrScanFrame, SizesNoFrameCanHaveAreRefusedWithAReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        void (*change)(ScanLayoutInput&);
    };
    static float s_Value;
    const Case cases[] = {
        {"no camera width", [](ScanLayoutInput& in) { in.cameraWidth = 0; }},
        {"negative camera height", [](ScanLayoutInput& in) { in.cameraHeight = -4; }},
        {"canvas scale 0", [](ScanLayoutInput& in) { in.canvasScale = 0.0f; }},
        {"canvas scale NaN", [](ScanLayoutInput& in) { in.canvasScale = s_Value; }},
        {"frame position NaN", [](ScanLayoutInput& in) { in.frameX = s_Value; }},
        {"an empty frame", [](ScanLayoutInput& in) { in.frameSizeX = 0.0f; }},
        {"a huge frame", [](ScanLayoutInput& in) { in.frameSizeY = 1e12f; }},
    };
    for (const Case& c : cases)
    {
        s_Value = nan;
        ScanLayoutInput in;
        in.cameraWidth = 640;
        in.cameraHeight = 480;
        in.screenWidth = 640;
        in.screenHeight = 960;
        in.frameSizeX = in.frameSizeY = 200.0f;
        c.change(in);
        std::string why;
        EXPECT_FALSE(ComputeScanLayout(in, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    ScanLayoutInput infinite;
    infinite.cameraWidth = infinite.cameraHeight = 16;
    infinite.screenWidth = inf;
    infinite.frameSizeX = infinite.frameSizeY = 10.0f;
    EXPECT_FALSE(ComputeScanLayout(infinite));
}

TEST(QrScanFrame, TheBuffersFirstTwoBytesDecideAndOnlyValidUtf8IsAText)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int32_t n;
        bool found;
        std::string text;
    };
    const Case cases[] = {
        {"cleared buffer, nothing found", "", 4, false, ""},
        {"cleared buffer, another failure", "", 5, false, ""},
        // A 4-byte text returns 4, the code for nothing found: the bytes decide.
        {"four bytes", "abcd", 4, true, "abcd"},
        {"two bytes", "ab", 2, true, "ab"},
        {"first byte zero", std::string("\0b", 2), 2, true, std::string("\0b", 2)},
        {"two-byte and three-byte forms", "\xC3\xA9\xE4\xB8\xAD", 5, true, "\xC3\xA9\xE4\xB8\xAD"},
        {"a length past the buffer is clamped", "xy", 5000, true, ""},
        {"negative length", "xy", -3, false, ""},
        {"a cut sequence", "a\xE4\xB8", 3, false, ""},
        {"an over-long form", "\xC0\xAF", 2, false, ""},
        {"a surrogate", "\xED\xA0\x80", 3, false, ""},
        {"a stray continuation", "\x80z", 2, false, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> buffer(1024, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), buffer.begin());
        const DecodedText read = ReadDecodedText(buffer.data(), buffer.size(), c.n);
        EXPECT_EQ(read.found, c.found) << c.name;
        if (c.n == 5000)
        {
            // The whole buffer: two letters then zeros, still valid.
            EXPECT_EQ(read.text.size(), 1024u) << c.name;
            continue;
        }
        EXPECT_EQ(read.text, c.text) << c.name;
    }
}
} // namespace
