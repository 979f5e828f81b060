/*
 * Covers the camera path from opening a device to decoding a QR code out of a delivered frame, and
 * the permission requests that go with it. Open applies the test's `config` and creates a
 * controller tied to `record`; frames reach that record when the main run loop runs, and the
 * pixels are then read back through the controller. Permission answers arrive on other threads,
 * are turned into platform events, and complete a request only when FireAVCaptureAuth is called.
 * Nearly all of this state is global to the process, so the fixture resets it before and after
 * each test.
 */
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CameraPermissions.h"
#include "Platform/Camera/CaptureSession.h"
#include "PlatformDependent/iPhonePlayer/AVCapture.h"
#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/Testing/QRImages.h"
#include "PlatformDependent/iPhonePlayer/Testing/RecordingPlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <thread>

namespace
{
class CameraCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Run here as well as in TearDown, so a test does not depend on how the one before it
        // ended.
        RunLoop::ResetMainForTests();
        CameraPermissions::ResetForTests();
        ResetAVCaptureAuthorizationForTests();
        iphone::ResetPlatformEventsForTests();
        Pose("granted", "granted");
        // Keeps the host's own video devices out, so that index 0 is the camera the test
        // configured.
        config.scanV4L2 = false;
        CameraDevices::Configure(config);
    }
    void TearDown() override
    {
        // Stopped before the shared state is reset. The controller was given the address of
        // `record`, a fixture member, so it has to be stopped while the fixture still exists.
        if (controller)
            OrvaneStopCameraCapture(controller);
        CameraPermissions::ResetForTests();
        ResetAVCaptureAuthorizationForTests();
        iphone::ResetPlatformEventsForTests();
        CameraDevices::Configure(CameraConfig());
        RunLoop::ResetMainForTests();
        ResetDeviceFacts();
        // The error code overload does not throw, so a failed removal does not disturb the test
        // run.
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
    void Pose(const char* camera, const char* microphone)
    {
        // Starts from the host's facts and overrides just the two permissions, so everything else
        // stays as on the host.
        DeviceFacts facts = DeviceProfile::HostFacts();
        std::vector<std::string> errors;
        ASSERT_TRUE(DeviceProfile::Apply(
            std::string("camera_permission = ") + camera + "\nmicrophone_permission = " + microphone, facts, &errors));
        SetDeviceFactsForTests(facts);
    }
    CameraCaptureController* Open(int width, int fps = 30)
    {
        // Applied again at every open, so changes a test made to `config` take effect.
        CameraDevices::Configure(config);
        // Kept in the fixture so that TearDown can stop it; the pointer returned below is the same
        // object. It is null when the open failed.
        controller = OrvaneInitCameraCapture(0, width, 480, fps, &record);
        return static_cast<CameraCaptureController*>(controller);
    }
    void Reopen()
    {
        // Only stops the current camera and clears the pointer, so that TearDown does not stop it
        // twice; the caller goes on with Open.
        OrvaneStopCameraCapture(controller);
        controller = nullptr;
    }

    CameraConfig config;
    void* controller = nullptr;
    CameraCaptureData record; // the camera texture's record, opaque to the shell
    // Frames the record was told of: each delivery sets its new-frame byte, taken here.
    int TakeDeliveries()
    {
        // A flag and not a counter: several frames between two calls count as one.
        const int delivered = record.newFrame;
        record.newFrame = 0;
        return delivered;
    }
    std::string folder;
};

