/*
 * Drives a camera texture through opening, frame delivery, updates, pixel reads and teardown, with
 * a folder of one white image as the camera. Frames built in memory go to the open capture's
 * controller, or straight to the frame callback where a test picks the native texture name.
 * BaseVideoTexture::UpdateVideoTextures then lets the texture take them before its size, bindings
 * or pixels are checked. The first fixture's device records its calls, and the derived fixture
 * swaps in a real OpenGL ES device to check what is drawn.
 */
#include "Classes/OrvaneAppController.h"
#include "Classes/ShellHosts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CameraPermissions.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/Testing/CameraTestState.h"
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace WebCamTextureTesting
{
void RegisterWebCamClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

// A w x h frame, rows top-down `rowBytes` apart; pixel (x, y) has blue x * 16 + 1, green
// y * 16 + 2, red seed, alpha 255, and the row padding is 0xEE.
CaptureFrameRef Frame(int width, int height, uint8_t seed, int rowBytes = 0)
{
    auto frame = std::make_shared<CaptureFrame>();
    frame->width = width;
    frame->height = height;
    // Without a positive rowBytes the rows are packed: a width of 4 gives 16 bytes. A given pitch
    // must be at least width * 4, or one row's pixels would run into the next.
    frame->bytesPerRow = rowBytes > 0 ? rowBytes : width * 4;
    // The padding value fills the whole block first, so a reader that ignores the row pitch picks
    // up 0xEE bytes and fails its comparison.
    frame->pixels.assign(static_cast<size_t>(frame->bytesPerRow) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // With rows of 20 bytes, pixel (2, 1) starts at 1 * 20 + 2 * 4 = 28.
            uint8_t* p = frame->pixels.data() + static_cast<size_t>(y) * frame->bytesPerRow + x * 4;
            // The cast wraps, so columns are distinct up to x = 15, which gives 241; x = 16 gives
            // 257, stored as 1 again.
            p[0] = static_cast<uint8_t>(x * 16 + 1);
            p[1] = static_cast<uint8_t>(y * 16 + 2);
            p[2] = seed;
            p[3] = 255;
        }
    return frame;
}

// Tests call Make, then Play, then Deliver, in that order, because frames go to the controller
// that Play opens.
class WebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CameraTestState::Start());
        // The process ID keeps test processes that run at the same time out of each other's
        // folders.
        folder = (std::filesystem::temp_directory_path() / ("orvane-webcam-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        WriteWhitePNG(folder + "/a.png", 8, 8);
        // With the scan and the pattern off, the folder is the sole source, so device 0 is "Image
        // Folder Camera" whatever hardware the machine has.
        config.scanV4L2 = false;
        config.pattern = false;
        config.imageFolder = folder;
        CameraDevices::Configure(config);
        ObjectModelTesting::StartObjectModel(&RegisterWebCamClasses);
        SetGfxDevice(&device);
        // WebCamTexture binds and registers through the real device, so its calls would go
        // unrecorded if only the other pointer were set.
        SetRealGfxDevice(&device);
        // The texture asks the shell, through its display host, which rendering API it selected.
        SetDisplayHost(&GetShellDisplayHost());
    }
    void TearDown() override
    {
        // Textures go first: their destructors stop captures and unregister native textures, so
        // the device must still be in place.
        for (Object* texture : made)
            delete_object_internal(texture);
        SetDisplayHost(nullptr);
        // One test selects another API, so the value is put back for the tests that follow.
        SetSelectedRenderingAPIForTests(0);
        ObjectModelTesting::StopObjectModel();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        CameraTestState::End();
        // The error_code overload reports a failure instead of throwing, so a folder that cannot
        // be removed does not break the teardown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    static void WriteWhitePNG(const std::string& path, int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(width);
        png.height = static_cast<png_uint_32>(height);
        png.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means packed rows, and the null pointer means no colour map.
        // ASSERT_TRUE returns from the function it stands in, so the helper has to return void.
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr));
    }
    // The fixture owns the texture through `made` and deletes it in TearDown. A test that deletes
    // one itself must also take it out of `made`.
    WebCamTexture& Make(const std::string& name = "")
    {
        WebCamTexture* texture = WebCamTexture::CreateForScript(name, 640, 480, 30);
        made.push_back(texture);
        return *texture;
    }
    static CameraCaptureController& Controller(WebCamTexture& texture)
    {
        // Valid between a Play that opened the capture and the next Stop; outside that span there
        // is no controller to return.
        return *static_cast<CameraCaptureController*>(texture.GetCaptureData()->controller);
    }
    // The shell's delivery of one frame, as its capture delegate makes it on the main thread.
    static void Deliver(WebCamTexture& texture, const CaptureFrameRef& frame)
    {
        Controller(texture).DidOutputFrame(frame);
    }

    CameraConfig config;
    std::string folder;
    std::vector<Object*> made;
    RecordingGfxDevice device;
};

