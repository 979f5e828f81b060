// The V4L2 capture over a fake device at its system-call seam (probe, format, buffers, stream),
// and over the host's own /dev/video* nodes where it has any.
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CaptureSession.h"
#include "Platform/Camera/PixelConvert.h"
#include "Platform/Camera/V4L2Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <linux/videodev2.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace v4l2fake
{
// One capture device: YUYV (and a compressed format it must pass over) at two sizes, 30 and
// 15 frames a second, three memory-mapped buffers filled with one grey level.
struct Device
{
    // The one path Open accepts; it must match exactly.
    std::string path;
    unsigned capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::vector<unsigned> formats = {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV};
    struct Size
    {
        unsigned width, height;
    };
    std::vector<Size> sizes = {{640, 480}, {320, 240}};
    uint8_t luma = 200;
    // Makes a dequeue report half the buffer as used, though the buffer keeps its full length.
    bool shortFrames = false;
    unsigned rowBytes = 0; // what the driver says a row takes; 0: two bytes a pixel
    // Unplugged: still readable, every dequeue fails at once; set from the main thread.
    std::atomic<bool> gone{false};
    int failedDequeues = 0;
    bool closedAfterGone = false; // on the main thread, told by the closing thread

    // Set by STREAMON and STREAMOFF; without it Poll reports nothing and a dequeue fails with
    // EAGAIN.
    bool streaming = false;
    unsigned width = 0, height = 0;
    // Map hands out pointers into these vectors, so a REQBUFS, which replaces them, ends the life
    // of every earlier mapping.
    std::vector<std::vector<uint8_t>> buffers;
    // Indices the driver side holds, the next one to fill at the front. A count equal to the
    // number of buffers means the reader has given all of them back.
    std::deque<unsigned> queued;
    int opens = 0, closes = 0, maps = 0, unmaps = 0, dequeued = 0;
};

// A made-up descriptor, never opened with the system. Each call that takes a descriptor compares
// against it, so a stale or wrong one fails instead of reaching the device.
constexpr int kFd = 4242;
// The system-call table holds plain function pointers, which carry no object, so the fake calls
// find the fixture's device here. Only Open checks it for null; the others count on a successful
// Open before them.
Device* g_Device = nullptr;

// Reports failure the way the system calls do: errno set, -1 returned.
int Fail(int error)
{
    errno = error;
    return -1;
}

int Open(const char* path, int)
{
    if (!g_Device || g_Device->path != path)
        return Fail(ENOENT);
    ++g_Device->opens;
    return kFd;
}

int Close(int fd)
{
    if (fd != kFd)
        return Fail(EBADF);
    ++g_Device->closes;
    // Posting keeps the flag on the main thread, so the test reads it without a lock, and it also
    // wakes a RunOnce that is waiting. The closure looks up g_Device when it runs, so it has to
    // run before TearDown clears that pointer.
    if (g_Device->gone)
        RunLoop::Main().Post([] { g_Device->closedAfterGone = true; });
    return 0;
}

int Ioctl(int fd, unsigned long request, void* arg)
{
    if (fd != kFd)
        return Fail(EBADF);
    Device& d = *g_Device;
    switch (request)
    {
    case VIDIOC_QUERYCAP:
    {
        auto* caps = static_cast<v4l2_capability*>(arg);
        // strncpy fills the rest of the field with zeros, so the short name ends properly whatever
        // the caller's struct held.
        std::strncpy(reinterpret_cast<char*>(caps->card), "Fake Webcam", sizeof(caps->card));
        caps->capabilities = d.capabilities;
        return 0;
    }
    case VIDIOC_ENUM_FMT:
    {
        auto* desc = static_cast<v4l2_fmtdesc*>(arg);
        // EINVAL past the last index is how a V4L2 enumeration ends; the caller counts up from 0
        // until it sees it.
        if (desc->index >= d.formats.size())
            return Fail(EINVAL);
        desc->pixelformat = d.formats[desc->index];
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES:
    {
        auto* size = static_cast<v4l2_frmsizeenum*>(arg);
        // Only YUYV has sizes here: asking for those of the compressed format ends at index 0.
        if (size->pixel_format != V4L2_PIX_FMT_YUYV || size->index >= d.sizes.size())
            return Fail(EINVAL);
        size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size->discrete.width = d.sizes[size->index].width;
        size->discrete.height = d.sizes[size->index].height;
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS:
    {
        auto* interval = static_cast<v4l2_frmivalenum*>(arg);
        if (interval->index > 1)
            return Fail(EINVAL);
        interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval->discrete.numerator = 1;
        // Intervals are seconds per frame, so 1/30 and 1/15 mean 30 and 15 frames a second. Every
        // size gets the same two.
        interval->discrete.denominator = interval->index == 0 ? 30 : 15;
        return 0;
    }
    case VIDIOC_S_FMT:
    {
        // The largest offered size not above the request, as drivers round.
        auto* format = static_cast<v4l2_format*>(arg);
        // Starting from the last entry gives a request below every size an answer, so the list has
        // to end with its smallest. For 400 x 300, 640 x 480 does not fit and the 320 x 240 start
        // stands; for 640 x 480 the wider entry replaces it.
        Device::Size chosen = d.sizes.back();
        for (const Device::Size& s : d.sizes)
            if (s.width <= format->fmt.pix.width && s.height <= format->fmt.pix.height && s.width > chosen.width)
                chosen = s;
        d.width = format->fmt.pix.width = chosen.width;
        d.height = format->fmt.pix.height = chosen.height;
        format->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format->fmt.pix.bytesperline = d.rowBytes ? d.rowBytes : chosen.width * 2;
        return 0;
    }
    case VIDIOC_S_PARM:
        return 0;
    case VIDIOC_REQBUFS:
    {
        auto* request = static_cast<v4l2_requestbuffers*>(arg);
        // A driver may grant fewer buffers than asked for; the caller has to go by the count
        // written back.
        request->count = std::min(request->count, 3u);
        d.queued.clear(); // new buffers: none of the old ones stays queued
        // The length comes from the size the last S_FMT chose, so the format has to be set first:
        // 320 x 240 at two bytes a pixel makes 153600 bytes a buffer.
        d.buffers.assign(request->count,
                         std::vector<uint8_t>(static_cast<size_t>(d.rowBytes ? d.rowBytes : d.width * 2) * d.height));
        return 0;
    }
    case VIDIOC_QUERYBUF:
    {
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        if (buffer->index >= d.buffers.size())
            return Fail(EINVAL);
        buffer->length = static_cast<unsigned>(d.buffers[buffer->index].size());
        // The offset is only a token that Map turns back into an index: buffer 2 gets 2 << 20, and
        // shifting right by 20 gives 2 again. It need not reflect the buffers' real lengths.
        buffer->m.offset = buffer->index << 20;
        return 0;
    }
    case VIDIOC_QBUF:
        d.queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
    case VIDIOC_DQBUF:
    {
        // Tested before the queue, so a lost device fails with ENODEV even while buffers are
        // waiting, and each attempt is counted.
        if (d.gone)
        {
            ++d.failedDequeues;
            return Fail(ENODEV);
        }
        if (!d.streaming || d.queued.empty())
            return Fail(EAGAIN);
        auto* buffer = static_cast<v4l2_buffer*>(arg);
        buffer->index = d.queued.front();
        d.queued.pop_front();
        std::vector<uint8_t>& bytes = d.buffers[buffer->index];
        // Writes bytes in twos, luma then chroma, so a buffer's length must be even; rowBytes
        // values therefore have to be even too.
        for (size_t i = 0; i < bytes.size(); i += 2)
        {
            bytes[i] = d.luma;
            bytes[i + 1] = 128; // no colour
        }
        buffer->bytesused = static_cast<unsigned>(d.shortFrames ? bytes.size() / 2 : bytes.size());
        ++d.dequeued;
        return 0;
    }
    case VIDIOC_STREAMON:
        d.streaming = true;
        return 0;
    case VIDIOC_STREAMOFF:
        d.streaming = false;
        return 0;
    default:
        return Fail(ENOTTY);
    }
}

void* Map(size_t length, int fd, long offset)
{
    // The length must equal what QUERYBUF reported for that buffer. Failure is a null pointer
    // here, not the MAP_FAILED of mmap.
    const size_t index = static_cast<size_t>(offset) >> 20;
    if (fd != kFd || index >= g_Device->buffers.size() || g_Device->buffers[index].size() != length)
        return nullptr;
    ++g_Device->maps;
    return g_Device->buffers[index].data();
}

// Only counts: the memory belongs to the device's vectors and stays valid until they are replaced.
int Unmap(void*, size_t)
{
    ++g_Device->unmaps;
    return 0;
}

// Answers at once and ignores the timeout, 0 standing for a wait that ran out. A device that is
// gone still polls as readable while buffers are queued, which leads the reader on to the failing
// dequeue.
int Poll(int fd, int)
{
    return fd == kFd && g_Device->streaming && !g_Device->queued.empty() ? 1 : 0;
}

const V4L2System kFakeSystem = {&Open, &Close, &Ioctl, &Map, &Unmap, &Poll};

// Puts one fake device behind the capture's system calls for the length of a test. GoogleTest
// builds a new fixture for each test, so the counters start at zero and changes to the device do
// not carry over.
class V4L2FakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A node that exists, so the device list probes it; the fake answers its calls.
        node = (std::filesystem::temp_directory_path() / ("orvane-fake-video-" + std::to_string(::getpid()))).string();
        // The process id in the name keeps test processes running side by side from sharing a
        // node.
        std::ofstream(node + "0").put('\0');
        device.path = node + "0";
        g_Device = &device;
        V4L2Capture::SetSystemForTests(&kFakeSystem);
    }
    void TearDown() override
    {
        // The fake calls are taken out before the pointer they dereference is cleared.
        V4L2Capture::SetSystemForTests(nullptr);
        g_Device = nullptr;
        std::filesystem::remove(node + "0");
        CameraDevices::Configure(CameraConfig());
    }
    // A session over the fake node, listed as the only camera, on a fresh main loop; null
    // (with a failure) when the list is anything else.
    std::unique_ptr<CaptureSession> SessionOfTheListedNode()
    {
        RunLoop::ResetMainForTests();
        CameraConfig config;
        // Without this the test pattern would be listed as a camera as well, and the check for a
        // single device would fail.
        config.pattern = false;
        config.v4l2Prefix = node;
        CameraDevices::Configure(config);
        const std::vector<CaptureDeviceInfo> devices = CameraDevices::List();
        if (devices.size() != 1 || devices[0].name != "Fake Webcam")
        {
            ADD_FAILURE() << devices.size() << " cameras listed, the first "
                          << (devices.empty() ? std::string("none") : devices[0].name);
            return nullptr;
        }
        return CaptureSession::Create(devices[0]);
    }
    // The path without its number: the config takes it as the prefix, and the node itself is this
    // with 0 appended.
    std::string node;
    Device device;
};

TEST_F(V4L2FakeTest, AProbeReadsTheNameSizesAndRatesOfTheConvertibleFormatAndClosesTheDevice)
{
    CaptureDeviceInfo info;
    ASSERT_TRUE(V4L2Capture::Probe(device.path, info));
    EXPECT_EQ(info.kind, CaptureDeviceKind::kV4L2);
    EXPECT_EQ(info.name, "Fake Webcam");
    // Two sizes, not four: the compressed format adds none. The rate ranges run parallel to the
    // sizes, one list for each.
    ASSERT_EQ(info.sizes.size(), 2u);
    EXPECT_EQ(info.sizes[0].width, 640);
    EXPECT_EQ(info.sizes[1].height, 240);
    ASSERT_EQ(info.frameRateRanges.size(), 2u);
    ASSERT_EQ(info.frameRateRanges[0].size(), 2u);
    EXPECT_EQ(info.frameRateRanges[0][0].maxFrameRate, 30.0);
    EXPECT_EQ(info.frameRateRanges[0][1].minFrameRate, 15.0);
    EXPECT_EQ(device.opens, device.closes);

    // Not a streaming capture device, or no format we convert: no camera.
    struct Case
    {
        unsigned capabilities;
        std::vector<unsigned> formats;
    };
    // Each case lacks one requirement: streaming, then capture, then a format that can be
    // converted.
    const Case refused[] = {
        {V4L2_CAP_VIDEO_CAPTURE, {V4L2_PIX_FMT_YUYV}},
        {V4L2_CAP_STREAMING, {V4L2_PIX_FMT_YUYV}},
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, {V4L2_PIX_FMT_MJPEG}},
    };
    for (const Case& c : refused)
    {
        device.capabilities = c.capabilities;
        device.formats = c.formats;
        CaptureDeviceInfo none;
        EXPECT_FALSE(V4L2Capture::Probe(device.path, none)) << c.capabilities;
    }
    // A refused probe must close what it opened, just as a successful one does.
    EXPECT_EQ(device.opens, device.closes);
    CaptureDeviceInfo missing;
    EXPECT_FALSE(V4L2Capture::Probe(node + "9", missing));
}

