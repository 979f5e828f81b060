#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"

#include "Classes/Orvane/FullScreenVideoPlayer.h"
#include "Classes/UI/Keyboard.h"

bool PlayFullScreenMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode)
{
    PlayMovie(path, color, controlMode, scalingMode);
    return true;
}

void PlayMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode)
{
    if (path.empty() || OrvaneIsFullScreenPlaying())
        return;
    OrvaneKeyboard_Hide();
    const float colour[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
    OrvanePlayFullScreenVideo(path.c_str(), colour, controlMode, scalingMode);
}
