#include "Runtime/Misc/CaptureScreenshot.h"

#include "Runtime/Threads/Thread.h"

namespace
{
Thread& CaptureScreenshotThread()
{
    static Thread thread;
    return thread;
}
} // namespace

void FinishAllCaptureScreenshot()
{
    CaptureScreenshotThread().WaitForExit(true);
}
