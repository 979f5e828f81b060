/*
 * Finds out what a V4L2 camera node offers and streams its frames as BGRA. Probe and Open both let
 * PickFormat choose the pixel format, so the sizes and rates that Probe lists belong to the format
 * Open asks for. Open negotiates the format, maps and queues the buffers and starts streaming;
 * each Read then takes one filled buffer, converts it and queues it again, until Close undoes
 * everything. All device access goes through the function table s_System points to, which every
 * stream shares.
 */
#include "Platform/Camera/V4L2Capture.h"

#include "Platform/Camera/PixelConvert.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// The entries are matched by position, so their order must follow the members of V4L2System. None
// of the lambdas captures anything, which is what lets them convert to plain function pointers.
const V4L2System kRealSystem = {
    [](const char* path, int flags) { return ::open(path, flags); },
    [](int fd) { return ::close(fd); },
    [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); },
    [](size_t length, int fd, long offset) -> void*
    {
        void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
        // mmap reports failure as MAP_FAILED, which is not null; translating it lets callers test
        // the pointer alone.
        return start == MAP_FAILED ? nullptr : start;
    },
    [](void* start, size_t length) { return ::munmap(start, length); },
    [](int fd, int timeoutMs)
    {
        pollfd pfd = {fd, POLLIN, 0};
        return ::poll(&pfd, 1, timeoutMs);
    },
};
const V4L2System* s_System = &kRealSystem;

// Interrupted calls are retried: a signal (the app's Ctrl-Z) must not end a stream.
int Xioctl(int fd, unsigned long request, void* arg)
{
    int result;
    do
        result = s_System->ioctl(fd, request, arg);
    while (result == -1 && errno == EINTR);
    return result;
}

// Read's switch must handle every format accepted here. Its default case takes whatever is left as
// X, R, G, B, so a format added only here would come out with wrong colours.
bool Converts(unsigned format)
{
    return format == V4L2_PIX_FMT_YUYV || format == V4L2_PIX_FMT_XBGR32 || format == V4L2_PIX_FMT_ABGR32 ||
           format == V4L2_PIX_FMT_XRGB32 || format == V4L2_PIX_FMT_ARGB32 || format == V4L2_PIX_FMT_BGR32 ||
           format == V4L2_PIX_FMT_RGB32;
}

// The first format of the device we convert, YUYV preferred.
unsigned PickFormat(int fd)
{
    // 0 means that nothing convertible was listed; both callers test for it.
    unsigned chosen = 0;
    v4l2_fmtdesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Drivers list a handful of formats; the bound keeps a broken one from spinning.
    for (desc.index = 0; desc.index < 64 && Xioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index)
    {
        if (desc.pixelformat == V4L2_PIX_FMT_YUYV)
            return desc.pixelformat;
        if (!chosen && Converts(desc.pixelformat))
            chosen = desc.pixelformat;
    }
    return chosen;
}

// V4L2 lists intervals in seconds per frame, so each fraction is turned over to get a rate: 1/30
// becomes 30, and 1001/30000 about 29.97. A discrete interval becomes a range whose two ends are
// equal.
std::vector<FrameRateRange> Rates(int fd, unsigned format, unsigned width, unsigned height)
{
    std::vector<FrameRateRange> ranges;
    v4l2_frmivalenum ival;
    std::memset(&ival, 0, sizeof(ival));
    ival.pixel_format = format;
    ival.width = width;
    ival.height = height;
    for (ival.index = 0; ival.index < 64 && Xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index)
    {
        if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE)
        {
            if (ival.discrete.numerator == 0)
                continue;
            const double rate = static_cast<double>(ival.discrete.denominator) / ival.discrete.numerator;
            ranges.push_back({rate, rate});
            continue;
        }
        // Stepwise or continuous: one range from the longest to the shortest interval.
        if (ival.stepwise.min.numerator == 0 || ival.stepwise.max.numerator == 0)
            break;
        // The longest interval gives the lowest rate, so max comes first: intervals from 1/30 to
        // 1/5 give the range 5 to 30.
        ranges.push_back({static_cast<double>(ival.stepwise.max.denominator) / ival.stepwise.max.numerator,
                          static_cast<double>(ival.stepwise.min.denominator) / ival.stepwise.min.numerator});
        break;
    }
    // A driver that lists no usable interval is given 30, so the result is never empty.
    if (ranges.empty())
        ranges.push_back({30, 30});
    return ranges;
}
} // namespace