TEST_F(WebCamTextureTest, PlayOpensTheNamedCameraOrTheFirstAndReadsAsPlayingEvenWhenNoneOpens)
{
    struct Case
    {
        const char* name;
        bool opens;
        const char* error; // null: none
    };
    // "Front" is not in the device list, so Create logs the error and returns before it makes a
    // capture record.
    const Case cases[] = {
        {"", true, nullptr},
        {"Image Folder Camera", true, nullptr},
        {"Front", false, "Cannot find webcam device Front."},
    };
    for (const Case& c : cases)
    {
        WebCamTexture& texture = Make(c.name);
        EXPECT_EQ(texture.GetDeviceName(), *c.name ? c.name : "Image Folder Camera") << "an empty name takes device 0";
        CapturedLog log;
        texture.Play();
        // Play calls the base class even after a failed open, so IsPlaying tells what was asked
        // for and IsRunning tells whether a capture is open.
        EXPECT_TRUE(texture.IsPlaying()) << c.name;
        EXPECT_EQ(texture.IsRunning(), c.opens) << c.name;
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.name;
        // A closed capture does nothing each frame and refuses pixel reads.
        BaseVideoTexture::UpdateVideoTextures();
        if (!c.opens)
        {
            std::vector<uint8_t> bytes(16);
            EXPECT_FALSE(texture.GetPixels(kTexFormatRGBA32, bytes.data(), bytes.size()));
            EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
        }
        texture.Stop();
    }
}

TEST_F(WebCamTextureTest, WithoutCamerasTheDeviceReadsNoCameraAvailableAndAnEmptyNameSaysSo)
{
    // Clearing the folder path takes away the one camera, as the other sources are already off.
    config.imageFolder.clear();
    CameraDevices::Configure(config);
    WebCamTexture& texture = Make();
    EXPECT_EQ(texture.GetDevice(), "no camera available.");
    // CreateForScript stored the placeholder text as the device name. Without this reset, Play
    // would search for a camera of that name and log the not-found error instead of the one
    // expected below.
    texture.SetDeviceName("");
    EXPECT_EQ(texture.GetDevice(), "no camera available.");
    CapturedLog log;
    texture.Play();
    EXPECT_TRUE(log.Contains("No available webcams are found. Either there is no webcam connected, or they are all in "
                             "use by other applications (like Skype)."));
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsRunning());
}

