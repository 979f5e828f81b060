/*
 * Answers the shell's questions about player settings by asking the engine on each call, so a
 * changed setting shows at the next query. Most answers are passed on as they are; the sample
 * count and the frame rate are forced into a range here.
 */
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"

#include <algorithm>

bool OrvaneDisableDepthAndStencilBuffers()
{
    return GetPlayerEngine().GetPlayerSettings().disableDepthAndStencilBuffers;
}

bool OrvaneUseAnimatedAutorotation()
{
    return GetPlayerEngine().GetPlayerSettings().useOSAutorotation;
}

int OrvaneGetShowActivityIndicatorOnLoading()
{
    return GetPlayerEngine().GetPlayerSettings().showActivityIndicatorOnLoading;
}

int OrvaneGetAccelerometerFrequency()
{
    return GetPlayerEngine().GetPlayerSettings().accelerometerFrequency;
}

int OrvaneGetAppBackgroundBehavior()
{
    return GetPlayerEngine().GetPlayerSettings().appBackgroundBehavior;
}

int OrvaneGetDesiredMSAASampleCount(int defaultValue)
{
    int samples = defaultValue;
    // When the engine has no answer, samples is set back to the default, whatever the call left in
    // it. The clamp covers the default too: 8 becomes 4.
    if (!GetPlayerEngine().GetQualityAntiAliasing(samples))
        samples = defaultValue;
    return std::clamp(samples, 0, 4);
}

bool OrvaneGetSRGBRequested()
{
    return GetPlayerEngine().GetActiveColorSpace() == 1;
}

int OrvaneGetTargetFPS()
{
    const int rate = GetPlayerEngine().GetTargetFrameRate();
    // Zero and negative rates carry no usable limit: -1 gives 30, while 45 stays and 120 becomes
    // 60.
    if (rate < 1)
        return 30;
    return std::min(rate, 60);
}
