#pragma once
// WebCamTexture: a 2D texture showing a device camera's live picture. It opens the camera
// through the shell's capture controller, shows each delivered frame through the native
// texture the shell made of it (no CPU copy), and copies the latest frame into its CPU buffer
// only when a reader asks for pixels, at most once per frame. Main thread only: frames arrive
// from the shell between player-loop frames.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Video/BaseWebCamTexture.h"

#include <cstdint>

// The record the texture shares with the shell's capture controller (zeroed when made).
struct CameraCaptureData
{
    void* controller = nullptr; // the controller OrvaneInitCameraCapture returned
    intptr_t nativeTexture = 0; // the platform texture of the latest frame
    TextureID textureID;        // the camera texture's own texture ID
    uint8_t newFrame = 0;       // set when a frame arrives, cleared by Update
    uint8_t cpuCopyCurrent = 0; // set when the CPU buffer holds the current frame
};

class WebCamTexture : public BaseWebCamTexture
{
    ORVANE_DECLARE_OBJECT(WebCamTexture, BaseWebCamTexture, 158, "WebCamTexture")
public:
    WebCamTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    // Stops and releases the capture; frees the CPU buffer.
    ~WebCamTexture() override;

    // The frame's texture belongs to the shell: the device forgets it instead of deleting it.
    void MainThreadCleanup() override;
    // Refreshes the CPU copy from the current frame, at most once per delivered frame.
    uint32_t* GetImageBuffer() override;
    // Takes a newly delivered frame into the texture.
    void Update() override;
    // Opens the capture when needed and starts it; the texture reads as playing afterwards
    // even when no camera could be opened.
    void Play() override;
    void Pause() override;
    // Closes the capture and frees the CPU buffer.
    void Stop() override;
    int GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    TextureFormat GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    bool IsRunning() override { return m_CaptureOpen; }
    bool CaptureNextFrame(const void* request) { return false; }
    void HandleCaptureRequests() {}
    Matrix4x4f GetWorldOffset() const { return Matrix4x4f::identity; }
    Matrix4x4f GetCameraProjection() const { return Matrix4x4f::identity; }

    // Opens the capture on the named device (or the first) with the requested size and rate.
    void Create();
    CameraCaptureData* GetCaptureData() const { return m_CaptureData; }

    // Every camera the shell lists, in its order, under unique names (the list is emptied first).
    static void GetDeviceNames(std::vector<MonoWebCamDevice>& devices, bool);
    // Appends one camera; a name already listed gets " <n>" appended until it is unique.
    static void DeviceCallback(void* devices, const char* name, bool isFrontFacing);

    // What the script class's constructor does: a texture awakened as made from code, with the
    // requested values and the given device name (or GetDevice's).
    static WebCamTexture* CreateForScript(const std::string& device, int requestedWidth, int requestedHeight,
                                          int requestedFPS);

private:
    // The device forgets the frame's native texture before the shell lets go of it.
    void ForgetNativeTexture();
    void FreeFrameBuffer();
    void DeleteCaptureData();

    bool m_CaptureOpen = false;
    CameraCaptureData* m_CaptureData = nullptr;
    // The size the CPU buffer was allocated for (a frame of another size re-sizes it).
    int m_BufferWidth = 0;
    int m_BufferHeight = 0;
};

// The shell's capture controller calls this for every delivered frame, on the main thread:
// the frame's native texture (0 without one) and the texture's CameraCaptureData record.
void OrvaneDidCaptureVideoFrame(intptr_t texture, void* userData);

void RegisterClass_WebCamTexture();