TEST_F(WebCamTextureTest, CamerasOfOneNameGetSuffixesThatBuildOnEachOther)
{
    // The stale entry shows whether the list is cleared: if it were kept, the size would be 2.
    std::vector<MonoWebCamDevice> devices = {{"stale", 0}};
    WebCamTexture::GetDeviceNames(devices, true);
    ASSERT_EQ(devices.size(), 1u) << "the list is emptied first";
    EXPECT_EQ(devices[0].name, "Image Folder Camera");
    devices.clear();
    // Calling the callback directly supplies names that the one configured camera cannot.
    WebCamTexture::DeviceCallback(&devices, "Back", false);
    WebCamTexture::DeviceCallback(&devices, "Back", true);
    WebCamTexture::DeviceCallback(&devices, "Back", false);
    WebCamTexture::DeviceCallback(&devices, "Back 1", false);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Back");
    EXPECT_EQ(devices[1].name, "Back 1");
    EXPECT_EQ(devices[1].flags, 1);
    // The third "Back" is taken, so it becomes "Back 1"; that is taken too, and 2 is appended to
    // it.
    EXPECT_EQ(devices[2].name, "Back 1 2");
    EXPECT_EQ(devices[2].flags, 0);
    // This device's own name is "Back 1". The attempt count starts at 1 again for each device,
    // which gives "Back 1 1".
    EXPECT_EQ(devices[3].name, "Back 1 1");
}

TEST_F(WebCamTextureTest, AFrameIsTakenOnceByTheNextUpdateAndFramesBetweenUpdatesCountOnce)
{
    WebCamTexture& texture = Make();
    texture.Play();
    ASSERT_TRUE(texture.IsRunning());
    struct Step
    {
        int deliveries;
        bool updated;
    };
    // The capture's newFrame is a flag, not a counter: the step with two deliveries gives one
    // update, and the step after it gives none.
    const Step steps[] = {{0, false}, {1, true}, {0, false}, {2, true}, {0, false}};
    int frame = 0;
    for (const Step& step : steps)
    {
        // The width encodes the step: step 1 delivers 6 x 2 and step 3 delivers 10 x 2, so the
        // final size tells whose frame was taken.
        for (int i = 0; i < step.deliveries; ++i)
            Deliver(texture, Frame(4 + 2 * frame, 2, static_cast<uint8_t>(frame)));
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_EQ(texture.DidUpdateThisFrame(), step.updated) << "frame " << frame;
        ++frame;
    }
    // The last of two frames is the one the texture shows.
    EXPECT_EQ(texture.GetDataWidth(), 4 + 2 * 3);
    EXPECT_EQ(texture.GetDataHeight(), 2);
    // Without a graphics device that draws there is no native texture to bind.
    EXPECT_EQ(device.Calls(), std::vector<std::string>{});
}

TEST_F(WebCamTextureTest, TwoReadsOfOneFrameCopyItOnceAndANewSizeResizesTheBufferFirst)
{
    WebCamTexture& texture = Make();
    texture.Play();
    Deliver(texture, Frame(4, 2, 7));
    BaseVideoTexture::UpdateVideoTextures();
    std::vector<ColorRGBA32> first = texture.GetPixels32();
    // The first read set cpuCopyCurrent, so this one gets the same buffer and readCount stays at
    // 1.
    std::vector<ColorRGBA32> second = texture.GetPixels32();
    EXPECT_EQ(Controller(texture).readCount, 1);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first, second);
    // Bottom row first, left to right: pixel 0 is the frame's bottom-left.
    EXPECT_EQ(first[0].r, 7);
    // In a frame of two rows the bottom one is y = 1, so green is 18. Pixel 4 starts the top row,
    // y = 0, where green is 2.
    EXPECT_EQ(first[0].g, 16 + 2);
    EXPECT_EQ(first[0].b, 1);
    EXPECT_EQ(first[4].g, 2);

    // A larger frame: Update takes its size before any read, and the read sizes the buffer
    // by the frame (an overrun would stop the sanitizers here).
    Deliver(texture, Frame(8, 6, 9));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(texture.GetDataWidth(), 8);
    std::vector<ColorRGBA32> larger = texture.GetPixels32();
    // The new frame cleared cpuCopyCurrent, so one more copy is made, into a buffer that grew from
    // 8 to 48 pixels.
    EXPECT_EQ(Controller(texture).readCount, 2);
    ASSERT_EQ(larger.size(), 48u);
    // Index 47 is column 7 of the sixth row from the bottom: x = 7 gives blue 113, and y = 0 gives
    // green 2.
    EXPECT_EQ(larger[47].b, 7 * 16 + 1);
    EXPECT_EQ(larger[47].g, 2) << "the last pixel is the frame's top-right";
}

