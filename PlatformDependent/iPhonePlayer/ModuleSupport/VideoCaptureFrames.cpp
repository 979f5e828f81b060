#include "PlatformDependent/iPhonePlayer/ModuleSupport/VideoCaptureFrames.h"

namespace
{
// A camera runs for minutes: only the latest frames are kept.
constexpr size_t kMaxRecorded = 256;
std::vector<CapturedVideoFrame> s_Frames;
} // namespace

void OrvaneDidCaptureVideoFrame(void* texture, void* captureRecord)
{
    if (s_Frames.size() >= kMaxRecorded)
        s_Frames.erase(s_Frames.begin());
    s_Frames.push_back({texture, captureRecord});
}

const std::vector<CapturedVideoFrame>& GetCapturedVideoFrames()
{
    return s_Frames;
}

void ResetCapturedVideoFramesForTests()
{
    s_Frames.clear();
}
