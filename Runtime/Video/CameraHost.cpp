#include "Runtime/Video/CameraHost.h"

#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// Frames arrive on the camera threads as well as the main thread.
std::atomic<CameraHost*> s_CameraHost{nullptr};
std::atomic<bool> s_CameraHostDefaultLogged{false};
} // namespace

CameraHost& GetCameraHost()
{
    if (CameraHost* host = s_CameraHost.load(std::memory_order_acquire))
        return *host;
    static CameraHost s_Default;
    if (!s_CameraHostDefaultLogged.exchange(true, std::memory_order_relaxed))
        printf_console("No camera host registered: no camera\n");
    return s_Default;
}

void SetCameraHost(CameraHost* host)
{
    s_CameraHost.store(host, std::memory_order_release);
    s_CameraHostDefaultLogged.store(false, std::memory_order_relaxed);
}