TEST_F(CameraCaptureTest, PresetFollowsTheWidthAmongWhatTheCameraTakes)
{
    // Widths alone decide. For 1000, 1280 is 280 away and 640 is 360 away, so 1280x720 wins;
    // without it, 640x480 beats 1920x1080, which is 920 away. 496 is 144 from both 352 and 640.
    const CaptureSize all[] = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};
    struct Case
    {
        int width;
        std::vector<CaptureSize> offered;
        CaptureSize expected;
    };
    const Case cases[] = {
        {1000, {all, all + 4}, {1280, 720}},
        {1000, {all[0], all[1], all[3]}, {640, 480}},
        {496, {all, all + 4}, {352, 288}}, // a tie keeps the smaller
        {2000, {all, all + 4}, {1920, 1080}},
        {2000, {all[0], all[1]}, {640, 480}},
        {10, {all, all + 4}, {352, 288}},
        // Script values at the ends of int: the largest preset, and for a width far below
        // zero none beats the starting distance, so the High preset (the largest here).
        {INT_MAX, {all, all + 4}, {1920, 1080}},
        {INT_MIN, {all, all + 4}, {1920, 1080}},
        {INT_MIN, {all[0], all[1]}, {640, 480}},
    };
    for (const Case& c : cases)
    {
        config.patternSizes = c.offered;
        CameraCaptureController* camera = Open(c.width);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Session()->Preset().width, c.expected.width) << c.width;
        EXPECT_EQ(camera->Session()->Preset().height, c.expected.height) << c.width;
        // Needed in every pass: the next Open overwrites the pointer, and this camera would never
        // be stopped.
        Reopen();
    }
    // Nothing fits: the High preset, the camera's largest size, with a log line.
    config.patternSizes = {{800, 600}, {320, 240}};
    // Capturing has to begin before Open, which is where the preset is picked.
    CapturedLog log;
    CameraCaptureController* camera = Open(640);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(log.Contains("Cannot pick capture preset"));
    EXPECT_EQ(camera->Session()->Preset().width, 800);
}

TEST_F(CameraCaptureTest, FrameRateRangeContainsTheRateOrComesClosest)
{
    // The ranges overlap on purpose, to show which one wins when several would do.
    config.syntheticRanges = {{1, 15}, {15, 30}, {10, 60}, {24, 60}};
    CameraCaptureController* camera = Open(640);
    ASSERT_NE(camera, nullptr);
    struct Case
    {
        float fps;
        double min, max;
    };
    // The first range in list order that contains the rate is taken: 45 lies in both 10-60 and
    // 24-60 and gets 10-60. When none contains it, the nearest limit decides, again the first on a
    // tie: 90 gets 10-60, and 0.5 gets 1-15.
    const Case cases[] = {{20, 15, 30}, {15, 1, 15}, {45, 10, 60}, {90, 10, 60}, {0.5f, 1, 15}};
    for (const Case& c : cases)
    {
        FrameRateRange range;
        ASSERT_TRUE(camera->PickFrameRateRange(c.fps, range));
        EXPECT_EQ(range.minFrameRate, c.min) << c.fps;
        EXPECT_EQ(range.maxFrameRate, c.max) << c.fps;
    }
    // Opened at 20 frames a second, it may run up to its range's 30.
    Reopen();
    camera = Open(640, 20);
    EXPECT_DOUBLE_EQ(camera->Session()->FrameRate(), 30.0);
}

