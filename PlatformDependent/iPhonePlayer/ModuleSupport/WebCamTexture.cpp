/*
 * Shows a device camera as a texture, with the camera host doing the capture. Play opens a capture
 * on first use and hands it a CameraCaptureData record; the frame callback then marks that record
 * and registers the frame's native texture under this texture's ID. Update takes the new size and
 * binds the texture, while GetImageBuffer copies pixels to memory only when asked. The record's
 * newFrame and cpuCopyCurrent flags keep these two apart, so a frame can be shown without being
 * copied. Teardown unregisters the native texture before it stops the capture, and frees the
 * record last.
 */
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MetalDummyTexture.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/CameraHost.h"

#include <climits>
#include <cmath>

// The registry knows the camera texture as a direct kind of Texture.
void WebCamTexture::RegisterClass()
{
    // Registration names Texture as the parent, so it has to be known first; the check keeps it
    // from being registered twice.
    if (Object::ClassIDToRTTI(kClassTexture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(kClassID, kClassTexture, GetClassStringStatic(), sizeof(WebCamTexture), &PRODUCE, false,
                          false);
}

Object* WebCamTexture::PRODUCE(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return ORVANE_NEW_ALIGNED(WebCamTexture, label, 16)(label, mode);
}

namespace
{
bool IsMetal()
{
    return GetDisplayHost().GetSelectedRenderingAPI() == kOrvaneRenderingAPIMetal;
}

// The shell takes whole frames per second; a requested rate that is not a finite number is
// taken as "any".
int TruncatedFrameRate(float fps)
{
    // Converting NaN, an infinity or an out-of-range float to int is undefined, so these cases are
    // handled before the cast.
    if (!std::isfinite(fps))
    {
        ErrorString("WebCamTexture: the requested frame rate is not a finite number; the camera's default is used");
        return 0;
    }
    // INT_MAX becomes 2147483648 as a float, one too many for an int, so equality has to be caught
    // too.
    if (fps >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (fps <= static_cast<float>(INT_MIN))
        return INT_MIN;
    // Drops the fraction: 29.97 becomes 29.
    return static_cast<int>(fps);
}

// The largest frame the CPU buffer takes: its byte count stays within 32 bits.
constexpr int64_t kMaxFramePixels = 0x3FFFFFFF;
} // namespace

WebCamTexture::WebCamTexture(MemLabelIdentifier label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    ForgetNativeTexture();
    if (m_CaptureData != nullptr)
        GetCameraHost().StopCapture(m_CaptureData->controller);
    DeleteCaptureData();
    // The buffer is this texture's own: the base class must not see it.
    FreeFrameBuffer();
}

void WebCamTexture::MainThreadCleanup()
{
    // Must come before the base cleanup, which deletes the device's record for this ID; the native
    // texture belongs to the capture and must not go with it.
    ForgetNativeTexture();
    Super::MainThreadCleanup();
}

void WebCamTexture::ForgetNativeTexture()
{
    if (m_CaptureData == nullptr || m_CaptureData->nativeTexture == 0)
        return;
    // Zeroed before the device is called, so a repeated call, as from the cleanup and then the
    // destructor, does nothing.
    m_CaptureData->nativeTexture = 0;
    if (GfxDevice* device = GetUncheckedRealGfxDevice(); device != nullptr && GetTextureID().m_ID != 0)
        device->UnregisterNativeTexture(GetTextureID());
}

void WebCamTexture::FreeFrameBuffer()
{
    if (m_ImageBuffer != nullptr)
        free_alloc_internal(m_ImageBuffer, GetMemoryLabel());
    // The null pointer and zero sizes make the next GetImageBuffer allocate again.
    m_ImageBuffer = nullptr;
    m_BufferWidth = m_BufferHeight = 0;
}

void WebCamTexture::DeleteCaptureData()
{
    // An open capture holds this record as its callback's user data, so stop the capture before
    // calling this.
    delete m_CaptureData;
    m_CaptureData = nullptr;
}

// ---- Opening, playing, stopping ----

void WebCamTexture::Create()
{
    m_UseCPUImageBuffer = false;
    std::vector<MonoWebCamDevice> devices;
    // The list is read anew for each open, because the index passed to OpenCapture is a position
    // in it.
    GetDeviceNames(devices, true);
    int index = -1;
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size() && index < 0; ++i)
            if (devices[i].name == m_DeviceName)
                index = static_cast<int>(i);
        if (index < 0)
        {
            ErrorString(("Cannot find webcam device " + m_DeviceName + ".").c_str());
            // Returning here leaves m_CaptureOpen false, which is how Play learns that no camera
            // opened.
            return;
        }
    }
    else if (!devices.empty())
    {
        index = 0;
    }
    else
    {
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return;
    }
    // A record left by an earlier open that failed goes now, not at destruction.
    DeleteCaptureData();
    m_CaptureData = new CameraCaptureData();
    m_CaptureData->controller = GetCameraHost().OpenCapture(index, m_RequestedWidth, m_RequestedHeight,
                                                            TruncatedFrameRate(m_RequestedFPS), m_CaptureData);
    // Set before Play starts the capture, since the frame callback registers native textures under
    // this ID.
    m_CaptureData->textureID = GetTextureID();
    m_CaptureOpen = m_CaptureData->controller != nullptr;
    if (!m_CaptureOpen)
    {
        // m_CaptureOpen is false here, so Stop only resets the base class. The record stays until
        // the next open or destruction.
        Stop();
        return;
    }
    // Metal binds the ID before the first frame: it needs a texture behind it.
    if (IsMetal())
        Metal_RegisterDummyTexture2D(GetTextureID());
}

void WebCamTexture::Play()
{
    // After a Pause the capture is still open, so Play resumes it instead of opening another.
    if (!m_CaptureOpen)
        Create();
    if (m_CaptureOpen)
        GetCameraHost().StartCapture(m_CaptureData->controller);
    // Runs even when the open failed, so the texture then reads as playing but not as running.
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_CaptureOpen)
        GetCameraHost().PauseCapture(m_CaptureData->controller);
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_CaptureOpen)
    {
        // This reads the record and StopCapture needs its controller, so both come before the
        // record is deleted.
        ForgetNativeTexture();
        GetCameraHost().StopCapture(m_CaptureData->controller);
        DeleteCaptureData();
        m_CaptureOpen = false;
        FreeFrameBuffer();
    }
    BaseVideoTexture::Stop();
}

