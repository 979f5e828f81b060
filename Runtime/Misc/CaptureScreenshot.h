#pragma once
// Script screenshots: a request names a file in the persistent data folder and a super-size
// factor; after the shell has rendered a frame the capture reads it back (or, for a super
// size of 2 or more, renders the frame again in sub-pixel-shifted tiles and interleaves them)
// and a writer thread stores it as a PNG file.
#include <string>

// Refused with a log line (nothing queued) for a name with "..", a leading '/' or a backslash.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotQueued();
// The queued path and super size (tests and the shell).
const char* GetQueuedScreenshotPath();
int GetCaptureSuperSize();
void UpdateCaptureScreenshot();
// The frame's render steps for each super-size tile (the player loop's render hooks); without
// one, the render manager's cameras render alone.
using ScreenshotFrameRenderFunction = void (*)();
void SetScreenshotFrameRenderer(ScreenshotFrameRenderFunction render);
// Waits for the writer thread (object clean-up at shut-down calls it).
void FinishAllCaptureScreenshot();

// Tests only: drops a queued request.
void ResetCaptureScreenshotForTests();
