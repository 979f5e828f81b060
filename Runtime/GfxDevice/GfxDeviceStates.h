#pragma once
// The device's state objects: one per distinct state description (compared bytewise),
// created once, compared by pointer and freed only with the device. Each API device appends
// its own translation of the description.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};
