#pragma once
// The camera texture's side of a captured frame. Until the camera texture exists, each call
// is recorded (the frame's native texture and the capture record it was meant for), so the
// road from the camera to the engine can be followed and tested.
#include <vector>

struct CapturedVideoFrame
{
    void* texture;
    void* captureRecord;
};

// Main thread, once per camera frame; the texture may be null.
void OrvaneDidCaptureVideoFrame(void* texture, void* captureRecord);

// The frames recorded since the last reset, oldest first (at most the last 256).
const std::vector<CapturedVideoFrame>& GetCapturedVideoFrames();
void ResetCapturedVideoFramesForTests();
