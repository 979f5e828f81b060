#pragma once
// The camera and microphone permissions as the engine reads and requests them. Media kinds:
// 1 video, 2 audio; permissions: 0 not determined, 1 granted, 2 denied.
int OrvaneGetAVCapturePermission(int mediaKind);
// Asks for the kind; the answer arrives on another thread and calls
// OrvaneReportAVCapturePermission. An unknown kind is never asked for.
void OrvaneRequestAVCapturePermission(int mediaKind);
