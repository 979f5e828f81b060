#pragma once
// BaseWebCamTexture: the device-independent half of a camera texture: the requested size,
// frame rate and device name (taking effect at the next open), the device a texture opens,
// and the converting read of the latest frame. Its CPU buffer holds width x height BGRA32
// pixels, bottom row first, rows packed. Never created on its own (WebCamTexture is).
#include "Runtime/Video/BaseVideoTexture.h"

#include <string>
#include <vector>

struct ColorRGBA32;
struct ColorRGBAf;

// A camera as scripts list it: flags bit 0 marks a front-facing camera.
struct MonoWebCamDevice
{
    std::string name;
    int flags = 0;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(MemLabelIdentifier label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

    // While the capture is open.
    virtual bool IsRunning() = 0;

    // The device name when set; else the first camera's; "no camera available." without one.
    std::string GetDevice() const;
    const std::string& GetDeviceName() const { return m_DeviceName; }
    void SetDeviceName(const std::string& name) { m_DeviceName = name; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }

    // The latest frame converted into `size` bytes of the destination format, rows of the
    // format's row bytes, bottom row first. False (logged) while the capture is closed or when
    // the destination is too small.
    bool GetPixels(TextureFormat format, void* destination, size_t size);

    // ---- The reads scripts make ----
    // The pixel of the CPU frame (the texture's wrap mode outside it); zero while closed.
    ColorRGBAf GetPixel(int x, int y);
    // A block of float colours into `out` (block width x height); false, leaving `out` alone,
    // while closed (logged) or without a frame.
    bool GetPixelBlock(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out);
    // Whole frames as RGBA32: into the given colours, which must hold width x height of the
    // data size (else logged and false); or into a new array of the data size seen before the
    // read (left zero when nothing could be read).
    bool GetPixels32(std::vector<ColorRGBA32>& colours);
    bool GetPixels32(ColorRGBA32* colours, size_t count);
    std::vector<ColorRGBA32> GetPixels32();
    // The latest frame's B G R A words, bottom row first, when a whole-frame read of `count`
    // pixels would fill every one of them: running, a frame of width x height = count, as the
    // data size reads both before and after the frame is taken. Null otherwise, with nothing
    // logged: the caller then takes GetPixels32, which logs what went wrong. The words stay
    // valid until the next frame is taken or the capture closes.
    const uint32_t* FrameForWholeRead(size_t count);

protected:
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};
