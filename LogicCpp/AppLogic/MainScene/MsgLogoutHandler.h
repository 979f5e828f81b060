#pragma once
// The end of a login: the logout the user asks for, and the server's notice that another
// device took the login over.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <string>

class MsgKickS2C;
class MsgLogoutS2C;

namespace LogicCpp
{

class MsgLogoutHandler : public MsgHandlerTemplate<MsgLogoutS2C>
{
public:
    static constexpr short kSendId = 10;
    static constexpr short kMsgId = 11;

    static void Register();
    static void Send(const std::string& phone);
    void Process(MsgLogoutS2C* reply) override;
};

class MsgKickHandler : public MsgHandlerTemplate<MsgKickS2C>
{
public:
    static constexpr short kMsgId = 8;

    static void Register();
    void Process(MsgKickS2C* kick) override;
};

} // namespace LogicCpp
