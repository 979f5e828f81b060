#include "scripting-api/VRSettings.h"

#include "Runtime/Interfaces/IVRDevice.h"

namespace OrvaneEngine::VR
{
bool VRSettings::get_enabled()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->GetEnabled();
}

void VRSettings::set_enabled(bool value)
{
    if (IVRDevice* device = GetIVRDevice())
        device->SetEnabled(value);
}

bool VRSettings::get_showDeviceView()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->GetShowDeviceView();
}

void VRSettings::set_showDeviceView(bool value)
{
    if (IVRDevice* device = GetIVRDevice())
        device->SetShowDeviceView(value);
}

float VRSettings::get_renderScale()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetRenderScale() : 0.0f;
}

void VRSettings::set_renderScale(float value)
{
    // The device ignores a change of a millionth or less and remakes its eye textures otherwise.
    if (IVRDevice* device = GetIVRDevice())
        device->SetRenderScale(value);
}

int VRSettings::get_loadedDevice()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetLoadedDeviceType() : 0;
}

void VRSettings::set_loadedDevice(int type)
{
    if (IVRDevice* device = GetIVRDevice())
        device->RequestDeviceType(type);
}

bool VRDevice::get_isPresent()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->GetIsPresent();
}

std::string VRDevice::get_family()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetFamily() : std::string();
}

std::string VRDevice::get_model()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetModel() : std::string();
}

void* VRDevice::GetNativePtr()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetNativePtr() : nullptr;
}

Vector3 InputTracking::GetLocalPosition(int node)
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3f position = device->GetLocalPosition(node);
    return Vector3(position.x, position.y, position.z);
}

Quaternion InputTracking::GetLocalRotation(int node)
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return Quaternion::get_identity();
    const Quaternionf rotation = device->GetLocalRotation(node);
    return Quaternion(rotation.x, rotation.y, rotation.z, rotation.w);
}

void InputTracking::Recenter()
{
    if (IVRDevice* device = GetIVRDevice())
        device->Recenter();
}
} // namespace OrvaneEngine::VR