namespace V4L2Capture
{
const V4L2System& System()
{
    return *s_System;
}

// The pointer is kept, not the table, so the table must outlive its use. Swap it only while no
// stream is open, because Close unmaps and closes through whichever table is current.
void SetSystemForTests(const V4L2System* system)
{
    s_System = system ? system : &kRealSystem;
}

bool Probe(const std::string& path, CaptureDeviceInfo& info)
{
    const int fd = s_System->open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps;
    std::memset(&caps, 0, sizeof(caps));
    bool ok = Xioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    // On hardware with several nodes, capabilities covers the whole device and device_caps just
    // the opened node. The latter is preferred where the driver fills it in, so that a node
    // without capture is not taken for a camera.
    const unsigned capabilities = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    ok = ok && (capabilities & V4L2_CAP_VIDEO_CAPTURE) && (capabilities & V4L2_CAP_STREAMING);
    const unsigned format = ok ? PickFormat(fd) : 0;
    // A node without a convertible format leaves info untouched.
    if (format)
    {
        info.kind = CaptureDeviceKind::kV4L2;
        info.path = path;
        // The card name sits in a fixed array, so the length search is bounded by the array's
        // size.
        info.name.assign(reinterpret_cast<const char*>(caps.card),
                         strnlen(reinterpret_cast<const char*>(caps.card), sizeof(caps.card)));
        info.frontFacing = false;
        v4l2_frmsizeenum size;
        std::memset(&size, 0, sizeof(size));
        size.pixel_format = format;
        for (size.index = 0; size.index < 64 && Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
        {
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
            {
                // A range of sizes: its largest stands for it.
                info.sizes.push_back(
                    {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)});
                info.frameRateRanges.push_back(Rates(fd, format, size.stepwise.max_width, size.stepwise.max_height));
                break;
            }
            // Sizes and rate ranges are appended in step: entry i of one list belongs to entry i
            // of the other.
            info.sizes.push_back({static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
            info.frameRateRanges.push_back(Rates(fd, format, size.discrete.width, size.discrete.height));
        }
    }
    s_System->close(fd);
    return format != 0 && !info.sizes.empty();
}
} // namespace V4L2Capture

V4L2Stream::~V4L2Stream()
{
    Close();
}

bool V4L2Stream::Open(const std::string& path, int width, int height, double fps)
{
    Close();
    // The message is printed before Close, whose own system calls could overwrite errno.
    auto fail = [&](const char* what)
    {
        std::fprintf(stderr, "Camera %s: %s (%s)\n", path.c_str(), what, std::strerror(errno));
        Close();
        return false;
    };
    m_Fd = s_System->open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0)
        return fail("cannot open");
    v4l2_format fmt;
    std::memset(&fmt, 0, sizeof(fmt));
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<unsigned>(width);
    fmt.fmt.pix.height = static_cast<unsigned>(height);
    fmt.fmt.pix.pixelformat = PickFormat(m_Fd);
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    // VIDIOC_S_FMT may succeed with another format than the one requested, hence the second check.
    // From here on the driver's values in fmt count, not the arguments.
    if (!fmt.fmt.pix.pixelformat || Xioctl(m_Fd, VIDIOC_S_FMT, &fmt) != 0 || !Converts(fmt.fmt.pix.pixelformat))
        return fail("no format to convert");
    m_Format = fmt.fmt.pix.pixelformat;
    m_Width = static_cast<int>(fmt.fmt.pix.width);
    m_Height = static_cast<int>(fmt.fmt.pix.height);
    // The upper bound keeps later arithmetic in range: at 16384 a BGRA row takes 65536 bytes, well
    // within an int.
    if (m_Width <= 0 || m_Height <= 0 || m_Width > 16384 || m_Height > 16384)
        return fail("the driver chose an unusable size");
    // YUYV comes in 4-byte pairs of pixels: an odd width's last pixel still reads a whole pair.
    const unsigned rowBytes = m_Format == V4L2_PIX_FMT_YUYV ? (static_cast<unsigned>(m_Width) + 1) / 2 * 4
                                                            : static_cast<unsigned>(m_Width) * 4;
    // Drivers may pad their rows, so the larger value wins. A YUYV width of 5 needs (5 + 1) / 2 *
    // 4 = 12 bytes, even if the driver reports 10.
    m_Stride = std::max(fmt.fmt.pix.bytesperline, rowBytes);

    if (fps > 0)
    {
        v4l2_streamparm parm;
        std::memset(&parm, 0, sizeof(parm));
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver takes an interval, not a rate; the factor 1000 keeps fractions of a rate.
        // 12.5 fps becomes 1000/12500, or 0.08 seconds.
        parm.parm.capture.timeperframe.numerator = 1000;
        parm.parm.capture.timeperframe.denominator = static_cast<unsigned>(fps * 1000);
        Xioctl(m_Fd, VIDIOC_S_PARM, &parm); // a driver with a fixed rate keeps its own
    }

    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof(request));
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Xioctl(m_Fd, VIDIOC_REQBUFS, &request) != 0 || request.count < 2)
        return fail("no memory-mapped buffers");
    // The driver writes back the count it granted, which can exceed the request, while m_Buffers
    // holds four. Setting the count before the loop lets Close clean up after a failure midway,
    // since entries not yet mapped have a null start.
    m_BufferCount = std::min(request.count, 4u);
    for (unsigned i = 0; i < m_BufferCount; ++i)
    {
        v4l2_buffer buffer;
        std::memset(&buffer, 0, sizeof(buffer));
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Xioctl(m_Fd, VIDIOC_QUERYBUF, &buffer) != 0)
            return fail("cannot query a buffer");
        void* start = s_System->mmap(buffer.length, m_Fd, static_cast<long>(buffer.m.offset));
        if (!start)
            return fail("cannot map a buffer");
        // Recorded before queueing, so that a failed VIDIOC_QBUF still gets the mapping released.
        m_Buffers[i] = {start, buffer.length};
        if (Xioctl(m_Fd, VIDIOC_QBUF, &buffer) != 0)
            return fail("cannot queue a buffer");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Xioctl(m_Fd, VIDIOC_STREAMON, &type) != 0)
        return fail("cannot start streaming");
    m_Streaming = true;
    return true;
}

