#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"
#include "Platform/Application/SystemServices.h"

void setBrightness(float level)
{
    SystemServices::SetScreenBrightness(level);
}

float getBrightness()
{
    return SystemServices::ScreenBrightness();
}
