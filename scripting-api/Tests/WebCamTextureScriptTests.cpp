/*
 * Runs the script side of the webcam texture against a camera that serves PNG files from a
 * temporary folder, so no real device is needed. A typical test writes its picture, opens and
 * plays a texture, then turns the run loop and the video textures' update by hand until a frame
 * arrives; only from then on do size and pixels belong to the picture. The tests then compare
 * pixel bytes, feed them to the QR decoder or look into the log. The fixture holds the folder, the
 * opened textures and a recording graphics device, which its teardown releases in a fixed order.
 */
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/Testing/CameraTestState.h"
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "scripting-api/SampleCameraScanner.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/WebCamTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

// Declared at global scope, where they are defined; inside the namespace below the same lines
// would declare two different functions.
void RegisterClass_BaseVideoTexture();
void RegisterClass_WebCamTexture();

namespace webcamtexturescripttests
{
using OrvaneEngine::Color32;
using ScriptWebCam = OrvaneEngine::WebCamTexture;
using ScriptTexture2D = OrvaneEngine::Texture2D;

// Passed as a function pointer to the scripting test setup, which takes from it the engine classes
// these tests need on top of the usual ones.
void RegisterCameraClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

class WebCamTextureScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the classes are known by the time the engine starts.
        // TearDown clears it after the base TearDown, in mirrored order.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterCameraClasses);
        ScriptingApiTest::SetUp();
        ASSERT_TRUE(CameraTestState::Start());
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder =
            (std::filesystem::temp_directory_path() / ("orvane-script-webcam-" + std::to_string(::getpid()))).string();
        // A leftover folder of an earlier process with the same id would add its images to the
        // camera.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // Closes every capture before the folder and the run loop go.
        for (ScriptWebCam* texture : playing)
            if (texture->m_CachedPtr.load() != nullptr)
                texture->Stop();
        // These are plain pointers that own nothing, so they are dropped before the base teardown
        // and can't be used after it.
        playing.clear();
        ScriptingApiTest::TearDown();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
        SetGfxDevice(nullptr);
        CameraTestState::End();
        // With an error code the removal doesn't throw, so a file that can't be deleted doesn't
        // fail the test.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // The folder camera over one PNG of the image, whose rows are top-down, 4 bytes a pixel in
    // the given libpng format.
    void UseCameraShowing(const TestImage& image, int pngFormat = PNG_FORMAT_BGRA)
    {
        // libpng's simplified interface wants the struct zeroed, with the version set, before any
        // call.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = static_cast<png_uint_32>(pngFormat);
        // A row stride of 0 tells libpng that the rows are packed without gaps, width * 4 bytes
        // each.
        ASSERT_TRUE(png_image_write_to_file(&png, (folder + "/frame.png").c_str(), 0, image.pixels.data(), 0, nullptr));
        // With scanV4L2 and pattern off, the image folder is the one source set up here, so a
        // camera plugged into the machine can't change a result.
        CameraConfig config;
        config.scanV4L2 = false;
        config.pattern = false;
        config.imageFolder = folder;
        CameraDevices::Configure(config);
    }
    void UseNoCamera()
    {
        // No folder is named either, and the device list comes out empty.
        CameraConfig config;
        config.scanV4L2 = false;
        config.pattern = false;
        CameraDevices::Configure(config);
    }
    // The returned reference owns the texture; the raw pointer is noted so that TearDown can stop
    // the capture even after a failed assertion. 640 x 480 is merely the requested size: the first
    // frame's own size replaces it. An empty name picks the first device.
    ScriptRef<ScriptWebCam> Open(const std::string& device = "")
    {
        ScriptRef<ScriptWebCam> texture = Scripting::New<ScriptWebCam>(device, 640, 480);
        playing.push_back(texture.Get());
        return texture;
    }
    // Runs frames of the player loop (the run loop, then the video textures' update) until the
    // texture took a camera frame; false when none came before the hang guard.
    static bool RunUntilAFrame(const ScriptWebCam& texture)
    {
        const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The run loop goes first, so a frame it delivers is taken by the update in the same
            // pass.
            RunLoop::Main().RunOnce(0.05);
            BaseVideoTexture::UpdateVideoTextures();
            // Asked once per pass, since the flag speaks of the latest update and the next one may
            // clear it.
            if (texture.get_didUpdateThisFrame())
                return true;
        }
        return false;
    }

    std::string folder;
    std::vector<ScriptWebCam*> playing;
    RecordingGfxDevice device;
};

