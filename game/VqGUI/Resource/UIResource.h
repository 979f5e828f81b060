// Where the game side's small pictures come from: a look's head picture and the icons of the
// chat channels, in the chat window and on the main view. Each is a sprite of the GUI bundles
// under a fixed name; a look without a picture of its own gets the fallback head.
#pragma once

#include <cstdint>
#include <string>

namespace OrvaneEngine
{
class Sprite;
}

namespace VqGUI
{
class UIResource
{
public:
    // A look's head lives in the folder of its hundred-thousands: {0} = look / 100000, {1} = look.
    static constexpr const char* kHeadFormat = "group/gui/head/{0}/{1}.png";
    static constexpr const char* kFallbackHead = "group/gui/head/Default.png";
    static constexpr const char* kChatChannelPrefix = "group/gui/chat/Channel";
    static constexpr const char* kMainViewChannelPrefix = "group/gui/mainview/Channel";

    static OrvaneEngine::Sprite* GetHeadSprite(uint32_t look);
    static OrvaneEngine::Sprite* GetChatChannelSprite(int channel);
    static OrvaneEngine::Sprite* GetMainViewChatChannelSprite(int channel);

    // The names these look for (the sprite may be missing).
    static std::string HeadSpriteName(uint32_t look);
    static std::string ChatChannelSpriteName(int channel);
    static std::string MainViewChatChannelSpriteName(int channel);

    // The chat's rows and channel labels take their pictures from here.
    static void InstallIntoChat();
};
} // namespace VqGUI
