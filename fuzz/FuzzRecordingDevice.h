#pragma once
// The start-up the object fuzz targets that touch the graphics device share: logging silenced,
// the object model built from the target's classes, and a recording device installed, once per
// process (a fuzz target is its own process).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzRecordingDevice
{
// registerClasses may be null (the core classes only); configure, when given, runs once the
// device is installed (caps, maps, screen sizes).
inline RecordingGfxDevice* StartOnce(void (*registerClasses)(), void (*configure)(RecordingGfxDevice&) = nullptr)
{
    static RecordingGfxDevice* device = [registerClasses, configure]
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(registerClasses);
        // The property name table exists from the engine's start; without it every property
        // name made on the stack (materials, text, styles) asks the system for the thread's
        // stack bounds, a read of the whole process map, several times an input.
        Prismel::CommonPropertyNames::StaticInitialize();
        auto* recording = new RecordingGfxDevice();
        SetGfxDevice(recording);
        if (configure != nullptr)
            configure(*recording);
        return recording;
    }();
    return device;
}
} // namespace FuzzRecordingDevice