TEST_F(WebCamTextureScriptTest, AQRCodeInTheCameraFolderDecodesThroughTheScriptTextures)
{
    const std::string payload = "orvane-login:7f3a9c21-session";
    const TestImage code = QRTestImage(payload, 4, 320, 240);
    UseCameraShowing(code);

    // What the QR dialog does: the first camera not facing the user, polled every frame.
    const std::vector<OrvaneEngine::WebCamDevice> devices = ScriptWebCam::get_devices();
    // Stops the test here, because the next line reads element 0.
    ASSERT_FALSE(devices.empty());
    EXPECT_FALSE(devices[0].get_isFrontFacing());
    ScriptRef<ScriptWebCam> camera = Open(devices[0].get_name());
    EXPECT_FALSE(camera->get_isPlaying());
    camera->Play();
    ASSERT_TRUE(RunUntilAFrame(*camera));
    ASSERT_EQ(camera->get_width(), code.width);
    ASSERT_EQ(camera->get_height(), code.height);

    // The decoder reads raw texture bytes, so the pixels pass through a second texture. Its format
    // 5 stores four bytes a pixel, and without mipmaps the raw data is the picture and nothing
    // more: 320 * 240 * 4 = 307200 bytes.
    const std::vector<Color32> pixels = camera->GetPixels32();
    ScriptRef<ScriptTexture2D> scan =
        Scripting::New<ScriptTexture2D>(camera->get_width(), camera->get_height(), 5, false);
    scan->SetPixels32(pixels);
    scan->Apply();
    const std::vector<uint8_t> raw = scan->GetRawTextureData();
    ASSERT_EQ(raw.size(), static_cast<size_t>(code.width) * code.height * 4);

    std::array<uint8_t, kDecodeOutSize> out{};
    const int32_t length =
        Decode(scan->get_width(), scan->get_height(), raw.data(), static_cast<int32_t>(raw.size()), out.data());
    // Checked before the bytes, since the comparison below reads exactly payload.size() of them
    // from the buffer.
    ASSERT_EQ(length, static_cast<int32_t>(payload.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), payload.size()), payload);
}

TEST_F(WebCamTextureScriptTest, RawScanBytesAreAlphaRedGreenBlueWithTheBottomRowFirst)
{
    // A 4 x 2 picture, top row first as the file stores it, each pixel distinct: R, G, B, A.
    TestImage picture;
    // Pixel i holds (10 + i, 50 + i, 90 + i, 200 + i), so a swapped channel, row or column shows
    // up as a wrong number.
    picture.width = 4;
    picture.height = 2;
    for (int i = 0; i < 8; ++i)
        picture.pixels.insert(picture.pixels.end(), {static_cast<uint8_t>(10 + i), static_cast<uint8_t>(50 + i),
                                                     static_cast<uint8_t>(90 + i), static_cast<uint8_t>(200 + i)});
    UseCameraShowing(picture, PNG_FORMAT_RGBA);
    ScriptRef<ScriptWebCam> camera = Open();
    camera->Play();
    ASSERT_TRUE(RunUntilAFrame(*camera));
    ASSERT_EQ(camera->get_width(), 4);
    ScriptRef<ScriptTexture2D> scan = Scripting::New<ScriptTexture2D>(4, 2, 5, false);
    scan->SetPixels32(camera->GetPixels32());
    scan->Apply();
    std::vector<uint8_t> expected;
    // Row 1 comes first and starts at i = 4, so the expected bytes begin with 204, 14, 54, 94.
    for (int row : {1, 0})
        for (int x = 0; x < 4; ++x)
        {
            const int i = row * 4 + x;
            expected.insert(expected.end(), {static_cast<uint8_t>(200 + i), static_cast<uint8_t>(10 + i),
                                             static_cast<uint8_t>(50 + i), static_cast<uint8_t>(90 + i)});
        }
    EXPECT_EQ(scan->GetRawTextureData(), expected);
}

