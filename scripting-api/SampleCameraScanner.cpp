/*
 * Start opens the first camera and keeps its instance ID, Update tries each new picture until one
 * decodes, and OnDestroy stops and destroys the texture. The three share that ID and look the
 * texture up again on each use, so no pointer is held between frames.
 */
#include "scripting-api/SampleCameraScanner.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "scripting-api/Debug.h"

#include <string>

namespace Samples
{
namespace
{
// ID 0 stands for no camera and skips the lookup; an object of another class under the ID gives
// null too.
WebCamTexture* Camera(int instanceID)
{
    return instanceID != 0 ? dynamic_object_cast<WebCamTexture>(Object::IDToPointer(instanceID)) : nullptr;
}
} // namespace

void SampleCameraScanner::Start()
{
    std::vector<MonoWebCamDevice> devices;
    WebCamTexture::GetDeviceNames(devices, true);
    if (devices.empty())
    {
        OrvaneEngine::Debug::Log(std::string("SampleCameraScanner: no camera"));
        return;
    }
    WebCamTexture* camera =
        WebCamTexture::CreateForScript(devices[0].name, kRequestedWidth, kRequestedHeight, kRequestedFPS);
    if (camera == nullptr)
        return;
    // With no device or no texture this line is not reached, the ID stays 0, and Update and
    // OnDestroy find nothing to work on.
    m_CameraID = camera->GetInstanceID();
    camera->Play();
}

void SampleCameraScanner::Update()
{
    WebCamTexture* camera = Camera(m_CameraID);
    // After the first decoded code the pictures are ignored, though the camera plays on until
    // OnDestroy.
    if (m_Decoded || camera == nullptr || !camera->DidUpdateThisFrame())
        return;
    // The newest frame first: one delivered since the texture's update may have another size,
    // and the read below takes that one.
    if (camera->GetImageBuffer() == nullptr)
        return;
    const int width = camera->GetDataWidth(), height = camera->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    // ZBar's four-byte format reads A, R, G, B: the ARGB32 read, bottom row first.
    m_Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Four bytes a pixel make 640 * 480 * 4 = 1228800 bytes for a picture of the requested size.
    // The buffer is a member, so its storage is reused while the size stays the same.
    if (!camera->GetPixels(kTexFormatARGB32, m_Pixels.data(), m_Pixels.size()))
        return;
    // Zeroed so that a first byte of 0 after the call shows that no text was written.
    uint8_t text[kDecodeOutSize] = {};
    // The result is either a byte count or a failure code, and the two overlap for small values: 3
    // with an empty buffer is a failure, 3 with text in it is a code three bytes long.
    const int32_t result = Decode(width, height, m_Pixels.data(), static_cast<int32_t>(m_Pixels.size()), text);
    // Results 1 to 6 are failure codes unless the bytes came out (callers look at the text).
    if (result <= 0 || (result <= kDecodeNoSymbol && text[0] == 0))
        return;
    m_Decoded = true;
    OrvaneEngine::Debug::Log("SampleCameraScanner: decoded " + std::to_string(result) + " bytes: " +
                             std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(result)));
}

void SampleCameraScanner::OnDestroy()
{
    if (WebCamTexture* camera = Camera(m_CameraID))
    {
        camera->Stop();
        DestroySingleObject(camera);
    }
    // Clearing the ID makes any later lookup give null.
    m_CameraID = 0;
}

MonoClass* RegisterSampleCameraScanner(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleCameraScanner")
        .Parent(monoBehaviour)
        .CppType<SampleCameraScanner>()
        .Method<&SampleCameraScanner::Start>("Start")
        .Method<&SampleCameraScanner::Update>("Update")
        .Method<&SampleCameraScanner::OnDestroy>("OnDestroy");
}
} // namespace Samples