// ---- Frames ----

void WebCamTexture::Update()
{
    if (!m_CaptureOpen || m_CaptureData == nullptr || m_CaptureData->newFrame == 0)
        return;
    // Takes the size of the latest frame, so the data size is right before a pixel read.
    GetCameraHost().GetCaptureExtents(m_CaptureData->controller, m_VideoWidth, m_VideoHeight);
    // Without a native texture (no graphics device drawing) there is nothing to bind.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!IsMetal() && device != nullptr && m_CaptureData->nativeTexture != 0)
    {
        GfxTextureParam texture;
        texture.texture = GetTextureID();
        device->SetTextures(kShaderFragment, 1, &texture);
        ApplyVideoTextureParams(*device);
    }
    m_DidUpdateThisFrame = true;
    // Clears the flag however many frames arrived since the last update. cpuCopyCurrent is left
    // alone, so a later read still copies the frame.
    m_CaptureData->newFrame = 0;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    // Returns the buffer as it is when the capture is closed, which is null after Stop, or when
    // the current frame has already been copied.
    if (!m_CaptureOpen || m_CaptureData == nullptr || m_CaptureData->cpuCopyCurrent != 0)
        return m_ImageBuffer;
    int width = 0, height = 0;
    GetCameraHost().GetCaptureExtents(m_CaptureData->controller, width, height);
    m_VideoWidth = width;
    m_VideoHeight = height;
    // Set before the size check and the allocation, so a failure is not retried, or logged again,
    // until the next frame arrives.
    m_CaptureData->cpuCopyCurrent = 1;
    // The limit of 0x3FFFFFFF pixels gives 0xFFFFFFFC bytes, the last multiple of 4 within 32
    // bits. The product is taken in 64 bits so it cannot overflow first.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxFramePixels)
    {
        FreeFrameBuffer();
        return nullptr;
    }
    // Sized by the buffer's own size, not the data size Update may have changed since.
    if (m_ImageBuffer == nullptr || width != m_BufferWidth || height != m_BufferHeight)
    {
        FreeFrameBuffer();
        m_ImageBuffer =
            static_cast<uint32_t*>(malloc_internal(static_cast<size_t>(width) * height * 4, 16, GetMemoryLabel(),
                                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_ImageBuffer == nullptr)
        {
            ErrorString("Could not allocate memory for the webcam frame.");
            return nullptr;
        }
        m_BufferWidth = width;
        m_BufferHeight = height;
    }
    GetCameraHost().ReadCaptureToMemory(m_CaptureData->controller, m_ImageBuffer, width, height);
    return m_ImageBuffer;
}

int WebCamTexture::GetVideoRotationAngle()
{
    if (m_CaptureData == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                          GetInstanceID());
        return 0;
    }
    return GetCameraHost().GetCaptureRotationDegrees(m_CaptureData->controller);
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    if (m_CaptureData == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                          GetInstanceID());
        return false;
    }
    return GetCameraHost().IsCaptureVerticallyMirrored(m_CaptureData->controller);
}