// A new array is filled by the conversion itself, an array handed in by the copy-and-convert
// road: both must give the frame's colours bottom row first, at every width's tail past the
// eight-pixel steps and with the narrow steps alike.
TEST_F(WebCamTextureScriptTest, ANewPixelArrayHoldsWhatAGivenArrayIsFilledWith)
{
    TestImage picture;
    // 37 is 4 * 8 + 5, so each row leaves five pixels over after the eight-pixel steps.
    picture.width = 37;
    picture.height = 3;
    // The casts wrap: for the last pixel, i = 110, alpha is 110 * 5 + 2 = 552, stored as 40.
    // Varied alpha also shows whether the conversion keeps it.
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.insert(picture.pixels.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3 + 1),
                                                     static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5 + 2)});
    UseCameraShowing(picture, PNG_FORMAT_RGBA);
    ScriptRef<ScriptWebCam> camera = Open();
    camera->Play();
    ASSERT_TRUE(RunUntilAFrame(*camera));
    ASSERT_EQ(camera->get_width(), picture.width);
    ASSERT_EQ(camera->get_height(), picture.height);
    // Whole rows are copied from the last to the first; within a row the bytes keep the file's
    // order.
    std::vector<uint8_t> expected;
    for (int row = picture.height - 1; row >= 0; --row)
        expected.insert(expected.end(), picture.pixels.begin() + row * picture.width * 4,
                        picture.pixels.begin() + (row + 1) * picture.width * 4);
    // Compares the memory itself, so the channel order inside a Color32 is tested as well.
    const auto bytes = [](const std::vector<Color32>& pixels)
    {
        std::vector<uint8_t> out(pixels.size() * 4);
        std::memcpy(out.data(), pixels.data(), out.size());
        return out;
    };
    // The call returns the previous setting, which is put back at the end so that later tests run
    // with what they had.
    const bool wideBefore = PixelWords::AllowWideShuffles(true);
    for (const bool wide : {true, false})
    {
        PixelWords::AllowWideShuffles(wide);
        EXPECT_EQ(bytes(camera->GetPixels32()), expected) << (wide ? "wide" : "narrow");
        // The array is const: the filled one comes back as the result, and an empty optional would
        // mean that its size was refused.
        const std::vector<Color32> given(expected.size() / 4);
        const std::optional<std::vector<Color32>> filled = camera->GetPixels32(&given);
        ASSERT_TRUE(filled.has_value());
        EXPECT_EQ(bytes(*filled), expected) << (wide ? "wide" : "narrow");
    }
    PixelWords::AllowWideShuffles(wideBefore);
}

TEST_F(WebCamTextureScriptTest, AMissingDevicePlaysWithoutFramesAndRefusesPixels)
{
    // A camera does exist here, so the failure comes from the unknown name alone.
    UseCameraShowing(BlankTestImage(8, 8));
    ScriptRef<ScriptWebCam> camera = Open("Front");
    CapturedLog log;
    camera->Play();
    EXPECT_TRUE(log.Contains("Cannot find webcam device Front.")) << log.Text();
    // The texture counts as playing even though no device was found, so a script has to watch
    // didUpdateThisFrame to learn whether pictures arrive.
    EXPECT_TRUE(camera->get_isPlaying());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(camera->get_didUpdateThisFrame());
    const std::vector<Color32> pixels = camera->GetPixels32();
    EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
    // Without a frame the size is still 16 x 16, and the refused read returns an array of that
    // size whose first pixel is fully transparent.
    ASSERT_EQ(pixels.size(), 16u * 16u);
    EXPECT_EQ(pixels[0].a, 0);
    // The block asks for 10,000,000,000 pixels, more than an int can count; the refusal gives an
    // empty array and not one of the requested size.
    EXPECT_EQ(camera->GetPixels(0, 0, 100000, 100000).size(), 0u);
}

TEST_F(WebCamTextureScriptTest, SizeIsSixteenUntilTheFirstFrameAndArraysMustMatchIt)
{
    UseCameraShowing(BlankTestImage(40, 24));
    ScriptRef<ScriptWebCam> camera = Open();
    camera->Play();
    // Play alone brings no frame: nothing has turned the run loop yet.
    EXPECT_EQ(camera->get_width(), 16);
    EXPECT_EQ(camera->get_height(), 16);
    {
        CapturedLog log;
        const std::vector<Color32> ten(10);
        EXPECT_FALSE(camera->GetPixels32(&ten).has_value());
        EXPECT_TRUE(log.Contains("Input color array length needs to match width * height, but 10 != 16 * 16"))
            << log.Text();
    }
    ASSERT_TRUE(RunUntilAFrame(*camera));
    EXPECT_EQ(camera->get_width(), 40);
    EXPECT_EQ(camera->get_height(), 24);
    std::vector<Color32> first = camera->GetPixels32();
    std::vector<Color32> second = camera->GetPixels32();
    // Two reads give two separate arrays with equal contents, so a script may change one without
    // touching the other.
    EXPECT_NE(first.data(), second.data());
    ASSERT_EQ(first.size(), 40u * 24u);
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * 4), 0);
    EXPECT_EQ(first[0].r, 255);
    // An array of the frame's size is filled in place of a new one.
    const std::vector<Color32> given(40 * 24);
    EXPECT_EQ(camera->GetPixels32(&given)->at(5).g, 255);
}

