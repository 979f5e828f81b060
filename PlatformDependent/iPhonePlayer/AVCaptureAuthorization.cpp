#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"

#include "PlatformDependent/iPhonePlayer/AVCapture.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Main thread writes both; answer threads read the pending operation, which stays alive
// (its own reference) until the main thread delivers it. Atomic, as the answer threads read
// the pointer while the main thread may start the next request.
std::atomic<AVCaptureAuthOperation*> _CurOperation{nullptr};
bool _CurOperationDone = false;
} // namespace

bool AVCaptureAuthOperation::IsDone()
{
    return delivered;
}

int GetAVCapturePermissionMultiple(int flags)
{
    int result = 1;
    if (flags & 1)
    {
        const int camera = OrvaneGetAVCapturePermission(1);
        result = camera == 2 ? 2 : camera == 1 ? 1 : 0;
    }
    if (flags & 2)
    {
        const int microphone = OrvaneGetAVCapturePermission(2);
        if (result == 2 || microphone == 2)
            result = 2;
        else
            result = result == 1 && microphone == 1 ? 1 : 0;
    }
    return result;
}

void OrvaneRequestAVCapturePermissionMultiple(int flags)
{
    if (flags & 1)
        OrvaneRequestAVCapturePermission(1);
    if (flags & 2)
        OrvaneRequestAVCapturePermission(2);
}

AsyncOperation* RequestUserAuthorization(int flags)
{
    if (_CurOperation.load())
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return nullptr;
    }
    if (GetAVCapturePermissionMultiple(flags) != 0)
        return new AVCaptureAuthDoneOperation();
    AVCaptureAuthOperation* operation = new AVCaptureAuthOperation();
    operation->Retain(); // the pending reference
    operation->outstanding = ((flags & 1) ? 1 : 0) + ((flags & 2) ? 1 : 0);
    _CurOperationDone = false;
    _CurOperation = operation;
    OrvaneRequestAVCapturePermissionMultiple(flags);
    return operation;
}

void OrvaneReportAVCapturePermission()
{
    AVCaptureAuthOperation* operation = _CurOperation.load();
    if (!operation)
        return;
    if (operation->outstanding.fetch_sub(1) == 1)
        iphone::ShouldFireAVCaptureAuth();
}

void FireAVCaptureAuth()
{
    AVCaptureAuthOperation* operation = _CurOperation.load();
    if (!operation)
        return;
    _CurOperationDone = true;
    operation->delivered = true;
    operation->InvokeCoroutine();
    _CurOperation = nullptr;
    operation->Release();
}

void ResetAVCaptureAuthorizationForTests()
{
    if (AVCaptureAuthOperation* operation = _CurOperation.exchange(nullptr))
        operation->Release();
    _CurOperationDone = false;
}
