// The camera the QR-code login dialog reads: the engine's camera texture behind a narrow face,
// so that the dialog's scanning can be driven frame by frame with known pictures.
#pragma once

#include "scripting-api/Color.h"
#include "scripting-api/WebCamTexture.h"

#include <memory>
#include <string>
#include <vector>

namespace AppLogic::MainScene::QRCodeLogin
{
class QrCameraFeed
{
public:
    virtual ~QrCameraFeed() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // 16 or less until the camera delivered a sized frame.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool DidUpdateThisFrame() const = 0;
    virtual int VideoRotationAngle() const = 0;
    // The newest frame, bottom row first, into an array of Width() x Height() colours; false
    // when the camera gave none.
    virtual bool ReadPixels(std::vector<OrvaneEngine::Color32>& into) = 0;
};

class QrCameraSource
{
public:
    virtual ~QrCameraSource() = default;
    virtual std::vector<OrvaneEngine::WebCamDevice> Devices() = 0;
    virtual std::unique_ptr<QrCameraFeed> Open(const std::string& device, int requestedWidth, int requestedHeight) = 0;
};

// The engine's cameras (the device list and camera textures of the script API).
QrCameraSource& EngineCameraSource();
} // namespace AppLogic::MainScene::QRCodeLogin