TEST_F(WebCamTextureTest, ThirtyTwoBitReadsCheckTheArrayAndStartFromTheDataSize)
{
    WebCamTexture& texture = Make();
    texture.Play();
    CapturedLog log;
    // The starting size of 16 x 16 asks for 256 colours. The refusal leaves that size as it was,
    // which the next read depends on.
    std::vector<ColorRGBA32> wrong(3);
    EXPECT_FALSE(texture.GetPixels32(wrong));
    EXPECT_TRUE(log.Contains("Input color array length needs to match width * height, but 3 != 16 * 16")) << log.Text();
    // Before the first frame: the 16 x 16 it saw, left zero; the data size is then 0 x 0.
    const std::vector<ColorRGBA32> before = texture.GetPixels32();
    // The array is sized first. GetImageBuffer then takes the capture's extents, still 0 x 0
    // without a frame, and returns null, so nothing is written over the zeros.
    ASSERT_EQ(before.size(), 256u);
    EXPECT_EQ(std::count(before.begin(), before.end(), ColorRGBA32()), 256);
    EXPECT_EQ(texture.GetDataWidth(), 0);
    EXPECT_EQ(texture.GetDataHeight(), 0);
    // The data size is now 0 x 0, so the array has no elements, and the capture has still not been
    // asked to copy pixels.
    EXPECT_TRUE(texture.GetPixels32().empty());
    EXPECT_EQ(Controller(texture).readCount, 0);

    // A destination one byte short of the frame is refused whole.
    Deliver(texture, Frame(3, 2, 1));
    // Six pixels of 4 bytes need 24, and this holds 23. The 0x5A filling lets the count below
    // expose a partial write.
    std::vector<uint8_t> bytes(3 * 2 * 4 - 1, 0x5A);
    log.Clear();
    EXPECT_FALSE(texture.GetPixels(kTexFormatARGB32, bytes.data(), bytes.size()));
    EXPECT_TRUE(log.Contains("Buffer is too small to get image data"));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x5A), static_cast<long>(bytes.size()));
}

// A camera frame (B, G, R, A bytes, rows top-down) of a QR code whose dark modules are `dark`
// and the rest `light`, each given as red, green, blue.
CaptureFrameRef QRFrame(const std::string& payload, const uint8_t dark[3], const uint8_t light[3])
{
    const TestImage code = QRTestImage(payload, 4);
    auto frame = std::make_shared<CaptureFrame>();
    frame->width = code.width;
    frame->height = code.height;
    frame->bytesPerRow = code.width * 4;
    frame->pixels.resize(code.pixels.size());
    for (size_t i = 0; i + 4 <= code.pixels.size(); i += 4)
    {
        // The first byte of each 4-byte pixel decides the module: 0 is dark, and other values are
        // light.
        const uint8_t* rgb = code.pixels[i] == 0 ? dark : light;
        // Capture frames store blue first, so the red, green, blue triple goes in reversed.
        frame->pixels[i] = rgb[2];
        frame->pixels[i + 1] = rgb[1];
        frame->pixels[i + 2] = rgb[0];
        frame->pixels[i + 3] = 255;
    }
    return frame;
}

