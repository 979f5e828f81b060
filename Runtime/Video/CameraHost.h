#pragma once
// CameraHost: the application's cameras, which the engine's camera texture opens, starts and
// reads. Each opened camera is the application's capture controller (opaque here); it delivers
// every frame to the engine through the camera texture's entry point
// (PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h). The application registers its
// host at start-up and removes it at shut-down. Without one (a tool, a unit test) there is no
// camera: none is listed and none opens, and the answer is logged once.
class CameraHost
{
public:
    virtual ~CameraHost() = default;

    // Calls back once per camera, in the application's order.
    using DeviceCallback = void (*)(void* userData, const char* name, bool isFrontFacing);
    virtual void EnumerateDevices(void* userData, DeviceCallback callback) {}
    // The camera's controller at the size and rate asked for; null when it cannot be opened.
    // userData comes back with each frame.
    virtual void* OpenCapture(int deviceIndex, int width, int height, int fps, void* userData) { return nullptr; }
    virtual void StartCapture(void* controller) {}
    virtual void PauseCapture(void* controller) {}
    // The controller is gone after it.
    virtual void StopCapture(void* controller) {}
    // The frames' size in pixels.
    virtual void GetCaptureExtents(void* controller, int& width, int& height) { width = height = 0; }
    // The latest frame's pixels, 4 bytes each, into width x height at destination.
    virtual void ReadCaptureToMemory(void* controller, void* destination, int width, int height) {}
    virtual int GetCaptureRotationDegrees(void* controller) { return 0; }
    virtual bool IsCaptureVerticallyMirrored(void* controller) { return false; }
};

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
CameraHost& GetCameraHost();
// Not owned; null removes the host.
void SetCameraHost(CameraHost* host);
