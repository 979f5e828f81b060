#pragma once
// Handheld: full-screen movies, vibration, the activity indicator and the display settings of
// a handheld device. A movie call answers true whatever happens: an empty path, or a movie
// already playing, plays nothing.
#include "scripting-api/Color.h"

#include <string>

struct ColorRGBA32;

namespace OrvaneEngine
{
struct Handheld
{
    static bool PlayFullScreenMovie(const std::string& path, const Color& bgColor, int controlMode, int scalingMode);
    static bool PlayFullScreenMovie(const std::string& path, const Color& bgColor, int controlMode);
    static bool PlayFullScreenMovie(const std::string& path, const Color& bgColor);
    static bool PlayFullScreenMovie(const std::string& path);
    // The colour the player gets: each channel a byte, NaN and below 0 as 0, above 1 as 255.
    static ColorRGBA32 MovieColor(const Color& color);

    static void Vibrate();
    // The player setting; setting it has no effect (the display buffer is made at start).
    static bool get_use32BitDisplayBuffer();
    static void set_use32BitDisplayBuffer(bool) {}
    // The style code of the loading indicator, kept in the player setting the shell reads.
    static void SetActivityIndicatorStyle(int style);
    static int GetActivityIndicatorStyle();
    static void StartActivityIndicator();
    static void StopActivityIndicator();
    static void ClearShaderCache();

    static void Register();
};
} // namespace OrvaneEngine
