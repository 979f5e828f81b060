#include "Runtime/Video/CameraHost.h"

#include "Runtime/Misc/HostSlot.h"

namespace
{
// Frames arrive on the camera threads as well as the main thread.
constinit HostSlot<CameraHost> s_CameraHost("No camera host registered: no camera");
} // namespace

CameraHost& GetCameraHost()
{
    return s_CameraHost.Get();
}

void SetCameraHost(CameraHost* host)
{
    s_CameraHost.Set(host);
}
