/*
 * Runs a camera from opening to release behind an opaque pointer. OrvaneInitCameraCapture builds a
 * controller, whose InitCapture creates the session and settles frame rate, frame handler and size
 * preset, in that order. Once started, the session passes its frames to DidOutputFrame, which
 * keeps the frame, samples it into a texture when it can and notifies the engine with the stored
 * user data. The size and copy functions read what the last frame left behind.
 * OrvaneStopCameraCapture ends the session and deletes the controller.
 */
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"

#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CaptureSession.h"
#include "PlatformDependent/iPhonePlayer/AVCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
struct Preset
{
    const char* name;
    int width;
    int height;
};
// The loop in PickPresetFromWidth counts these four entries by a literal, so a change to the table
// must change that bound too.
const Preset kPresets[] = {
    {"AVCaptureSessionPreset352x288", 352, 288},
    {"AVCaptureSessionPreset640x480", 640, 480},
    {"AVCaptureSessionPreset1280x720", 1280, 720},
    {"AVCaptureSessionPreset1920x1080", 1920, 1080},
};

CameraCaptureController* AsController(void* controller)
{
    return static_cast<CameraCaptureController*>(controller);
}
} // namespace

// After OrvaneStopCameraCapture this is a second Stop, which returns at once because the session
// is already gone.
CameraCaptureController::~CameraCaptureController()
{
    Stop();
}

const char* CameraCaptureController::PickPresetFromWidth(int width, int) const
{
    // The width is a script's value: distances in 64 bits, where no int overflows.
    const int64_t wanted = width;
    // A starting width far below any preset lets the first usable one win. A request far enough
    // below zero lies nearer to this value than to the presets, and ends in the error below.
    int64_t bestWidth = -10000;
    int bestIndex = -1;
    for (int i = 0; i < 4; ++i)
    {
        const Preset& preset = kPresets[i];
        // The comparison is strict, so a tie keeps the earlier, smaller preset: 960 is 320 away
        // from both 640 and 1280 and takes 640x480 if the session accepts it. A request for 800
        // takes 640 too, at distance 160 against 480. The session is asked only about presets that
        // would improve the choice.
        if (std::abs(wanted - preset.width) < std::abs(wanted - bestWidth) &&
            m_CaptureSession->CanSetPreset(preset.width, preset.height))
        {
            bestWidth = preset.width;
            bestIndex = i;
        }
    }
    if (bestIndex < 0)
    {
        ErrorString("Cannot pick capture preset");
        return nullptr;
    }
    return kPresets[bestIndex].name;
}

bool CameraCaptureController::PickFrameRateRange(float fps, FrameRateRange& out) const
{
    const std::vector<FrameRateRange>& ranges = m_CaptureSession->FrameRateRanges();
    if (ranges.empty())
        return false;
    double bestDistance = std::numeric_limits<double>::infinity();
    int best = -1;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const FrameRateRange& range = ranges[i];
        // Clamping fps into the range makes the distance 0 when the range contains it. For 60 fps,
        // a range of 1 to 30 is 30 away and one of 1 to 60 is 0 away, so the second wins. Among
        // equal distances the first range stays.
        const double clamped = fps > range.maxFrameRate   ? range.maxFrameRate
                               : fps > range.minFrameRate ? static_cast<double>(fps)
                                                          : range.minFrameRate;
        const double distance = std::fabs(fps - clamped);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    // Reached when no distance compared as smaller than infinity, as with a rate that is not a
    // number; the first range then serves.
    if (best < 0)
    {
        ErrorString("Cannot pick frame rate range");
        best = 0;
    }
    out = ranges[static_cast<size_t>(best)];
    return true;
}