TEST_F(V4L2FakeTest, AStreamDeliversFramesAtTheDriversSizeConvertedToBGRAAndLetsGoOfEverything)
{
    V4L2Stream stream;
    ASSERT_TRUE(stream.Open(device.path, 400, 300, 30)); // the driver rounds to 320 x 240
    EXPECT_EQ(device.maps, 3);
    EXPECT_TRUE(device.streaming);
    CaptureFrame frame;
    ASSERT_TRUE(stream.Read(frame, 100));
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    EXPECT_EQ(frame.bytesPerRow, 320 * 4);
    ASSERT_EQ(frame.pixels.size(), 320u * 240 * 4);
    // The same grey as the converter makes of the driver's bytes.
    const uint8_t yuyv[4] = {200, 128, 200, 128};
    uint8_t expected[8];
    PixelConvert::YUYVToBGRA(yuyv, 4, 2, 1, expected);
    EXPECT_EQ(std::vector<uint8_t>(frame.pixels.begin(), frame.pixels.begin() + 4),
              std::vector<uint8_t>(expected, expected + 4));
    // Checking the last pixel as well as the first shows that the conversion reached the end of
    // the last row.
    EXPECT_EQ(std::memcmp(frame.pixels.data() + frame.pixels.size() - 4, expected, 4), 0);
    EXPECT_EQ(device.queued.size(), 3u) << "the buffer went back to the driver";

    // A short buffer is dropped, not read past, and still goes back.
    device.shortFrames = true;
    CaptureFrame dropped;
    // The dequeue reports 76800 of the 153600 bytes a 320 x 240 frame needs.
    EXPECT_FALSE(stream.Read(dropped, 100));
    EXPECT_TRUE(dropped.pixels.empty());
    EXPECT_EQ(device.queued.size(), 3u);

    stream.Close();
    EXPECT_FALSE(device.streaming);
    EXPECT_EQ(device.unmaps, device.maps);
    EXPECT_EQ(device.closes, device.opens);
    EXPECT_FALSE(stream.Read(dropped, 0)) << "a closed stream reads nothing";
}

