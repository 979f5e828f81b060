#pragma once
// A V4L2 capture device: its sizes and frame intervals, and a memory-mapped stream of YUYV or
// 32-bit RGB frames converted to BGRA.
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CaptureFrame.h"

#include <cstddef>
#include <string>

// The system calls the capture makes. Tests put a fake device behind them; everything else
// uses the real ones.
struct V4L2System
{
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* arg);
    void* (*mmap)(size_t length, int fd, long offset); // shared, read and write; null on failure
    int (*munmap)(void* start, size_t length);
    // Above 0 when the descriptor is readable within the time, 0 on a timeout, below 0 on errors.
    int (*poll)(int fd, int timeoutMs);
};

namespace V4L2Capture
{
const V4L2System& System();
// Tests only: null puts the real calls back.
void SetSystemForTests(const V4L2System* system);

// Fills the device's name, sizes and rates; false when the node is no video capture device
// with a format we convert.
bool Probe(const std::string& path, CaptureDeviceInfo& info);
} // namespace V4L2Capture

class V4L2Stream
{
public:
    V4L2Stream() = default;
    ~V4L2Stream();
    V4L2Stream(const V4L2Stream&) = delete;
    V4L2Stream& operator=(const V4L2Stream&) = delete;

    // Opens the device at the size (the driver may adjust it) and frame rate, maps its
    // buffers and starts streaming. False with a line on standard error otherwise.
    bool Open(const std::string& path, int width, int height, double fps);
    // Waits at most timeoutMs for a frame; false on a timeout or an error.
    bool Read(CaptureFrame& out, int timeoutMs);
    // The device went away (unplugged) or cannot be waited on: no read will ever succeed.
    bool Lost() const { return m_Lost; }
    void Close();

private:
    struct Buffer
    {
        void* start = nullptr;
        size_t length = 0;
    };
    int m_Fd = -1;
    unsigned m_Format = 0;
    int m_Width = 0, m_Height = 0;
    unsigned m_Stride = 0;
    Buffer m_Buffers[4];
    unsigned m_BufferCount = 0;
    bool m_Streaming = false;
    bool m_Lost = false;
};
