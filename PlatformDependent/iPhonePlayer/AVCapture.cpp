/*
 * Translates between integer codes and CameraPermissions. Kind 1 is video and 2 is audio; the
 * status is 0 when undetermined, 1 when authorized and 2 otherwise.
 */
#include "PlatformDependent/iPhonePlayer/AVCapture.h"

#include "Platform/Camera/CameraPermissions.h"
#include "PlatformDependent/iPhonePlayer/AVCaptureAuthorization.h"

namespace
{
// On false, out is left unset, so callers must test the result first.
bool MediaTypeFromEnum(int kind, MediaKind& out)
{
    if (kind == 1)
        out = MediaKind::kVideo;
    else if (kind == 2)
        out = MediaKind::kAudio;
    else
        return false;
    return true;
}
} // namespace

int OrvaneGetAVCapturePermission(int mediaKind)
{
    MediaKind kind;
    if (!MediaTypeFromEnum(mediaKind, kind))
        return 2;
    switch (CameraPermissions::Status(kind))
    {
    case CapturePermission::kNotDetermined:
        return 0;
    case CapturePermission::kAuthorized:
        return 1;
    default:
        return 2;
    }
}

void OrvaneRequestAVCapturePermission(int mediaKind)
{
    MediaKind kind;
    // An unknown kind ends here without a report.
    if (!MediaTypeFromEnum(mediaKind, kind))
        return;
    // The answer is not passed on; the current status comes from OrvaneGetAVCapturePermission.
    CameraPermissions::RequestAccess(kind, [](bool) { OrvaneReportAVCapturePermission(); });
}
