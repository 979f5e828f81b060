#pragma once
// The cameras this host offers, in list order: the image folder (--camera DIR) when one is
// configured, the V4L2 capture devices (/dev/video*), and a synthetic pattern. Each lists its
// frame sizes and the frame-rate ranges of its active format.
#include <string>
#include <vector>

struct CaptureSize
{
    int width = 0;
    int height = 0;
};

struct FrameRateRange
{
    double minFrameRate = 0;
    double maxFrameRate = 0;
};

enum class CaptureDeviceKind
{
    kImageFolder,
    kV4L2,
    kPattern,
};

struct CaptureDeviceInfo
{
    std::string name;
    bool frontFacing = false;
    CaptureDeviceKind kind = CaptureDeviceKind::kPattern;
    std::string path; // the folder or the device node
    std::vector<CaptureSize> sizes;
    // Per size (same order as sizes); the folder and the pattern share one list.
    std::vector<std::vector<FrameRateRange>> frameRateRanges;
};

struct CameraConfig
{
    std::string imageFolder; // empty: none
    bool scanV4L2 = true;
    std::string v4l2Prefix = "/dev/video";
    bool pattern = true;
    bool patternFrontFacing = false;
    std::vector<CaptureSize> patternSizes = {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}};
    // Frame rates the folder and the pattern run at.
    std::vector<FrameRateRange> syntheticRanges = {{15, 15}, {24, 24}, {30, 30}, {60, 60}};
};

namespace CameraDevices
{
// Main thread. The configuration holds until the next Configure.
void Configure(const CameraConfig& config);
const CameraConfig& Config();
std::vector<CaptureDeviceInfo> List();
} // namespace CameraDevices