// Both callers of the QR decode entry, from a camera frame on: the sample scanner reads the
// camera texture as ARGB32, the login dialog copies the frame's colours into an ARGB32 texture
// and hands over its raw data. Each code decodes when its dark modules are darker to the eye
// (by luma) than the light ones, whatever their hues.
TEST_F(WebCamTextureTest, ColouredCodesDecodeFromTheBytesBothDecodeCallersHandOver)
{
    struct Case
    {
        const char* name;
        uint8_t dark[3]; // red, green, blue
        uint8_t light[3];
        bool decodes;
    };
    // With the common luma weights 0.299, 0.587 and 0.114, red is about 76 and green about 150, so
    // red on green counts as dark on light. The last row swaps them and must not decode. Yellow on
    // white has the narrowest gap, about 226 against 255.
    const Case cases[] = {
        {"red on green", {255, 0, 0}, {0, 255, 0}, true},
        {"blue on yellow", {0, 0, 255}, {255, 255, 0}, true},
        {"yellow on white", {255, 255, 0}, {255, 255, 255}, true},
        {"low contrast grey", {120, 120, 120}, {160, 160, 160}, true},
        {"green on red: light on dark", {0, 255, 0}, {255, 0, 0}, false},
    };
    WebCamTexture& camera = Make();
    camera.Play();
    ASSERT_TRUE(camera.IsRunning());
    auto* copy = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // In `made` the copy is deleted at TearDown even when an assertion ends the test early.
    made.push_back(copy);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Deliver(camera, QRFrame("hello", c.dark, c.light));
        BaseVideoTexture::UpdateVideoTextures();
        // Read after the update, because that is what stores the new frame's size.
        const int width = camera.GetDataWidth(), height = camera.GetDataHeight();
        ASSERT_GT(width, 0);
        // A successful decode returns the length of the text, 5 for "hello".
        const int32_t expected = c.decodes ? 5 : kDecodeNothingFound;

        // The sample scanner's read.
        std::vector<uint8_t> scanned(static_cast<size_t>(width) * height * 4);
        ASSERT_TRUE(camera.GetPixels(kTexFormatARGB32, scanned.data(), scanned.size()));
        uint8_t text[kDecodeOutSize] = {};
        EXPECT_EQ(Decode(width, height, scanned.data(), static_cast<int32_t>(scanned.size()), text), expected)
            << "the camera texture read as ARGB32";
        if (c.decodes)
        {
            // Built from exactly 5 bytes, so the check does not depend on a terminating zero in
            // the output.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 5), "hello");
        }

        // The login dialog's copy.
        const std::vector<ColorRGBA32> colours = camera.GetPixels32();
        // Initialised again for each case, so the copy's size follows the current frame.
        ASSERT_TRUE(copy->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1));
        copy->SetPixels32(0, colours.data(), static_cast<int>(colours.size()));
        const std::vector<uint8_t>& raw = copy->GetPixelData();
        // Equal sizes mean 4 bytes per pixel with no row padding or further mip levels, so both
        // buffers suit the same Decode arguments.
        ASSERT_EQ(raw.size(), scanned.size());
        uint8_t copied[kDecodeOutSize] = {};
        EXPECT_EQ(Decode(width, height, raw.data(), static_cast<int32_t>(raw.size()), copied), expected)
            << "the raw data of the ARGB32 copy";
        if (c.decodes)
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(copied), 5), "hello");
        }
    }
    ResetDecodeScannerForTests();
}

TEST_F(WebCamTextureTest, BeforePlayTheAnglesAreRefusedAndStopAndPauseNeedNoCapture)
{
    WebCamTexture& texture = Make();
    CapturedLog log;
    // No capture record exists before Play, so both getters log an error and return a default
    // instead of asking the camera host.
    EXPECT_EQ(texture.GetVideoRotationAngle(), 0);
    EXPECT_TRUE(log.Contains("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0"));
    EXPECT_FALSE(texture.IsVideoVerticallyMirrored());
    EXPECT_TRUE(
        log.Contains("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false"));
    // Alpha 0 marks the refused read, since the frames delivered in these tests have alpha 255.
    EXPECT_EQ(texture.GetPixel(0, 0).a, 0.0f);
    EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));

    // With no open capture, Pause goes straight to the base class.
    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    texture.Play();
    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_TRUE(texture.IsRunning()) << "a pause keeps the capture open";
    Deliver(texture, Frame(2, 2, 3));
    texture.Stop();
    // The second Stop finds the capture closed and skips the teardown, so nothing is freed twice.
    texture.Stop();
    EXPECT_FALSE(texture.IsRunning());
    EXPECT_EQ(texture.GetCaptureData(), nullptr);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    // Play after Stop opens a new capture.
    texture.Play();
    EXPECT_TRUE(texture.IsRunning());
    EXPECT_EQ(Controller(texture).readCount, 0);
}