bool CameraCaptureController::InitCapture(const CaptureDeviceInfo& device, int width, int height, float fps)
{
    // Only a denied permission stops the opening here; an undecided one goes on.
    if (OrvaneGetAVCapturePermission(1) == 2)
        return false;
    m_CaptureSession = CaptureSession::Create(device);
    if (!m_CaptureSession)
        return false;
    m_FrontFacing = device.frontFacing;
    // When the lock is not granted the frame rate is left alone and the setup continues.
    if (m_CaptureSession->LockForConfiguration())
    {
        FrameRateRange range;
        if (PickFrameRateRange(fps, range))
        {
            // The camera may run anywhere inside the chosen range.
            m_CaptureSession->SetActiveFrameDurations(1.0 / range.maxFrameRate, 1.0 / range.minFrameRate);
        }
        else if (static_cast<int>(fps) > 0)
        {
            // The rate is cut to a whole number, 29.97 to 29, and the test above keeps a rate
            // below 1 from dividing by zero.
            m_CaptureSession->SetOutputMinFrameDuration(1.0 / static_cast<int>(fps));
        }
        m_CaptureSession->UnlockForConfiguration();
    }
    // The handler holds a bare pointer to this controller, so the session must not deliver frames
    // after the controller is gone; the destructor stops and drops it through Stop.
    m_CaptureSession->SetFrameHandler([this](const CaptureFrameRef& frame) { DidOutputFrame(frame); });
    const char* preset = PickPresetFromWidth(width, height);
    int presetWidth = 0, presetHeight = 0; // the High preset
    for (const Preset& candidate : kPresets)
        if (preset && std::strcmp(candidate.name, preset) == 0)
        {
            presetWidth = candidate.width;
            presetHeight = candidate.height;
        }
    m_CaptureSession->SetPreset(presetWidth, presetHeight);
    _width = _height = 0;
    return true;
}

void CameraCaptureController::Start()
{
    if (m_CaptureSession)
        m_CaptureSession->StartRunning();
}

// The session and the last frame are kept, so Start can resume and the frame can still be copied
// out.
void CameraCaptureController::Pause()
{
    if (m_CaptureSession)
        m_CaptureSession->StopRunning();
}

void CameraCaptureController::Stop()
{
    if (!m_CaptureSession)
        return;
    m_CaptureSession->StopRunning();
    m_CaptureSession.reset();
    if (m_SamplingInitialized)
        CMVideoSampling_Uninitialize(&m_VideoSampling);
    m_SamplingInitialized = false;
    // The view points into the pixels of _latestFrame, so it is cleared before the frame is let
    // go.
    m_FrameView = CVPixelBuffer();
    _latestFrame.reset();
}

void CameraCaptureController::DidOutputFrame(const CaptureFrameRef& frame)
{
    // The frame stays here (for the texture and for ReadToMemory) until the next one.
    _latestFrame = frame;
    _width = static_cast<unsigned>(frame->width);
    _height = static_cast<unsigned>(frame->height);
    // Tried again at each frame until an OpenGL ES device exists; until then the engine is
    // notified with texture 0.
    if (!m_SamplingInitialized && GetRealGfxDeviceGLES() != nullptr)
    {
        CMVideoSampling_Initialize(&m_VideoSampling);
        m_SamplingInitialized = true;
    }
    uint32_t texture = 0;
    if (m_SamplingInitialized)
    {
        // The cache reads the frame's own pixels, with its own row pitch.
        m_FrameView.width = frame->width;
        m_FrameView.height = frame->height;
        m_FrameView.external = frame->pixels.data();
        m_FrameView.externalBytes = frame->pixels.size();
        m_FrameView.bytesPerRow = frame->bytesPerRow;
        int width = 0, height = 0;
        texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, &m_FrameView, &width, &height);
    }
    OrvaneDidCaptureVideoFrame(static_cast<intptr_t>(texture), _userData);
}

// ---- Plain functions ----

void OrvaneEnumVideoCaptureDevices(void* udata, CameraDeviceCallback callback)
{
    if (!callback)
        return;
    for (const CaptureDeviceInfo& device : CameraDevices::List())
        callback(udata, device.name.c_str(), device.frontFacing);
}