TEST_F(CameraCaptureTest, FramesAreReadBottomUpAndOnlyAtTheirSize)
{
    CameraCaptureController* camera = Open(640);
    ASSERT_NE(camera, nullptr);
    // Started at -1 so that the zeros below are known to have been written: before any frame the
    // extents are 0 by 0.
    int w = -1, h = -1;
    OrvaneCameraCaptureExtents(controller, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    auto frame = std::make_shared<CaptureFrame>();
    frame->width = 2;
    frame->height = 2;
    // Two pixels take 8 bytes, so 4 bytes of padding follow each row. They hold 99, which must not
    // turn up in the output.
    frame->bytesPerRow = 12; // rows with padding
    frame->pixels = {1, 1, 1, 1, 2, 2, 2, 2, 99, 99, 99, 99, 3, 3, 3, 3, 4, 4, 4, 4, 99, 99, 99, 99};
    // Set beforehand to show that a new frame clears it, as the copy on the CPU side is then out
    // of date.
    record.cpuCopyCurrent = 1;
    // Called directly, so the frame is in place on return without the run loop being run.
    camera->DidOutputFrame(frame);
    OrvaneCameraCaptureExtents(controller, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // The record hears of the frame; without a graphics device it has no texture.
    EXPECT_EQ(record.newFrame, 1);
    EXPECT_EQ(record.cpuCopyCurrent, 0);
    EXPECT_EQ(record.nativeTexture, 0);
    EXPECT_FALSE(OrvaneCameraCaptureVerticallyMirrored(controller));
    uint8_t out[16] = {};
    OrvaneCameraCaptureReadToMemory(controller, out, 2, 2);
    // The last row comes first and the padding is gone.
    const uint8_t expected[16] = {3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(expected, expected + 16));

    uint8_t untouched[64] = {};
    CapturedLog log;
    // A size other than the frame's is refused with a log line that quotes the failed condition,
    // and the buffer is not written.
    OrvaneCameraCaptureReadToMemory(controller, untouched, 4, 4);
    EXPECT_TRUE(log.Contains("w == controller->_width && h == controller->_height"));
    EXPECT_EQ(std::count(untouched, untouched + 64, 0), 64);
}

TEST_F(CameraCaptureTest, RotationFollowsTheInterfaceAndTheCamerasSide)
{
    // Each row holds the orientation, the rotation with the flag false and the rotation with it
    // true. The flag changes the result only for 3 and 4, which swap 0 and 180. Orientations
    // outside 1 to 4 give -1.
    const int cases[][3] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CameraRotationForOrientation(c[0], false), c[1]) << c[0];
        EXPECT_EQ(CameraRotationForOrientation(c[0], true), c[2]) << c[0];
    }
    EXPECT_EQ(CameraRotationForOrientation(0, false), -1);
    EXPECT_EQ(CameraRotationForOrientation(5, true), -1);
}

TEST_F(CameraCaptureTest, DeniedCamerasAndUnknownIndicesOpenNothing)
{
    // One camera is configured, so 1 and -1 are both out of range although access is granted.
    EXPECT_EQ(OrvaneInitCameraCapture(1, 640, 480, 30, &record), nullptr);
    EXPECT_EQ(OrvaneInitCameraCapture(-1, 640, 480, 30, &record), nullptr);
    Pose("denied", "granted");
    // The index is valid here, which leaves the permission as the reason for the null.
    EXPECT_EQ(OrvaneInitCameraCapture(0, 640, 480, 30, &record), nullptr);
    Pose("restricted", "granted");
    // Kind 1 is the camera, and restricted reads as 2 just like denied. This call takes a single
    // kind, unlike GetAVCapturePermissionMultiple, where 3 means camera and microphone together.
    EXPECT_EQ(OrvaneGetAVCapturePermission(1), 2);
    EXPECT_EQ(OrvaneGetAVCapturePermission(3), 2); // an unknown kind counts as denied
}

TEST_F(CameraCaptureTest, DevicesAreListedWithTheirSide)
{
    config.patternFrontFacing = true;
    CameraDevices::Configure(config);
    std::vector<std::pair<std::string, bool>> listed;
    // The list travels through the untyped pointer because a lambda that captures nothing is
    // needed to pass as a plain callback.
    OrvaneEnumVideoCaptureDevices(&listed, [](void* udata, const char* name, bool front)
                                  { static_cast<decltype(listed)*>(udata)->emplace_back(name, front); });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].first, "Pattern Camera");
    EXPECT_TRUE(listed[0].second);
}

// ---- Authorisation ----

class CameraAuthorizationTest : public CameraCaptureTest
{
protected:
    // The answers in, then one frame's platform events.
    void DeliverAnswers()
    {
        // The answers come from other threads, so they are waited for first. Clearing the calls
        // next leaves only what this one delivery causes.
        CameraPermissions::WaitForAnswersForTests();
        engine.calls.clear();
        iphone::DeliverPlatformEvents();
    }
    // Destroyed with the fixture, after TearDown, so an engine is still registered while the
    // camera is being stopped.
    RecordingPlayerEngine engine;
};

