// An image-folder camera's files are bytes from outside: any of them must decode to a frame
// whose pixels match its sizes, or be refused with a reason. Each decoded image (and a raw
// frame of any size from 0 x 0 up, made of the same bytes) then reaches a camera texture as a
// delivered frame and is read in the formats readers take: a destination of the frame's size
// is filled, bottom row first, and one a byte short is refused untouched.
#include "Classes/ShellHosts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/ImageDecode.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/CameraHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace CameraImageFuzz
{
void RegisterCameraClasses()
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

// One camera texture with its capture open on the synthetic camera (never started: frames
// come from the inputs alone).
WebCamTexture* Camera()
{
    static WebCamTexture* s_Camera = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        // The engine's camera texture films through the shell's cameras, as in the app.
        SetCameraHost(&GetShellCameraHost());
        InitializeObjectModel(&RegisterCameraClasses);
        DeviceFacts facts = DeviceProfile::HostFacts();
        std::vector<std::string> errors;
        DeviceProfile::Apply("camera_permission = granted", facts, &errors);
        SetDeviceFactsForTests(facts);
        CameraConfig config;
        config.scanV4L2 = false;
        CameraDevices::Configure(config);
        WebCamTexture* camera = WebCamTexture::CreateForScript("", 640, 480, 30);
        camera->Create();
        if (!camera->IsRunning())
            __builtin_trap();
        return camera;
    }();
    return s_Camera;
}

// Every read format: a destination of exactly the frame's bytes is filled (its first pixel is
// the frame's bottom-left one), one a byte short is refused and left alone.
void ReadFrame(WebCamTexture& camera, const CaptureFrame& frame)
{
    camera.Update();
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32})
    {
        const size_t bytes = GetRowBytesFromWidthAndFormat(frame.width, format) * static_cast<size_t>(frame.height);
        std::vector<uint8_t> exact(bytes + 1, 0x5A);
        if (!camera.GetPixels(format, exact.data(), bytes) || exact[bytes] != 0x5A)
            __builtin_trap();
        if (camera.GetDataWidth() != frame.width || camera.GetDataHeight() != frame.height)
            __builtin_trap();
        if (bytes > 0)
        {
            const uint8_t* bgra = frame.pixels.data() + static_cast<size_t>(frame.height - 1) * frame.bytesPerRow;
            const uint8_t* out = exact.data();
            const bool same = format == kTexFormatRGBA32 ? out[0] == bgra[2] && out[2] == bgra[0] && out[3] == bgra[3]
                              : format == kTexFormatARGB32
                                  ? out[0] == bgra[3] && out[1] == bgra[2] && out[3] == bgra[0]
                                  : out[0] == bgra[0] && out[2] == bgra[2] && out[3] == bgra[3];
            if (!same)
                __builtin_trap();
            std::vector<uint8_t> shorter(bytes, 0x77);
            if (camera.GetPixels(format, shorter.data(), bytes - 1))
                __builtin_trap();
            for (uint8_t b : shorter)
                if (b != 0x77)
                    __builtin_trap();
        }
    }
}

void Deliver(WebCamTexture& camera, std::shared_ptr<CaptureFrame> frame)
{
    auto* controller = static_cast<CameraCaptureController*>(camera.GetCaptureData()->controller);
    controller->DidOutputFrame(frame);
    ReadFrame(camera, *frame);
}
} // namespace CameraImageFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CameraImageFuzz;
    WebCamTexture& camera = *Camera();
    auto frame = std::make_shared<CaptureFrame>();
    std::string error;
    // What the folder camera reads of a file's start before it plays it: a decoded image is
    // the size its header declares.
    int declaredWidth = 0, declaredHeight = 0;
    std::string headerError;
    const bool declared = ImageDecode::ReadImageSize(data, size, declaredWidth, declaredHeight, headerError);
    if (!declared && headerError.empty())
        __builtin_trap();
    if (ImageDecode::DecodeToBGRA(data, size, *frame, error))
    {
        if (frame->width <= 0 || frame->height <= 0 || frame->width > ImageDecode::kMaxImageSide ||
            frame->pixels.size() != static_cast<size_t>(frame->bytesPerRow) * frame->height)
            __builtin_trap();
        if (!declared || declaredWidth != frame->width || declaredHeight != frame->height)
            __builtin_trap();
        Deliver(camera, frame);
    }
    else if (error.empty())
    {
        __builtin_trap();
    }
    // A raw frame: up to 16 x 16, rows padded by up to 7 pixels, the input's bytes as pixels.
    if (size >= 3)
    {
        auto raw = std::make_shared<CaptureFrame>();
        raw->width = data[0] % 17;
        raw->height = data[1] % 17;
        raw->bytesPerRow = raw->width * 4 + (data[2] % 8) * 4;
        raw->pixels.assign(static_cast<size_t>(raw->bytesPerRow) * raw->height, 0);
        for (size_t i = 0; i < raw->pixels.size() && 3 + i < size; ++i)
            raw->pixels[i] = data[3 + i];
        Deliver(camera, raw);
    }
    return 0;
}