TEST_F(WebCamTextureTest, FramesRegisterTheirTextureWhichTheDeviceForgetsBeforeTheShellLetsGo)
{
    struct Case
    {
        int api;
        bool binds;
    };
    // API 4 takes the Metal path, with a placeholder and no binding by the texture; API 0 takes
    // the other path.
    for (const Case& c : {Case{0, true}, Case{4, false}})
    {
        SetSelectedRenderingAPIForTests(c.api);
        // Both cases share the recorder, so its lists are emptied, or the second case would count
        // the first one's entries.
        device.nativeTextures.clear();
        device.unregisteredNativeTextures.clear();
        device.samplerChanges.clear();
        device.ClearCalls();
        WebCamTexture& texture = Make();
        texture.Play();
        const TextureID id = texture.GetTextureID();
        // Metal needs a placeholder under the ID before the first frame.
        ASSERT_EQ(device.nativeTextures.size(), c.binds ? 0u : 1u) << c.api;
        // The callback is called directly because the recording device makes no native textures.
        // The number is just a name for it to record.
        OrvaneDidCaptureVideoFrame(0x1234, texture.GetCaptureData());
        ASSERT_FALSE(device.nativeTextures.empty());
        // The newest entry is checked because on Metal the placeholder comes before the frame's
        // texture.
        EXPECT_EQ(device.nativeTextures.back().texture, id);
        EXPECT_EQ(device.nativeTextures.back().native, 0x1234u);
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_TRUE(texture.DidUpdateThisFrame());
        // One texture bound to the fragment stage, then its sampling.
        std::vector<std::string> binds;
        // Searching backwards from position 0 can match only at the start of the string, so this
        // keeps the calls that begin with the prefix.
        for (const std::string& call : device.Calls())
            if (call.rfind("SetTextures ", 0) == 0)
                binds.push_back(call);
        ASSERT_EQ(binds.size(), c.binds ? 1u : 0u) << c.api;
        if (c.binds)
        {
            EXPECT_EQ(binds[0].rfind("SetTextures " + std::to_string(kShaderFragment) + " 1 ", 0), 0u) << binds[0];
        }
        EXPECT_EQ(device.samplerChanges.size(), c.binds ? 1u : 0u);
        if (c.binds)
        {
            EXPECT_EQ(device.samplerChanges[0].filter, kTexFilterBilinear);
            EXPECT_EQ(device.samplerChanges[0].wrap, kTexWrapClamp);
        }
        texture.Stop();
        // Stop unregisters the ID once; on Metal the placeholder shares that ID and adds no entry
        // of its own.
        EXPECT_EQ(device.unregisteredNativeTextures, std::vector<TextureID>{id});
    }
    // A texture destroyed while it shows a frame forgets the frame's texture, not deletes it.
    SetSelectedRenderingAPIForTests(0);
    WebCamTexture& texture = Make();
    texture.Play();
    OrvaneDidCaptureVideoFrame(0x99, texture.GetCaptureData());
    // Taken before the deletion, after which the reference is no longer valid.
    const TextureID id = texture.GetTextureID();
    device.unregisteredNativeTextures.clear();
    device.deletedTextures.clear();
    // MainThreadCleanup and the destructor both forget the native texture. The first to run zeroes
    // it, so the ID is listed once.
    delete_object_internal(&texture);
    // Removed from the list so that TearDown does not delete it a second time.
    made.pop_back();
    EXPECT_EQ(device.unregisteredNativeTextures, std::vector<TextureID>{id});
    EXPECT_EQ(device.deletedTextures, std::vector<TextureID>{id}) << "the device's own record goes too";
}