TEST_F(V4L2FakeTest, AnOddWidthOfPixelPairsIsReadOnlyFromRowsThatHoldTheLastPair)
{
    // Three pixels a row take two whole pairs, 8 bytes: a driver that says 6 hands over
    // buffers that end inside the last row's second pair.
    const struct
    {
        // With two rows, 6 bytes a row make a 12-byte buffer, but the second row's pairs would run
        // from 6 to 14. At 8 they end exactly at 16; at 12 each row carries 4 bytes of padding
        // that the stride must skip.
        unsigned rowBytes;
        bool reads;
    } cases[] = {{6, false}, {8, true}, {12, true}};
    const uint8_t yuyv[4] = {200, 128, 200, 128};
    uint8_t grey[8];
    PixelConvert::YUYVToBGRA(yuyv, 4, 2, 1, grey);
    for (const auto& c : cases)
    {
        // Set before Open, because the fake reads both while the format is negotiated.
        device.sizes = {{3, 2}};
        device.rowBytes = c.rowBytes;
        V4L2Stream stream;
        ASSERT_TRUE(stream.Open(device.path, 3, 2, 30)) << c.rowBytes;
        CaptureFrame frame;
        EXPECT_EQ(stream.Read(frame, 100), c.reads) << c.rowBytes;
        if (c.reads)
        {
            EXPECT_EQ(frame.width, 3);
            EXPECT_EQ(frame.height, 2);
            ASSERT_EQ(frame.pixels.size(), 3u * 2 * 4);
            for (size_t at = 0; at < frame.pixels.size(); at += 4)
            {
                EXPECT_EQ(std::memcmp(frame.pixels.data() + at, grey, 4), 0) << c.rowBytes << " " << at;
            }
        }
        EXPECT_EQ(device.queued.size(), 3u) << "the buffer went back to the driver";
        stream.Close();
    }
}

