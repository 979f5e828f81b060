#include "PlatformDependent/iPhonePlayer/iPhoneUtils.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
int s_VibrationCount = 0;
}

void Vibrate()
{
    // No vibrator on this host: the request is counted and logged, the way a device without
    // one ignores the vibrate sound.
    ++s_VibrationCount;
    printf_console("Vibrate: system sound %d\n", kSystemSoundID_Vibrate);
}

int GetVibrationCountForTests()
{
    return s_VibrationCount;
}
