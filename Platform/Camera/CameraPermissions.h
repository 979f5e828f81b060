#pragma once
// The person's camera and microphone permissions, as the device profile poses them
// ("camera_permission", "camera_answer", ...). A request for an undetermined kind is answered
// on a thread of its own, a moment later, as the system's prompt would be; the answer is then
// the permission.
#include <functional>

enum class MediaKind
{
    kVideo,
    kAudio,
};

enum class CapturePermission
{
    kNotDetermined = 0,
    kAuthorized = 1,
    kDenied = 2,
    kRestricted = 3,
};

namespace CameraPermissions
{
// Any thread.
CapturePermission Status(MediaKind kind);
// The completion runs on another thread with whether access is granted, also for a kind that
// is already decided.
void RequestAccess(MediaKind kind, std::function<void(bool granted)> completion);
// Tests only: waits for every answer in flight.
void WaitForAnswersForTests();
// Tests only: waits for every answer in flight, then forgets what the requests decided (the
// device profile's permissions apply again).
void ResetForTests();
} // namespace CameraPermissions