TEST_F(CameraAuthorizationTest, ThreadedAnswersCompleteTheRequestAtTheNextFrame)
{
    Pose("granted", "undetermined");
    // The camera is granted, but one undetermined kind is enough to make the combined answer 0.
    EXPECT_EQ(GetAVCapturePermissionMultiple(3), 0);
    AsyncOperation* request = RequestUserAuthorization(3);
    ASSERT_NE(request, nullptr);
    // Tells a request that waits for answers apart from one that was finished from the start.
    auto* pending = dynamic_cast<AVCaptureAuthOperation*>(request);
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(request->IsDone());
    DeliverAnswers();
    EXPECT_EQ(pending->outstanding.load(), 0); // both kinds were asked and both answered
    // Two kinds were asked, yet the engine is told once. The recorder only notes the call, so the
    // test completes the request itself with FireAVCaptureAuth below.
    ASSERT_EQ(engine.calls, std::vector<std::string>{"FireAVCaptureAuth"});
    EXPECT_FALSE(request->IsDone()); // answered, not yet delivered
    FireAVCaptureAuth();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(GetAVCapturePermissionMultiple(3), 1);
    request->Release();
}

TEST_F(CameraAuthorizationTest, ThreadedLateAndExtraAnswersRacingTheDeliveryTouchNoReleasedRequest)
{
    Pose("undetermined", "undetermined");
    // Run under the sanitizers: an answer that used the request after the delivery freed it
    // is a use after free (ASan) or a race with the free (TSan).
    for (int round = 0; round < 200; ++round)
    {
        AsyncOperation* request = RequestUserAuthorization(1);
        ASSERT_NE(request, nullptr) << "round " << round;
        ASSERT_NE(dynamic_cast<AVCaptureAuthOperation*>(request), nullptr);
        // The script lets go of its handle: the delivery's release is the last one.
        request->Release();
        // Shared by two threads, hence atomic. `ready` says that the extra thread is running, and
        // `go` lets it answer at the moment of the delivery.
        std::atomic<bool> ready{false}, go{false};
        // The extra answer spins, ready to come in as the delivery lets the request go.
        std::thread extra(
            [&]
            {
                ready = true;
                while (!go.load())
                    std::this_thread::yield();
                OrvaneReportAVCapturePermission();
            });
        std::thread first([] { OrvaneReportAVCapturePermission(); });
        // Joined before the delivery, so the request has had its answer and FireAVCaptureAuth has
        // something to complete.
        first.join();
        // The spin has an upper bound, so a slow thread start cannot hang the test; `go` is set
        // either way and the join below still ends.
        for (int spin = 0; !ready.load() && spin < 100000000; ++spin)
            std::this_thread::yield();
        go = true;
        FireAVCaptureAuth(); // the main thread delivers while the extra answer arrives
        extra.join();
        // The prompt's own answer may still be on its way: a late one, for the next round's
        // request or none. Then the kind is undetermined again.
        CameraPermissions::ResetForTests();
        // Events queued by late answers are thrown away so that they do not pile up over the
        // rounds.
        iphone::ResetPlatformEventsForTests();
    }
}

TEST_F(CameraAuthorizationTest, OneRequestIsPendingAtATime)
{
    Pose("undetermined", "undetermined");
    AsyncOperation* first = RequestUserAuthorization(1);
    ASSERT_NE(first, nullptr);
    CapturedLog log;
    // The second request gets null, and the first stays pending and completes normally below.
    EXPECT_EQ(RequestUserAuthorization(2), nullptr);
    EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
    DeliverAnswers();
    FireAVCaptureAuth();
    EXPECT_TRUE(first->IsDone());
    // A later request is not done before its own answer.
    AsyncOperation* second = RequestUserAuthorization(2);
    ASSERT_NE(second, nullptr);
    // The answer and delivery that finished `first` must not count for this one.
    EXPECT_FALSE(second->IsDone());
    DeliverAnswers();
    FireAVCaptureAuth();
    EXPECT_TRUE(second->IsDone());
    first->Release();
    second->Release();
}

TEST_F(CameraAuthorizationTest, DecidedPermissionsNeedNoAnswer)
{
    Pose("granted", "denied");
    // Both kinds are already decided, so nothing is asked and the returned request is done at
    // once.
    AsyncOperation* request = RequestUserAuthorization(3);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(dynamic_cast<AVCaptureAuthDoneOperation*>(request) != nullptr, true);
    // Denied outweighs granted here, and undetermined at the end of this test: the combined value
    // is 2 as soon as one of the kinds is denied.
    EXPECT_EQ(GetAVCapturePermissionMultiple(3), 2);
    request->Release();
    Pose("denied", "undetermined");
    EXPECT_EQ(GetAVCapturePermissionMultiple(2), 0);
    EXPECT_EQ(GetAVCapturePermissionMultiple(3), 2);
}

