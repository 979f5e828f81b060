#include "Platform/Camera/CameraDevices.h"

#include "Platform/Camera/V4L2Capture.h"

#include <filesystem>
#include <system_error>

namespace
{
CameraConfig s_Config;

CaptureDeviceInfo Synthetic(CaptureDeviceKind kind, std::string name, std::string path, bool front,
                            std::vector<CaptureSize> sizes)
{
    CaptureDeviceInfo info;
    info.kind = kind;
    info.name = std::move(name);
    info.path = std::move(path);
    info.frontFacing = front;
    info.sizes = std::move(sizes);
    info.frameRateRanges.assign(info.sizes.size(), s_Config.syntheticRanges);
    return info;
}
} // namespace

namespace CameraDevices
{
void Configure(const CameraConfig& config)
{
    s_Config = config;
}

const CameraConfig& Config()
{
    return s_Config;
}

std::vector<CaptureDeviceInfo> List()
{
    std::vector<CaptureDeviceInfo> devices;
    if (!s_Config.imageFolder.empty())
    {
        // The images keep their own sizes: every preset is offered and none changes them.
        devices.push_back(Synthetic(CaptureDeviceKind::kImageFolder, "Image Folder Camera", s_Config.imageFolder, false,
                                    {{352, 288}, {640, 480}, {1280, 720}, {1920, 1080}}));
    }
    if (s_Config.scanV4L2)
    {
        // /dev/video0 to /dev/video63, in number order.
        for (int i = 0; i < 64; ++i)
        {
            const std::string path = s_Config.v4l2Prefix + std::to_string(i);
            std::error_code error;
            if (!std::filesystem::exists(path, error))
                continue;
            CaptureDeviceInfo info;
            if (V4L2Capture::Probe(path, info))
                devices.push_back(std::move(info));
        }
    }
    if (s_Config.pattern)
        devices.push_back(Synthetic(CaptureDeviceKind::kPattern, "Pattern Camera", "", s_Config.patternFrontFacing,
                                    s_Config.patternSizes));
    return devices;
}
} // namespace CameraDevices
