#include "Libraries/Plugins/iOS/OrvanePlatFormFunc.h"
#include "Platform/Application/SystemServices.h"

float getBatteryQuantity()
{
    // Monitoring stays on once asked for; the level is unknown until it is.
    SystemServices::SetBatteryMonitoringEnabled(true);
    return SystemServices::BatteryLevel();
}
