/*
 * Turns look and channel numbers into sprite paths and loads the sprites behind them. Each loader
 * builds its path with the matching name function and passes it to the frame's sprite loading; no
 * result is kept here, so each call loads by name again. InstallIntoChat hands the three loaders
 * to the chat as callbacks.
 */
#include "game/VqGUI/Resource/UIResource.h"

#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "scripting-api/OrvaneString.h"

namespace VqGUI
{
namespace
{
using Channel = GameLogic::ChatLogic::ChannelType;

// The chat window's icons: system, general talk, private and legion have their own.
const char* ChatSuffix(int channel)
{
    switch (channel)
    {
    case Channel::System:
        return "System.png";
    case Channel::Talk:
        return "Talk.png";
    case Channel::Private:
        return "Private.png";
    case Channel::Legion:
        return "Legion.png";
    default:
        // An unknown channel adds nothing, so its name is the bare prefix without an extension.
        return "";
    }
}

// The main view's: the system icon is the chat window's, the other three are drawn for the
// main view's smaller chat card.
const char* MainViewSuffix(int channel)
{
    switch (channel)
    {
    case Channel::System:
        return "System.png";
    case Channel::Talk:
        return "MainTalk.png";
    case Channel::Private:
        return "MainPrivate.png";
    case Channel::Legion:
        return "MainLegion.png";
    default:
        return "";
    }
}
} // namespace

std::string UIResource::HeadSpriteName(uint32_t look)
{
    // Integer division picks the folder: look 1234567 gives group/gui/head/12/1234567.png, and
    // looks below 100000 share folder 0.
    return OrvaneEngine::OrvaneString::Format(kHeadFormat, look / 100000u, look);
}

std::string UIResource::ChatChannelSpriteName(int channel)
{
    return std::string(kChatChannelPrefix) + ChatSuffix(channel);
}

std::string UIResource::MainViewChatChannelSpriteName(int channel)
{
    return std::string(kMainViewChannelPrefix) + MainViewSuffix(channel);
}

OrvaneEngine::Sprite* UIResource::GetHeadSprite(uint32_t look)
{
    if (OrvaneEngine::Sprite* sprite = AppLogic::Frame::LoadSprite(HeadSpriteName(look)))
        return sprite;
    LogModule::LogDebug("UIResource: no head for look {0}; the fallback head shows", look);
    // Returned as loaded, so the caller can still get null if the fallback head does not load
    // either.
    return AppLogic::Frame::LoadSprite(kFallbackHead);
}

OrvaneEngine::Sprite* UIResource::GetChatChannelSprite(int channel)
{
    // Unlike heads, channel icons have no fallback picture: a failed load goes back to the caller
    // as it is.
    return AppLogic::Frame::LoadSprite(ChatChannelSpriteName(channel));
}

OrvaneEngine::Sprite* UIResource::GetMainViewChatChannelSprite(int channel)
{
    return AppLogic::Frame::LoadSprite(MainViewChatChannelSpriteName(channel));
}

void UIResource::InstallIntoChat()
{
    Chat::SetChatSprites([](uint32_t look) { return GetHeadSprite(look); },
                         [](int channel) { return GetChatChannelSprite(channel); },
                         [](int channel) { return GetMainViewChatChannelSprite(channel); });
}
} // namespace VqGUI
