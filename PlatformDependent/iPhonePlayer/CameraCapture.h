#pragma once
// The camera side of the engine's camera texture: the list of cameras, a controller per
// opened camera (a capture session at a size preset and frame rate), every frame handed to
// the engine on the main thread as a texture of its own pixels (through the video texture
// cache; none without an OpenGL ES device), the latest frame copied out on request, and its
// rotation. Main thread only; the controller travels as an opaque pointer.
#include "Classes/Orvane/CVTextureCache.h"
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

    // The latest frame's texture, and whether the cache reports it flipped (null and false
    // before the first frame and without a device).
    uint32_t LatestTexture() const { return CMVideoSampling_LastSampledTexture(&m_VideoSampling); }
    bool IsLatestTextureFlipped() const { return IsCVTextureFlipped(m_VideoSampling.cvTextureCacheTexture); }

    void* _userData = nullptr;
    unsigned _width = 0;
    unsigned _height = 0;
    CaptureFrameRef _latestFrame; // the sampler's retained image buffer
    int readCount = 0;            // frames copied out by OrvaneCameraCaptureReadToMemory

private:
    std::unique_ptr<CaptureSession> m_CaptureSession;
    // Made at the first frame, and only where an OpenGL ES device draws.
    CMVideoSampling m_VideoSampling;
    bool m_SamplingInitialized = false;
    CVPixelBuffer m_FrameView; // the latest frame's pixels as the cache sees them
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