// ---- On Mesa ----

class WebCamTextureGLESTest : public WebCamTextureTest
{
protected:
    void SetUp() override
    {
        WebCamTextureTest::SetUp();
        // The base set-up installed the recording device. It is withdrawn so that the test runs on
        // the device that gpu starts.
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        // A skip in SetUp leaves out the test body but not TearDown, which therefore has to cope
        // with a missing device.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
    }
    void TearDown() override
    {
        // Deleted here rather than in the base TearDown, so that the textures go while the GL
        // context is still alive.
        for (Object* texture : made)
            delete_object_internal(texture);
        // The base TearDown walks the same list and would delete the textures again.
        made.clear();
        if (gpu.device)
        {
            EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        }
        gpu.Stop();
        WebCamTextureTest::TearDown();
    }
    RealGfxDeviceGLES gpu;
};

TEST_F(WebCamTextureGLESTest, AFrameDrawsFromItsNativeTextureTopRowFirstAndReadsBottomRowFirst)
{
    WebCamTexture& texture = Make();
    texture.Play();
    ASSERT_TRUE(texture.IsRunning());
    // 4 x 2 distinct colours in rows with 4 bytes of padding: the cache takes the pitch.
    const CaptureFrameRef frame = Frame(4, 2, 200, 20);
    Deliver(texture, frame);
    BaseVideoTexture::UpdateVideoTextures();
    ASSERT_TRUE(texture.DidUpdateThisFrame());
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored()) << "texel row 0 holds the picture's top";
    const uint32_t name = gpu.device->GetNativeTexturePointer(texture.GetTextureID());
    ASSERT_NE(name, 0u);
    // The texture's ID must lead to the capture's own GL texture, so what is drawn below comes
    // straight from the delivered frame.
    EXPECT_EQ(name, Controller(texture).LatestTexture());

    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.BlitAndRead(name);
    ASSERT_FALSE(pixels.empty());
    // The target is divided into 4 cells across and 2 down, one per texel, and each is sampled at
    // its centre.
    const int cell = RealGfxDeviceGLES::kSize / 4, rowHeight = RealGfxDeviceGLES::kSize / 2;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x)
        {
            // Target rows count from the bottom: the bottom half shows texel row 0, the top.
            const RealGfxDeviceGLES::Pixel& p =
                pixels[static_cast<size_t>(row * rowHeight + rowHeight / 2) * RealGfxDeviceGLES::kSize + x * cell +
                       cell / 2];
            // The pitch matters here: row 1 starts at byte 20, not 16.
            const uint8_t* source = frame->pixels.data() + row * frame->bytesPerRow + x * 4;
            // Bilinear sampling half a pixel off a texel's centre blends in 1/32 of its neighbour.
            const int expected[4] = {source[2], source[1], source[0], 255};
            // Neighbouring texels differ by 16 in blue or green, so 1/32 of that is 0.5, within
            // the tolerance of 1.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(p[channel], expected[channel], 1) << "cell " << x << " of texel row " << row;
        }

    // The CPU reads: bottom row first, in the reader's format.
    std::vector<uint8_t> rgba(32), argb(32);
    ASSERT_TRUE(texture.GetPixels(kTexFormatRGBA32, rgba.data(), rgba.size()));
    ASSERT_TRUE(texture.GetPixels(kTexFormatARGB32, argb.data(), argb.size()));
    for (int i = 0; i < 8; ++i)
    {
        // Pixel 0 is column 0 of frame row 1, and pixel 5 is column 1 of frame row 0.
        const int y = 1 - i / 4, x = i % 4;
        const uint8_t* source = frame->pixels.data() + y * frame->bytesPerRow + x * 4;
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + i * 4, rgba.begin() + i * 4 + 4),
                  (std::vector<uint8_t>{source[2], source[1], source[0], 255}))
            << "RGBA pixel " << i;
        EXPECT_EQ(std::vector<uint8_t>(argb.begin() + i * 4, argb.begin() + i * 4 + 4),
                  (std::vector<uint8_t>{255, source[2], source[1], source[0]}))
            << "ARGB pixel " << i;
    }

    // The next frame of the size goes into the same texture.
    Deliver(texture, Frame(4, 2, 10, 20));
    EXPECT_EQ(gpu.device->GetNativeTexturePointer(texture.GetTextureID()), name);
    texture.Stop();
    // Stop unregisters the ID, so the device no longer leads to the capture's texture.
    EXPECT_EQ(gpu.device->GetNativeTexturePointer(texture.GetTextureID()), 0u);
}

