/*
 * Adapts the engine's webcam texture to the camera interfaces: the source lists devices and opens
 * one as a feed, which forwards its calls to the texture. Opening does not start the camera, so
 * Play has to follow.
 */
#include "game/AppLogic/MainScene/QRCodeLogin/QrCameraFeed.h"

#include "Platform/ManagedRuntime/MonoObject.h"

namespace AppLogic::MainScene::QRCodeLogin
{
namespace
{
class WebCamFeed final : public QrCameraFeed
{
public:
    // The methods use the texture unchecked, so it must not be null; Open tests it first.
    explicit WebCamFeed(ScriptRef<OrvaneEngine::WebCamTexture> texture) : m_Texture(std::move(texture)) {}
    void Play() override { m_Texture->Play(); }
    void Stop() override { m_Texture->Stop(); }
    bool IsPlaying() const override { return m_Texture->get_isPlaying(); }
    int Width() const override { return m_Texture->get_width(); }
    int Height() const override { return m_Texture->get_height(); }
    bool DidUpdateThisFrame() const override { return m_Texture->get_didUpdateThisFrame(); }
    int VideoRotationAngle() const override { return m_Texture->get_videoRotationAngle(); }
    bool ReadPixels(std::vector<OrvaneEngine::Color32>& into) override
    {
        std::optional<std::vector<OrvaneEngine::Color32>> read = m_Texture->GetPixels32(&into);
        // The caller sizes the buffer beforehand: a 640 by 480 frame needs 307200 entries, and a
        // read of any other length fails.
        if (!read || read->size() != into.size())
            return false;
        // Swapping hands the pixels over without copying them.
        into.swap(*read);
        return true;
    }

private:
    ScriptRef<OrvaneEngine::WebCamTexture> m_Texture;
};

class EngineCameras final : public QrCameraSource
{
public:
    std::vector<OrvaneEngine::WebCamDevice> Devices() override { return OrvaneEngine::WebCamTexture::get_devices(); }
    std::unique_ptr<QrCameraFeed> Open(const std::string& device, int requestedWidth, int requestedHeight) override
    {
        ScriptRef<OrvaneEngine::WebCamTexture> texture =
            Scripting::New<OrvaneEngine::WebCamTexture>(device, requestedWidth, requestedHeight);
        if (!texture)
            return nullptr;
        return std::make_unique<WebCamFeed>(std::move(texture));
    }
};
} // namespace

QrCameraSource& EngineCameraSource()
{
    // Built on the first call and kept until the program exits, so callers may hold the reference.
    static EngineCameras cameras;
    return cameras;
}
} // namespace AppLogic::MainScene::QRCodeLogin
