#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"

#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Misc/DeviceHost.h"

bool PlayFullScreenMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode)
{
    PlayMovie(path, color, controlMode, scalingMode);
    return true;
}

void PlayMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode)
{
    DeviceHost& host = GetDeviceHost();
    if (path.empty() || host.IsFullScreenMoviePlaying())
        return;
    GetKeyboardHost().Hide();
    const float colour[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    host.PlayFullScreenMovie(path.c_str(), colour, controlMode, scalingMode);
}
