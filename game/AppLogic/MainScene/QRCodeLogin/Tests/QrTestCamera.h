#pragma once
// Cameras for the QR-code login dialog's tests: a list of devices and a camera whose frames a
// test sets picture by picture, with the size, rotation and update flag it reports.
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "game/AppLogic/MainScene/QRCodeLogin/QrCameraFeed.h"

#include <memory>
#include <string>
#include <vector>

namespace QrLoginTesting
{
class TestCamera final : public AppLogic::MainScene::QRCodeLogin::QrCameraFeed
{
public:
    void Play() override
    {
        playing = true;
        ++plays;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    bool DidUpdateThisFrame() const override { return updated; }
    int VideoRotationAngle() const override { return angle; }
    bool ReadPixels(std::vector<OrvaneEngine::Color32>& into) override
    {
        ++reads;
        if (frame.size() != into.size())
            return false;
        into = frame;
        return true;
    }
    // The picture (rows top-down, 4 bytes a pixel, as the folder camera's files) as the camera's
    // frame (bottom row first).
    void Show(const TestImage& picture)
    {
        width = picture.width;
        height = picture.height;
        frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), {});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * width + x) * 4];
                frame[static_cast<size_t>(height - 1 - y) * width + x] = OrvaneEngine::Color32{p[2], p[1], p[0], p[3]};
            }
    }

    bool playing = false;
    bool updated = true;
    int width = 16;
    int height = 16;
    int angle = 0;
    int reads = 0;
    int plays = 0;
    std::vector<OrvaneEngine::Color32> frame;
};

class TestCameras final : public AppLogic::MainScene::QRCodeLogin::QrCameraSource
{
public:
    std::vector<OrvaneEngine::WebCamDevice> Devices() override { return devices; }
    std::unique_ptr<AppLogic::MainScene::QRCodeLogin::QrCameraFeed> Open(const std::string& device, int requestedWidth,
                                                                         int requestedHeight) override
    {
        opened.push_back(device + "@" + std::to_string(requestedWidth) + "x" + std::to_string(requestedHeight));
        auto made = std::make_unique<TestCamera>();
        camera = made.get();
        return made;
    }

    std::vector<OrvaneEngine::WebCamDevice> devices = {{"Back", 0}};
    std::vector<std::string> opened;
    TestCamera* camera = nullptr; // owned by the dialog that opened it
};

// A white picture with the image pasted at (x, y) from the top-left.
inline TestImage Paste(TestImage picture, const TestImage& image, int x, int y)
{
    for (int row = 0; row < image.height; ++row)
        for (int col = 0; col < image.width; ++col)
        {
            const int px = x + col, py = y + row;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            for (int c = 0; c < 4; ++c)
                picture.pixels[(static_cast<size_t>(py) * picture.width + px) * 4 + c] =
                    image.pixels[(static_cast<size_t>(row) * image.width + col) * 4 + c];
        }
    return picture;
}
} // namespace QrLoginTesting