// The index refers to the list as it stands at this call. The caller owns the returned controller
// until it passes it to OrvaneStopCameraCapture, after which the pointer is dead.
void* OrvaneInitCameraCapture(int deviceIndex, int width, int height, int fps, void* udata)
{
    const std::vector<CaptureDeviceInfo> devices = CameraDevices::List();
    // An index beyond the list opens nothing.
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size()))
        return nullptr;
    auto* controller = new CameraCaptureController();
    if (!controller->InitCapture(devices[static_cast<size_t>(deviceIndex)], width, height, static_cast<float>(fps)))
    {
        delete controller;
        return nullptr;
    }
    // Set before the caller gets the pointer, and so before it can start the camera and receive
    // frames with it.
    controller->_userData = udata;
    return controller;
}

void OrvaneStartCameraCapture(void* controller)
{
    if (controller)
        AsController(controller)->Start();
}

void OrvanePauseCameraCapture(void* controller)
{
    if (controller)
        AsController(controller)->Pause();
}

void OrvaneStopCameraCapture(void* controller)
{
    if (!controller)
        return;
    AsController(controller)->Stop();
    delete AsController(controller);
}

// Both sizes are 0 without a controller and until the first frame arrives.
void OrvaneCameraCaptureExtents(void* controller, int* w, int* h)
{
    const CameraCaptureController* c = AsController(controller);
    if (w)
        *w = c ? static_cast<int>(c->_width) : 0;
    if (h)
        *h = c ? static_cast<int>(c->_height) : 0;
}

// Writes w * h * 4 bytes to dst, without padding and with the rows in reverse order: for h of 480,
// output row 0 is frame row 479.
void OrvaneCameraCaptureReadToMemory(void* controller, void* dst, int w, int h)
{
    CameraCaptureController* c = AsController(controller);
    if (!c || !dst)
        return;
    // A buffer sized for another frame would be overrun or left half filled: refused whole.
    if (!c->_latestFrame || w != static_cast<int>(c->_width) || h != static_cast<int>(c->_height))
    {
        ErrorString("w == controller->_width && h == controller->_height");
        return;
    }
    const CaptureFrame& frame = *c->_latestFrame;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Source rows may be longer than the pixels they carry, so the pitch must cover a row and the
    // data must cover h pitches, or the copy would read past the frame.
    if (static_cast<size_t>(frame.bytesPerRow) < rowBytes ||
        frame.pixels.size() < static_cast<size_t>(frame.bytesPerRow) * static_cast<size_t>(h))
        return;
    ++c->readCount;
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (int i = 0; i < h; ++i)
        std::memcpy(out + static_cast<size_t>(i) * rowBytes,
                    frame.pixels.data() + static_cast<size_t>(h - 1 - i) * frame.bytesPerRow, rowBytes);
}

// Front and back cameras differ by half a turn in orientations 3 and 4 and agree in 1 and 2.
int CameraRotationForOrientation(int orientation, bool frontFacing)
{
    switch (orientation)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return frontFacing ? 180 : 0;
    case 4:
        return frontFacing ? 0 : 180;
    default:
        return -1;
    }
}

// A null controller is treated as a back camera. An orientation outside 1 to 4 is logged and gives
// 0.
int OrvaneCameraCaptureVideoRotationDeg(void* controller)
{
    const CameraCaptureController* c = AsController(controller);
    const int rotation = CameraRotationForOrientation(GetDisplayHost().GetContentOrientation(), c && c->FrontFacing());
    if (rotation >= 0)
        return rotation;
    DebugStringToFile("bad orientation returned from OrvaneCurrentOrientation()", 0, "", __LINE__, kLogModeAssert);
    return 0;
}

bool OrvaneCameraCaptureVerticallyMirrored(void* controller)
{
    const CameraCaptureController* c = AsController(controller);
    return c != nullptr && c->IsLatestTextureFlipped();
}
