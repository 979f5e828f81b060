// The game-server login and the hero's own record: the connect request, the role selection,
// the user information that ends the login, attribute updates, the server clock and the
// resume notice.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgUserInfo;
class CppMsgUserAttrib;
class CppMsgServerInfo;
class CppMsgResumePlayer;
} // namespace Behaviours
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgConnect : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1052;
    struct MsgStruct
    {
    };
    static void SendConnectGameServerMsg(uint32_t accountId, uint32_t checkValue);
};

class MsgRoleSelect : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1066;
    static void SendMsg(uint32_t account, uint32_t authorisedAccount);
};

class MsgUserInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1006;
    static constexpr uint16_t kLoginDoneAction = 9541;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgUserInfo> msg);
};

class MsgUserAttrib : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1017;
    static void RegisterHandler();
    static void SendMsg() {}
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgUserAttrib> msg);
};

class MsgServerInfo : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1123;
    static void RegisterHandler();
    static void SendMsg();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgServerInfo> msg);
};

class MsgResumePlayer : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1053;
    static constexpr int kResumedText = 10170;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgResumePlayer> msg);
};
} // namespace Network::StructMsg
