#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"

#include "PlatformDependent/iPhonePlayer/AVCapture.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mutex>

namespace
{
// The pending operation, alive (its own reference) while it is set. Answer threads use it
// only under the lock, and the main thread takes it away under the same lock before it lets
// the operation go: a late or extra answer then finds no operation rather than a freed one.
std::mutex s_OperationLock;
AVCaptureAuthOperation* _CurOperation = nullptr;
bool _CurOperationDone = false;

AVCaptureAuthOperation* TakePendingOperation()
{
    const std::lock_guard<std::mutex> lock(s_OperationLock);
    AVCaptureAuthOperation* operation = _CurOperation;
    _CurOperation = nullptr;
    return operation;
}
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
    {
        const std::lock_guard<std::mutex> lock(s_OperationLock);
        if (_CurOperation)
        {
            ErrorString("A RequestUserAuthorization is already pending.");
            return nullptr;
        }
    }
    if (GetAVCapturePermissionMultiple(flags) != 0)
        return new AVCaptureAuthDoneOperation();
    AVCaptureAuthOperation* operation = new AVCaptureAuthOperation();
    operation->Retain(); // the pending reference
    operation->outstanding = ((flags & 1) ? 1 : 0) + ((flags & 2) ? 1 : 0);
    _CurOperationDone = false;
    {
        const std::lock_guard<std::mutex> lock(s_OperationLock);
        _CurOperation = operation;
    }
    OrvaneRequestAVCapturePermissionMultiple(flags);
    return operation;
}

void OrvaneReportAVCapturePermission()
{
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock(s_OperationLock);
        if (!_CurOperation)
            return;
        // An extra answer goes below zero and fires nothing.
        last = _CurOperation->outstanding.fetch_sub(1) == 1;
    }
    if (last)
        iphone::ShouldFireAVCaptureAuth();
}

void FireAVCaptureAuth()
{
    AVCaptureAuthOperation* operation = TakePendingOperation();
    if (!operation)
        return;
    _CurOperationDone = true;
    operation->delivered = true;
    operation->InvokeCoroutine();
    operation->Release();
}

void ResetAVCaptureAuthorizationForTests()
{
    if (AVCaptureAuthOperation* operation = TakePendingOperation())
        operation->Release();
    _CurOperationDone = false;
}
