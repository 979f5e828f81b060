#pragma once
// The process state camera tests change: the main run loop, the camera permission (granted on
// the host's device facts), the configured cameras and the shell's cameras as the engine's
// camera host. Start grants; End puts all back.
#include "Classes/ShellHosts.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CameraPermissions.h"
#include "Runtime/Video/CameraHost.h"

#include <string>
#include <vector>

namespace CameraTestState
{
// False when the permission could not be granted.
inline bool Start()
{
    RunLoop::ResetMainForTests();
    CameraPermissions::ResetForTests();
    SetCameraHost(&GetShellCameraHost());
    DeviceFacts facts = DeviceProfile::HostFacts();
    std::vector<std::string> errors;
    if (!DeviceProfile::Apply("camera_permission = granted", facts, &errors))
        return false;
    SetDeviceFactsForTests(facts);
    return true;
}

inline void End()
{
    CameraDevices::Configure(CameraConfig());
    CameraPermissions::ResetForTests();
    ResetDeviceFacts();
    SetCameraHost(nullptr);
    RunLoop::ResetMainForTests();
}
} // namespace CameraTestState
