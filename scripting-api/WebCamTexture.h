#pragma once
// WebCamTexture: the script face of a texture fed by a device camera, the wrapper of the
// engine's camera texture. Nothing opens before Play; the requested size, rate and device name
// take effect at the next opening. Pixel reads while the camera is closed log and give zeros.
// width and height are the newest frame's (16 x 16 before the first).
#include "scripting-api/Color.h"
#include "scripting-api/Texture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WebCamTexture;

namespace OrvaneEngine
{
// One camera as the shell lists it; flags bit 0 marks a camera facing the user.
struct WebCamDevice
{
    std::string m_Name;
    int32_t m_Flags = 0;

    const std::string& get_name() const { return m_Name; }
    bool get_isFrontFacing() const { return (m_Flags & 1) == 1; }
};

class WebCamTexture : public Texture
{
public:
    // An empty device name takes the default device (the first, or "no camera available.").
    WebCamTexture() : WebCamTexture(std::string(), 0, 0, 0) {}
    explicit WebCamTexture(const std::string& deviceName) : WebCamTexture(deviceName, 0, 0, 0) {}
    WebCamTexture(const std::string& deviceName, int requestedWidth, int requestedHeight, int requestedFPS = 0);
    WebCamTexture(int requestedWidth, int requestedHeight, int requestedFPS = 0)
        : WebCamTexture(std::string(), requestedWidth, requestedHeight, requestedFPS)
    {
    }

    ::WebCamTexture& NativeRef() const;

    void Play() const;
    void Pause() const;
    void Stop() const;
    bool get_isPlaying() const;
    std::string get_deviceName() const;
    void set_deviceName(const std::string& name) const;
    float get_requestedFPS() const;
    void set_requestedFPS(float fps) const;
    int get_requestedWidth() const;
    void set_requestedWidth(int width) const;
    int get_requestedHeight() const;
    void set_requestedHeight(int height) const;
    bool get_isReadable() const { return true; }
    void MarkNonReadable() const {}
    static std::vector<WebCamDevice> get_devices();

    Color GetPixel(int x, int y) const;
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    // A new array per call.
    std::vector<Color32> GetPixels32() const;
    // Fills the given array (or a new one for null); empty when its length is not the frame's.
    std::optional<std::vector<Color32>> GetPixels32(const std::vector<Color32>* colors) const;

    int get_videoRotationAngle() const;
    bool get_videoVerticallyMirrored() const;
    bool get_didUpdateThisFrame() const;

    static void Register();
};
} // namespace OrvaneEngine
