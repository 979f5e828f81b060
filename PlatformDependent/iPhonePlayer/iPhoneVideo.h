#pragma once
// The engine's handheld movie call: a full-screen movie over the engine, which pauses until
// it ends. Scripts hear nothing more of it.
#include "Runtime/Math/Color.h"

#include <string>

// Always true: an empty path or a request while a movie plays does nothing.
bool PlayFullScreenMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode);
void PlayMovie(const std::string& path, const ColorRGBA32& color, unsigned controlMode, unsigned scalingMode);
