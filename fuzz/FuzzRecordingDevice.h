#pragma once
// The start-up the object fuzz targets that touch the graphics device share: logging silenced,
// the object model built from the target's classes, and a recording device installed, once per
// process (a fuzz target is its own process).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzRecordingDevice
{
// configure, when given, runs after the object model and before the device (caps, maps).
inline RecordingGfxDevice* StartOnce(void (*registerClasses)(), void (*configure)() = nullptr)
{
    static RecordingGfxDevice* device = [registerClasses, configure]
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(registerClasses);
        if (configure != nullptr)
            configure();
        auto* recording = new RecordingGfxDevice();
        SetGfxDevice(recording);
        return recording;
    }();
    return device;
}
} // namespace FuzzRecordingDevice
