/*
 * Exception logging is installed before the bundle setting is read, so it works even when this
 * returns false. The result speaks only of the signal capture that is tried afterwards.
 */
#include "Classes/CrashReporter/CrashReporter.h"

#include "Platform/Application/BundleFacts.h"
#include "Platform/CrashReports/CrashCapture.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"
#include "Runtime/Utilities/LogAssert.h"

bool InitCrashHandling()
{
    CrashCapture::InstallUncaughtExceptionLogging();
    if (!GetMainBundleFacts().GetBool(kBundleCrashCaptureKey, false))
        return false;
    const std::string folder = GetCrashReportsFolder();
    if (CrashCapture::Enable(folder))
        return true;
    printf_console("CrashReporter: crash logs cannot be written to '%s'\n", folder.c_str());
    return false;
}