bool V4L2Stream::Read(CaptureFrame& out, int timeoutMs)
{
    if (m_Fd < 0)
        return false;
    const int ready = s_System->poll(m_Fd, timeoutMs);
    // An interrupted wait just counts as no frame; other poll errors mark the stream as lost.
    if (ready < 0 && errno != EINTR)
        m_Lost = true;
    if (ready <= 0)
        return false;
    v4l2_buffer buffer;
    std::memset(&buffer, 0, sizeof(buffer));
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    // The descriptor is non-blocking, so with no frame ready this fails at once instead of
    // exceeding the caller's timeout.
    if (Xioctl(m_Fd, VIDIOC_DQBUF, &buffer) != 0)
    {
        // An unplugged device stays readable and fails every dequeue at once.
        if (errno == ENODEV)
            m_Lost = true;
        return false;
    }
    bool ok = false;
    // A short buffer (a driver's error frame) is dropped rather than read past.
    const size_t needed = static_cast<size_t>(m_Stride) * m_Height;
    if (buffer.index < m_BufferCount && buffer.bytesused >= needed && m_Buffers[buffer.index].length >= needed)
    {
        const uint8_t* src = static_cast<const uint8_t*>(m_Buffers[buffer.index].start);
        out.width = m_Width;
        out.height = m_Height;
        // Output rows are packed without the driver's padding, so source and destination strides
        // can differ.
        out.bytesPerRow = m_Width * 4;
        out.pixels.resize(static_cast<size_t>(out.bytesPerRow) * m_Height);
        uint8_t* dst = out.pixels.data();
        switch (m_Format)
        {
        case V4L2_PIX_FMT_YUYV:
            PixelConvert::YUYVToBGRA(src, m_Stride, m_Width, m_Height, dst);
            break;
        case V4L2_PIX_FMT_XBGR32: // B, G, R, X in memory
        case V4L2_PIX_FMT_ABGR32:
        case V4L2_PIX_FMT_BGR32:
            // The three numbers are the byte offsets of blue, green and red within a source pixel:
            // 0, 1, 2 here and 3, 2, 1 below.
            PixelConvert::Packed32ToBGRA(src, m_Stride, m_Width, m_Height, 0, 1, 2, dst);
            break;
        default: // X, R, G, B in memory
            PixelConvert::Packed32ToBGRA(src, m_Stride, m_Width, m_Height, 3, 2, 1, dst);
            break;
        }
        ok = true;
    }
    // Dropped frames are queued again too; otherwise a few bad ones would use up the buffers and
    // the stream would stall.
    Xioctl(m_Fd, VIDIOC_QBUF, &buffer);
    return ok;
}

// Streaming stops before the buffers are unmapped, and the descriptor closes last because the stop
// request needs it. A second call returns at once, as m_Fd is then -1.
void V4L2Stream::Close()
{
    if (m_Fd < 0)
        return;
    if (m_Streaming)
    {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(m_Fd, VIDIOC_STREAMOFF, &type);
        m_Streaming = false;
    }
    for (unsigned i = 0; i < m_BufferCount; ++i)
        if (m_Buffers[i].start)
            s_System->munmap(m_Buffers[i].start, m_Buffers[i].length);
    for (Buffer& buffer : m_Buffers)
        buffer = Buffer();
    m_BufferCount = 0;
    s_System->close(m_Fd);
    m_Fd = -1;
    // Lost() reads false again after this, so callers must ask before closing.
    m_Lost = false;
}