// ---- An image folder end to end ----

void WritePNG(const std::string& path, const TestImage& image)
{
    png_image png;
    // libpng's simplified interface expects a zeroed struct with the version set before it is
    // used.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng work it out from the width. A failed assertion returns from
    // this helper only, so the calling test carries on.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr));
}

TEST_F(CameraCaptureTest, ThreadedImageFolderDeliversFramesToTheMainThreadAndTheDecoder)
{
    folder = (std::filesystem::temp_directory_path() / ("orvane-camera-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    // The code is smaller than 320 by 240, so that is the size of the image and of the frames
    // checked below.
    const TestImage code = QRTestImage("qrlogin:42", 4, 320, 240);
    WritePNG(folder + "/a.png", code);
    // An image by name that cannot be decoded is skipped and reported; the text file is not even
    // reported, which is why just one skipped entry is expected.
    std::ofstream(folder + "/b.jpg") << "not a jpeg";
    std::ofstream(folder + "/notes.txt") << "ignored";
    config.imageFolder = folder;
    // With the pattern camera off as well, the folder is the camera at index 0.
    config.pattern = false;
    CameraCaptureController* camera = Open(640, 60);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->Session()->SkippedImages().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the reason after the colon is left open.
    EXPECT_EQ(camera->Session()->SkippedImages()[0].rfind("b.jpg: ", 0), 0u);
    OrvaneStartCameraCapture(controller);
    const std::thread::id main = std::this_thread::get_id();
    // If frames never come, the loop ends here and the assertion after it fails, instead of the
    // test hanging.
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    int delivered = 0;
    while (delivered < 3 && std::chrono::steady_clock::now() < deadline)
    {
        // Frames are handed over through the main run loop, so without running it none would be
        // counted. Each pass adds at most one, so at least three passes are needed.
        RunLoop::Main().RunOnce(0.05);
        delivered += TakeDeliveries();
    }
    ASSERT_GE(delivered, 3);
    EXPECT_EQ(std::this_thread::get_id(), main);
    int w = 0, h = 0;
    OrvaneCameraCaptureExtents(controller, &w, &h);
    ASSERT_EQ(w, code.width);
    ASSERT_EQ(h, code.height);
    // Four bytes a pixel: 320 * 240 * 4 = 307200.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    OrvaneCameraCaptureReadToMemory(controller, pixels.data(), w, h);
    // The login screen's step: the frame's raw bytes to the QR decode entry.
    uint8_t text[kDecodeOutSize] = {};
    // Reset here and again after decoding, so that no scanner state passes between this test and
    // others.
    ResetDecodeScannerForTests();
    // The result is the length of the text, 10 for "qrlogin:42"; the text is compared by that
    // length and not by a terminator.
    EXPECT_EQ(Decode(w, h, pixels.data(), static_cast<int32_t>(pixels.size()), text), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 10), "qrlogin:42");
    ResetDecodeScannerForTests();

    // Paused, no frame arrives any more.
    OrvanePauseCameraCapture(controller);
    // Frames queued before the pause are let through and their flag is dropped, so a delivery seen
    // after this would be a new one.
    RunLoop::Main().Drain();
    TakeDeliveries();
    RunLoop::Main().RunOnce(0.1);
    EXPECT_EQ(TakeDeliveries(), 0);
}

TEST_F(CameraCaptureTest, AFolderWithoutImagesOpensNothing)
{
    folder = (std::filesystem::temp_directory_path() / ("orvane-camera-empty-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    // The file opens with the real PNG signature, so it is only on decoding that it proves
    // unusable. With no usable image left, opening gives null.
    std::ofstream(folder + "/broken.png") << "\x89PNG\r\n\x1a\n truncated";
    config.imageFolder = folder;
    config.pattern = false;
    EXPECT_EQ(Open(640), nullptr);
}
} // namespace