TEST_F(V4L2FakeTest, ConcurrentFramesOfTheListedNodeReachTheMainLoop)
{
    std::unique_ptr<CaptureSession> session = SessionOfTheListedNode();
    ASSERT_TRUE(session);
    session->SetPreset(320, 240);
    std::vector<CaptureFrameRef> frames;
    session->SetFrameHandler([&](const CaptureFrameRef& frame) { frames.push_back(frame); });
    session->StartRunning();
    // Each turn waits for the run loop's signal: a frame the session posted.
    for (int turn = 0; frames.size() < 2 && turn < 600; ++turn)
        RunLoop::Main().RunOnce(1.0);
    // Stop first, then drain: frames already posted run their handler now, while the vector it
    // captures still exists.
    session->StopRunning();
    RunLoop::Main().Drain();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0]->width, 320);
    EXPECT_EQ(device.closes, device.opens) << "the stream closed with the session";
    RunLoop::ResetMainForTests();
}

TEST_F(V4L2FakeTest, ConcurrentCapturingOfADeviceThatIsUnpluggedStopsAtItsFirstFailedRead)
{
    std::unique_ptr<CaptureSession> session = SessionOfTheListedNode();
    ASSERT_TRUE(session);
    int frames = 0;
    session->SetFrameHandler(
        [&](const CaptureFrameRef&)
        {
            ++frames;
            // Set once a frame has arrived, so the loss strikes a running stream. The producer may
            // have posted more frames by then, hence the check below for at least one rather than
            // exactly one.
            device.gone = true;
        });
    session->StartRunning();
    // Each turn waits for the run loop's signal: a frame, then the device closing. A
    // producer spinning on the dead device never closes it.
    for (int turn = 0; !device.closedAfterGone && turn < 30; ++turn)
        RunLoop::Main().RunOnce(1.0);
    EXPECT_TRUE(device.closedAfterGone) << "the capture let go of the device it lost";
    session->StopRunning();
    RunLoop::Main().Drain();
    EXPECT_GE(frames, 1);
    // Exactly one: the first ENODEV has to end the capture, where a retry would raise the count.
    EXPECT_EQ(device.failedDequeues, 1) << "no read after the device was lost";
    EXPECT_EQ(device.closes, device.opens);
    RunLoop::ResetMainForTests();
}
} // namespace v4l2fake