TEST_F(WebCamTextureGLESTest, TheDevicesOwnUploadsOfRowsThatAreNotWholeWordsStayIntactAfterAFrame)
{
    // 3 x 2 RGB texels: rows of 9 bytes, packed, as the device uploads every texture.
    constexpr int kWidth = 3, kHeight = 2;
    // GL keeps unpack alignment and row length as context state. If a frame's upload left an
    // alignment of 4 behind, a 9-byte row would be read as 12 bytes and the second row would start
    // 3 bytes late.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(40 * x + 10), static_cast<uint8_t>(100 * y + 20), 77});
    WebCamTexture& texture = Make();
    texture.Play();
    ASSERT_TRUE(texture.IsRunning());
    // The first pass proves the upload and the comparison by themselves; the second repeats them
    // after a camera frame has gone through the same context.
    for (const bool afterFrame : {false, true})
    {
        if (afterFrame)
        {
            Deliver(texture, Frame(4, 2, 200));
            BaseVideoTexture::UpdateVideoTextures();
            ASSERT_TRUE(texture.DidUpdateThisFrame());
        }
        const TextureID id = gpu.device->CreateTextureID();
        ASSERT_TRUE(gpu.device->UploadTexture2D(id, kTexDim2D, rgb.data(), static_cast<int>(rgb.size()), kWidth,
                                                kHeight, kTexFormatRGB24, 1, 0, kTexColorSpaceLinear));
        // Nearest filtering gives each sample the colour of one texel; blending would mix
        // neighbours that are 40 apart in red.
        gpu.device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false,
                                     kTexColorSpaceLinear, kShadowSamplingNone);
        const auto name = static_cast<uint32_t>(gpu.device->GetNativeTexturePointer(id));
        ASSERT_NE(name, 0u);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        const std::vector<RealGfxDeviceGLES::Pixel> pixels = gpu.BlitAndRead(name);
        ASSERT_FALSE(pixels.empty());
        // Samples sit at texel centres: for x = 1 of 3, (2 * 1 + 1) * kSize / 6 is the middle of
        // the target.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Target rows count from the bottom, as texel rows do.
                const RealGfxDeviceGLES::Pixel p =
                    RealGfxDeviceGLES::At(pixels, (2 * x + 1) * RealGfxDeviceGLES::kSize / (2 * kWidth),
                                          (2 * y + 1) * RealGfxDeviceGLES::kSize / (2 * kHeight));
                // Texel (1, 1) starts at byte (1 * 3 + 1) * 3 = 12.
                const uint8_t* source = rgb.data() + (y * kWidth + x) * 3;
                EXPECT_TRUE(RealGfxDeviceGLES::Near(p, {source[0], source[1], source[2], 255}, 1))
                    << "texel " << x << ", " << y << (afterFrame ? " after a frame: " : ": ")
                    << RealGfxDeviceGLES::Text(p);
            }
        // Each pass uploads under a fresh ID, so this one is released before the next pass.
        gpu.device->DeleteTexture(id);
    }
}
} // namespace WebCamTextureTesting