TEST_F(WebCamTextureScriptTest, DeviceNamesReadableFlagAndStopBeforePlay)
{
    UseNoCamera();
    ScriptRef<ScriptWebCam> none = Open();
    // With no camera the name is this message and not an empty string, so a script can't test for
    // emptiness.
    EXPECT_EQ(none->get_deviceName(), "no camera available.");
    EXPECT_TRUE(ScriptWebCam::get_devices().empty());
    // The call leaves the texture readable.
    none->MarkNonReadable();
    EXPECT_TRUE(none->get_isReadable());
    // Stopping a texture that was never played is allowed.
    none->Stop();
    EXPECT_FALSE(none->get_isPlaying());
    EXPECT_EQ(none->get_requestedWidth(), 640);
    none->set_requestedFPS(15.0f);
    EXPECT_EQ(none->get_requestedFPS(), 15.0f);

    // Changing the configuration in mid-test gives a new device list, which a newly opened texture
    // then uses.
    UseCameraShowing(BlankTestImage(8, 8));
    ScriptRef<ScriptWebCam> first = Open();
    EXPECT_EQ(first->get_deviceName(), ScriptWebCam::get_devices().at(0).get_name());
    CapturedLog log;
    EXPECT_EQ(first->get_videoRotationAngle(), 0);
    EXPECT_TRUE(log.Contains("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0"));
}

// The scanner sample reads each new frame; a camera whose frames change size (a folder of
// images of several sizes) may deliver one of another size after the texture's update and
// before the script's, and the read takes that newest frame.
TEST_F(WebCamTextureScriptTest, TheScannerSampleDecodesAFrameOfAnotherSizeThanTheLastUpdateSaw)
{
    const std::string payload = "orvane-login:scan";
    // The first case grows from 40000 to 76800 pixels and the second goes from 76800 down to
    // 48000, so a buffer sized after the wrong frame would be too small in one and too large in
    // the other.
    const struct
    {
        int updatedWidth, updatedHeight; // the frame the texture's update took
        int newestWidth, newestHeight;   // the frame delivered before the script's update
    } cases[] = {{200, 200, 320, 240}, {320, 240, 240, 200}};
    for (const auto& c : cases)
    {
        // This folder is there to give the scanner a device to start on; the frames that matter
        // are delivered by hand below.
        UseCameraShowing(BlankTestImage(8, 8));
        Samples::SampleCameraScanner scanner;
        scanner.Start();
        auto* camera = dynamic_object_cast<::WebCamTexture>(Object::IDToPointer(scanner.m_CameraID));
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(camera->IsRunning());
        // Pushing frames straight into the controller skips the run loop, which puts their order
        // and timing in the test's hands.
        auto& controller = *static_cast<CameraCaptureController*>(camera->GetCaptureData()->controller);
        const auto deliver = [&controller](const TestImage& image)
        {
            // The controller takes shared ownership, so each delivery gets a frame of its own with
            // a copy of the pixels, and the image may be a temporary.
            auto frame = std::make_shared<CaptureFrame>();
            frame->width = image.width;
            frame->height = image.height;
            frame->bytesPerRow = image.width * 4;
            frame->pixels = image.pixels;
            controller.DidOutputFrame(frame);
        };
        deliver(QRTestImage(payload, 4, c.updatedWidth, c.updatedHeight));
        BaseVideoTexture::UpdateVideoTextures();
        ASSERT_TRUE(camera->DidUpdateThisFrame());
        ASSERT_EQ(camera->GetDataWidth(), c.updatedWidth);
        // No update follows this frame: the texture has last seen the first size while the newer
        // picture is already waiting.
        deliver(QRTestImage(payload, 4, c.newestWidth, c.newestHeight));

        CapturedLog log;
        scanner.Update();
        EXPECT_TRUE(
            log.Contains("SampleCameraScanner: decoded " + std::to_string(payload.size()) + " bytes: " + payload))
            << c.updatedWidth << " then " << c.newestWidth << ": " << log.Text();
        EXPECT_FALSE(log.Contains("Buffer is too small")) << log.Text();
        // The test calls the sample's script callbacks itself, in the order Start, Update,
        // OnDestroy, once for each case.
        scanner.OnDestroy();
    }
}
} // namespace webcamtexturescripttests
