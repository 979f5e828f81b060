#include "Platform/Application/Device.h"

Device& Device::Current()
{
    static Device s_Device;
    return s_Device;
}
