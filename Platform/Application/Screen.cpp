/*
 * Keeps one main screen as a static object and any number of secondary ones in a list that owns
 * them. Connecting and disconnecting a secondary screen posts a notification synchronously, while
 * the screen is in the list; reconfiguring the main screen posts none.
 */
#include "Platform/Application/Screen.h"

#include "Platform/Application/NotificationCenter.h"

#include <algorithm>
#include <cstdio>

const char* const kScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
constexpr CGSize kDefaultMainSize{375, 667};
constexpr float kDefaultMainScale = 2;

Screen s_Main(kDefaultMainSize, kDefaultMainScale);
std::vector<std::unique_ptr<Screen>> s_Secondary;
} // namespace

Screen& Screen::Main()
{
    return s_Main;
}

std::vector<Screen*> Screen::Screens()
{
    std::vector<Screen*> screens{&s_Main};
    for (auto& screen : s_Secondary)
        screens.push_back(screen.get());
    return screens;
}

void Screen::ConfigureMain(CGSize pointSize, float scale)
{
    // Assigned into the same object, so references from Main stay valid and see the new values.
    s_Main = Screen(pointSize, scale);
}

bool Screen::ConfigureMainFromText(const std::string& text)
{
    unsigned width = 0, height = 0;
    float scale = 1;
    int used = 0;
    // %n is not counted in the result, so 2 means both numbers were read. For "375x667@2", used is
    // 7, the index of '@'; the scale part adds 2 and lands on the terminator. Without '@' the
    // scale is 1, not the default of 2.
    if (std::sscanf(text.c_str(), "%ux%u%n", &width, &height, &used) != 2)
        return false;
    if (text[used] == '@')
    {
        int more = 0;
        if (std::sscanf(text.c_str() + used, "@%f%n", &scale, &more) != 1)
            return false;
        used += more;
    }
    // Sizes a phone could have; the pixel size must stay well inside what GL renders.
    if (text[used] != '\0' || width == 0 || height == 0 || width > 4096 || height > 4096 || !(scale >= 1) || scale > 4)
        return false;
    ConfigureMain({static_cast<float>(width), static_cast<float>(height)}, scale);
    return true;
}

Screen* Screen::Connect(CGSize pointSize, float scale)
{
    // Held by pointer, so a screen's address survives growth of the list.
    s_Secondary.push_back(std::make_unique<Screen>(pointSize, scale));
    Screen* screen = s_Secondary.back().get();
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

void Screen::Disconnect(Screen* screen)
{
    auto it = std::find_if(s_Secondary.begin(), s_Secondary.end(), [&](auto& s) { return s.get() == screen; });
    // An unknown pointer, or the main screen, is ignored without a notification.
    if (it == s_Secondary.end())
        return;
    // Observers still see the screen while they tear down what they built on it.
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    // Searched again because a handler may have connected another screen, which can invalidate the
    // earlier iterator.
    s_Secondary.erase(std::find_if(s_Secondary.begin(), s_Secondary.end(), [&](auto& s) { return s.get() == screen; }));
}

void Screen::ResetForTests()
{
    s_Main = Screen(kDefaultMainSize, kDefaultMainScale);
    s_Secondary.clear();
}
