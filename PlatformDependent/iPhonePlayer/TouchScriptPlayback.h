#pragma once
// The run command's input script (--input FILE) played into the engine view: each input step
// first delivers the script's touch events of that frame, as the view's touch callbacks would.
#include "Runtime/Utilities/LogAssert.h"

#include <string>

// Reads and parses the script; each refused line is logged with its number and skipped.
// False when the file cannot be read or is too large (nothing is installed then).
bool OrvaneLoadInputScript(const std::string& path);
// The events of the next frame, if a script is installed.
void OrvanePlayInputScriptFrame();
// Whether a wait line holds the script: the frames shown meanwhile count for no frame number
// (--frames, --screenshot-at), as they count for none of the script's.
bool OrvaneInputScriptHolding();
// The clock of the script's touches (seconds of its own 60 Hz frames), if a script is installed;
// else negative. What a touch's length means, a tap or a long press, is read on it: the frames
// a loaded machine takes longer to draw keep the length the script gave the touch.
double OrvaneInputScriptTime();
// The log handler to install for the app's own handler app: app itself, or, while a script
// waits on log lines, a handler that notes each line and passes it on to app.
LogEntryHandler OrvaneInputScriptLogHandler(LogEntryHandler app);
// Tests only: no script.
void ResetInputScriptForTests();
