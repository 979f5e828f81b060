#pragma once
// The process state camera tests change: the main run loop, the camera permission (granted on
// the host's device facts) and the configured cameras. Start grants; End puts all back.
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CameraDevices.h"
#include "Platform/Camera/CameraPermissions.h"

#include <string>
#include <vector>

namespace CameraTestState
{
// False when the permission could not be granted.
inline bool Start()
{
    RunLoop::ResetMainForTests();
    CameraPermissions::ResetForTests();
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
    RunLoop::ResetMainForTests();
}
} // namespace CameraTestState
