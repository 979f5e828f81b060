#pragma once
// Screen: the script face of the display, so far its size in pixels and its dots per inch,
// read from the engine's screen manager (0 while there is none). Tests set them through the
// screen manager they install.
namespace OrvaneEngine
{
class Screen
{
public:
    static int get_width();
    static int get_height();
    // 0 when the display does not report it.
    static float get_dpi();
};
} // namespace OrvaneEngine
