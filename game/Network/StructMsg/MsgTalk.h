// The chat message: the hero's chat lines with their send checks, and every incoming line turned
// into a chat record, a notice or a tip.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgTalk;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgTalk : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1004;
    static constexpr uint16_t kPrivateChannel = 2001;
    static constexpr uint16_t kOfflineChannel = 2110;
    // GB bytes a chat line may not reach.
    static constexpr size_t kMaxTextBytes = 101;

    enum SendResult
    {
        Sent = 0,
        TooLong = 1,
        Forbidden = 2,
        EmptyText = 3,
        NoReceiver = 4,
        ReceiverIsHero = 5,
    };

    // Server channels handled here.
    enum ServerChannel : uint32_t
    {
        LegionChannel = 2004,
        SystemChannel = 2005,
        TalkChannel = 2009,
        WorldPigeon = 2017,
        TipChannelB = 2024,
        SystemNotice = 2101,
        Announcement = 2111,
        SystemTip = 2112,
        AnnouncementB = 2114,
        AddressNotice = 2115,
    };
    // System notices that are not shown.
    static constexpr const char* kIgnoredNotices[] = {"SYS_HEARTBEAT", "SYS_SYNC"};
    // The notices of the account's security; the first names the address it came from.
    static constexpr const char* kAddressNotices[] = {"Your account was signed in from another address.",
                                                      "Your password was changed.", "Your account was locked.",
                                                      "Your account was unlocked."};

    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTalk> msg);

    static int SendMsg(uint16_t channel, const std::string& sender, const std::string& receiver,
                       const std::string& text);
};
} // namespace Network::StructMsg
