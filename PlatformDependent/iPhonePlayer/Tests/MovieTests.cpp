// The handheld movie call reaches the application through its device host, with the keyboard
// put away first; an empty path or a movie already playing asks for nothing.
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Input/Testing/TestKeyboardHost.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MovieTests
{
TEST(HandheldMovie, GoesToTheDeviceHostAfterTheKeyboardIsHidden)
{
    const struct
    {
        const char* path;
        bool playing;
        std::vector<std::string> calls;
    } kCases[] = {
        {"intro.mp4", false, {"movie intro.mp4 255,0,128,255 2 1"}},
        {"", false, {}},
        {"intro.mp4", true, {}},
    };
    for (const auto& c : kCases)
    {
        TestDeviceHost device;
        TestKeyboardHost keyboard;
        keyboard.active = true;
        device.moviePlaying = c.playing;
        EXPECT_TRUE(PlayFullScreenMovie(c.path, ColorRGBA32(255, 0, 128, 255), 2, 1)) << c.path;
        EXPECT_EQ(device.calls, c.calls) << c.path;
        EXPECT_EQ(keyboard.active, c.calls.empty()) << "the keyboard is hidden only for a movie that plays: " << c.path;
    }
}
} // namespace MovieTests
