#pragma once
// The engine's camera and microphone authorisation: the combined permission of the kinds a
// script asks for (flag 1 camera, 2 microphone) and the one asynchronous request that may be
// pending. Answers arrive on other threads; the request completes on the main thread at the
// next frame's delivery of platform events.
#include "Runtime/Misc/AsyncOperation.h"

#include <atomic>

// A request that waits for its answers.
class AVCaptureAuthOperation final : public AsyncOperation
{
public:
    bool IsDone() override;
    float GetProgress() override { return 0; }

    std::atomic<int> outstanding{0};
    // Set on the main thread when the answers were delivered.
    bool delivered = false;
};

// A request whose answer was already known.
class AVCaptureAuthDoneOperation final : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0; }
};

// 0 undecided, 1 every kind granted, 2 any denied.
int GetAVCapturePermissionMultiple(int flags);
void OrvaneRequestAVCapturePermissionMultiple(int flags);
// Null (and an error entry) while another request is pending. The caller owns the reference.
AsyncOperation* RequestUserAuthorization(int flags);
// Any thread: one answer arrived.
void OrvaneReportAVCapturePermission();
// Main thread, from the platform events: the pending request's answers are in.
void FireAVCaptureAuth();

// Tests only: no pending request.
void ResetAVCaptureAuthorizationForTests();