// ---- Devices ----

void WebCamTexture::GetDeviceNames(std::vector<MonoWebCamDevice>& devices, bool)
{
    // The callback appends and compares with names already listed, so leftovers would add false
    // suffixes.
    devices.clear();
    GetCameraHost().EnumerateDevices(&devices, &DeviceCallback);
}

void WebCamTexture::DeviceCallback(void* list, const char* name, bool isFrontFacing)
{
    auto& devices = *static_cast<std::vector<MonoWebCamDevice>*>(list);
    // A null name counts as empty; a second unnamed camera would be listed as " 1".
    std::string candidate = name != nullptr ? name : "";
    const auto taken = [&devices](const std::string& n)
    {
        for (const MonoWebCamDevice& device : devices)
            if (device.name == n)
                return true;
        return false;
    };
    // The suffixes build on each other: Back, Back 1, Back 1 2.
    for (int attempt = 1; taken(candidate); ++attempt)
        candidate += Format(" %d", attempt);
    devices.push_back({candidate, isFrontFacing ? 1 : 0});
}

WebCamTexture* WebCamTexture::CreateForScript(const std::string& device, int requestedWidth, int requestedHeight,
                                              int requestedFPS)
{
    auto* texture =
        static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Written after Reset and AwakeFromLoad, so neither can overwrite the requested values.
    texture->m_RequestedFPS = static_cast<float>(requestedFPS);
    texture->m_RequestedWidth = requestedWidth;
    texture->m_RequestedHeight = requestedHeight;
    // GetDevice gives the first camera's name, or its "no camera available." text, which is then
    // stored as the name.
    texture->m_DeviceName = device.empty() ? texture->GetDevice() : device;
    return texture;
}

// ---- The shell's frame callback ----

void OrvaneDidCaptureVideoFrame(intptr_t texture, void* userData)
{
    auto* data = static_cast<CameraCaptureData*>(userData);
    if (data == nullptr)
        return;
    data->nativeTexture = texture;
    data->newFrame = 1;
    // The flags are set even for a zero texture, so without a graphics device the size and the
    // pixels can still be read.
    data->cpuCopyCurrent = 0;
    if (texture == 0)
        return;
    // Registered again for each frame, so the ID follows the capture when it moves to another
    // native texture.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->RegisterNativeTexture(data->textureID, static_cast<uintptr_t>(texture), kTexDim2D);
}

void RegisterClass_WebCamTexture()
{
    RegisterInitializeClassCallback(WebCamTexture::kClassID, &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}
