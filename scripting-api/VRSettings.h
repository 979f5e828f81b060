#pragma once
// OrvaneEngine.VR: the VR settings, the loaded device and head tracking, over the registered VR
// device. Without a device every member answers false, 0, the empty text, a null pointer or an
// identity pose, and the setters do nothing.
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <string>

namespace OrvaneEngine::VR
{
struct VRSettings
{
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_showDeviceView();
    static void set_showDeviceView(bool value);
    static float get_renderScale();
    // A value within 0.000001 of the current one changes nothing; another one is stored and
    // the device remakes its render targets.
    static void set_renderScale(float value);
    static int get_loadedDevice();
    static void set_loadedDevice(int type);
};

struct VRDevice
{
    static bool get_isPresent();
    static std::string get_family();
    static std::string get_model();
    static void* GetNativePtr();
};

struct InputTracking
{
    static Vector3 GetLocalPosition(int node);
    static Quaternion GetLocalRotation(int node);
    static void Recenter();
};
} // namespace OrvaneEngine::VR
