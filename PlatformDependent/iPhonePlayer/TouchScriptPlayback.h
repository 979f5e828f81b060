#pragma once
// The run command's input script (--input FILE) played into the engine view: each input step
// first delivers the script's touch events of that frame, as the view's touch callbacks would.
#include <string>

// Reads and parses the script; each refused line is logged with its number and skipped.
// False when the file cannot be read or is too large (nothing is installed then).
bool OrvaneLoadInputScript(const std::string& path);
// The events of the next frame, if a script is installed.
void OrvanePlayInputScriptFrame();
// Tests only: no script.
void ResetInputScriptForTests();