namespace
{
// Runs outside the fixture, so no fake is installed and the calls go to the host's devices. What
// it finds depends on the machine: it checks that the results agree with each other, not
// particular values.
TEST(V4L2HostDevices, EveryVideoNodeOfTheHostProbesWithoutHarm)
{
    std::vector<std::string> nodes;
    for (int i = 0; i < 64; ++i)
    {
        std::error_code error;
        const std::string path = "/dev/video" + std::to_string(i);
        // The overload with an error code does not throw, so a path that cannot be examined counts
        // as absent.
        if (std::filesystem::exists(path, error))
            nodes.push_back(path);
    }
    if (nodes.empty())
        GTEST_SKIP() << "this host has no /dev/video* node";
    for (const std::string& path : nodes)
    {
        CaptureDeviceInfo info;
        if (!V4L2Capture::Probe(path, info))
            continue; // not a capture node we convert (metadata nodes, encoders)
        EXPECT_FALSE(info.sizes.empty()) << path;
        EXPECT_EQ(info.sizes.size(), info.frameRateRanges.size()) << path;
        V4L2Stream stream;
        if (!stream.Open(path, info.sizes[0].width, info.sizes[0].height, 30))
            continue; // busy with another reader
        CaptureFrame frame;
        // A device that gives no frame in time is no failure; only a frame that does arrive is
        // checked.
        if (stream.Read(frame, 2000))
        {
            EXPECT_EQ(frame.pixels.size(), static_cast<size_t>(frame.bytesPerRow) * frame.height) << path;
        }
    }
}
} // namespace
