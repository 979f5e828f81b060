#pragma once
// The camera side of the engine's camera texture: the list of cameras, a controller per
// opened camera (a capture session at a size preset and frame rate), every frame handed to
// the engine on the main thread, the latest frame copied out on request, and its rotation.
// Main thread only; the controller travels as an opaque pointer.
#include "Platform/Camera/CaptureFrame.h"

#include <memory>

class CaptureSession;
struct CaptureDeviceInfo;
struct FrameRateRange;

class CameraCaptureController
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController();

    bool InitCapture(const CaptureDeviceInfo& device, int width, int height, float fps);
    void Start();
    void Pause();
    void Stop();
    // The preset for the width (the height takes no part); null for the High fallback.
    const char* PickPresetFromWidth(int width, int height) const;
    // The range for fps, or false when the device has no active format to choose in.
    bool PickFrameRateRange(float fps, FrameRateRange& out) const;
    void DidOutputFrame(const CaptureFrameRef& frame);

    bool FrontFacing() const { return m_FrontFacing; }
    CaptureSession* Session() const { return m_CaptureSession.get(); }

    void* _userData = nullptr;
    unsigned _width = 0;
    unsigned _height = 0;
    CaptureFrameRef _latestFrame; // the sampler's retained image buffer

private:
    std::unique_ptr<CaptureSession> m_CaptureSession;
    bool m_FrontFacing = false;
};

using CameraDeviceCallback = void (*)(void* udata, const char* name, bool isFrontFacing);

void OrvaneEnumVideoCaptureDevices(void* udata, CameraDeviceCallback callback);
void* OrvaneInitCameraCapture(int deviceIndex, int width, int height, int fps, void* udata);
void OrvaneStartCameraCapture(void* controller);
void OrvanePauseCameraCapture(void* controller);
void OrvaneStopCameraCapture(void* controller);
void OrvaneCameraCaptureExtents(void* controller, int* w, int* h);
void OrvaneCameraCaptureReadToMemory(void* controller, void* dst, int w, int h);
int OrvaneCameraCaptureVideoRotationDeg(void* controller);
bool OrvaneCameraCaptureVerticallyMirrored(void* controller);

// The rotation of a camera's frames for an interface orientation (1 to 4); -1 for any other.
int CameraRotationForOrientation(int orientation, bool frontFacing);
