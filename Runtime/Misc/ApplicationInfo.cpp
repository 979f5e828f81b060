/*
 * Keeps the one ApplicationInfo in a RuntimeStatic tied to run-time initialisation; the accessor
 * only returns the pointer it currently holds.
 */
#include "Runtime/Misc/ApplicationInfo.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<ApplicationInfo> s_ApplicationInfo(kMemManager, 16, "", "",
                                                 RuntimeStatic<ApplicationInfo>::kInitializeAtRuntimeInit, 0);
} // namespace

ApplicationInfo* GetApplicationInfo()
{
    return s_ApplicationInfo.Get();
}
