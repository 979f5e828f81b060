#pragma once
// The engine's classes, once per process, with the log silenced: bad input logs a lot.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzQuietStart
{
inline void StartObjectModelOnce()
{
    static const bool started = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        return true;
    }();
    (void)started;
}
} // namespace FuzzQuietStart
