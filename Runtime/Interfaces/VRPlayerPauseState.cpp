#include "Runtime/Interfaces/IVRDevice.h"

namespace
{
PlayerPause s_RememberedVRPlayerPause = kPlayerRunning;
}

PlayerPause GetVRPlayerPauseState(PlayerPause requested)
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr || !device->GetEnabled() || !device->GetHasLostFocus())
        return requested;
    if (device->GetApplicationHasVRFocus())
    {
        s_RememberedVRPlayerPause = kPlayerRunning;
        return kPlayerRunning;
    }
    if (requested != kPlayerRunning)
        s_RememberedVRPlayerPause = requested;
    device->VRFocusLoop();
    return s_RememberedVRPlayerPause;
}

void ResetVRPlayerPauseStateForTests()
{
    s_RememberedVRPlayerPause = kPlayerRunning;
}
